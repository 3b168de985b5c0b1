#pragma once

#include <cstdint>

#include "room/RainObjectsBase.h"

class TRainRoom;

// A container: a cup, an empty can, a pot or a washtub. Its position is the middle of its bottom
// edge; its pattern shows how full it is. Taking, carrying, letting go, pouring and catching are
// the room's operations, since they need the map.
class TRainObject : public TRainObjectBase {
public:
    // The room is not owned (it owns the container).
    TRainObject(TRainRoom* Room, TPowerDraw* Device, TAGFImage* Image, uint8_t Kind);

    TRainRoom* Room;

    // Water += N (kept at 0 or above) and the fill pattern follows. True when the container is
    // now over-full.
    bool AddWater(int32_t N);
    // Released: start falling; falling: one fall step; otherwise stay put.
    void Move() override;
    // Falls by FallSpeed and lands on the floor or the shelf when it gets there.
    void FallStep();

    // The fill pattern for a fill of P percent: 0 empty, 1..4 filling, 5 overflowing.
    static int32_t FillPattern(int32_t P);
};
