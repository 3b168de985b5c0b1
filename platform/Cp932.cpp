#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace {

// Length of the well-formed UTF-8 character at text[i], or 0.
size_t Utf8CharLength(std::string_view text, size_t i) {
    const auto c = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        length = 2, code = c & 0x1Fu, minimum = 0x80;
    else if ((c & 0xF0) == 0xE0)
        length = 3, code = c & 0x0Fu, minimum = 0x800;
    else if ((c & 0xF8) == 0xF0)
        length = 4, code = c & 0x07u, minimum = 0x10000;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<uint8_t>(text[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (cc & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The JIS mapping's code points for symbols and code page 932's for the same glyphs.
struct TSubstitute {
    std::string_view From;
    std::string_view To;
};
constexpr TSubstitute Substitutes[] = {
    {"\xE3\x80\x9C", "\xEF\xBD\x9E"}, // wave dash -> fullwidth tilde
    {"\xE2\x80\x96", "\xE2\x88\xA5"}, // double vertical line -> parallel to
    {"\xE2\x88\x92", "\xEF\xBC\x8D"}, // minus sign -> fullwidth hyphen-minus
    {"\xE2\x80\x94", "\xE2\x80\x95"}, // em dash -> horizontal bar
    {"\xC2\xA2", "\xEF\xBF\xA0"},     // cent sign -> fullwidth cent sign
    {"\xC2\xA3", "\xEF\xBF\xA1"},     // pound sign -> fullwidth pound sign
    {"\xC2\xAC", "\xEF\xBF\xA2"},     // not sign -> fullwidth not sign
};

struct TIconv {
    iconv_t Cd;
    TIconv() : Cd(::iconv_open("CP932", "UTF-8")) {}
    ~TIconv() {
        if (Ok())
            ::iconv_close(Cd);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Ok() const { return Cd != reinterpret_cast<iconv_t>(-1); }

    // One character; false when code page 932 has no such character.
    bool Convert(std::string_view ch, std::string& out) {
        char buffer[8];
        char* in = const_cast<char*>(ch.data());
        size_t inLeft = ch.size();
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = ::iconv(Cd, &in, &inLeft, &outPtr, &outLeft);
        ::iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        if (r == static_cast<size_t>(-1) || inLeft != 0)
            return false;
        out.append(buffer, sizeof buffer - outLeft);
        return true;
    }
};

} // namespace

std::string Utf8ToCp932(std::string_view text) {
    TIconv cd;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = Utf8CharLength(text, i);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        std::string_view ch = text.substr(i, length);
        i += length;
        if (length == 1) {
            out += ch;
            continue;
        }
        for (const auto& s : Substitutes) {
            if (ch == s.From) {
                ch = s.To;
                break;
            }
        }
        if (!cd.Ok() || !cd.Convert(ch, out))
            out += '?';
    }
    return out;
}
