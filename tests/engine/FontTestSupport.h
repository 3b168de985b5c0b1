#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/SpriteTestSupport.h"

// The glyphs of the test font: one opaque white 8×12 cell per character from ' ' to 'Z', so that
// every drawn glyph shows as a solid block. Advances are 10 (a 2-pixel gap between blocks),
// except 'W' (14); heights are 12, except 'Q' (14).
constexpr int32_t TestFirstChar = 0x20;
constexpr int32_t TestGlyphCount = 'Z' - 0x20 + 1;
constexpr int32_t TestCellWidth = 8;
constexpr int32_t TestCellHeight = 12;

inline int32_t TestGlyphWidth(int32_t Code) {
    return Code == 'W' ? 14 : 10;
}

inline int32_t TestGlyphHeight(int32_t Code) {
    return Code == 'Q' ? 14 : 12;
}

inline void PutInt32(std::vector<uint8_t>& Block, uint32_t Value) {
    for (int i = 0; i < 4; ++i)
        Block.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

// An FNT2 block: header, glyph table and the AGF block of the glyph image. Count is written as
// given, whatever the table really holds.
inline std::vector<uint8_t> MakeFNT2(const char* Magic, int32_t Count, int32_t FirstChar,
                                     const std::vector<std::pair<int32_t, int32_t>>& Glyphs,
                                     const std::vector<uint8_t>& AGF) {
    std::vector<uint8_t> block(Magic, Magic + 4);
    PutInt32(block, static_cast<uint32_t>(Count));
    PutInt32(block, static_cast<uint32_t>(FirstChar));
    PutInt32(block, 0x12345678u);
    block.resize(32, 0);
    for (const auto& [w, h] : Glyphs) {
        PutInt32(block, static_cast<uint32_t>(w));
        PutInt32(block, static_cast<uint32_t>(h));
    }
    block.insert(block.end(), AGF.begin(), AGF.end());
    return block;
}

inline std::vector<std::pair<int32_t, int32_t>> TestGlyphTable() {
    std::vector<std::pair<int32_t, int32_t>> glyphs;
    for (int32_t c = TestFirstChar; c < TestFirstChar + TestGlyphCount; ++c)
        glyphs.emplace_back(TestGlyphWidth(c), TestGlyphHeight(c));
    return glyphs;
}

// 128×128 holds 16 × 10 cells of 8×12: room for all 59 glyphs.
inline std::vector<uint8_t> TestGlyphImage() {
    return MakeAGF(128, 128, TestCellWidth, TestCellHeight, 1,
                   [](int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; });
}

inline std::vector<uint8_t> TestFontBlock() {
    return MakeFNT2("FNT2", TestGlyphCount, TestFirstChar, TestGlyphTable(), TestGlyphImage());
}
