/*
 * Checks the virtual screen's mouse events and its view offset. The fixture records every move,
 * down and up callback, keeping the sender, the button, the shift state, the window position and
 * the drawing-space position. The tests show that the window position adds the screen's place, and
 * the space position adds the view offset as well. They also show that offsets are clamped between
 * the limits while the view is restricted, and that resizing recentres the screen and widens the
 * limits without ever shrinking them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/VScreen.h"

namespace {

// One fired event; Button stays empty for moves, which carry no button.
struct TMouseRecord {
    TVScreen* Sender;
    std::optional<TMouseButton> Button;
    TShiftState Shift;
    int32_t Xwnd, Ywnd, Xspace, Yspace;
};

// Records every event the screen fires.
class VScreenTest : public ::testing::Test {
protected:
    VScreenTest() {
        // Each handler appends to its own list, so a test can count and inspect every kind of
        // event separately.
        Screen.OnMouseMove = [this](TVScreen* s, TShiftState shift, int32_t xw, int32_t yw, int32_t xs,
                                    int32_t ys) {
            Moves.push_back({s, std::nullopt, shift, xw, yw, xs, ys});
        };
        Screen.OnMouseDown = [this](TVScreen* s, TMouseButton b, TShiftState shift, int32_t xw, int32_t yw,
                                    int32_t xs, int32_t ys) {
            Downs.push_back({s, b, shift, xw, yw, xs, ys});
        };
        Screen.OnMouseUp = [this](TVScreen* s, TMouseButton b, TShiftState shift, int32_t xw, int32_t yw,
                                  int32_t xs, int32_t ys) {
            Ups.push_back({s, b, shift, xw, yw, xs, ys});
        };
    }

    TVScreen Screen;
    std::vector<TMouseRecord> Moves, Downs, Ups;
};

// With the default place and a zero offset, the window and space positions both equal the raw
// mouse position.
TEST_F(VScreenTest, GameSetupReportsDrawingSpacePositions) {
    Screen.MouseDown(TMouseButton::Right, ssRight | ssShift, 320, 240);
    Screen.MouseMove(ssLeft, 0, 479);
    Screen.MouseUp(TMouseButton::Middle, 0, 639, 0);

    ASSERT_EQ(Downs.size(), 1u);
    EXPECT_EQ(Downs[0].Sender, &Screen);
    EXPECT_EQ(Downs[0].Button, TMouseButton::Right);
    EXPECT_EQ(Downs[0].Shift, ssRight | ssShift);
    EXPECT_EQ(Downs[0].Xwnd, 320);
    EXPECT_EQ(Downs[0].Ywnd, 240);
    EXPECT_EQ(Downs[0].Xspace, 320);
    EXPECT_EQ(Downs[0].Yspace, 240);

    ASSERT_EQ(Moves.size(), 1u);
    EXPECT_EQ(Moves[0].Shift, ssLeft);
    EXPECT_EQ(Moves[0].Xwnd, 0);
    EXPECT_EQ(Moves[0].Yspace, 479);

    ASSERT_EQ(Ups.size(), 1u);
    EXPECT_EQ(Ups[0].Button, TMouseButton::Middle);
    EXPECT_EQ(Ups[0].Xspace, 639);
}

// Restriction is lifted first so the offset -50 is kept. The move at (5, 6) then gives window (5 +
// 10, 6 + 20) = (15, 26) and space (15 + 100, 26 - 50) = (115, -24).
TEST_F(VScreenTest, PlaceAndViewOffsetShiftTheCoordinates) {
    Screen.SetViewRestricted(false);
    Screen.SetBounds(10, 20, 640, 480);
    Screen.SetXview(100);
    Screen.SetYview(-50);
    Screen.MouseMove(0, 5, 6);
    ASSERT_EQ(Moves.size(), 1u);
    EXPECT_EQ(Moves[0].Xwnd, 15);
    EXPECT_EQ(Moves[0].Ywnd, 26);
    EXPECT_EQ(Moves[0].Xspace, 115);
    EXPECT_EQ(Moves[0].Yspace, -24);
}

// A screen with no handlers assigned must take all three events without failing.
TEST_F(VScreenTest, EventsWithoutHandlersAreDropped) {
    TVScreen bare;
    bare.MouseMove(0, 1, 2);
    bare.MouseDown(TMouseButton::Left, 0, 1, 2);
    bare.MouseUp(TMouseButton::Left, 0, 1, 2);
    SUCCEED();
}

// With the default limits of 0 to 640 and 0 to 480, each value is clamped to between 0 and the
// upper limit less half the area. So 500 becomes 320 and 240, -5 becomes 0, and 241 stays 241 in X
// but becomes 240 in Y.
TEST_F(VScreenTest, RestrictedViewOffsetIsClampedToTheLimits) {
    const struct {
        int32_t value;
        int32_t expectedX; // limit 640 - 640 div 2
        int32_t expectedY; // limit 480 - 480 div 2
    } cases[] = {{500, 320, 240}, {-5, 0, 0}, {100, 100, 100}, {320, 320, 240}, {241, 241, 240}};
    for (const auto& c : cases) {
        Screen.SetXview(c.value);
        Screen.SetYview(c.value);
        EXPECT_EQ(Screen.Xview(), c.expectedX) << c.value;
        EXPECT_EQ(Screen.Yview(), c.expectedY) << c.value;
    }

    Screen.SetViewRestricted(false);
    Screen.SetXview(500);
    Screen.SetYview(-5);
    EXPECT_EQ(Screen.Xview(), 500);
    EXPECT_EQ(Screen.Yview(), -5);
}

// Moving the right limit to 500 refits X from 300 to 500 - 320 = 180 and leaves Y at 200. The
// bottom at 400 then brings Y to 400 - 240 = 160.
TEST_F(VScreenTest, ChangingALimitRefitsBothOffsets) {
    Screen.SetXview(300);
    Screen.SetYview(200);
    Screen.SetViewRight(500); // 500 - 320
    EXPECT_EQ(Screen.Xview(), 180);
    EXPECT_EQ(Screen.Yview(), 200);
    Screen.SetViewBottom(400); // 400 - 240
    EXPECT_EQ(Screen.Yview(), 160);
    // The lower limit wins over the upper one.
    Screen.SetViewLeft(250);
    // The left limit 250 is above the upper bound 500 - 320 = 180, yet X becomes 250.
    EXPECT_EQ(Screen.Xview(), 250);
    Screen.SetViewTop(170);
    EXPECT_EQ(Screen.Yview(), 170);
}

TEST_F(VScreenTest, ResizeWidensTheViewToCoverTheArea) {
    Screen.SetXview(320);
    Screen.SetBounds(20, 10, 800, 600);
    // The centre is the place plus half the size, so 20 + 800 / 2 = 420 and 10 + 600 / 2 = 310.
    // The right and bottom limits become place plus size, 820 and 610.
    EXPECT_EQ(Screen.CenterX(), 420);
    EXPECT_EQ(Screen.CenterY(), 310);
    EXPECT_EQ(Screen.ViewRight(), 820);
    EXPECT_EQ(Screen.ViewBottom(), 610);
    // The offsets are fitted before the limits grow: 640 - 800 div 2.
    EXPECT_EQ(Screen.Xview(), 240);

    // Shrinking keeps the wider limits and refits the offsets to them.
    Screen.SetBounds(0, 0, 100, 100);
    EXPECT_EQ(Screen.ViewRight(), 820);
    EXPECT_EQ(Screen.ViewBottom(), 610);
    Screen.SetXview(900);
    // Clamping against the kept limit 820 and the new half width 100 / 2 = 50 gives 820 - 50 =
    // 770.
    EXPECT_EQ(Screen.Xview(), 770);
}

} // namespace
