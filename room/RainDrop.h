#pragma once

#include <cstdint>
#include <memory>

#include "engine/PowerSprite.h"

class TRainFactory;

// What a leak is doing.
constexpr uint8_t dsNextDrip = 0;
constexpr uint8_t dsForming = 1;
constexpr uint8_t dsFalling = 2;

// A leak: at a point of the ceiling a droplet swells, then a drop (this sprite; its position is
// the top centre of the drop) falls straight down to the floor, where a container in the same
// lane catches it or the tatami gets wet; then the next droplet starts. All counts and speeds
// are per drop step, and a drop gets two of those in every game step.
class TRainDrop : public TPowerSprite {
public:
    // Hidden, about to start a drip, with random forming times and staying where it is put.
    explicit TRainDrop(TRainFactory* Factory);

    TRainFactory* Factory;
    // Drop steps the droplet still swells before the drop falls.
    int32_t FormTimer = 0;
    // The leak's base forming time, fixed while it stays at one spot.
    int32_t IntervalBase = 0;
    // The forming time chosen for the current droplet.
    int32_t Interval = 0;
    int32_t DripsLeft = 0;
    // The swelling droplet at the ceiling: patterns 0 (small) to 2 (large).
    std::unique_ptr<TPowerSprite> Droplet;
    uint8_t State = dsNextDrip;
    int32_t LeakX = 0;
    // Where the drop meets the floor: the centre line of its floor row.
    int32_t FloorY = 0;
    // Pixels per drop step.
    float Speed = 0.0f;
    // Lane of the floor row; also the drop's layer.
    int32_t Lane = 0;
    // FloorY minus the y of the ceiling point.
    int32_t FallHeight = 0;
    // The leak moves to a new spot when its drips are used up.
    bool Relocatable = false;
    bool RandomInterval = true;

    // Count drips at this spot (a few more or fewer at random) with forming times around Base.
    void Setup(int32_t Count, int32_t Base);
    // The forming time of the next droplet.
    void ChooseInterval();
    // One drop step.
    void Move() override;
    // The drop when visible, then the droplet.
    void Render() override;
};
