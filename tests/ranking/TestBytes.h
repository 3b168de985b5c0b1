#pragma once

#include <cstdint>
#include <string>

// Byte strings for test tables written as hex ("834B 814A"), so that non-ASCII bytes
// stay readable and no escape sequence runs into the next character. Spaces are ignored.
inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    int high = -1;
    for (const char ch : hex) {
        int value = -1;
        if (ch >= '0' && ch <= '9') {
            value = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            value = ch - 'A' + 10;
        } else if (ch >= 'a' && ch <= 'f') {
            value = ch - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes += static_cast<char>(high * 16 + value);
            high = -1;
        }
    }
    return bytes;
}

inline std::string ToHex(const std::string& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (!hex.empty()) {
            hex += ' ';
        }
        hex += Digits[b >> 4];
        hex += Digits[b & 0x0F];
    }
    return hex;
}
