#pragma once

#include <cstdint>

#include "engine/PowerSprite.h"

// The wetness gauge: a framed picture with a vertical bar that rises as the tatami gets wetter.
// Its value against its limit decides the neighbour's complaints and the end of the game.
class TRainCounter : public TPowerSprite {
public:
    // A negative limit means no limit (the title and ranking rooms); 0 is not allowed.
    TRainCounter(TPowerDraw* Device, TAGFImage* Image, int32_t Limit);

    // Never below 0.
    int32_t Value = 0;
    int32_t Limit;

    // Adds N (which may be negative) and keeps the value at 0 or above; no upper bound.
    void Add(int32_t N);
    // 0..100; 0 without a limit.
    int32_t Percent() const;
    // Value has reached the limit; never without a limit.
    bool IsFull() const;
    // Height in pixels of the bar that Render draws: 0..89.
    int32_t BarHeight() const;

    // The frame, then the bar: 5 pixels wide, its bottom 93 pixels below the gauge's top.
    void Render() override;
};
