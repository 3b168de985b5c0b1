#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class TVtdtoolTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "shizuku-vtdtool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(Dir, error);
    }

    static std::string Quote(const std::string& Arg) {
        std::string quoted = "'";
        for (char c : Arg) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }

    TRun Run(const std::vector<std::string>& Args) const {
        std::string command = Quote(VTDTOOL_PATH);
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

    static std::string Text(const std::filesystem::path& Path) {
        std::ifstream file(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string Write(const std::string& Name, const std::string& Content) const {
        std::filesystem::path path = Dir / Name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << Content;
        return path.string();
    }

    // Three records of plain data, one of them a ready font block.
    std::string Sources() const {
        std::string noise;
        for (int i = 0; i < 3000; ++i) {
            noise += static_cast<char>(i * 131 % 256);
        }
        Write("sounds/cup.wav", noise);
        Write("fonts/font.fnt", std::string("FNT2\0\0\0\x01", 8));
        Write("empty.bin", "");
        return Write("manifest", "# test archive\n"
                                 "cup_se file sounds/cup.wav\n"
                                 "FONT   font fonts/font.fnt\n"
                                 "empty  file empty.bin\n");
    }
};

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
        EXPECT_EQ(list.Out, "0\tcup_se\t2\t3000\n1\tFONT\t3\t8\n2\tempty\t2\t0\n");
        const std::string password = archive == secure ? "abc" : "";
        for (const auto& [name, source] :
             {std::pair{"CUP_SE", "sounds/cup.wav"}, std::pair{"font", "fonts/font.fnt"},
              std::pair{"empty", "empty.bin"}}) {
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
    EXPECT_NE(locked.Err.find("VTDb Receord failed CRC32"), std::string::npos) << locked.Err;
}

TEST_F(TVtdtoolTest, VerifyNamesEveryBadRecord) {
    Sources();
    Write("fonts/font.fnt", "not a font");
    const std::string archive = (Dir / "data.vtd").string();
    ASSERT_EQ(Run({"pack", (Dir / "manifest").string(), archive}).ExitCode, 0);

    // Spoil the first record's coded block (it follows its 64-byte header at 64).
    std::string bytes = Text(archive);
    bytes[64 + 64 + 20] ^= 0x55;
    Write("data.vtd", bytes);

    TRun verify = Run({"verify", archive});
    EXPECT_EQ(verify.ExitCode, 1);
    EXPECT_NE(verify.Err.find("cup_se: VTDb Receord failed CRC32"), std::string::npos) << verify.Err;
    EXPECT_NE(verify.Err.find("FONT: Data record is not a font"), std::string::npos) << verify.Err;
    EXPECT_EQ(verify.Err.find("empty"), std::string::npos) << verify.Err;
}

struct TFailureCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Message;
};

TEST_F(TVtdtoolTest, FailuresPrintTheErrorTextAndExitWith1) {
    const std::string manifest = Sources();
    const std::string archive = (Dir / "data.vtd").string();
    ASSERT_EQ(Run({"pack", manifest, archive}).ExitCode, 0);
    const std::string withImage = Write("image.manifest", "room image room.png 0 0 shared\n");
    const std::string withMissing = Write("missing.manifest", "rain file nowhere.wav\n");
    const std::string badManifest = Write("bad.manifest", "rain sound rain.wav\n");
    const std::string notArchive = Write("not.vtd", std::string(100, 'x'));
    const std::string out = (Dir / "out.vtd").string();

    const TFailureCase cases[] = {
        {"image entries", {"pack", withImage, out}, "Data block is not AGFImage"},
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
        {"no arguments", {}, "usage:"},
    };
    for (const TFailureCase& c : cases) {
        TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 1) << c.What;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.What << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.What;
    }
}

} // namespace
