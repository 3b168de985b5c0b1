/*
 * Reads an archive manifest. Each line that is not blank and does not start with # becomes one
 * TManifestEntry, split on whitespace and checked field by field. LoadFromFile reads the whole
 * file and passes its text to Parse, which resolves sources against the manifest's folder. Any bad
 * line stops parsing, empties Entries and leaves a message with origin and line number in Error.
 * ReadFailed tells an unreadable file apart from bad contents.
 */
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
    // from_chars takes a leading minus but not a plus, so "-1" parses and is then refused by the
    // sign test. ptr == end refuses trailing text such as "12px".
    return error == std::errc() && ptr == end && Value >= 0;
}

// A character code: decimal, or hexadecimal after "0x".
bool ParseCharCode(const std::string& Text, int32_t& Value) {
    // A bare "0x" is not taken as hex: it goes to the decimal parse, which stops at the x and
    // fails. "0x41" and "65" both give 65.
    const bool hex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
    const char* begin = Text.data() + (hex ? 2 : 0);
    const char* end = Text.data() + Text.size();
    auto [ptr, error] = std::from_chars(begin, end, Value, hex ? 16 : 10);
    return error == std::errc() && ptr == end && Value >= 0 && Value <= 255;
}

// "WxH" with two whole numbers of 1 or more.
bool ParseCellSize(const std::string& Text, int32_t& Width, int32_t& Height) {
    // The first x splits the text: "8x12" gives 8 and 12, while "8x" or "x12" fail on the empty
    // count.
    const size_t x = Text.find('x');
    return x != std::string::npos && ParseCount(Text.substr(0, x), Width) &&
           ParseCount(Text.substr(x + 1), Height) && Width > 0 && Height > 0;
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
        // Control characters, space and DEL are refused; bytes of 0x80 and above pass.
        if (c < 0x21 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseFontOptions(const std::vector<std::string>& Fields, TFontOptions& Options, std::string& Problem) {
    // Reset first so no option from an earlier line survives on a line that leaves it out.
    Options = TFontOptions();
    if (Fields.size() < 3) {
        Problem = "a font needs a pixel size, a first and a last character";
        return false;
    }
    if (!ParseCount(Fields[0], Options.PixelSize) || Options.PixelSize < 1) {
        Problem = "the pixel size must be a whole number of 1 or more";
        return false;
    }
    if (!ParseCharCode(Fields[1], Options.FirstChar) || !ParseCharCode(Fields[2], Options.LastChar) ||
        Options.FirstChar > Options.LastChar) {
        Problem = "first and last character must be codes 0..255 (decimal or 0x hex), first <= last";
        return false;
    }
    for (size_t i = 3; i < Fields.size(); ++i) {
        // Each option may appear once. A second bold, or a cell= after a cell size was already
        // taken, falls to the error branch, as does a cell= whose size does not parse.
        if (Fields[i] == "bold" && !Options.Bold) {
            Options.Bold = true;
        } else if (Fields[i].rfind("cell=", 0) == 0 && Options.CellWidth == 0 &&
                   ParseCellSize(Fields[i].substr(5), Options.CellWidth, Options.CellHeight)) {
            continue;
        } else {
            Problem = "unknown font option \"" + Fields[i] + "\" (bold and cell=WxH are known, once each)";
            return false;
        }
    }
    return true;
}

bool TManifest::LoadFromFile(const std::filesystem::path& FileName) {
    // Binary mode keeps carriage returns. Parse strips them, so both line endings work.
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
    // Every error path returns through here, so a failed parse never leaves a partial list of
    // entries.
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
        // fields[0] is never empty, since the split yields only non-empty words.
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
        if (entry.Kind == VTDbKindImage && fields.size() != 6) {
            return fail("an image line is: name image source pattern-width pattern-height own|shared");
        }
        if (entry.Kind == VTDbKindFile && fields.size() != 3) {
            return fail("a file line is: name file source");
        }
        // Three fields name a ready font block. Six or more render a face: name, kind, face file,
        // pixel size, first and last character, then options. Four or five fields are refused.
        if (entry.Kind == VTDbKindFont && fields.size() != 3 && fields.size() < 6) {
            return fail("a font line is: name font block-file, or: name font face-file pixel-size first last "
                        "[bold] [cell=WxH]");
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
        if (entry.Kind == VTDbKindFont && fields.size() > 3) {
            std::string problem;
            if (!ParseFontOptions(std::vector<std::string>(fields.begin() + 3, fields.end()),
                                  entry.FontOptions, problem)) {
                return fail(problem);
            }
            entry.FontFromFace = true;
        }
        // Each name is compared with VTDbSameName against every earlier entry, so the work grows
        // with the square of the entry count. The message points at the line that first used the
        // name.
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
