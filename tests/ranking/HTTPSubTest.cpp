/*
 * Checks UrlEncode: only ASCII letters and digits stay as they are, and every other byte becomes a
 * percent sign and two hex digits, including '_', '.', '-' and '~'.
 */
#include "ranking/HTTPSub.h"

#include "tests/ranking/TestBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncode, Cases) {
    struct Case {
        std::string In;
        const char* Out;
    };
    const Case cases[] = {
        {"a b", "a%20b"},
        {FromHex("A4"), "%A4"},
        {"_", "%5F"},
        {".", "%2E"},
        {"AZaz09", "AZaz09"},
        {"-~*+/=&?%", "%2D%7E%2A%2B%2F%3D%26%3F%25"},
        {FromHex("00 0A FF 8E A5"), "%00%0A%FF%8E%A5"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.In), c.Out) << ToHex(c.In);
    }
}

// Walks all 256 byte values. For each escaped byte, the two digits after the percent sign must
// decode back to that byte and must hold no lower-case hex letter.
TEST(UrlEncode, EveryByteOutsideLettersAndDigitsIsEscaped) {
    for (int b = 0; b < 256; b++) {
        const bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        const std::string out = UrlEncode(std::string(1, static_cast<char>(b)));
        if (plain) {
            EXPECT_EQ(out, std::string(1, static_cast<char>(b)));
        } else {
            ASSERT_EQ(out.size(), 3u) << b;
            EXPECT_EQ(FromHex(out.substr(1)), std::string(1, static_cast<char>(b)));
            EXPECT_EQ(out.find_first_of("abcdef"), std::string::npos) << out;
        }
    }
}

} // namespace
