/*
 * Reads a settings file into a list of lines, each marked as a section header, a key=value entry
 * or some other line, with its original text kept so that unknown lines are written back in place.
 * FindSection finds the first matching header, FindEntry scans forward from it up to the next
 * header, and FindValue combines the two; every Read method goes through FindValue. Writes edit
 * the line list in memory. Text joins the lines and UpdateFile puts that text on disk through a
 * temporary file and a rename. The UTF-8 check and the code page 932 conversion serve
 * ReadUtf8String.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parse detects and strips this mark at the start of the file, and Text puts it back, so saving
// keeps a file's mark.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The same characters as isspace in the C locale, tested without depending on the locale or on the
// sign of char.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A to Z are folded; every other byte compares exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length check comes first so that the loop can index both views with the same i.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// A whole 32-bit integer: optional sign and decimal digits, or "0x"/"0X" and up to eight hex
// digits (which may give a negative number, as 0xFFFFFFFF gives -1).
bool ParseInteger(std::string_view s, int32_t& value) {
    s = Trim(s);
    // The hex form needs more than two characters, so "0x" alone falls through to the decimal
    // parse, which stops at 'x' and fails.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint32_t u = 0;
        const char* first = s.data() + 2;
        const char* last = s.data() + s.size();
        // from_chars into a uint32_t rejects a sign and fails with result_out_of_range on more
        // than eight significant digits, so no wider value can get through.
        const auto [ptr, ec] = std::from_chars(first, last, u, 16);
        if (ec != std::errc() || ptr != last)
            return false;
        // The bit pattern is kept: 0x80000000 reads as -2147483648.
        value = static_cast<int32_t>(u);
        return true;
    }
    // from_chars accepts '-' but not '+', so a leading plus is removed here. "+-5" is refused
    // explicitly, because from_chars would otherwise accept the "-5" that remains.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return false;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // ptr == last requires the whole trimmed text to be the number, so "12abc" fails; a decimal
    // value outside 32 bits fails with result_out_of_range.
    return ec == std::errc() && ptr == last;
}

std::string OneLine(std::string_view value) {
    std::string s(value);
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// write may take fewer bytes than it is given, so the loop goes on from the rest. A call
// interrupted by a signal is retried; any other error fails.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const std::string& fileName) {
    // The folder is taken from the last slash: "a/b.ini" gives "a", "/b.ini" gives "/" and "b.ini"
    // gives ".". The fsync of the folder makes the rename itself last.
    const auto slash = fileName.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : fileName.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename itself has already happened
        ::close(fd);
    }
}

} // namespace

// A missing or unreadable file leaves Lines empty, but the name is kept, so UpdateFile creates the
// file.
TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
    std::ifstream in(FFileName, std::ios::binary);
    if (!in)
        return;
    // The file is read in binary so that '\r' reaches Parse, which removes it itself.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(text);
}

void TIniFile::Parse(std::string_view text) {
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom) {
        HasBom = true;
        text.remove_prefix(Utf8Bom.size());
    }
    while (!text.empty()) {
        // A final line without '\n' is still taken, and a trailing '\n' adds no empty line:
        // "a\nb\n" gives two lines, which Text writes back as "a\nb\n".
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Lines ending in CRLF lose the '\r'; Text writes '\n' only.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        TLine line;
        line.Text = std::string(raw);
        const std::string_view t = Trim(raw);
        // The header name is the text between '[' and the first ']', trimmed, or the rest of the
        // line if there is no ']'. For "[ Main ] x", close is 7, substr(1, 6) is " Main ", and the
        // name is "Main".
        if (!t.empty() && t.front() == '[') {
            const size_t close = t.find(']');
            line.Kind = TLineKind::Section;
            line.Name = std::string(Trim(t.substr(1, close == std::string_view::npos ? close : close - 1)));
        } else if (const size_t eq = t.find('='); eq != std::string_view::npos && t.front() != ';') {
            const std::string_view key = Trim(t.substr(0, eq));
            if (!key.empty()) {
                line.Kind = TLineKind::Entry;
                line.Name = std::string(key);
                // The value is everything after the first '=', so "a = b=c" stores key "a" with
                // value "b=c".
                line.Value = std::string(Trim(t.substr(eq + 1)));
            }
        }
        // Every line is kept, blank and unknown ones included, so that Text reproduces them in
        // order.
        Lines.push_back(std::move(line));
    }
}

long TIniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].Kind == TLineKind::Section && SameName(Lines[i].Name, section))
            return static_cast<long>(i);
    return -1;
}

long TIniFile::FindEntry(long sectionLine, std::string_view key) const {
    // The scan starts after the header and stops at the next header. Entries that come before any
    // header belong to no section and are never found.
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < Lines.size(); ++i) {
        if (Lines[i].Kind == TLineKind::Section)
            break;
        if (Lines[i].Kind == TLineKind::Entry && SameName(Lines[i].Name, key))
            return static_cast<long>(i);
    }
    return -1;
}

// Only the first section of that name is searched; a key in a later section of the same name is
// not seen.
const TIniFile::TLine* TIniFile::FindValue(std::string_view section, std::string_view key) const {
    const long s = FindSection(section);
    if (s < 0)
        return nullptr;
    const long e = FindEntry(s, key);
    return e < 0 ? nullptr : &Lines[static_cast<size_t>(e)];
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindValue(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
    const TLine* line = FindValue(section, key);
    return line ? line->Value : defaultValue;
}

std::string TIniFile::ReadUtf8String(std::string_view section, std::string_view key,
                                     const std::string& defaultValue) const {
    const TLine* line = FindValue(section, key);
    if (!line)
        return defaultValue;
    // Pure ASCII is valid UTF-8, so it is returned unchanged and never passes through iconv.
    return IsValidUtf8(line->Value) ? line->Value : Cp932ToUtf8(line->Value);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const TLine* line = FindValue(section, key);
    int32_t value = 0;
    // A key that is present but does not parse also falls back to the default.
    if (line && ParseInteger(line->Value, value))
        return value;
    return defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes in as 1 or 0: "2" reads true, while "abc" reads the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    TLine entry;
    entry.Kind = TLineKind::Entry;
    entry.Name = std::string(key);
    entry.Value = OneLine(value);
    // This Text is used only when the entry is added as a new line; an existing line keeps its own
    // key spelling.
    entry.Text = entry.Name + "=" + entry.Value;

    const long s = FindSection(section);
    if (s < 0) {
        // A new section is set off by a blank line, unless the file is empty or already ends with
        // a blank line.
        if (!Lines.empty() && !Trim(Lines.back().Text).empty())
            Lines.push_back(TLine{});
        TLine header;
        header.Kind = TLineKind::Section;
        header.Name = std::string(section);
        header.Text = "[" + header.Name + "]";
        Lines.push_back(std::move(header));
        Lines.push_back(std::move(entry));
        return;
    }
    if (const long e = FindEntry(s, key); e >= 0) {
        TLine& line = Lines[static_cast<size_t>(e)];
        line.Value = entry.Value;
        line.Text = line.Name + "=" + line.Value; // keep the spelling the file already uses
        return;
    }
    // A new key goes after the section's last entry, before any blank lines that end it.
    size_t at = static_cast<size_t>(s) + 1;
    // Given a header at 3, entries at 4 and 5, a blank line at 6 and the next header at 7, at ends
    // as 6, so the new key goes before the blank line. A section with no entries gets it right
    // after its header.
    for (size_t i = at; i < Lines.size() && Lines[i].Kind != TLineKind::Section; ++i)
        if (Lines[i].Kind == TLineKind::Entry)
            at = i + 1;
    Lines.insert(Lines.begin() + static_cast<long>(at), std::move(entry));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    // std::to_string gives plain decimal, which ParseInteger reads back.
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Every line, the last one included, is followed by '\n'.
std::string TIniFile::Text() const {
    std::string text;
    if (HasBom)
        text += Utf8Bom;
    for (const TLine& line : Lines) {
        text += line.Text;
        text += '\n';
    }
    return text;
}

bool TIniFile::UpdateFile() const {
    return UpdateFile(FFileName);
}

bool TIniFile::UpdateFile(const std::string& fileName) const {
    std::string temp;
    int fd = -1;
    try {
        // Building the text can throw, for example on allocation; the catch below turns that into
        // false.
        const std::string text = Text();
        // A file the player made private stays private; a new one gets the usual rights.
        mode_t mode = 0644;
        struct stat st {};
        // The mask keeps the permission bits of an existing file. mkstemp creates its file
        // readable and writable by the owner only, so the fchmod below is what applies this mode.
        if (::stat(fileName.c_str(), &st) == 0)
            mode = st.st_mode & 07777;

        // The temporary file sits next to the target, so the rename stays on one file system and
        // replaces the old file in a single step. mkstemp rewrites the XXXXXX in place, which is
        // why temp.data() is passed.
        temp = fileName + ".XXXXXX";
        fd = ::mkstemp(temp.data());
        if (fd < 0)
            return false;
        // The && chain stops at the first failure. fsync runs before the rename so the contents
        // are on disk before the name points to them.
        const bool written = WriteAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        // close is attempted even after a failed write. fd is reset so that the catch block does
        // not close it a second time.
        const bool closed = ::close(fd) == 0;
        fd = -1;
        // On any failure the temporary file is removed and the old file is not touched.
        if (!written || !closed || ::rename(temp.c_str(), fileName.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
        SyncFolder(fileName);
        return true;
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
        }
        return false;
    }
}

// Each multibyte sequence is decoded: the lead byte gives the length and the first payload bits,
// each continuation byte must be 10xxxxxx, and the resulting code point is range-checked.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        // A byte from 0x80 to 0xBF, or one from 0xF8 up, cannot lead a sequence and ends in the
        // else branch.
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string Cp932ToUtf8(std::string_view text) {
    // When the converter is not available, the text is returned unconverted.
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    std::string out;
    // There are three output bytes per input byte plus slack. The buffer is reused on each pass,
    // and what each pass produced is appended to out, so on E2BIG the loop simply runs again.
    std::string buffer(text.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        // A result other than -1 means all input was consumed.
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off character: mark it and go on with the next byte.
        out += "\xEF\xBF\xBD";
        // On EILSEQ or EINVAL one byte is skipped, and the converter's shift state is reset before
        // going on.
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    return out;
}
