/*
 * Keeps the wetness count and draws the gauge. Add saturates the count, while Percent, IsFull and
 * BarHeight scale it against Limit, and all three give their "empty" answer when Limit is
 * negative. Render draws the framed picture first, then a red bar BarHeight pixels tall that rises
 * from a fixed bottom line.
 */
#include "room/RainCounter.h"

#include <algorithm>
#include <limits>

#include "engine/DeviceOps.h"
#include "platform/PowerDraw.h"

namespace {

// The bar's geometry inside the frame picture.
constexpr int32_t BarLeft = 14;
// Measured down from the gauge's top, so the bar's top edge sits at BarBottom minus its height.
constexpr int32_t BarBottom = 93;
constexpr int32_t BarWidth = 5;
constexpr int32_t BarMaxHeight = 89;
constexpr uint32_t BarColor = 0xFF0000FFu; // opaque red

} // namespace

TRainCounter::TRainCounter(TPowerDraw* Device, TAGFImage* Image, int32_t Limit)
    : TPowerSprite(Device, Image), Limit(Limit) {}

void TRainCounter::Add(int32_t N) {
    // Worked out wide so that a room without a limit can count drops for ever.
    const int64_t sum = int64_t{Value} + N;
    // Saturates instead of wrapping: Value 2147483640 plus 10 stays at 2147483647, and 3 plus −5
    // gives 0.
    Value = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

int32_t TRainCounter::Percent() const {
    if (Limit < 0)
        return 0;
    // Computed in 64 bits because Value * 100 can pass the int32 range. For example, Value 30 and
    // Limit 120 give 3000 / 120 = 25, while Value 150 gives 125, which is capped at 100.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{Value} * 100 / Limit, 100));
}

bool TRainCounter::IsFull() const {
    if (Limit < 0)
        return false;
    return Value >= Limit;
}

int32_t TRainCounter::BarHeight() const {
    if (Limit < 0)
        return 0;
    // With Value 60 and Limit 120 this gives 60 * 89 / 120 = 44 pixels; any Value at or past the
    // limit gives the full 89.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{Value} * BarMaxHeight / Limit, BarMaxHeight));
}

void TRainCounter::Render() {
    TPowerSprite::Render();
    if (!Visible)
        return;
    const int32_t h = BarHeight();
    // Screen position is the parent's position plus the gauge's own. With h = 44 the bar covers
    // rows 49 to 92 below the gauge's top.
    FillRect(Device, Trunc(ParentX()) + Trunc(X) + BarLeft, Trunc(ParentY()) + Trunc(Y) + BarBottom - h,
             BarWidth, h, BarColor, TPowerDraw::EffectBlend);
}
