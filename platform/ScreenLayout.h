#pragma once

#include <cstdint>

// A rectangle in window or output pixels: position and size.
struct TScreenRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t W = 0;
    int32_t H = 0;
};

// Where a width × height picture goes in an area of areaWidth × areaHeight whose top `top` rows
// belong to something else (the menu bar): scaled to fit with its shape kept and centred in what
// is left, so that a larger area (full screen) gets black bars. An area that fits the picture
// exactly gives (0, top, width, height). A picture that cannot be placed gets a zero size.
TScreenRect LetterboxRect(int32_t areaWidth, int32_t areaHeight, int32_t top, int32_t width, int32_t height);

// Maps a point of the window to the picture's own width × height space, with the offset and the
// scaling of `view` (from LetterboxRect) removed. Rounds toward minus infinity, so a point left of
// or above the picture maps to a negative coordinate and never to 0. With a zero-sized view the
// result is (0, 0).
void WindowToScreen(int32_t windowX, int32_t windowY, const TScreenRect& view, int32_t width, int32_t height,
                    int32_t& x, int32_t& y);
