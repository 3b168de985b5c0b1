/*
 * Models a container that has been let go. Move turns Released into Falling on the following step
 * and then calls FallStep every step. FallStep adds gravity until both bottom corners stand on
 * floor, or the centre stands on a shelf, and then fixes the landing height, the layer and the
 * state. AddWater tracks the drops held and picks the fill picture through FillPattern.
 */
#include "room/RainObjects.h"

#include <algorithm>

#include "engine/AGFImage.h"
#include "room/RainRoom.h"

namespace {

// Falling gains this much speed per step.
constexpr float Gravity = 0.4f;
// A container resting on the shelf is drawn on this layer.
constexpr int32_t ShelfLane = 6;

} // namespace

TRainObject::TRainObject(TRainRoom* Room, TPowerDraw* Device, TAGFImage* Image, uint8_t Kind)
    : TRainObjectBase(Device, Image, Kind), Room(Room) {}

// For example, 0 gives 0, 15 gives 1, 45 gives 2, 65 gives 3, 100 gives 4 and 101 gives 5.
int32_t TRainObject::FillPattern(int32_t P) {
    if (P <= 0)
        return 0;
    if (P < 20)
        return 1;
    if (P < 50)
        return 2;
    if (P < 70)
        return 3;
    if (P <= 100)
        return 4;
    return 5;
}

bool TRainObject::AddWater(int32_t N) {
    Water = std::max(Water + N, 0);
    // Integer percent. A cup (capacity 8) holding 8 drops is at 100, showing pattern 4 and not
    // over-full; a 9th drop gives 112, which is over-full.
    const int32_t p = Water * 100 / Capacity;
    PatternIndex = FillPattern(p);
    return p > 100;
}

void TRainObject::Move() {
    switch (State) {
    case csReleased:
        FallSpeed = 0.0f;
        State = csFalling;
        break;
    case csFalling:
        FallStep();
        break;
    default:
        break;
    }
}

void TRainObject::FallStep() {
    Y = Y + FallSpeed;
    const int32_t w = Image->PatternWidth();
    const int32_t x = IntX();
    // Both corners are clamped to the 640 × 480 screen before the map is probed.
    const int32_t left = std::clamp(x - w / 2, 0, 639);
    const int32_t right = std::clamp(x + w / 2, 0, 639);
    // The height of the container's middle decides the row it lands in.
    const int32_t py = std::clamp(IntY() + IntOffsetY() / 2, 0, 479);

    int32_t groundY = 0;
    int32_t lane = 0;
    int32_t centreY = 0;
    // Both corners must be on floor. The second call's GroundY and lane are the ones used.
    if (Room->FloorPosition(left, py, groundY, lane) && Room->FloorPosition(right, py, groundY, lane)) {
        SetIntY(groundY);
        Lane = lane;
        State = csOnFloor;
        Room->PlaySoundAt(SlotContainerDown, x);
    } else if (Room->ShelfCentre(x, py, centreY)) {
        SetIntY(centreY + 8);
        Lane = ShelfLane;
        State = csOnShelf;
        Room->PlaySoundAt(SlotContainerDown, x);
    } else {
        // Speed grows only while the container is still airborne; the move at the top of FallStep
        // already used the old speed.
        FallSpeed = FallSpeed + Gravity;
    }
}
