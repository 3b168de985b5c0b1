/*
 * Checks how TPowerText places text. It measures the string with its font to get an alignment
 * shift. It recomputes that shift only when SetText or SetAlignH realigns it. It draws at its
 * parent's position plus its own position, rounded, plus the shift. LoadTestFont builds a
 * TPowerFont from the shared test block, and each text object borrows that font through a raw
 * pointer.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/PixelFormat.h"
#include "engine/PowerFont.h"
#include "engine/PowerText.h"
#include "platform/PowerDraw.h"
#include "tests/engine/FontTestSupport.h"

namespace {

std::unique_ptr<TPowerFont> LoadTestFont(TPowerDraw* Device) {
    auto font = std::make_unique<TPowerFont>(Device);
    const auto block = TestFontBlock();
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // a failed load still hands back the font, so the test goes on and reports the wrong shifts.
    EXPECT_EQ(font->LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    return font;
}

TEST(PowerTextTest, AlignmentShiftsByTheTextWidthAndTheHeightOfA) {
    TPowerDraw device;
    auto font = LoadTestFont(&device);
    // "QWA": 10 + 14 + 10 = 34 wide; "A" is 12 high (the 14-pixel 'Q' does not count).
    const struct {
        uint8_t AlignH;
        uint8_t AlignV;
        int32_t ShiftX;
        int32_t ShiftY;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 1, -17, -6},
        {2, 2, -34, -12},
        {1, 2, -17, -12},
    };
    for (const auto& c : cases) {
        // A fresh text object for each case, because an alignment value without a meaning would
        // keep the shift left by the previous case.
        TPowerText text(&device, font.get());
        // AlignV is set before the realigning calls, since it is read only when they realign.
        text.AlignV = c.AlignV;
        text.SetAlignH(c.AlignH);
        text.SetText("QWA");
        EXPECT_EQ(text.ShiftX(), c.ShiftX) << int(c.AlignH);
        EXPECT_EQ(text.ShiftY(), c.ShiftY) << int(c.AlignV);
    }

    TPowerText text(&device, font.get());
    EXPECT_EQ(text.GetKind(), 3);
    EXPECT_EQ(text.BoundsRect, (TRect{0, 0, 0, 0}));
    text.SetText("QWA");
    text.SetAlignH(2);
    // AlignV waits for the next realign.
    text.AlignV = 2;
    // AlignV changed after the last SetAlignH, so the shift computed then still used AlignV 0.
    EXPECT_EQ(text.ShiftY(), 0);
    text.SetText("AB");
    // "AB" is 20 wide, so right alignment gives −20, and the pending bottom alignment now gives
    // −12.
    EXPECT_EQ(text.ShiftX(), -20);
    EXPECT_EQ(text.ShiftY(), -12);
    text.SetAlignH(1);
    text.SetText("ABC"); // half of 30
    EXPECT_EQ(text.ShiftX(), -15);
    // Values without a meaning keep the last shift.
    text.AlignV = 7;
    // AlignV 7 and AlignH 9 are neither 0, 1 nor 2, so SetText("A") leaves the −15 and −12 from
    // the previous strings in place.
    text.SetAlignH(9);
    text.SetText("A");
    EXPECT_EQ(text.ShiftX(), -15);
    EXPECT_EQ(text.ShiftY(), -12);

    // Without a font there is nothing to measure or draw.
    TPowerText bare(&device, nullptr);
    bare.SetAlignH(2);
    bare.SetText("ABC");
    // With no font the width is never measured and the shift stays 0; Render must simply return
    // without drawing.
    EXPECT_EQ(bare.ShiftX(), 0);
    bare.Render();
}

class PowerTextDrawingTest : public TDrawingFixture {};

// X is 20 + 40.5 = 60.5, rounded to 60, then shifted by −20 to 40. Y is 10 + 30 + OffsetY 2 = 42,
// shifted by −12 to 30. The glyph rows are then 30 to 41.
TEST_F(PowerTextDrawingTest, DrawsAtTheRoundedPositionPlusTheShiftInItsColour) {
    auto font = LoadTestFont(Device.get());
    TPowerText parent(Device.get(), font.get());
    parent.X = 20.0f;
    parent.Y = 10.0f;
    parent.OffsetX = 100.0f; // the parent's offset is not followed
    TPowerText text(Device.get(), font.get());
    text.Parent = &parent;
    text.X = 40.5f; // 60.5 rounds to 60 (ties to even)
    text.Y = 30.0f;
    text.OffsetY = 2.0f;
    // The engine colour is $AABBGGRR, so this reads back as $FFFF0000 in the $AARRGGBB back
    // buffer.
    text.Color = 0xFF0000FFu; // red
    text.AlignV = 2;
    text.SetAlignH(2);
    text.SetText("AB"); // shift (−20, −12)
    const auto pixels = Frame(0xFF000000u, [&] { text.Render(); });
    // Glyphs at x = 40 and 50, y = 42 − 12 = 30.
    EXPECT_TRUE(NearRGB(At(pixels, 39, 35), 0xFF000000u));
    EXPECT_TRUE(NearRGB(At(pixels, 40, 35), 0xFFFF0000u));
    EXPECT_TRUE(NearRGB(At(pixels, 47, 35), 0xFFFF0000u));
    EXPECT_TRUE(NearRGB(At(pixels, 48, 35), 0xFF000000u));
    EXPECT_TRUE(NearRGB(At(pixels, 50, 35), 0xFFFF0000u));
    EXPECT_TRUE(NearRGB(At(pixels, 44, 29), 0xFF000000u));
    EXPECT_TRUE(NearRGB(At(pixels, 44, 30), 0xFFFF0000u));
    EXPECT_TRUE(NearRGB(At(pixels, 44, 41), 0xFFFF0000u));
    EXPECT_TRUE(NearRGB(At(pixels, 44, 42), 0xFF000000u));

    // A hidden text leaves the cleared background untouched where the glyph was drawn before.
    text.Visible = false;
    const auto hidden = Frame(0xFF000000u, [&] { text.Render(); });
    EXPECT_TRUE(NearRGB(At(hidden, 44, 35), 0xFF000000u));
}

} // namespace
