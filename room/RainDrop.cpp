/*
 * Runs one leak through a repeating three-state cycle, advanced once per drop step by Move.
 * NextDrip picks the next forming time, or asks the factory to move the leak once its drips are
 * used up, and puts the drop back at the ceiling point. Forming counts FormTimer down while the
 * droplet sprite grows through three patterns. Falling accelerates the drop until its bottom
 * passes FloorY; the room then lets a container catch it or wets the tatami. Setup and
 * ChooseInterval draw from the shared random sequence, so the number and order of their draws
 * shape every later draw.
 */
#include "room/RainDrop.h"

#include <algorithm>

#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "room/RainCounter.h"
#include "room/RainFactory.h"
#include "room/RainRoom.h"

namespace {

constexpr int32_t DropImageIndex = 2;
constexpr int32_t DropletImageIndex = 3;
// Per drop step.
constexpr float Gravity = 0.2f;
// Forming times stay within these bounds, in drop steps.
constexpr int32_t ShortestInterval = 60;
constexpr int32_t LongestInterval = 420;
// A spot gives Count − DripsSpread .. Count + DripsSpread − 1 drips.
constexpr int32_t DripsSpread = 10;

} // namespace

TRainDrop::TRainDrop(TRainFactory* Factory)
    : TPowerSprite(Factory->Device, Factory->ImageList->Items(DropImageIndex)), Factory(Factory),
      Droplet(std::make_unique<TPowerSprite>(Factory->Device, Factory->ImageList->Items(DropletImageIndex))) {
    Visible = false;
    SetIntOffsetX(-ImagePatternWidth() / 2);
    SetIntOffsetY(0);
    if (Droplet->Image != nullptr) {
        // Centred on its point, so the droplet swells around the ceiling point rather than hanging
        // from it.
        Droplet->SetIntOffsetX(-Droplet->Image->PatternWidth() / 2);
        Droplet->SetIntOffsetY(-Droplet->Image->PatternHeight() / 2);
    }
    Droplet->Visible = true;
}

void TRainDrop::Setup(int32_t Count, int32_t Base) {
    // This always takes exactly one draw. Count 50 gives 40 + 0..19 = 40..59 drips, and Count 5
    // gives 0 + 0..19.
    DripsLeft = std::max(Count - DripsSpread, 0);
    DripsLeft += static_cast<int32_t>(RandMod(2 * DripsSpread));
    IntervalBase = Base;
    ChooseInterval();
    Droplet->SetIntX(LeakX);
    Droplet->SetIntY(FloorY - FallHeight);
    Droplet->Parent = Factory->Room;
}

void TRainDrop::ChooseInterval() {
    if (RandomInterval) {
        // With Base 420, lo = 360 and hi = 420, so FormTimer falls in 360..419. With Base 60 both
        // bounds are 60, the range is empty, and FormTimer is 60 with no draw at all, which
        // changes the draw count.
        const int32_t lo = std::max(IntervalBase - 60, ShortestInterval);
        const int32_t hi = std::min(IntervalBase, LongestInterval);
        // An empty range draws nothing.
        if (lo < hi)
            FormTimer = lo + static_cast<int32_t>(RandMod(static_cast<uint32_t>(hi - lo)));
        else
            FormTimer = lo;
    } else {
        FormTimer = IntervalBase;
    }
    Interval = FormTimer;
}

void TRainDrop::Move() {
    switch (State) {
    case dsNextDrip:
        // A fixed leak is never relocatable, so it keeps dripping and its DripsLeft simply goes
        // below zero.
        if (DripsLeft == 0 && Relocatable)
            Factory->Relocate(this); // chooses the new spot's forming time too
        else
            ChooseInterval();
        SetIntX(LeakX);
        SetIntY(FloorY - FallHeight);
        Speed = 0.0f;
        // Runs after Relocate's Setup, so this first drip at a new spot is counted against that
        // spot's drips.
        DripsLeft -= 1;
        State = dsForming;
        break;
    case dsForming:
        if (FormTimer > 0) {
            // p is the percentage of the forming time already elapsed. With Interval 100,
            // FormTimer 75 gives 25 (pattern 0), 50 gives 50 (pattern 1) and 30 gives 70 (pattern
            // 2).
            const float p = static_cast<float>((Interval - FormTimer) * 100) / static_cast<float>(Interval);
            Droplet->PatternIndex = p < 30.0f ? 0 : (p < 60.0f ? 1 : 2);
            FormTimer -= 1;
        } else {
            Droplet->PatternIndex = 0;
            // The droplet shrinks back to its smallest picture as the drop it formed appears.
            Visible = true;
            State = dsFalling;
        }
        break;
    case dsFalling: {
        Speed = Speed + Gravity;
        Y = Y + Speed;
        // The drop's bottom has passed the floor point.
        if (Y + static_cast<float>(ImagePatternHeight()) > static_cast<float>(FloorY)) {
            Visible = false;
            // Snaps to the floor point so the next cycle starts from a known position.
            SetIntY(FloorY);
            TRainRoom* room = Factory->Room;
            // CatchDrop also returns false when the container that gets the drop overflows, so an
            // overflow wets the floor just like a missed drop.
            if (!room->CatchDrop(LeakX, Lane)) {
                room->AddStain(LeakX, FloorY);
                room->AddWetness(1);
                // Rooms without a limit (title, ranking) have a softer sound.
                room->PlaySoundAt(room->Counter->Limit > 0 ? SlotTatami : SlotTatamiQuiet, LeakX);
            }
            State = dsNextDrip;
        }
        break;
    }
    default:
        break;
    }
}

void TRainDrop::Render() {
    // The drop is drawn first and the droplet over it. The drop is visible only while falling.
    TPowerSprite::Render();
    Droplet->Render();
}
