/*
 * Percent-encodes every byte except ASCII letters and digits, taking the hex digits from the
 * byte's high and low nibbles.
 */
#include "ranking/HTTPSub.h"

#include <cstdint>

std::string UrlEncode(const std::string& text) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() * 3);
    for (const char ch : text) {
        const uint8_t b = static_cast<uint8_t>(ch);
        const bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (plain) {
            result += ch;
        } else {
            result += '%';
            // E.g. a space, 0x20, becomes %20, and byte 0xE9 becomes %E9.
            result += HexDigits[b >> 4];
            result += HexDigits[b & 0x0F];
        }
    }
    return result;
}
