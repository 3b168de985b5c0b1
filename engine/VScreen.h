#pragma once

#include <cstdint>
#include <functional>

// The values are fixed: the window layer hands its buttons over as these numbers.
enum class TMouseButton { Left = 0, Right = 1, Middle = 2 };

// Keys and buttons held while a mouse event happened, as a set of the flags below.
using TShiftState = uint32_t;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

// The area of the window the game is drawn in, as far as the mouse is concerned: it turns mouse
// positions on the area into window coordinates and into coordinates of the drawing space, which
// the view offset (Xview, Yview) shifts. It draws nothing; the frame settings are only carried.
class TVScreen {
public:
    using TVMouseMoveEvent = std::function<void(TVScreen* Sender, TShiftState Shift, int32_t Xwnd,
                                                int32_t Ywnd, int32_t Xspace, int32_t Yspace)>;
    using TVMouseEvent = std::function<void(TVScreen* Sender, TMouseButton Button, TShiftState Shift,
                                            int32_t Xwnd, int32_t Ywnd, int32_t Xspace, int32_t Yspace)>;

    // A 640x480 area at (0, 0) over the view 0..640 x 0..480, restricted, frame shown.
    TVScreen() = default;

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Moves and resizes the area, then fits the view around it.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    // Centre of the area in window coordinates, updated on every resize.
    int32_t CenterX() const { return FCenterX; }
    int32_t CenterY() const { return FCenterY; }

    uint32_t FrameColor() const { return FFrameColor; }
    void SetFrameColor(uint32_t value) { FFrameColor = value; }
    uint8_t FrameAlpha() const { return FFrameAlpha; }
    void SetFrameAlpha(uint8_t value) { FFrameAlpha = value; }
    bool FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool value) { FFrameVisible = value; }

    // While restricted, the view offset stays within the view limits.
    bool ViewRestricted() const { return FViewRestricted; }
    void SetViewRestricted(bool value) { FViewRestricted = value; }

    int32_t ViewLeft() const { return FViewLeft; }
    int32_t ViewTop() const { return FViewTop; }
    int32_t ViewRight() const { return FViewRight; }
    int32_t ViewBottom() const { return FViewBottom; }
    // Each limit setter refits both offsets.
    void SetViewLeft(int32_t value);
    void SetViewTop(int32_t value);
    void SetViewRight(int32_t value);
    void SetViewBottom(int32_t value);

    // Space coordinate of the area's left and top edges.
    int32_t Xview() const { return FXview; }
    int32_t Yview() const { return FYview; }
    void SetXview(int32_t value);
    void SetYview(int32_t value);

    // Mouse input at area coordinates (x, y); fire the matching event when it is set.
    void MouseMove(TShiftState shift, int32_t x, int32_t y);
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);

    TVMouseMoveEvent OnMouseMove;
    TVMouseEvent OnMouseDown;
    TVMouseEvent OnMouseUp;

private:
    int32_t ClampX(int32_t value) const;
    int32_t ClampY(int32_t value) const;
    void ClampView();

    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 640;
    int32_t FHeight = 480;
    int32_t FCenterX = 320;
    int32_t FCenterY = 240;
    uint32_t FFrameColor = 0x808080;
    uint8_t FFrameAlpha = 255;
    bool FFrameVisible = true;
    bool FViewRestricted = true;
    int32_t FViewLeft = 0;
    int32_t FViewTop = 0;
    int32_t FViewRight = 640;
    int32_t FViewBottom = 480;
    int32_t FXview = 0;
    int32_t FYview = 0;
};
