/*
 * Fits a picture into a window area below a reserved top strip, keeping its aspect ratio and
 * centring it, and maps window points back into picture coordinates; WindowToScreen expects the
 * rectangle that LetterboxRect produced.
 */
#include "platform/ScreenLayout.h"

#include <algorithm>
#include <cmath>

TScreenRect LetterboxRect(int32_t areaWidth, int32_t areaHeight, int32_t top, int32_t width, int32_t height) {
    TScreenRect rect;
    top = std::clamp(top, 0, std::max(areaHeight, 0));
    rect.Y = top;
    const int32_t freeHeight = areaHeight - top;
    if (areaWidth <= 0 || freeHeight <= 0 || width <= 0 || height <= 0)
        return rect;
    if (areaWidth == width && freeHeight == height) {
        rect.W = width;
        rect.H = height;
        return rect;
    }
    // E.g. a 640 × 480 picture in 1280 × 800 with top 20 leaves a free height of 780. The scale is
    // min(2, 1.625) = 1.625, giving 1040 × 780 at X 120, Y 20.
    const double scale =
        std::min(static_cast<double>(areaWidth) / width, static_cast<double>(freeHeight) / height);
    rect.W = std::clamp(static_cast<int32_t>(std::lround(width * scale)), 1, areaWidth);
    rect.H = std::clamp(static_cast<int32_t>(std::lround(height * scale)), 1, freeHeight);
    rect.X = (areaWidth - rect.W) / 2;
    rect.Y = top + (freeHeight - rect.H) / 2;
    return rect;
}

namespace {

// Rounds toward minus infinity, so -1 / 2 gives -1, not 0.
int32_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int32_t>(q);
}

} // namespace

void WindowToScreen(int32_t windowX, int32_t windowY, const TScreenRect& view, int32_t width, int32_t height,
                    int32_t& x, int32_t& y) {
    if (view.W <= 0 || view.H <= 0) {
        x = 0;
        y = 0;
        return;
    }
    x = FloorDiv(static_cast<int64_t>(windowX - view.X) * width, view.W);
    y = FloorDiv(static_cast<int64_t>(windowY - view.Y) * height, view.H);
}
