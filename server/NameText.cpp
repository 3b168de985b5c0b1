/*
 * Converts player names between EUC-JP, UTF-8 and Shift_JIS through iconv, counts UTF-8 characters
 * and spots control bytes. Convert opens a fresh descriptor per call, converts into one buffer,
 * flushes and trims it, and leaves out untouched on any failure or leftover input.
 */
#include "server/NameText.h"

#include <iconv.h>

#include <cstdint>

namespace {

bool Convert(const char* to, const char* from, std::string_view text, std::string& out) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte plus eight; should a conversion need more, iconv stops with
    // an error and the whole conversion is refused.
    std::string result(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = result.data();
    size_t outLeft = result.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Flush any shift state; a cut-off character at the end is an error as well.
    const size_t flushed =
        r == static_cast<size_t>(-1) ? r : ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

} // namespace

bool EucJpToUtf8(std::string_view eucJp, std::string& utf8) {
    return Convert("UTF-8", "EUC-JP-MS", eucJp, utf8);
}

bool Utf8ToShiftJis(std::string_view utf8, std::string& shiftJis) {
    return Convert("CP932", "UTF-8", utf8, shiftJis);
}

size_t Utf8Length(std::string_view utf8) {
    size_t n = 0;
    for (const char c : utf8) {
        // Counts every byte that is not a continuation byte (10xxxxxx): "あa", bytes E3 81 82 61,
        // gives 2.
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F)
            return true;
    }
    return false;
}
