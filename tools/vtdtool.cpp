// vtdtool: builds and inspects the game's .vtd archives.
//
//   vtdtool pack MANIFEST OUT [--secure PASSWORD] [--search DIR]... [--depfile FILE]
//   vtdtool list FILE
//   vtdtool extract FILE NAME OUT [--password PASSWORD]
//   vtdtool verify FILE [--password PASSWORD]
//   vtdtool sheet FILE OUT.png [--password PASSWORD] [--font FONT]
//
// pack writes a version-1.1 archive with the records of MANIFEST in manifest order,
// zlib-compressed, and enciphered under PASSWORD with --secure (an empty password is allowed).
// Relative sources are looked for beside the manifest first, then in each --search folder in
// the order given (generated sources live in the build tree). --depfile writes a make-style
// dependency file naming the manifest and every source, for the build to know when to pack
// again. OUT is replaced only once the whole archive has been made.
// list prints one line per record: index, name, kind and decoded size, separated by tabs.
// extract writes the decoded bytes of record NAME (any case) to OUT.
// verify reads and decodes every record, checks the structure of picture and font
// records (headers, sizes, every announced pixel present, a pattern for every glyph) and
// then loads them the way the game does.
// sheet draws every picture record on one PNG: each picture's patterns in a grid of thin lines,
// its image index and name above it, on a checkerboard that shows transparency. The labels are
// written in FONT, by default the DejaVu Sans face fontconfig finds.
// On failure the text of the result code goes to stderr and the exit status is 1.
//
// Manifest format: a text file, one record per line, fields separated by blanks or tabs.
// Empty lines and lines whose first non-blank character is '#' are skipped.
//
//   NAME  file   SOURCE
//   NAME  image  SOURCE.png  PATTERN-WIDTH  PATTERN-HEIGHT  own|shared
//   NAME  font   SOURCE.fnt2
//   NAME  font   SOURCE.ttf  PIXEL-SIZE  FIRST  LAST  [bold]  [cell=WxH]
//
// NAME is the record key, 1 to 31 printable characters without blanks, unique regardless of
// case (the game uses lower case). SOURCE is a path relative to the manifest's folder
// (or absolute) and may not contain blanks. A file record is stored as it is (sounds and
// other plain data).
//
// An image is a PNG of the whole picture, cut into patterns of PATTERN-WIDTH × PATTERN-HEIGHT
// (0 = the picture's width or height) in reading order, left to right and top to bottom;
// pattern n of the picture is pattern n of the game's image. "own" gives every pattern a
// texture of exactly its size; "shared" lays the patterns into as few power-of-two
// textures as possible (at most 2048 pixels a side), of the least area that allows, row by
// row and texture after texture. A picture that is not a whole number of patterns wide or
// high is padded on the right and at the bottom with transparent pixels, and pack says so
// on stderr.
//
// A font is either a ready FNT2 block (as fontgen writes it) or a TrueType/OpenType face
// rendered at pack time exactly as fontgen would with the same values: PIXEL-SIZE is the em
// size in pixels, FIRST and LAST the character codes covered (decimal or 0x hex), "bold"
// thickens the outlines and "cell=WxH" fixes the glyph cell size.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/PowerFont.h"
#include "platform/FontLookup.h"
#include "platform/PowerDraw.h"
#include "tools/AGFBuilder.h"
#include "tools/ArchiveSheet.h"
#include "tools/FontMaker.h"
#include "tools/Manifest.h"
#include "tools/PngImage.h"

namespace {

int Usage() {
    std::cerr << "usage: vtdtool pack MANIFEST OUT [--secure PASSWORD] [--search DIR]... [--depfile FILE]\n"
                 "       vtdtool list FILE\n"
                 "       vtdtool extract FILE NAME OUT [--password PASSWORD]\n"
                 "       vtdtool verify FILE [--password PASSWORD]\n"
                 "       vtdtool sheet FILE OUT.png [--password PASSWORD] [--font FONT]\n";
    return 1;
}

int Fail(const std::string& Context, int32_t Code) {
    std::cerr << "vtdtool: " << Context << ": " << EngineErrorText(Code) << "\n";
    return 1;
}

bool ReadWholeFile(const std::filesystem::path& Path, std::vector<uint8_t>& Data) {
    std::ifstream file(Path, std::ios::binary);
    if (!file) {
        return false;
    }
    Data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Splits off every "Option VALUE" pair; false when the option has no value.
bool TakeOption(std::vector<std::string>& Args, const std::string& Option, std::vector<std::string>& Values) {
    Values.clear();
    for (size_t i = 0; i < Args.size(); ++i) {
        if (Args[i] != Option) {
            continue;
        }
        if (i + 1 >= Args.size()) {
            return false;
        }
        Values.push_back(Args[i + 1]);
        Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(i),
                   Args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        --i;
    }
    return true;
}

// An option that may be given at most once.
bool TakeSingleOption(std::vector<std::string>& Args, const std::string& Option, bool& Given,
                      std::string& Value) {
    std::vector<std::string> values;
    if (!TakeOption(Args, Option, values) || values.size() > 1) {
        return false;
    }
    Given = !values.empty();
    Value = Given ? values[0] : std::string();
    return true;
}

struct TPackOptions {
    bool Secure = false;
    std::string Password;
    std::vector<std::string> SearchDirs;
    std::string DepFile;
};

// Where a source is: beside the manifest (or absolute), else in the first search folder that
// has it. A source found nowhere stays at its place beside the manifest, where reading it
// fails with its expected path in the message.
std::filesystem::path FindSource(const TManifestEntry& Entry, const std::vector<std::string>& SearchDirs) {
    std::error_code error;
    if (std::filesystem::path(Entry.Source).is_absolute() ||
        std::filesystem::exists(Entry.SourcePath, error)) {
        return Entry.SourcePath;
    }
    for (const std::string& dir : SearchDirs) {
        std::filesystem::path candidate = std::filesystem::path(dir) / Entry.Source;
        if (std::filesystem::exists(candidate, error)) {
            return candidate;
        }
    }
    return Entry.SourcePath;
}

// A path as make reads it in a dependency file (escaped the way compilers write them).
std::string MakeEscaped(const std::string& Path) {
    std::string escaped;
    for (char c : Path) {
        if (c == ' ' || c == '#') {
            escaped += '\\';
        } else if (c == '$') {
            escaped += '$';
        }
        escaped += c;
    }
    return escaped;
}

bool WriteDepFile(const std::string& DepFile, const std::string& Target,
                  const std::vector<std::filesystem::path>& Sources) {
    std::ofstream out(DepFile, std::ios::binary | std::ios::trunc);
    out << MakeEscaped(Target) << ":";
    for (const std::filesystem::path& source : Sources) {
        out << " \\\n  " << MakeEscaped(std::filesystem::absolute(source).lexically_normal().string());
    }
    out << "\n";
    out.close();
    return static_cast<bool>(out);
}

// The AGF block of a PNG picture cut into the entry's patterns.
bool MakeImage(const TManifestEntry& Entry, const std::filesystem::path& Source, const std::string& Where,
               std::vector<uint8_t>& Block, std::string& Problem) {
    TPngImage picture;
    if (!picture.LoadFromFile(Source)) {
        Problem = picture.Error;
        return false;
    }
    const int32_t patternWidth = Entry.PatternWidth == 0 ? picture.Width : Entry.PatternWidth;
    const int32_t patternHeight = Entry.PatternHeight == 0 ? picture.Height : Entry.PatternHeight;
    TAGFBuilder builder(patternWidth, patternHeight, Entry.OwnTextures);
    int32_t padX = 0;
    int32_t padY = 0;
    builder.AddPicture(picture.Pixels.data(), picture.Width, picture.Height, padX, padY);
    if (padX > 0 || padY > 0) {
        std::cerr << "vtdtool: note: " << Where << ": the " << picture.Width << "x" << picture.Height
                  << " picture is padded to " << picture.Width + padX << "x" << picture.Height + padY
                  << " to make whole " << patternWidth << "x" << patternHeight << " patterns\n";
    }
    if (!builder.Build(Block)) {
        Problem = Source.string() + ": " + builder.Error;
        return false;
    }
    return true;
}

int Pack(const std::string& ManifestFile, const std::string& OutFile, const TPackOptions& Options) {
    TManifest manifest;
    if (!manifest.LoadFromFile(ManifestFile)) {
        return Fail(manifest.Error, manifest.ReadFailed ? errDiskRead : errInvalidData);
    }
    TVTDbWriter writer;
    writer.Secure = Options.Secure;
    writer.Password = Options.Password;
    std::vector<std::filesystem::path> sources = {ManifestFile};
    auto addSource = [&sources](const std::filesystem::path& Source) {
        if (std::find(sources.begin(), sources.end(), Source) == sources.end()) {
            sources.push_back(Source);
        }
    };
    for (const TManifestEntry& entry : manifest.Entries) {
        const std::string where = ManifestFile + ":" + std::to_string(entry.Line) + ": " + entry.Name;
        const std::filesystem::path source = FindSource(entry, Options.SearchDirs);
        addSource(source);
        std::error_code error;
        if (!std::filesystem::is_regular_file(source, error)) {
            // Faces come from the system's font packages rather than from this repository.
            const std::string hint =
                entry.FontFromFace ? " (is the font package installed? scripts/install-deps.sh installs it)"
                                   : "";
            return Fail(where + ": " + source.string() + ": no such file" + hint, errDiskRead);
        }
        std::vector<uint8_t> data;
        std::string problem;
        if (entry.Kind == VTDbKindImage) {
            if (!MakeImage(entry, source, where, data, problem)) {
                return Fail(where + ": " + problem, errInvalidData);
            }
        } else if (entry.FontFromFace) {
            TFontMaker maker;
            if (!maker.Make(source, entry.FontOptions, data)) {
                return Fail(where + ": " + maker.Error, errInvalidData);
            }
        } else if (!ReadWholeFile(source, data)) {
            return Fail(where + ": " + source.string(), errDiskRead);
        }
        if (int32_t code = writer.AddRecord(entry.Name, entry.Kind, data); code != errNone) {
            return Fail(where, code);
        }
    }
    if (int32_t code = writer.SaveToFile(OutFile); code != errNone) {
        return Fail(OutFile, code);
    }
    if (!Options.DepFile.empty() && !WriteDepFile(Options.DepFile, OutFile, sources)) {
        return Fail(Options.DepFile, errDiskWrite);
    }
    return 0;
}

int OpenArchive(TVTDb& Archive, const std::string& FileName, const std::string& Password) {
    Archive.FileName = FileName;
    Archive.OpenMode = opReadOnly;
    Archive.Password = Password;
    return Archive.Open();
}

int List(const std::string& FileName) {
    TVTDb archive;
    if (int32_t code = OpenArchive(archive, FileName, ""); code != errNone) {
        return Fail(FileName, code);
    }
    for (int32_t i = 0; i < archive.RecordCount(); ++i) {
        std::cout << i << '\t' << archive.RecordName(i) << '\t' << archive.RecordKind(i) << '\t'
                  << archive.RecordSize(i) << '\n';
    }
    return 0;
}

int Extract(const std::string& FileName, const std::string& Name, const std::string& OutFile,
            const std::string& Password) {
    TVTDb archive;
    archive.FileName = FileName;
    archive.Password = Password;
    std::vector<uint8_t> data;
    uint32_t size = 0;
    if (int32_t code = archive.ReadRecord(Name, data, size); code != errNone) {
        return Fail(FileName + ": " + Name, code);
    }
    std::ofstream out(OutFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        return Fail(OutFile, errDiskWrite);
    }
    return 0;
}

// Checks of a decoded record by kind: first the block's structure (which names what is wrong),
// then a load the way the game does it, on a device without a window.
struct TKindCheck {
    int32_t Kind;
    std::function<int32_t(const std::vector<uint8_t>& Data)> Check;
};

TPowerDraw& HeadlessDevice() {
    static TPowerDraw device;
    return device;
}

int32_t CheckImageBlock(const std::vector<uint8_t>& Data) {
    TAGFInfo info;
    if (int32_t code = info.Parse(Data.data(), Data.size()); code != errNone)
        return code;
    TAGFImage image(&HeadlessDevice());
    return image.LoadFromMemory(Data.data(), Data.size(), DefaultTextureFormat);
}

int32_t CheckFontBlock(const std::vector<uint8_t>& Data) {
    TFontInfo info;
    if (int32_t code = info.Parse(Data.data(), Data.size()); code != errNone)
        return code;
    TPowerFont font(&HeadlessDevice());
    return font.LoadFromMemory(Data.data(), Data.size(), DefaultTextureFormat);
}

const std::vector<TKindCheck>& KindChecks() {
    static const std::vector<TKindCheck> checks = {
        {VTDbKindImage, CheckImageBlock},
        {VTDbKindFont, CheckFontBlock},
    };
    return checks;
}

int Verify(const std::string& FileName, const std::string& Password) {
    TVTDb archive;
    if (int32_t code = OpenArchive(archive, FileName, Password); code != errNone) {
        return Fail(FileName, code);
    }
    int32_t failures = 0;
    for (int32_t i = 0; i < archive.RecordCount(); ++i) {
        const std::string name = archive.RecordName(i);
        std::vector<uint8_t> data;
        int32_t kind = 0;
        uint32_t size = 0;
        int32_t code = archive.ReadRecord(name, data, kind, size);
        for (const TKindCheck& check : KindChecks()) {
            if (code == errNone && check.Kind == kind) {
                code = check.Check(data);
            }
        }
        if (code != errNone) {
            Fail(FileName + ": " + name, code);
            ++failures;
        }
    }
    if (failures > 0) {
        return 1;
    }
    std::cout << archive.RecordCount() << " records ok\n";
    return 0;
}

int Sheet(const std::string& FileName, const std::string& OutFile, const std::string& Password,
          const std::string& FontFile) {
    TArchiveSheet sheet;
    sheet.FontFile = FontFile.empty() ? FindFontFile("DejaVu Sans", true) : FontFile;
    if (sheet.FontFile.empty()) {
        return Fail("no DejaVu Sans face for the labels (fonts-dejavu-core); name one with --font",
                    errDiskRead);
    }
    TVTDb archive;
    if (int32_t code = OpenArchive(archive, FileName, Password); code != errNone) {
        return Fail(FileName, code);
    }
    if (int32_t code = sheet.AddArchive(archive); code != errNone) {
        return Fail(FileName + ": " + sheet.Error, code);
    }
    TPngImage picture;
    if (!sheet.Render(picture)) {
        std::cerr << "vtdtool: " << FileName << ": " << sheet.Error << "\n";
        return 1;
    }
    if (!picture.SaveToFile(OutFile)) {
        return Fail(picture.Error, errDiskWrite);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    const std::string command = args[0];
    args.erase(args.begin());
    bool passwordGiven = false;
    std::string password;
    if (command == "pack") {
        TPackOptions options;
        bool depFileGiven = false;
        if (!TakeSingleOption(args, "--secure", options.Secure, options.Password) ||
            !TakeOption(args, "--search", options.SearchDirs) ||
            !TakeSingleOption(args, "--depfile", depFileGiven, options.DepFile) || args.size() != 2) {
            return Usage();
        }
        return Pack(args[0], args[1], options);
    }
    // Listing reads only the record table, which is never enciphered.
    if (command != "list" && !TakeSingleOption(args, "--password", passwordGiven, password)) {
        return Usage();
    }
    if (command == "list" && args.size() == 1) {
        return List(args[0]);
    }
    if (command == "extract" && args.size() == 3) {
        return Extract(args[0], args[1], args[2], password);
    }
    if (command == "verify" && args.size() == 1) {
        return Verify(args[0], password);
    }
    bool fontGiven = false;
    std::string font;
    if (command == "sheet" && TakeSingleOption(args, "--font", fontGiven, font) && args.size() == 2) {
        return Sheet(args[0], args[1], password, font);
    }
    return Usage();
}
