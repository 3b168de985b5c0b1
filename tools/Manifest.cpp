#include "tools/Manifest.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "archive/VTDbFormat.h"

namespace {

std::vector<std::string> SplitFields(const std::string& Line) {
    std::vector<std::string> fields;
    std::istringstream stream(Line);
    std::string field;
    while (stream >> field) {
        fields.push_back(field);
    }
    return fields;
}

bool ParseCount(const std::string& Text, int32_t& Value) {
    const char* end = Text.data() + Text.size();
    auto [ptr, error] = std::from_chars(Text.data(), end, Value);
    return error == std::errc() && ptr == end && Value >= 0;
}

bool ParseKind(const std::string& Text, int32_t& Kind) {
    if (Text == "image") {
        Kind = VTDbKindImage;
    } else if (Text == "file") {
        Kind = VTDbKindFile;
    } else if (Text == "font") {
        Kind = VTDbKindFont;
    } else {
        return false;
    }
    return true;
}

bool PrintableName(const std::string& Name) {
    for (unsigned char c : Name) {
        if (c < 0x21 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

bool TManifest::LoadFromFile(const std::filesystem::path& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    std::ostringstream text;
    if (file) {
        text << file.rdbuf();
    }
    if (!file || file.bad()) {
        Entries.clear();
        Error = FileName.string() + ": cannot be read";
        ReadFailed = true;
        return false;
    }
    return Parse(text.str(), FileName.parent_path(), FileName.string());
}

bool TManifest::Parse(const std::string& Text, const std::filesystem::path& BaseDir,
                      const std::string& Origin) {
    Entries.clear();
    Error.clear();
    ReadFailed = false;
    std::istringstream stream(Text);
    std::string line;
    int32_t lineNumber = 0;
    auto fail = [&](const std::string& What) {
        Entries.clear();
        Error = Origin + ":" + std::to_string(lineNumber) + ": " + What;
        return false;
    };
    while (std::getline(stream, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields = SplitFields(line);
        if (fields.empty() || fields[0][0] == '#') {
            continue;
        }
        TManifestEntry entry;
        entry.Line = lineNumber;
        entry.Name = fields[0];
        if (entry.Name.size() > VTDbMaxNameLength || !PrintableName(entry.Name)) {
            return fail("record name \"" + entry.Name + "\" must be 1 to 31 printable characters");
        }
        if (fields.size() < 2 || !ParseKind(fields[1], entry.Kind)) {
            return fail("kind must be image, file or font");
        }
        const size_t expected = entry.Kind == VTDbKindImage ? 6 : 3;
        if (fields.size() != expected) {
            return fail(entry.Kind == VTDbKindImage
                            ? "an image line is: name image source pattern-width pattern-height own|shared"
                            : "a " + fields[1] + " line is: name " + fields[1] + " source");
        }
        entry.Source = fields[2];
        entry.SourcePath = BaseDir / std::filesystem::path(entry.Source);
        if (entry.Kind == VTDbKindImage) {
            if (!ParseCount(fields[3], entry.PatternWidth) || !ParseCount(fields[4], entry.PatternHeight)) {
                return fail("pattern width and height must be whole numbers of 0 or more");
            }
            if (fields[5] != "own" && fields[5] != "shared") {
                return fail("the texture column must be own or shared");
            }
            entry.OwnTextures = fields[5] == "own";
        }
        for (const TManifestEntry& earlier : Entries) {
            if (VTDbSameName(earlier.Name, entry.Name)) {
                return fail("record \"" + entry.Name + "\" is already on line " +
                            std::to_string(earlier.Line));
            }
        }
        Entries.push_back(std::move(entry));
    }
    return true;
}
