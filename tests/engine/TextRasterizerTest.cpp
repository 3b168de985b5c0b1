/*
 * Checks the text rasterizer, which sizes a font to a cell height, measures UTF-8 text and renders
 * it into 32-bit pixels with alpha in the top byte. The rasterizer built without a file name must
 * find a font by itself. The tests cover how the font fits its cell, anti-aliased drawing in the
 * chosen colour on a fully transparent ground, and clipping to small or zero-sized bitmaps. They
 * also cover the fallback when no font opens: every size is zero, but the requested cell height is
 * still reported.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextRasterizer.h"

namespace {

TEST(TextRasterizerTest, FindsTheJapaneseFontAndFitsItsCell) {
    // Several cell heights, one of them odd, must each give a font from zero to two pixels below
    // the cell. The kanji must be wider than half the cell and wider than a Latin letter.
    for (int32_t cell : {12, 18, 24, 31}) {
        TTextRasterizer font(cell, 0xFFFFFF);
        ASSERT_TRUE(font.Ready()) << font.ErrorText();
        EXPECT_LE(font.CellHeight(), cell);
        EXPECT_GE(font.CellHeight(), cell - 2);
        int32_t w = 0, h = 0;
        font.Measure("漢", w, h);
        EXPECT_GT(w, cell / 2) << cell;
        EXPECT_GE(h, font.CellHeight());
        int32_t narrow = 0;
        font.Measure("A", narrow, h);
        EXPECT_GT(narrow, 0);
        EXPECT_LT(narrow, w);
    }
    TTextRasterizer font(24, 0xFFFFFF);
    // Resizing after construction must honour the same two-pixel window as building at that size.
    font.SetCellHeight(16);
    EXPECT_LE(font.CellHeight(), 16);
    EXPECT_GE(font.CellHeight(), 14);
}

TEST(TextRasterizerTest, DrawsAntiAliasedGlyphsInTheColourOnATransparentGround) {
    TTextRasterizer font(24, 0x0000FF); // red, in the platform's order
    ASSERT_TRUE(font.Ready()) << font.ErrorText();
    int32_t w = 0, h = 0;
    font.Measure("あ", w, h);
    ASSERT_GT(w, 0);
    const auto pixels = font.Render("あ", 32, 32);
    ASSERT_EQ(pixels.size(), 32u * 32u);
    size_t opaque = 0, partial = 0;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // The buffer is row-major, so pixel (x, y) sits at y * 32 + x.
            const uint32_t p = pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)];
            const uint32_t alpha = p >> 24;
            if (alpha == 0) {
                EXPECT_EQ(p, 0u) << x << "," << y;
                continue;
            }
            // The colour given as 0x0000FF must appear as 0xFF0000 in the low 24 bits of every
            // drawn pixel, whatever its alpha, so only alpha carries the anti-aliasing.
            EXPECT_EQ(p & 0x00FFFFFFu, 0x00FF0000u) << x << "," << y;
            // Every pixel with alpha must lie inside the measured w by h box at the origin.
            EXPECT_TRUE(x < w && y < h) << "outside the character at " << x << "," << y;
            (alpha == 255 ? opaque : partial) += 1;
        }
    }
    EXPECT_GT(opaque, 20u);
    EXPECT_GT(partial, 20u);
    font.SetColor(0x00FF00);
    const auto green = font.Render("あ", 32, 32);
    EXPECT_TRUE(std::any_of(green.begin(), green.end(), [](uint32_t p) { return p == 0xFF00FF00u; }));

    // A bitmap smaller than the character gets what fits of it.
    const auto cut = font.Render("あ", 8, 8);
    EXPECT_EQ(cut.size(), 64u);
    // A zero width gives an empty buffer, not one of 0 by 8 pixels.
    EXPECT_TRUE(font.Render("あ", 0, 8).empty());
    // Nothing to draw for no text, and no size for it either.
    font.Measure("", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const auto empty = font.Render("", 16, 16);
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](uint32_t p) { return p == 0; }));
}

TEST(TextRasterizerTest, WithoutAFontEverythingHasNoSize) {
    for (const std::string file : {"", "/nonexistent/font.ttf"}) {
        // Both an empty name and a missing file must leave the rasterizer not ready with an error
        // message. Measure must then overwrite its -1 outputs with zero, and Render must still
        // return a cleared buffer of the full size.
        TTextRasterizer font(file, 24, 0xFFFFFF);
        EXPECT_FALSE(font.Ready());
        EXPECT_FALSE(font.ErrorText().empty());
        EXPECT_EQ(font.CellHeight(), 24);
        int32_t w = -1, h = -1;
        font.Measure("あ", w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        const auto pixels = font.Render("あ", 16, 16);
        ASSERT_EQ(pixels.size(), 256u);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }));
        font.SetCellHeight(30);
        EXPECT_EQ(font.CellHeight(), 30);
    }
}

} // namespace
