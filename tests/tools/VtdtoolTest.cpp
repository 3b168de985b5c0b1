/*
 * Runs the vtdtool and fontgen programs as child processes on files made in a fresh temporary
 * folder, and checks their exit codes, printed text and written files. SetUp gives each test its
 * folder and TearDown removes it. Write creates source files there. Run or RunProgram quotes the
 * arguments for the shell, sends stdout and stderr to files in the folder and reads them back.
 * Archives are checked by round-tripping records through pack, list, extract and verify, and by
 * reading AGFX picture blocks byte by byte, so the tests also pin down the layout TAGFBuilder
 * produces. Failure cases are tables of arguments and expected error text.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "tools/AGFBuilder.h"
#include "tools/PngImage.h"

namespace {

// Path of a system TrueType face used by the font lines and by fontgen; the font tests need it
// installed.
const std::string Face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// The smallest well-formed font block: one glyph, "A", drawn by the one texel of a 1×1 picture.
std::string TinyFontBlock() {
    // The pieces add up to 68 bytes (12 + 20 + 8 + 24 + 4), the size that list reports for the
    // FONT record.
    std::string block("FNT2\x01\0\0\0\x41\0\0\0", 12);
    block += std::string(20, '\0');
    block += std::string("\x03\0\0\0\x04\0\0\0", 8);
    block += std::string("AGFX\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0", 24);
    block += std::string(4, '\xFF');
    return block;
}

// Reads the four bytes at At as an unsigned little-endian value, the byte order of the AGFX header
// fields; At + 3 must lie inside Data.
uint32_t LittleEndian32(const std::string& Data, size_t At) {
    return static_cast<uint32_t>(static_cast<uint8_t>(Data[At])) |
           static_cast<uint32_t>(static_cast<uint8_t>(Data[At + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(Data[At + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(Data[At + 3])) << 24;
}

// Result of one child run: its exit status and the whole text of its stdout and stderr.
struct TRun {
    // Stays -1 when the child did not exit normally, for example when a signal killed it, so such
    // a run never matches an expected 0 or 1.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class TVtdtoolTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    // Creates a unique empty folder under the system temp directory; mkdtemp replaces the XXXXXX
    // in place, so pattern then holds the real path.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "shizuku-vtdtool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    // Removes the folder and every file the test made; the error_code overload stops a failed
    // removal from throwing out of the fixture.
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(Dir, error);
    }

    // Wraps Arg in single quotes for the POSIX shell so spaces and other special characters pass
    // through unchanged; each quote inside becomes '\'' (close, escaped quote, reopen), e.g. it's
    // becomes 'it'\''s'.
    static std::string Quote(const std::string& Arg) {
        std::string quoted = "'";
        for (char c : Arg) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }

    // VTDTOOL_PATH is defined at build time as the path of the tool under test.
    TRun Run(const std::vector<std::string>& Args) const { return RunProgram(VTDTOOL_PATH, Args); }

    // Builds one shell command line, runs it with std::system and collects the result; stdout and
    // stderr always go to the same two files in Dir, so each run overwrites the previous run's
    // output and runs must not overlap.
    TRun RunProgram(const std::string& Program, const std::vector<std::string>& Args) const {
        std::string command = Quote(Program);
        for (const std::string& arg : Args) {
            command += " " + Quote(arg);
        }
        const std::filesystem::path out = Dir / "stdout.txt";
        const std::filesystem::path err = Dir / "stderr.txt";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        TRun run;
        int status = std::system(command.c_str());
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = Text(out);
        run.Err = Text(err);
        return run;
    }

    // Reads a whole file as bytes; a file that cannot be opened gives an empty string.
    static std::string Text(const std::filesystem::path& Path) {
        std::ifstream file(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Writes Content to Name under Dir, creating parent folders first, and returns the full path;
    // an existing file is replaced.
    std::string Write(const std::string& Name, const std::string& Content) const {
        std::filesystem::path path = Dir / Name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << Content;
        return path.string();
    }

    // Three records of plain data and a ready font block.
    std::string Sources() const {
        // The bytes i * 131 mod 256 cycle through all 256 values, giving 3000 bytes of varied
        // content for the cup_se record.
        std::string noise;
        for (int i = 0; i < 3000; ++i) {
            noise += static_cast<char>(i * 131 % 256);
        }
        Write("sounds/cup.wav", noise);
        Write("fonts/font.fnt", TinyFontBlock());
        Write("empty.bin", "");
        // Each manifest line is a name, a kind and a source path relative to the manifest; the #
        // line adds no record. Returns the manifest path.
        return Write("manifest", "# test archive\n"
                                 "cup_se file sounds/cup.wav\n"
                                 "FONT   font fonts/font.fnt\n"
                                 "empty  file empty.bin\n");
    }
};

// Packs the same manifest twice, once plain and once with a password, and expects both archives to
// list, extract and verify alike.
TEST_F(TVtdtoolTest, PackListExtractGiveBackTheSourcesByteForByte) {
    const std::string manifest = Sources();
    const std::string plain = (Dir / "plain.vtd").string();
    const std::string secure = (Dir / "secure.vtd").string();
    ASSERT_EQ(Run({"pack", manifest, plain}).ExitCode, 0);
    TRun packed = Run({"pack", manifest, secure, "--secure", "abc"});
    ASSERT_EQ(packed.ExitCode, 0) << packed.Err;

    for (const std::string& archive : {plain, secure}) {
        TRun list = Run({"list", archive});
        EXPECT_EQ(list.ExitCode, 0);
        // Each line is index, name, kind number and data size: file records are kind 2 and fonts
        // kind 3, and 68 is the TinyFontBlock size.
        EXPECT_EQ(list.Out, "0\tcup_se\t2\t3000\n1\tFONT\t3\t68\n2\tempty\t2\t0\n");
        // The plain archive gets an empty password, which the tool must accept as no password.
        const std::string password = archive == secure ? "abc" : "";
        // The names differ in case from the manifest (CUP_SE for cup_se, font for FONT), so
        // extract must find records regardless of case.
        for (const auto& [name, source] :
             {std::pair{"CUP_SE", "sounds/cup.wav"}, std::pair{"font", "fonts/font.fnt"},
              std::pair{"empty", "empty.bin"}}) {
            // Every extraction overwrites the same output file before it is compared with its
            // source.
            const std::string out = (Dir / "extracted").string();
            TRun extract = Run({"extract", archive, name, out, "--password", password});
            ASSERT_EQ(extract.ExitCode, 0) << archive << " " << name << ": " << extract.Err;
            EXPECT_EQ(Text(out), Text(Dir / source)) << archive << " " << name;
        }
        TRun verify = Run({"verify", archive, "--password", password});
        EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
        EXPECT_EQ(verify.Out, "3 records ok\n");
    }

    // Without the password the secure records do not decode.
    TRun locked = Run({"extract", secure, "cup_se", (Dir / "x").string()});
    EXPECT_EQ(locked.ExitCode, 1);
    // The missing key shows up as the record's CRC check failing, not as a separate password
    // message.
    EXPECT_NE(locked.Err.find("VTDb Receord failed CRC32"), std::string::npos) << locked.Err;
}

// Packs an archive with one damaged record and one record whose font data is not a font, and
// expects verify to name both while passing the empty record.
TEST_F(TVtdtoolTest, VerifyNamesEveryBadRecord) {
    Sources();
    // Overwrites the font source after Sources, so the FONT record holds text that is not a font
    // block.
    Write("fonts/font.fnt", "not a font");
    const std::string archive = (Dir / "data.vtd").string();
    ASSERT_EQ(Run({"pack", (Dir / "manifest").string(), archive}).ExitCode, 0);

    // Spoil the first record's coded block (it follows its 64-byte header at 64).
    std::string bytes = Text(archive);
    // XOR with a nonzero value always changes the byte, so the record's stored CRC no longer
    // matches.
    bytes[64 + 64 + 20] ^= 0x55;
    Write("data.vtd", bytes);

    TRun verify = Run({"verify", archive});
    EXPECT_EQ(verify.ExitCode, 1);
    EXPECT_NE(verify.Err.find("cup_se: VTDb Receord failed CRC32"), std::string::npos) << verify.Err;
    EXPECT_NE(verify.Err.find("FONT: Data record is not a font"), std::string::npos) << verify.Err;
    // The empty record has no data to spoil, so no error line may mention it.
    EXPECT_EQ(verify.Err.find("empty"), std::string::npos) << verify.Err;
}

// One expected failure: a label for the messages, the arguments, and a piece of text stderr must
// contain.
struct TFailureCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Message;
};

// Every case must exit with 1, print its message and leave no output file, so a failed pack never
// leaves a partial archive.
TEST_F(TVtdtoolTest, FailuresPrintTheErrorTextAndExitWith1) {
    const std::string manifest = Sources();
    const std::string archive = (Dir / "data.vtd").string();
    ASSERT_EQ(Run({"pack", manifest, archive}).ExitCode, 0);
    // The image source is the WAV noise, which the PNG reader must reject.
    const std::string notPng = Write("notpng.manifest", "room image sounds/cup.wav 0 0 shared\n");
    const std::string missingPng = Write("nopng.manifest", "room image room.png 0 0 shared\n");
    // A picture wider than the largest texture, which pack must refuse with the texture-size
    // message.
    TPngImage wide;
    wide.Width = 2049;
    wide.Height = 1;
    wide.Pixels.assign(2049, 0xFF0000FFu);
    ASSERT_TRUE(wide.SaveToFile(Dir / "wide.png")) << wide.Error;
    const std::string tooWide = Write("wide.manifest", "wide image wide.png 0 0 own\n");
    // Font lines give a face, a number and the first and last character codes; a missing face file
    // and an unknown trailing option must each fail.
    const std::string missingFace = Write("face.manifest", "FONT font /nonexistent/face.ttf 16 32 126\n");
    const std::string badFontOption = Write("option.manifest", "FONT font " + Face + " 16 32 126 italic\n");
    const std::string withMissing = Write("missing.manifest", "rain file nowhere.wav\n");
    const std::string badManifest = Write("bad.manifest", "rain sound rain.wav\n");
    // One hundred bytes of 'x' can be read but carry no VTDb signature.
    const std::string notArchive = Write("not.vtd", std::string(100, 'x'));
    const std::string out = (Dir / "out.vtd").string();

    // The last five cases are argument errors, and each prints the usage text.
    const TFailureCase cases[] = {
        {"image not a PNG", {"pack", notPng, out}, "not a readable PNG file"},
        {"image missing", {"pack", missingPng, out}, "room.png: no such file: Error reading from disk"},
        {"picture too wide", {"pack", tooWide, out}, "larger than the largest texture"},
        {"face missing", {"pack", missingFace, out}, "is the font package installed?"},
        {"font option", {"pack", badFontOption, out}, "option.manifest:1: unknown font option \"italic\""},
        {"missing source", {"pack", withMissing, out}, "Error reading from disk"},
        {"bad manifest", {"pack", badManifest, out}, "bad.manifest:1: kind must be"},
        {"missing manifest",
         {"pack", (Dir / "none").string(), out},
         "none: cannot be read: Error reading from disk"},
        {"missing record", {"extract", archive, "rain", out}, "VTDb Record was not found"},
        {"not an archive", {"list", notArchive}, "Invalid VTDb signature"},
        {"verify not an archive", {"verify", notArchive}, "Invalid VTDb signature"},
        {"missing archive", {"list", (Dir / "none.vtd").string()}, "Error reading from disk"},
        {"unknown command", {"unpack", archive}, "usage:"},
        {"password without value", {"extract", archive, "FONT", out, "--password"}, "usage:"},
        {"search without folder", {"pack", manifest, out, "--search"}, "usage:"},
        {"two depfiles", {"pack", manifest, out, "--depfile", "a", "--depfile", "b"}, "usage:"},
        {"no arguments", {}, "usage:"},
    };
    for (const TFailureCase& c : cases) {
        TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 1) << c.What;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.What << ": " << run.Err;
        // All cases share out, so a file left by one case fails that case and every later one.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.What;
    }
}

// A 12×6 picture whose every pixel is different: blue = x, green = y, red tells the 4×3
// pattern it lies in (reading order), alpha varies and is 0 in places where colour is not.
uint32_t TestPicturePixel(int32_t X, int32_t Y) {
    // Index of the 4×3 cell in reading order, with 3 cells per row: X = 5, Y = 4 gives 1 + 1 * 3 =
    // 4.
    const uint32_t pattern = static_cast<uint32_t>(X / 4 + Y / 3 * 3);
    // Steps through multiples of 0x3F up to 0xFC; it is 0 wherever X * 37 + Y * 11 is a multiple
    // of 5, e.g. at X = 0, Y = 0.
    const uint32_t alpha = static_cast<uint32_t>((X * 37 + Y * 11) % 5) * 0x3F;
    // Red is 0xA0 plus the cell index, so cells differ in red; blue and green hold X and Y, which
    // fit in a byte for a 12×6 picture.
    return alpha << 24 | (0xA0u + pattern) << 16 | static_cast<uint32_t>(Y) << 8 | static_cast<uint32_t>(X);
}

// Packs the same picture with own and with shared textures, and checks that pattern p of the block
// holds cell p of the picture in reading order.
TEST_F(TVtdtoolTest, PicturesBecomePatternsInReadingOrder) {
    TPngImage picture;
    picture.Width = 12;
    picture.Height = 6;
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            picture.Pixels.push_back(TestPicturePixel(x, y));
        }
    }
    std::filesystem::create_directories(Dir / "pictures");
    ASSERT_TRUE(picture.SaveToFile(Dir / "pictures/grid.png")) << picture.Error;

    struct TCase {
        const char* Packing;
        bool Own;
    };
    for (const TCase& c : {TCase{"own", true}, TCase{"shared", false}}) {
        const std::string manifest =
            Write("manifest", std::string("grid image pictures/grid.png 4 3 ") + c.Packing + "\n");
        const std::string archive = (Dir / "data.vtd").string();
        TRun pack = Run({"pack", manifest, archive});
        ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
        EXPECT_EQ(pack.Err, "") << c.Packing;
        // rfind at position 0 can only match at the start, so this checks that the first listed
        // record is grid, index 0, kind 1.
        EXPECT_EQ(Run({"list", archive}).Out.rfind("0\tgrid\t1\t", 0), 0u) << c.Packing;
        ASSERT_EQ(Run({"extract", archive, "grid", (Dir / "grid.agf").string()}).ExitCode, 0);
        const std::string block = Text(Dir / "grid.agf");
        ASSERT_GE(block.size(), 24u);
        ASSERT_EQ(block.substr(0, 4), "AGFX");
        const uint32_t width = LittleEndian32(block, 4), height = LittleEndian32(block, 8);
        const uint32_t count = LittleEndian32(block, 20);
        EXPECT_EQ(LittleEndian32(block, 12), 4u) << c.Packing;
        EXPECT_EQ(LittleEndian32(block, 16), 3u) << c.Packing;
        // With own textures each pattern is its own 4×3 texture, six in all; shared packing must
        // fit all six on one power-of-two texture.
        if (c.Own) {
            EXPECT_EQ(width, 4u);
            EXPECT_EQ(height, 3u);
            EXPECT_EQ(count, 6u);
        } else {
            EXPECT_EQ(count, 1u);
            // x & (x - 1) is 0 only for powers of two (and 0), e.g. 8 & 7 = 0 but 12 & 11 = 8.
            EXPECT_EQ(width & (width - 1), 0u) << width;
            EXPECT_EQ(height & (height - 1), 0u) << height;
        }
        // A 24-byte header and 4 bytes per texel; any stray byte makes the size differ.
        ASSERT_EQ(block.size(), 24u + 4u * width * height * count) << c.Packing;

        // Pattern p of the game is cell (p mod per-texture) of texture p div per-texture,
        // counted row by row.
        const uint32_t perRow = width / 4, perTexture = perRow * (height / 3);
        for (uint32_t p = 0; p < 6; ++p) {
            const uint32_t texture = p / perTexture, q = p % perTexture;
            for (uint32_t y = 0; y < 3; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    // For example, on a texture 8 wide (perRow 2), q = 3 sits at column 1, row 1,
                    // which covers texels x 4..7, y 3..5.
                    const uint32_t texelX = q % perRow * 4 + x, texelY = q / perRow * 3 + y;
                    const size_t at = 24 + ((texture * height + texelY) * width + texelX) * 4;
                    // The 12-wide picture has 3 cells per row, so pattern p starts at x = p mod 3
                    // * 4, y = p div 3 * 3.
                    const uint32_t expected = TestPicturePixel(static_cast<int32_t>(p % 3 * 4 + x),
                                                               static_cast<int32_t>(p / 3 * 3 + y));
                    // Bytes blue, green, red, alpha; colour kept where alpha is 0.
                    const std::string bytes = block.substr(at, 4);
                    const std::string want = {static_cast<char>(expected), static_cast<char>(expected >> 8),
                                              static_cast<char>(expected >> 16),
                                              static_cast<char>(expected >> 24)};
                    ASSERT_EQ(bytes, want) << c.Packing << " pattern " << p << " at " << x << "," << y;
                }
            }
        }
    }
}

// A 10×3 picture cut into 4×3 patterns needs ceil(10 / 4) = 3 columns, which is 12 pixels, so pack
// warns on stderr and still succeeds.
TEST_F(TVtdtoolTest, PaddingAPictureIsReported) {
    TPngImage picture;
    picture.Width = 10;
    picture.Height = 3;
    picture.Pixels.assign(30, 0xFFFFFFFFu);
    ASSERT_TRUE(picture.SaveToFile(Dir / "press.png"));
    const std::string manifest = Write("manifest", "press image press.png 4 3 shared\n");
    TRun pack = Run({"pack", manifest, (Dir / "data.vtd").string()});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    EXPECT_NE(pack.Err.find("press: the 10x3 picture is padded to 12x3 to make whole 4x3 patterns"),
              std::string::npos)
        << pack.Err;
}

// Packs a picture and two font lines, one with hexadecimal range values and one with options, and
// checks that the archive verifies and the font records match fontgen's output.
TEST_F(TVtdtoolTest, AnArchiveOfPicturesAndFontsVerifies) {
    TPngImage picture;
    picture.Width = 64;
    picture.Height = 32;
    picture.Pixels.assign(64 * 32, 0x80336699u);
    ASSERT_TRUE(picture.SaveToFile(Dir / "room.png"));
    const std::string manifest = Write("manifest", "# a picture and both kinds of font line\n"
                                                   "room      image room.png 32 32 shared\n"
                                                   "SUJIFONT  font  " +
                                                       Face +
                                                       " 14 0x22 0x39\n"
                                                       "FONT      font  " +
                                                       Face + " 16 32 126 bold cell=20x24\n");
    const std::string archive = (Dir / "data.vtd").string();
    TRun pack = Run({"pack", manifest, archive});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    TRun verify = Run({"verify", archive});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
    EXPECT_EQ(verify.Out, "3 records ok\n");
    EXPECT_NE(Run({"list", archive}).Out.find("\n1\tSUJIFONT\t3\t"), std::string::npos);

    // A font line packs exactly what fontgen writes for the same values.
    const struct {
        const char* Record;
        std::vector<std::string> Args;
    } fonts[] = {
        {"SUJIFONT", {Face, "14", "0x22", "0x39"}},
        {"FONT", {Face, "16", "32", "126", "--bold", "--cell", "20x24"}},
    };
    for (const auto& font : fonts) {
        std::vector<std::string> args = font.Args;
        // fontgen takes the output path fifth, after the four font values, so it goes in at index
        // 4 before any options.
        args.insert(args.begin() + 4, (Dir / "made.fnt2").string());
        TRun made = RunProgram(FONTGEN_PATH, args);
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        ASSERT_EQ(Run({"extract", archive, font.Record, (Dir / "packed.fnt2").string()}).ExitCode, 0);
        // Byte-for-byte equality shows that pack and fontgen build the same font block from the
        // same values.
        EXPECT_EQ(Text(Dir / "made.fnt2"), Text(Dir / "packed.fnt2")) << font.Record;
    }
}

// Every bad call must exit with 1 and create no output file.
TEST_F(TVtdtoolTest, FontgenRefusesBadArguments) {
    const std::string out = (Dir / "out.fnt2").string();
    const TFailureCase cases[] = {
        {"too few arguments", {Face, "14", "0x22", out}, "usage:"},
        {"unknown option", {Face, "14", "0x22", "0x39", out, "--italic"}, "usage:"},
        {"cell without size", {Face, "14", "0x22", "0x39", out, "--cell"}, "usage:"},
        {"bad range", {Face, "14", "0x39", "0x22", out}, "first <= last"},
        {"bad cell", {Face, "14", "0x22", "0x39", out, "--cell", "10"}, "unknown font option"},
        {"missing face", {"/nonexistent/face.ttf", "14", "0x22", "0x39", out}, "no such font file"},
    };
    for (const TFailureCase& c : cases) {
        TRun run = RunProgram(FONTGEN_PATH, c.Args);
        EXPECT_EQ(run.ExitCode, 1) << c.What;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.What << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.What;
    }
}

// Checks that sources missing beside the manifest are looked up in each --search folder in turn,
// and that the depfile names every file the archive was built from.
TEST_F(TVtdtoolTest, GeneratedSourcesAreFoundAndListedInTheDepfile) {
    // The manifest names pictures/gen.png; only the search folder (the build tree) has it.
    Write("src/manifest", "gen image pictures/gen.png 0 0 own\nsnd file sounds/a.wav\n");
    Write("src/sounds/a.wav", "RIFF");
    TPngImage picture;
    picture.Width = 2;
    picture.Height = 2;
    picture.Pixels.assign(4, 0xFFFFFFFFu);
    std::filesystem::create_directories(Dir / "build/pictures");
    ASSERT_TRUE(picture.SaveToFile(Dir / "build/pictures/gen.png"));
    // The archive name contains a space to exercise escaping in the depfile.
    const std::string archive = (Dir / "my data.vtd").string();
    const std::string depfile = (Dir / "data.d").string();
    TRun pack =
        Run({"pack", (Dir / "src/manifest").string(), archive, "--search", (Dir / "elsewhere").string(),
             "--search", (Dir / "build").string(), "--depfile", depfile});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    // Two records means both the generated picture and the sound next to the manifest were found.
    EXPECT_EQ(Run({"verify", archive}).Out, "2 records ok\n");
    const std::string escapedArchive = (Dir / "my\\ data.vtd").string();
    // A Make-style rule: the target with its space escaped, then the manifest and each source in
    // manifest order, one per continued line; the nonexistent elsewhere folder adds nothing.
    EXPECT_EQ(Text(depfile), escapedArchive + ": \\\n  " + (Dir / "src/manifest").string() + " \\\n  " +
                                 (Dir / "build/pictures/gen.png").string() + " \\\n  " +
                                 (Dir / "src/sounds/a.wav").string() + "\n");
}

// Writes an archive directly with TVTDbWriter, bypassing pack's checks, so that verify sees a
// truncated picture block and a font block whose glyphs outnumber its picture's one pattern.
TEST_F(TVtdtoolTest, VerifyChecksThePartsOfPicturesAndFonts) {
    TAGFBuilder builder(2, 2, false);
    const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    builder.AddPattern(pixels, 2);
    std::vector<uint8_t> picture;
    ASSERT_TRUE(builder.Build(picture));
    // A 2×2 texture needs 24 + 16 = 40 bytes; with 39 bytes, (39 − 24) / 4 / 4 = 0 is below the
    // texture count of 1, so TAGFInfo::Parse rejects it.
    std::vector<uint8_t> shortPicture(picture.begin(), picture.end() - 1);
    const std::string tiny = TinyFontBlock();
    std::vector<uint8_t> font(tiny.begin(), tiny.end());
    // Two glyphs for a picture of one pattern.
    std::vector<uint8_t> glyphless = font;
    glyphless[4] = 2;
    // Copies the eight bytes at 32..39 directly after them and raises the value at offset 4 to 2,
    // leaving the rest of the block as it was.
    glyphless.insert(glyphless.begin() + 40, {3, 0, 0, 0, 4, 0, 0, 0});

    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("good", VTDbKindImage, picture), errNone);
    ASSERT_EQ(writer.AddRecord("short", VTDbKindImage, shortPicture), errNone);
    ASSERT_EQ(writer.AddRecord("font", VTDbKindFont, font), errNone);
    ASSERT_EQ(writer.AddRecord("glyphless", VTDbKindFont, glyphless), errNone);
    const std::string archive = (Dir / "data.vtd").string();
    ASSERT_EQ(writer.SaveToFile(archive), errNone);

    TRun verify = Run({"verify", archive});
    EXPECT_EQ(verify.ExitCode, 1);
    // Only bad records get a line, each prefixed by the tool name and the archive path; good and
    // font pass silently.
    EXPECT_EQ(verify.Err, "vtdtool: " + archive + ": short: The data supplied is invalid or unsupported\n" +
                              "vtdtool: " + archive +
                              ": glyphless: The data supplied is invalid or unsupported\n");
}

} // namespace
