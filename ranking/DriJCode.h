#pragma once

#include <cstdint>
#include <string>

// Shift_JIS (code page 932) helpers for the player's name. All strings are byte strings.

// True for a byte that starts a two-byte Shift_JIS character (0x81..0x9F, 0xE0..0xFC).
bool IsSjisLeadByte(uint8_t b);

// Replaces every half-width katakana byte (0xA1..0xDF) by its full-width Shift_JIS
// character, folding a following voiced or semi-voiced mark into it where such a
// full-width character exists. Two-byte characters pass through untouched.
std::string HalfToFullKana(const std::string& text);

// Shift_JIS to EUC-JP, after HalfToFullKana. A lead byte with nothing after it is a
// cut-off character and is dropped.
std::string ToEucJp(const std::string& text);
