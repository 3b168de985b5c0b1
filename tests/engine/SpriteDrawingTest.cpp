#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AGFImage.h"
#include "engine/BigSprite.h"
#include "engine/DeviceOps.h"
#include "engine/OrderingTable.h"
#include "engine/PowerPrimitive.h"
#include "engine/PowerSprite.h"
#include "tests/engine/SpriteTestSupport.h"

namespace {

// Pixel colours as the image and the read-back use them ($AARRGGBB).
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Green = 0xFF00FF00u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Black = 0xFF000000u;
// Engine colours ($AABBGGRR).
constexpr uint32_t EngineBlack = 0xFF000000u;

class SpriteDrawingTest : public TDrawingFixture {
protected:
    std::vector<std::unique_ptr<TAGFImage>> Images;

    TAGFImage* Load(int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t Count,
                    const std::function<uint32_t(int32_t, int32_t, int32_t)>& Pixel) {
        const auto block = MakeAGF(W, H, PW, PH, Count, Pixel);
        Images.push_back(std::make_unique<TAGFImage>(Device.get()));
        EXPECT_EQ(Images.back()->LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
        return Images.back().get();
    }

    std::unique_ptr<TPowerPrimitive> Rect(float X, float Y, float X2, float Y2, uint32_t EngineColor) {
        auto p = std::make_unique<TPowerPrimitive>(Device.get(), 0);
        p->X = X;
        p->Y = Y;
        p->X2 = X2;
        p->Y2 = Y2;
        p->Color = Color4(EngineColor);
        return p;
    }
};

TEST_F(SpriteDrawingTest, EffectFiveBlendsByTexelAlphaTimesCornerAlpha) {
    // Left half opaque white, right half white at alpha $80.
    TAGFImage* image =
        Load(8, 8, 0, 0, 1, [](int32_t, int32_t x, int32_t) { return x < 4 ? White : 0x80FFFFFFu; });
    TPowerSprite sprite(Device.get(), image);
    sprite.X = 10.0f;
    sprite.Y = 10.0f;
    sprite.Colors = Color4(0x80FF0000u); // blue at alpha $80

    auto ramp = std::make_unique<TPowerSprite>(Device.get(), image);
    ramp->X = 100.0f;
    ramp->Y = 100.0f;
    ramp->ScaleX = 8.0f;
    // Opaque on the left corners, transparent on the right ones: alpha falls across the quad.
    ramp->Colors = {0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu};

    const auto pixels = Frame(EngineBlack, [&] {
        sprite.Render();
        ramp->Render();
    });
    EXPECT_TRUE(NearRGB(At(pixels, 11, 12), 0xFF000080u));
    EXPECT_TRUE(NearRGB(At(pixels, 16, 12), 0xFF000040u));
    EXPECT_TRUE(NearRGB(At(pixels, 18, 12), Black)); // right of the sprite
    EXPECT_TRUE(NearRGB(At(pixels, 100, 102), White, 8));
    EXPECT_TRUE(NearRGB(At(pixels, 116, 102), 0xFFC0C0C0u, 8)); // a quarter of the way, opaque texels
    EXPECT_TRUE(NearRGB(At(pixels, 148, 102), 0xFF202020u, 8)); // right half: texel alpha $80 as well
}

TEST_F(SpriteDrawingTest, VeilOfALayerCoversItAndTheLayersBehindOnly) {
    TOrderingTable table(Device.get(), 10);
    std::vector<std::unique_ptr<TPowerPrimitive>> squares;
    for (int32_t layer = 0; layer < 10; ++layer) {
        const float x = 10.0f + static_cast<float>(layer) * 20.0f;
        squares.push_back(Rect(x, 10.0f, x + 10.0f, 20.0f, 0xFFFFFFFFu));
        table.AddObject(layer, squares.back().get());
    }
    table.SetFadeColor(3, 0x550000FFu); // red; the colour's own alpha byte is ignored
    table.SetFadeAlpha(3, 0.5f);

    const auto pixels = Frame(EngineBlack, [&] { table.Render(); });
    for (int32_t layer = 0; layer < 10; ++layer) {
        const uint32_t expected = layer < 3 ? White : 0xFFFF8080u;
        EXPECT_TRUE(NearRGB(At(pixels, 15 + layer * 20, 15), expected)) << "layer " << layer;
    }
    // The background is behind every layer, so the veil lies over it too (alpha trunc(127.5)).
    EXPECT_TRUE(NearRGB(At(pixels, 300, 300), 0xFF7F0000u));
}

TEST_F(SpriteDrawingTest, LaterObjectsAndLowerLayersLieOnTop) {
    TOrderingTable table(Device.get(), 10);
    auto first = Rect(10, 10, 30, 30, 0xFF0000FFu);   // red
    auto second = Rect(20, 20, 40, 40, 0xFF00FF00u);  // green
    auto front = Rect(100, 10, 120, 30, 0xFFFF0000u); // blue, layer 0
    auto back = Rect(110, 20, 130, 40, 0xFFFFFFFFu);  // white, layer 7
    auto hidden = Rect(200, 10, 220, 30, 0xFFFFFFFFu);
    hidden->Visible = false;
    table.AddObject(5, first.get());
    table.AddObject(5, second.get());
    table.AddObject(0, front.get());
    table.AddObject(7, back.get());
    table.AddObject(0, hidden.get());

    const auto pixels = Frame(EngineBlack, [&] { table.Render(); });
    EXPECT_TRUE(NearRGB(At(pixels, 15, 15), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 25, 25), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 115, 25), Blue));
    EXPECT_TRUE(NearRGB(At(pixels, 125, 35), White));
    EXPECT_TRUE(NearRGB(At(pixels, 210, 20), Black));
}

TEST_F(SpriteDrawingTest, NegativeScalesMirror) {
    // Rows 0..3 red, rows 4..7 green; column 0 blue.
    TAGFImage* image = Load(
        4, 8, 0, 0, 1, [](int32_t, int32_t x, int32_t y) { return x == 0 ? Blue : (y < 4 ? Red : Green); });
    TPowerSprite upright(Device.get(), image);
    upright.X = 20.0f;
    upright.Y = 40.0f;
    upright.OffsetY = 4.0f;
    TPowerSprite flipped(Device.get(), image);
    flipped.X = 40.0f;
    flipped.Y = 40.0f;
    flipped.OffsetY = 4.0f;
    flipped.SetScaleY(-1.0f); // drawn upward from y = 40 − 4, first row at the bottom
    TPowerSprite mirrored(Device.get(), image);
    mirrored.X = 100.0f;
    mirrored.Y = 40.0f;
    mirrored.ScaleX = -1.0f; // drawn to the left of x = 100, first column at the right

    const auto pixels = Frame(EngineBlack, [&] {
        upright.Render();
        flipped.Render();
        mirrored.Render();
    });
    EXPECT_TRUE(NearRGB(At(pixels, 22, 43), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 22, 44), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 22, 51), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 20, 44), Blue));

    // SDL's software rasteriser samples an upside-down quad up to one texel row off near the
    // seam between the halves, so only rows clear of it are checked.
    EXPECT_TRUE(NearRGB(At(pixels, 42, 36), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 42, 35), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 42, 33), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 42, 29), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 42, 28), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 42, 27), Black));

    EXPECT_TRUE(NearRGB(At(pixels, 100, 41), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 99, 41), Blue));
    EXPECT_TRUE(NearRGB(At(pixels, 96, 41), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 95, 41), Black));
}

TEST_F(SpriteDrawingTest, AngleSixtyFourIsAQuarterTurnClockwise) {
    // An 8×4 bar, red on the left, green on the right.
    TAGFImage* image = Load(8, 4, 0, 0, 1, [](int32_t, int32_t x, int32_t) { return x < 4 ? Red : Green; });
    TPowerSprite sprite(Device.get(), image);
    sprite.X = 100.0f;
    sprite.Y = 100.0f;
    sprite.Angle = 64;

    // Turned about its centre (104, 102) it stands 4 wide and 8 tall, its left end at the top.
    const auto pixels = Frame(EngineBlack, [&] { sprite.Render(); });
    EXPECT_TRUE(NearRGB(At(pixels, 103, 99), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 104, 101), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 103, 103), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 104, 105), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 100, 101), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 107, 101), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 104, 96), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 104, 107), Black));
}

TEST_F(SpriteDrawingTest, BigSpriteLaysItsPatternsOutAsAGrid) {
    // Four 8×8 patterns side by side in one texture: red, green, blue, white.
    const uint32_t colours[4] = {Red, Green, Blue, White};
    TAGFImage* image = Load(32, 8, 8, 8, 1, [&](int32_t, int32_t x, int32_t) { return colours[x / 8]; });
    TBigSprite big(Device.get(), image, 2, 2, 16, 16);
    big.X = 50.0f;
    big.Y = 60.0f;
    TBigSprite shifted(Device.get(), image, 2, 1, 16, 8);
    shifted.X = 100.0f;
    shifted.Y = 60.0f;
    shifted.PatternIndex = 2;
    shifted.ScaleX = 2.0f;

    const auto pixels = Frame(EngineBlack, [&] {
        big.Render();
        shifted.Render();
    });
    EXPECT_TRUE(NearRGB(At(pixels, 51, 61), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 64, 61), Green));
    EXPECT_TRUE(NearRGB(At(pixels, 51, 74), Blue));
    EXPECT_TRUE(NearRGB(At(pixels, 64, 74), White));
    EXPECT_TRUE(NearRGB(At(pixels, 66, 61), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 101, 61), Blue));
    EXPECT_TRUE(NearRGB(At(pixels, 115, 61), Blue));
    EXPECT_TRUE(NearRGB(At(pixels, 116, 61), White));
    EXPECT_TRUE(NearRGB(At(pixels, 131, 61), White));
}

TEST_F(SpriteDrawingTest, PrimitiveFillsBetweenItsCornersInEitherOrder) {
    TPowerPrimitive primitive(Device.get(), 0);
    primitive.X = 60.0f;
    primitive.Y = 70.0f;
    primitive.X2 = 20.0f;
    primitive.Y2 = 30.0f;
    primitive.Color = {0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u}; // only the first counts

    const auto pixels = Frame(EngineBlack, [&] { primitive.Render(); });
    EXPECT_TRUE(NearRGB(At(pixels, 20, 30), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 59, 69), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 40, 50), Red));
    EXPECT_TRUE(NearRGB(At(pixels, 60, 50), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 19, 50), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 40, 70), Black));
    EXPECT_TRUE(NearRGB(At(pixels, 40, 29), Black));
}

TEST_F(SpriteDrawingTest, PatternsAreCutFromTheirOwnTexture) {
    // Two 32×32 textures of four 16×16 patterns; pattern p is filled with colour p.
    const std::array<uint32_t, 8> colours = {Red,         Green,       Blue,        White,
                                             0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u};
    TAGFImage* image = Load(32, 32, 16, 16, 2, [&](int32_t t, int32_t x, int32_t y) {
        return colours[static_cast<size_t>(t * 4 + (y / 16) * 2 + x / 16)];
    });
    const auto pixels = Frame(EngineBlack, [&] {
        for (int32_t p = 0; p < 8; ++p)
            DrawQuad(Device.get(), image, QuadFromBounds(p * 20, 0, 16, 16), Color4(0xFFFFFFFFu), p, 5);
        DrawQuad(Device.get(), image, QuadFromBounds(0, 40, 16, 16), Color4(0xFFFFFFFFu), 42, 5);
        DrawQuad(Device.get(), image, QuadFromBounds(20, 40, 16, 16), Color4(0xFFFFFFFFu), -1, 5);
    });
    for (int32_t p = 0; p < 8; ++p) {
        // Corners and centre of each drawn cell: nothing of the neighbouring patterns bleeds in.
        for (auto [dx, dy] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {8, 8}})
            EXPECT_TRUE(NearRGB(At(pixels, p * 20 + dx, dy), colours[static_cast<size_t>(p)]))
                << "pattern " << p << " at +" << dx << ",+" << dy;
    }
    EXPECT_TRUE(NearRGB(At(pixels, 8, 48), colours[7]));
    EXPECT_TRUE(NearRGB(At(pixels, 28, 48), colours[0]));
}

} // namespace
