/*
 * Checks HalfToFullKana and ToEucJp against tables of hex input and expected output.
 * HalfToFullKana turns single-byte half-width katakana into two-byte full-width forms, and folds a
 * following voiced or semi-voiced mark into the kana where such a character exists. ToEucJp does
 * that folding first and then re-encodes the two-byte characters. Both sides of each check go
 * through ToHex, so a failure prints readable bytes along with the case's description.
 */
#include "ranking/DriJCode.h"

#include "tests/ranking/TestBytes.h"

#include <gtest/gtest.h>

namespace {

struct Conversion {
    const char* What;
    std::string In;  // hex
    std::string Out; // hex
};

// Folding happens only for kana that have a voiced or semi-voiced form; a mark that cannot fold
// becomes its own full-width mark, and bytes in the kana range that are really the second byte of
// a two-byte character pass untouched.
TEST(HalfToFullKana, Cases) {
    const Conversion cases[] = {
        {"KA + voiced mark is GA", "B6 DE", "83 4B"},
        {"HA + semi-voiced mark is PA", "CA DF", "83 70"},
        {"U + voiced mark is VU", "B3 DE", "83 94"},
        {"A cannot be voiced: the mark stays separate", "B1 DE", "83 41 81 4A"},
        {"lone voiced mark", "DE", "81 4A"},
        {"lone semi-voiced mark", "DF", "81 4B"},
        {"KA + semi-voiced mark: no such character", "B6 DF", "83 4A 81 4B"},
        {"TO + voiced mark, top of the first range", "C4 DE", "83 68"},
        {"HO + voiced and semi-voiced marks", "CE DE CE DF", "83 7B 83 7C"},
        {"MA is past the voiced ranges", "CF DE", "83 7D 81 4A"},
        {"two marks after KA: the second stands alone", "B6 DE DE", "83 4B 81 4A"},
        {"kana at the very end", "41 B1", "41 83 41"},
        {"ASCII and full-width text pass", "41 7A 20 31 82 A0 83 4A", "41 7A 20 31 82 A0 83 4A"},
        {"second byte of a two-byte character is not kana", "82 A2 82 DE 88 DF", "82 A2 82 DE 88 DF"},
        {"lead byte at the end passes as it is", "B1 83", "83 41 83"},
        {"empty", "", ""},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(ToHex(HalfToFullKana(FromHex(c.In))), ToHex(FromHex(c.Out))) << c.What;
    }
}

TEST(HalfToFullKana, EveryHalfWidthByteHasItsStandardFullWidthForm) {
    // 0xA1..0xDF one by one, each followed by a space so that no mark is folded in.
    // Expected: the JIS X 0208 counterparts 。「」、・ヲァィゥェォャュョッーアイウエオカキクケコ
    // サシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜ in Shift_JIS.
    const std::string expected =
        FromHex("8142 8175 8176 8141 8145 8392 8340 8342 8344 8346 8348 8383 8385 8387 8362 "
                "815B 8341 8343 8345 8347 8349 834A 834C 834E 8350 8352 8354 8356 8358 835A "
                "835C 835E 8360 8363 8365 8367 8369 836A 836B 836C 836D 836E 8371 8374 8377 "
                "837A 837D 837E 8380 8381 8382 8384 8386 8388 8389 838A 838B 838C 838D 838F "
                "8393 814A 814B");
    // There are 63 bytes from 0xA1 to 0xDF, each giving two bytes, so the table must hold 126; the
    // slices below depend on that.
    ASSERT_EQ(expected.size(), 63u * 2);
    for (int b = 0xA1; b <= 0xDF; b++) {
        const std::string out = HalfToFullKana(std::string{static_cast<char>(b), ' '});
        // The expected pair for byte b starts at (b - 0xA1) * 2: for 0xA3 that is offset 4, the
        // third pair.
        EXPECT_EQ(ToHex(out), ToHex(expected.substr(static_cast<size_t>(b - 0xA1) * 2, 2) + " "))
            << "byte " << std::hex << b;
    }
}

// The cases sit on the edges of the two-byte mapping: both ends of each lead-byte range, and
// second bytes on either side of 0x7F and 0x9F. A cut-off character at the end is dropped here,
// while HalfToFullKana copies a trailing lead byte as it is.
TEST(ToEucJp, Cases) {
    const Conversion cases[] = {
        {"ASCII is unchanged", "41 62 20 39 7E", "41 62 20 39 7E"},
        {"hiragana A", "82 A0", "A4 A2"},
        {"small hiragana A, second byte just below 0x9F", "82 9F", "A4 A1"},
        {"full-width space", "81 40", "A1 A1"},
        {"second byte 0x80, just above the DEL gap", "81 80", "A1 E0"},
        {"second byte 0x7E, just below the DEL gap", "81 7E", "A1 DF"},
        {"kanji (kan)", "8A BF", "B4 C1"},
        {"last byte of the lead range 0x81..0x9F", "9F FC", "DE FE"},
        {"first lead byte of the upper range", "E0 40", "DF A1"},
        {"upper range, second byte above 0x9F", "EA A4", "F4 A6"},
        {"half-width GA becomes full-width GA first", "B6 DE", "A5 AC"},
        {"half-width A + voiced mark", "B1 DE", "A5 A2 A1 AB"},
        {"mixed name", "54 61 72 6F 83 5E 83 8D 83 45", "54 61 72 6F A5 BF A5 ED A5 A6"},
        {"cut-off character at the end is dropped", "41 82", "41"},
        {"empty", "", ""},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(ToHex(ToEucJp(FromHex(c.In))), ToHex(FromHex(c.Out))) << c.What;
    }
}

} // namespace
