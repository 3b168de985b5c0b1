#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AGFImage.h"
#include "engine/BigSprite.h"
#include "engine/DeviceOps.h"
#include "engine/GameObject.h"
#include "engine/OrderingTable.h"
#include "engine/PowerPrimitive.h"
#include "engine/PowerSprite.h"
#include "platform/PowerDraw.h"
#include "tests/engine/SpriteTestSupport.h"

namespace {

// Writes its name into a shared log whenever it is moved or drawn.
class TRecorder : public TGameObject {
public:
    TRecorder(std::vector<std::string>* Log, std::string Name)
        : TGameObject(nullptr), Log(Log), Name(std::move(Name)) {}
    void Move() override {
        TGameObject::Move();
        Log->push_back("move " + Name);
    }
    void Render() override { Log->push_back("draw " + Name); }

private:
    std::vector<std::string>* Log;
    std::string Name;
};

class TPlain : public TGameObject {
public:
    using TGameObject::TGameObject;
    void Render() override {}
};

TEST(GameObjectTest, DefaultsKindsAndBounds) {
    TPowerDraw device;
    TPlain plain(&device);
    EXPECT_EQ(plain.Device, &device);
    EXPECT_EQ(plain.BoundsRect, (TRect{0, 0, 32, 32}));
    EXPECT_TRUE(plain.Moving);
    EXPECT_TRUE(plain.Visible);
    EXPECT_EQ(plain.GetKind(), 0);

    const auto block = MakeAGF(64, 32, 16, 8, 1, [](int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; });
    TAGFImage image(&device);
    ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    TPowerSprite sprite(&device, &image);
    EXPECT_EQ(sprite.GetKind(), 1);
    EXPECT_EQ(sprite.BoundsRect, (TRect{0, 0, 16, 8}));
    EXPECT_EQ(sprite.Colors, Color4(0xFFFFFFFFu));
    TBigSprite big(&device, &image, 5, 2, 640, 480);
    EXPECT_EQ(big.GetKind(), 1);
    EXPECT_EQ(big.BoundsRect, (TRect{0, 0, 640, 480}));
    TPowerPrimitive primitive(&device, 0);
    EXPECT_EQ(primitive.GetKind(), 0);
    EXPECT_EQ(primitive.X2, 100.0f);
    EXPECT_EQ(primitive.Y2, 100.0f);
    TOrderingTable table(&device, 10);
    EXPECT_EQ(table.GetKind(), 0);
    EXPECT_EQ(table.LayerCount(), 10);
    TPowerSprite noImage(&device, nullptr);
    EXPECT_EQ(noImage.BoundsRect, (TRect{0, 0, 0, 0}));

    // Bounds follow the scale on request.
    sprite.ScaleX = 1.5f;
    sprite.SetScaleY(-1.0f);
    sprite.UpdateBounds();
    EXPECT_EQ(sprite.BoundsRect, (TRect{0, 0, 24, -8}));
    big.ScaleX = 0.5f;
    big.SetScaleY(0.25f);
    big.UpdateBounds();
    EXPECT_EQ(big.BoundsRect, (TRect{0, 0, 320, 120}));
}

TEST(GameObjectTest, ScaleYOfZeroBecomesOneHundredth) {
    TPowerSprite sprite(nullptr, nullptr);
    sprite.SetScaleY(0.0f);
    EXPECT_EQ(sprite.ScaleY(), 0.01f);
    sprite.SetScaleY(-0.0f);
    EXPECT_EQ(sprite.ScaleY(), 0.01f);
    sprite.SetScaleY(-2.5f);
    EXPECT_EQ(sprite.ScaleY(), -2.5f);
    sprite.ScaleX = 0.0f; // no guard on the width
    EXPECT_EQ(sprite.ScaleX, 0.0f);
}

TEST(GameObjectTest, PositionsFollowParentsButNotTheirOffsetsAndRoundHalfToEven) {
    TPlain grandParent(nullptr), parent(nullptr), child(nullptr);
    grandParent.X = 10.0f;
    grandParent.Y = -4.0f;
    grandParent.OffsetX = 100.0f;
    parent.Parent = &grandParent;
    parent.X = 20.25f;
    parent.Y = 3.0f;
    parent.OffsetY = 200.0f;
    child.Parent = &parent;
    child.X = 1.0f;
    child.Y = 2.0f;
    child.OffsetX = -0.75f;
    EXPECT_EQ(child.ParentX(), 30.25f);
    EXPECT_EQ(child.ParentY(), -1.0f);
    EXPECT_EQ(child.ScreenX(), 30); // 30.25 + 0.25 = 30.5, ties to even
    EXPECT_EQ(child.ScreenY(), 1);
    EXPECT_EQ(grandParent.ParentX(), 0.0f);

    struct Case {
        float Value;
        int32_t Rounded, Truncated;
    };
    for (const Case& c :
         {Case{0.5f, 0, 0}, Case{1.5f, 2, 1}, Case{2.5f, 2, 2}, Case{-0.5f, 0, 0}, Case{-1.5f, -2, -1},
          Case{-3.7f, -4, -3}, Case{3e9f, 2147483647, 2147483647}, Case{NAN, 0, 0}}) {
        EXPECT_EQ(Rnd(c.Value), c.Rounded) << c.Value;
        EXPECT_EQ(Trunc(c.Value), c.Truncated) << c.Value;
    }
    child.X = -3.7f;
    EXPECT_EQ(child.IntX(), -3);
    child.SetIntOffsetY(7);
    EXPECT_EQ(child.OffsetY, 7.0f);
}

TEST(OrderingTableTest, MovesLayerByLayerAndDrawsFromTheBack) {
    std::vector<std::string> log;
    TRecorder a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
    TOrderingTable table(nullptr, 10);
    table.AddObject(0, &a);
    table.AddObject(9, &b);
    table.AddObject(5, &c);
    table.AddObject(5, &d);
    table.AddObject(0, &a); // twice: moved and drawn twice
    a.SpeedX = 1.0f;

    table.Move();
    EXPECT_EQ(log, (std::vector<std::string>{"move a", "move a", "move c", "move d", "move b"}));
    EXPECT_EQ(a.X, 2.0f);
    log.clear();
    table.Render();
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "draw c", "draw d", "draw a", "draw a"}));

    // Switched off, the table neither moves its objects nor advances a veil, nor draws.
    log.clear();
    table.FadeOut(2);
    table.Moving = false;
    table.Visible = false;
    table.Move();
    table.Render();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(table.GetFadeAlpha(2), 0.0f);

    // Clearing forgets the objects, never frees them.
    table.Moving = true;
    table.Clear();
    table.Move();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a.X, 2.0f);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(table.LayerObjects(i).empty());

    // Layers outside the table are ignored rather than written out of bounds.
    table.AddObject(10, &a);
    table.AddObject(-1, &a);
    table.SetFadeAlpha(10, 1.0f);
    EXPECT_EQ(table.GetFadeAlpha(10), 0.0f);
    EXPECT_TRUE(table.LayerObjects(10).empty());
}

TEST(OrderingTableTest, VeilsStepInSinglePrecision) {
    TOrderingTable table(nullptr, 10);
    EXPECT_EQ(table.GetFadeSpeed(0), 1.0f / 60.0f);
    EXPECT_EQ(table.GetFadeState(0), fsNone);

    // The scene start: covered, then fading in at 0.1 a frame.
    table.SetFadeSpeed(0, 0.1f);
    table.SetFadeAlpha(0, 1.0f);
    EXPECT_EQ(table.GetFadeState(0), fsCovered);
    table.Move();
    EXPECT_EQ(table.GetFadeAlpha(0), 1.0f); // covered stays put
    table.FadeIn(0);
    for (int i = 1; i <= 9; ++i) {
        table.Move();
        EXPECT_EQ(table.GetFadeState(0), fsFadingIn) << "move " << i;
        EXPECT_GT(table.GetFadeAlpha(0), 0.0f) << "move " << i;
    }
    table.Move();
    EXPECT_EQ(table.GetFadeState(0), fsNone);
    EXPECT_EQ(table.GetFadeAlpha(0), 0.0f);

    table.FadeOut(0);
    for (int i = 1; i <= 9; ++i) {
        table.Move();
        EXPECT_EQ(table.GetFadeState(0), fsFadingOut) << "move " << i;
        EXPECT_LE(table.GetFadeAlpha(0), 1.0f) << "move " << i;
    }
    table.Move();
    EXPECT_EQ(table.GetFadeState(0), fsCovered);
    EXPECT_EQ(table.GetFadeAlpha(0), 1.0f);

    // Each layer has its own veil; a fade restarts from where the alpha is.
    EXPECT_EQ(table.GetFadeState(1), fsNone);
    table.SetFadeAlpha(4, 0.5f);
    table.SetFadeSpeed(4, 0.25f);
    table.FadeOut(4);
    table.Move();
    EXPECT_EQ(table.GetFadeAlpha(4), 0.75f);
    table.FadeIn(4);
    table.Move();
    EXPECT_EQ(table.GetFadeAlpha(4), 0.5f);
    table.SetFadeColor(4, 0x12345678u);
    EXPECT_EQ(table.GetFadeColor(4), 0x12345678u);
}

TEST(DeviceOpsTest, QuadCorners) {
    EXPECT_EQ(QuadFromBounds(10, 20, 30, 40), (TPoint4{{{10, 20}, {40, 20}, {40, 60}, {10, 60}}}));
    EXPECT_EQ(QuadFromBounds(10, 20, -5, -6), (TPoint4{{{10, 20}, {5, 20}, {5, 14}, {10, 14}}}));

    struct Case {
        int32_t Angle;
        TPoint4 Corners;
    };
    // An 8×4 rectangle turned about its centre (104, 102).
    const Case cases[] = {
        {0, {{{100, 100}, {108, 100}, {108, 104}, {100, 104}}}},
        {64, {{{106, 98}, {106, 106}, {102, 106}, {102, 98}}}},    // a quarter turn clockwise
        {128, {{{108, 104}, {100, 104}, {100, 100}, {108, 100}}}}, // half a turn
        {-64, {{{102, 106}, {102, 98}, {106, 98}, {106, 106}}}},
        {256, {{{100, 100}, {108, 100}, {108, 104}, {100, 104}}}},
        // 45°: (−4,−2) → (−1.41, −4.24), (4,−2) → (4.24, 1.41), rounded to the nearest.
        {32, {{{103, 98}, {108, 103}, {105, 106}, {100, 101}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuadRotated(104, 102, 8, 4, 4, 2, c.Angle), c.Corners) << "angle " << c.Angle;
    EXPECT_EQ(Color4(0x80FF0000u), (TColor4{0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}));
}

TEST(DeviceOpsTest, NothingIsDrawnWithoutAReadyDevice) {
    TPowerDraw device; // no window: never ready
    const auto block = MakeAGF(4, 4, 0, 0, 1, [](int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; });
    TAGFImage image(&device);
    ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    EXPECT_EQ(DrawQuad(&device, &image, QuadFromBounds(0, 0, 4, 4), Color4(0xFFFFFFFFu), 0, 5), 0);
    EXPECT_EQ(FillRect(&device, 0, 0, 4, 4, 0xFFFFFFFFu, 5), 0);
    EXPECT_EQ(DrawQuad(nullptr, &image, QuadFromBounds(0, 0, 4, 4), Color4(0xFFFFFFFFu), 0, 5), -1);
    TPowerSprite sprite(&device, &image);
    sprite.Render();
    TOrderingTable table(&device, 10);
    table.AddObject(3, &sprite);
    table.SetFadeAlpha(3, 0.5f);
    table.Render();
    EXPECT_TRUE(device.ReadPixels().empty());
}

// Pattern 0 is an 8×8 square with a transparent 2×2 hole at (2..3, 4..5) and a transparent
// last column; pattern 1 is fully opaque (it must never be what HitTest samples).
class HitTestTest : public testing::Test {
protected:
    TPowerDraw Device;
    TAGFImage Image{&Device};

    void SetUp() override {
        const auto block = MakeAGF(16, 8, 8, 8, 1, [](int32_t, int32_t x, int32_t y) {
            const bool hole = (x >= 2 && x <= 3 && y >= 4 && y <= 5) || x == 7;
            return hole ? 0x00FFFFFFu : 0xFFFFFFFFu;
        });
        ASSERT_EQ(Image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    }
};

TEST_F(HitTestTest, SamplesPatternZeroUnderScaleAndOffset) {
    TPlain parent(nullptr);
    parent.X = 500.0f; // parents are not part of hit-testing
    TPowerSprite sprite(&Device, &Image);
    sprite.Parent = &parent;
    sprite.X = 100.9f; // truncated to 100
    sprite.Y = 50.0f;
    sprite.OffsetX = -10.0f;
    sprite.PatternIndex = 1;
    sprite.ScaleX = 2.0f;
    sprite.SetScaleY(1.0f);
    // Local texel = ((p − (trunc X + trunc OffsetX)) / scale) truncated; the hot spot is (90, 50).
    struct Case {
        int32_t X, Y;
        bool Hit;
    };
    const Case cases[] = {
        {90, 50, true},
        {88, 50, false},
        {90, 49, false},
        {89, 50, true}, // −1 / 2 truncates to 0, so half a pixel left of the hot spot still hits {103, 57,
                        // true}, {103, 58, false},
        {94, 54, false},
        {97, 55, false},
        {98, 55, true},
        {104, 50, false}, // last column is clear
        {105, 50, false},
        {106, 50, false}, // outside the pattern
        {590, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite.HitTest(c.X, c.Y), c.Hit) << c.X << "," << c.Y;

    // Mirrored horizontally: the sprite now extends to the left of its hot spot, and the
    // local coordinate is negative to the right of it.
    sprite.ScaleX = -1.0f;
    EXPECT_FALSE(sprite.HitTest(91, 50));
    EXPECT_TRUE(sprite.HitTest(90, 50));
    EXPECT_TRUE(sprite.HitTest(84, 50));  // (84 − 90) / −1 = 6
    EXPECT_FALSE(sprite.HitTest(83, 50)); // column 7 is clear

    sprite.ScaleX = 0.0f;
    EXPECT_FALSE(sprite.HitTest(90, 50));
    TPowerSprite noImage(&Device, nullptr);
    EXPECT_FALSE(noImage.HitTest(0, 0));
}

TEST(BigSpriteHitTest, SamplesTheTextureOfEachCell) {
    TPowerDraw device;
    // Four 4×4 textures, one pattern each; texture t has its texel (t, t) cleared.
    const auto block = MakeAGF(
        4, 4, 0, 0, 4, [](int32_t t, int32_t x, int32_t y) { return x == t && y == t ? 0u : 0xFFFFFFFFu; });
    TAGFImage image(&device);
    ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    TBigSprite big(&device, &image, 2, 2, 8, 8);
    big.X = 10.0f;
    big.Y = 20.0f;
    big.PatternIndex = 3; // not added when hit-testing
    struct Case {
        int32_t X, Y;
        bool Hit;
    };
    const Case cases[] = {
        {10, 20, false}, {11, 20, true},  // cell (0,0) = texture 0, hole at (0,0)
        {15, 21, false}, {14, 21, true},  // cell (1,0) = texture 1, hole at (1,1)
        {12, 26, false}, {13, 26, true},  // cell (0,1) = texture 2, hole at (2,2)
        {17, 27, false}, {17, 26, true},  // cell (1,1) = texture 3, hole at (3,3)
        {9, 20, false},  {18, 20, false}, // left of it; a third column does not exist
        {10, 28, false},                  // a third row does not exist
    };
    for (const Case& c : cases)
        EXPECT_EQ(big.HitTest(c.X, c.Y), c.Hit) << c.X << "," << c.Y;
}

} // namespace
