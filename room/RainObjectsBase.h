#pragma once

#include <cstdint>

#include "engine/PowerSprite.h"

// What a container is doing.
constexpr uint8_t csReleased = 0; // let go this step; the next Move starts the fall
constexpr uint8_t csFalling = 1;
constexpr uint8_t csOnFloor = 2; // stands in its lane and catches drops
constexpr uint8_t csOnShelf = 3; // catches nothing
constexpr uint8_t csHeld = 4;    // stays where it is; follows the mouse while it is the one held

// Containers, by kind: 0 cup, 1 empty can, 2 pot, 3 washtub.
constexpr int32_t ContainerKinds = 4;
// Drops each kind holds.
int32_t ContainerCapacity(uint8_t Kind);

// The fields of a container; TRainObject adds what needs the room.
class TRainObjectBase : public TPowerSprite {
public:
    TRainObjectBase(TPowerDraw* Device, TAGFImage* Image, uint8_t Kind);

    uint8_t Kind;
    uint8_t State = csReleased;
    // Pixels per step while falling.
    float FallSpeed = 0.0f;
    // Lane while on the floor, 6 on the shelf, 0 while held: the container's layer.
    int32_t Lane = 0;
    int32_t Capacity;
    // Drops held; more than Capacity once it has overflowed.
    int32_t Water = 0;
};
