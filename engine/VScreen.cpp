/*
 * Keeps the view offset (Xview, Yview) inside the view limits while restricted, and maps mouse
 * positions on the area to window and space coordinates. Every setter of the limits or bounds
 * refits both offsets; each mouse handler adds the area's origin, then the view offset.
 */
#include "engine/VScreen.h"

#include <algorithm>

// With limits 0..640 and width 640, the upper bound is 640 - 320 = 320, so 500 becomes min(500,
// 320) = 320, then max(320, 0) = 320.
int32_t TVScreen::ClampX(int32_t value) const {
    if (!FViewRestricted)
        return value;
    // The lower limit is applied last, so it wins when the limits are narrower than half the area.
    return std::max(std::min(value, FViewRight - FWidth / 2), FViewLeft);
}

int32_t TVScreen::ClampY(int32_t value) const {
    if (!FViewRestricted)
        return value;
    return std::max(std::min(value, FViewBottom - FHeight / 2), FViewTop);
}

void TVScreen::ClampView() {
    FXview = ClampX(FXview);
    FYview = ClampY(FYview);
}

void TVScreen::SetXview(int32_t value) {
    FXview = ClampX(value);
}

void TVScreen::SetYview(int32_t value) {
    FYview = ClampY(value);
}

void TVScreen::SetViewLeft(int32_t value) {
    FViewLeft = value;
    ClampView();
}

void TVScreen::SetViewTop(int32_t value) {
    FViewTop = value;
    ClampView();
}

void TVScreen::SetViewRight(int32_t value) {
    FViewRight = value;
    ClampView();
}

void TVScreen::SetViewBottom(int32_t value) {
    FViewBottom = value;
    ClampView();
}

void TVScreen::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    FCenterX = FLeft + FWidth / 2;
    FCenterY = FTop + FHeight / 2;
    // Offsets are clamped against the old limits first; each limit setter below clamps again after
    // widening.
    ClampView();
    // The view always covers at least the area itself.
    SetViewRight(std::max(FViewRight, FLeft + FWidth));
    SetViewBottom(std::max(FViewBottom, FTop + FHeight));
}

void TVScreen::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    // With Left 100, x 10 and Xview 50: Xwnd is 110, Xspace is 160.
    const int32_t xwnd = x + FLeft;
    const int32_t ywnd = y + FTop;
    if (OnMouseMove)
        OnMouseMove(this, shift, xwnd, ywnd, FXview + xwnd, FYview + ywnd);
}

void TVScreen::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    const int32_t xwnd = x + FLeft;
    const int32_t ywnd = y + FTop;
    if (OnMouseDown)
        OnMouseDown(this, button, shift, xwnd, ywnd, FXview + xwnd, FYview + ywnd);
}

void TVScreen::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    const int32_t xwnd = x + FLeft;
    const int32_t ywnd = y + FTop;
    if (OnMouseUp)
        OnMouseUp(this, button, shift, xwnd, ywnd, FXview + xwnd, FYview + ywnd);
}
