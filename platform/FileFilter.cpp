/*
 * Parses a filter string into TFileFilter entries: description and pattern fields alternate, split
 * on '|', and the pattern field is split on ';'. Matching decodes the name and the pattern to code
 * points, so '?' stands for one character, not one byte. ASCII letters compare without case. "*"
 * and "*.*" match everything without decoding.
 */
#include "platform/FileFilter.h"

#include <cstdint>

namespace {

std::string Trim(const std::string& s) {
    // Only spaces and tabs are trimmed.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Empty parts are kept. For example, "a||b" gives {"a", "", "b"}, and an empty string gives {""}.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Decodes UTF-8 leniently: a byte that does not start a valid sequence stands for itself, so that
// odd file names still match byte for byte.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int length = 1;
        char32_t cp = c;
        // Other lead bytes, stray continuation bytes included, fall through with length 1 and
        // stand for themselves.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, cp = c & 0x07;
        // A sequence cut off by the end of the string is not decoded, and its first byte stands
        // alone.
        bool valid = length > 1 && i + length <= s.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) {
            cp = c;
            length = 1;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

// Only ASCII letters are folded; other letters must match exactly.
char32_t Fold(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    return c;
}

bool Glob(const std::u32string& name, const std::u32string& pattern) {
    // Iterative matcher with one backtrack point for the last '*': linear in practice.
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<TFileFilter> result;
    if (filter.empty())
        return result;
    const auto fields = Split(filter, '|');
    // Fields pair up, and an unpaired last field is dropped. For example, "Text|*.txt|All" gives
    // one entry.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        TFileFilter entry;
        entry.Description = fields[i];
        for (const auto& pattern : Split(fields[i + 1], ';')) {
            auto trimmed = Trim(pattern);
            if (!trimmed.empty())
                entry.Patterns.push_back(std::move(trimmed));
        }
        // A pattern field that is empty, or only separators and blanks, matches every name.
        if (entry.Patterns.empty())
            entry.Patterns.push_back("*");
        result.push_back(std::move(entry));
    }
    return result;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // "*.*" also matches names that have no dot.
    if (pattern == "*" || pattern == "*.*")
        return true;
    return Glob(Decode(name), Decode(pattern));
}

bool MatchesFilter(const std::string& name, const TFileFilter& filter) {
    for (const auto& pattern : filter.Patterns)
        if (MatchesPattern(name, pattern))
            return true;
    return false;
}
