// vtdtool: builds and inspects the game's .vtd archives.
//
//   vtdtool pack MANIFEST OUT [--secure PASSWORD]
//   vtdtool list FILE
//   vtdtool extract FILE NAME OUT [--password PASSWORD]
//   vtdtool verify FILE [--password PASSWORD]
//
// pack writes a version-1.1 archive with the records of MANIFEST in manifest order,
// zlib-compressed, and enciphered under PASSWORD with --secure (an empty password is allowed).
// list prints one line per record: index, name, kind and decoded size, separated by tabs.
// extract writes the decoded bytes of record NAME (any case) to OUT.
// verify reads and decodes every record and runs the check of its kind, if there is one.
// On failure the text of the result code goes to stderr and the exit status is 1.
//
// Manifest format: a text file, one record per line, fields separated by blanks or tabs.
// Empty lines and lines whose first non-blank character is '#' are skipped.
//
//   NAME  file   SOURCE
//   NAME  font   SOURCE
//   NAME  image  SOURCE  PATTERN-WIDTH  PATTERN-HEIGHT  own|shared
//
// NAME is the record key, 1 to 31 printable characters without blanks, unique regardless of
// case (the game uses lower case). SOURCE is a path relative to the manifest's folder
// (or absolute) and may not contain blanks. A file record is stored as it is (sounds and
// other plain data); a font record is a ready FNT2 block. For an image, the pattern width and
// height give the cell size (0 = the whole texture) and the last column says whether each
// pattern gets a texture of its own ("own") or the patterns share textures ("shared").
// Image sources are converted to AGF blocks at pack time; until that converter exists, pack
// refuses image lines.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "tools/Manifest.h"

namespace {

int Usage() {
    std::cerr << "usage: vtdtool pack MANIFEST OUT [--secure PASSWORD]\n"
                 "       vtdtool list FILE\n"
                 "       vtdtool extract FILE NAME OUT [--password PASSWORD]\n"
                 "       vtdtool verify FILE [--password PASSWORD]\n";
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

// Splits off "--secure PASSWORD" / "--password PASSWORD"; false when the option is malformed.
bool TakePasswordOption(std::vector<std::string>& Args, const std::string& Option, bool& Given,
                        std::string& Password) {
    Given = false;
    for (size_t i = 0; i < Args.size(); ++i) {
        if (Args[i] != Option) {
            continue;
        }
        if (Given || i + 1 >= Args.size()) {
            return false;
        }
        Given = true;
        Password = Args[i + 1];
        Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(i),
                   Args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        --i;
    }
    return true;
}

int Pack(const std::string& ManifestFile, const std::string& OutFile, bool Secure,
         const std::string& Password) {
    TManifest manifest;
    if (!manifest.LoadFromFile(ManifestFile)) {
        return Fail(manifest.Error, manifest.ReadFailed ? errDiskRead : errInvalidData);
    }
    TVTDbWriter writer;
    writer.Secure = Secure;
    writer.Password = Password;
    for (const TManifestEntry& entry : manifest.Entries) {
        const std::string where = ManifestFile + ":" + std::to_string(entry.Line) + ": " + entry.Name;
        if (entry.Kind == VTDbKindImage) {
            return Fail(where +
                            ": image records need the PNG-to-AGF converter, which vtdtool does not have yet",
                        errNotAGFImage);
        }
        std::vector<uint8_t> data;
        if (!ReadWholeFile(entry.SourcePath, data)) {
            return Fail(where + ": " + entry.SourcePath.string(), errDiskRead);
        }
        if (int32_t code = writer.AddRecord(entry.Name, entry.Kind, data); code != errNone) {
            return Fail(where, code);
        }
    }
    if (int32_t code = writer.SaveToFile(OutFile); code != errNone) {
        return Fail(OutFile, code);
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

// Checks of a decoded record by kind. The loaders of images and fonts will replace these
// plain structure checks with a real load once they can run without a window.
struct TKindCheck {
    int32_t Kind;
    std::function<int32_t(const std::vector<uint8_t>& Data)> Check;
};

uint32_t LittleEndian32(const std::vector<uint8_t>& Data, size_t At) {
    return static_cast<uint32_t>(Data[At]) | static_cast<uint32_t>(Data[At + 1]) << 8 |
           static_cast<uint32_t>(Data[At + 2]) << 16 | static_cast<uint32_t>(Data[At + 3]) << 24;
}

// An AGF block: "AGFX", texture width, height, pattern width, height, texture count, then
// all the pixels its header announces, 4 bytes each.
int32_t CheckImageBlock(const std::vector<uint8_t>& Data) {
    constexpr size_t HeaderSize = 24;
    if (Data.size() < HeaderSize || std::memcmp(Data.data(), "AGFX", 4) != 0) {
        return errInvalidData;
    }
    uint64_t width = LittleEndian32(Data, 4);
    uint64_t height = LittleEndian32(Data, 8);
    uint64_t count = LittleEndian32(Data, 20);
    if (count < 1 || width == 0 || height == 0 || (Data.size() - HeaderSize) / 4 / width / height < count) {
        return errInvalidData;
    }
    return errNone;
}

int32_t CheckFontBlock(const std::vector<uint8_t>& Data) {
    if (Data.size() < 4 || std::memcmp(Data.data(), "FNT2", 4) != 0) {
        return errNotFont;
    }
    return errNone;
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
    // Listing reads only the record table, which is never enciphered.
    if (command != "list" &&
        !TakePasswordOption(args, command == "pack" ? "--secure" : "--password", passwordGiven, password)) {
        return Usage();
    }
    if (command == "pack" && args.size() == 2) {
        return Pack(args[0], args[1], passwordGiven, password);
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
    return Usage();
}
