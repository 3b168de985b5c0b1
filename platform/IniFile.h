#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A settings file of "[section]" lines followed by "key=value" lines. Section and key names
// compare without regard to ASCII letter case; the first of duplicate sections or keys counts.
//
// The file is read once when the object is made (a missing or unreadable file reads as empty)
// and changes stay in memory until UpdateFile. Lines the game does not know — other sections,
// other keys, comments — are written back unchanged and in their place.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // The value as stored (surrounding blanks removed), or defaultValue when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // As ReadString, for text kept as UTF-8: a stored value that is not valid UTF-8 was written by
    // an older Shift_JIS build and is converted from code page 932.
    std::string ReadUtf8String(std::string_view section, std::string_view key,
                               const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X" when the value is longer than two characters. A
    // missing key or a value that is not a 32-bit integer reads as defaultValue.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // An integer; anything but 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Line breaks in a value would split it into lines of their own; they are stored as spaces.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Writes the contents to FileName (or to fileName) as a whole: into a temporary file in the
    // same folder, flushed to disk, then renamed over the old file, so a failed write leaves the
    // old file as it was. Returns false on any failure; never throws.
    bool UpdateFile() const;
    bool UpdateFile(const std::string& fileName) const;

    // The whole file as it would be written.
    std::string Text() const;

private:
    enum class TLineKind { Other, Section, Entry };
    struct TLine {
        TLineKind Kind = TLineKind::Other;
        std::string Text; // the line as read; rebuilt for a changed entry
        std::string Name; // section name or key
        std::string Value;
    };

    void Parse(std::string_view text);
    // Index of the section's header line, or -1.
    long FindSection(std::string_view section) const;
    // Index of the key's line within the section, or -1.
    long FindEntry(long sectionLine, std::string_view key) const;
    const TLine* FindValue(std::string_view section, std::string_view key) const;

    std::string FFileName;
    bool HasBom = false;
    std::vector<TLine> Lines;
};

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Shift_JIS (code page 932) to UTF-8; a byte that does not start a valid character becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view text);
