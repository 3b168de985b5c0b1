#pragma once

#include <cstdint>
#include <vector>

#include "tools/FontMaker.h"

// Reads glyphs back out of a font block the way the game finds them: glyph g is pattern g,
// which lies in texture g div patterns-per-texture, at column q mod patterns-per-row and row
// q div patterns-per-row of that texture (q = g mod patterns-per-texture).
struct TGlyphProbe {
    const std::vector<uint8_t>& Block;
    const TFontInfo& Info;

    int32_t CellWidth() const { return Info.Image.PatternWidth; }
    int32_t CellHeight() const { return Info.Image.PatternHeight; }

    uint32_t Pixel(int32_t Glyph, int32_t X, int32_t Y) const {
        const int32_t texture = Glyph / Info.Image.PatternsPerTexture;
        const int32_t q = Glyph % Info.Image.PatternsPerTexture;
        const int32_t left = q % Info.Image.PatternsPerRow * CellWidth();
        const int32_t top = q / Info.Image.PatternsPerRow * CellHeight();
        return Info.Image.Pixel(Block.data() + Info.ImageOffset, texture, left + X, top + Y);
    }

    // Sum of the alpha over the glyph's cell: 0 for an empty glyph.
    uint64_t Ink(int32_t Glyph) const {
        uint64_t ink = 0;
        for (int32_t y = 0; y < CellHeight(); ++y) {
            for (int32_t x = 0; x < CellWidth(); ++x) {
                ink += Pixel(Glyph, x, y) >> 24;
            }
        }
        return ink;
    }

    // The lowest and highest cell rows with ink (-1 when there is none).
    int32_t BottomRow(int32_t Glyph) const {
        for (int32_t y = CellHeight() - 1; y >= 0; --y) {
            for (int32_t x = 0; x < CellWidth(); ++x) {
                if (Pixel(Glyph, x, y) >> 24 != 0) {
                    return y;
                }
            }
        }
        return -1;
    }
    int32_t TopRow(int32_t Glyph) const {
        for (int32_t y = 0; y < CellHeight(); ++y) {
            for (int32_t x = 0; x < CellWidth(); ++x) {
                if (Pixel(Glyph, x, y) >> 24 != 0) {
                    return y;
                }
            }
        }
        return -1;
    }
};
