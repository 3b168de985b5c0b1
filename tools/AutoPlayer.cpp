#include "tools/AutoPlayer.h"

#include "engine/AGFImage.h"
#include "global/GlobalData.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "scenes/DrippenMain.h"

namespace {

int32_t HalfWidth(const TRainObject& C) {
    return C.Image->PatternWidth() / 2;
}

int32_t Height(const TRainObject& C) {
    return C.Image->PatternHeight();
}

constexpr int32_t HintClickAfter = 120;
constexpr int32_t OverStepWaitsForClick = 3;

} // namespace

TAutoPlayer::TAutoPlayer(const TDrippenMain& Game) : Game(Game) {
    // The window: the middle of the disposal-coloured part of the map.
    const TRainRoom& room = *Game.Room;
    int64_t sx = 0, sy = 0, n = 0;
    for (int32_t y = 0; y < 480; y += 2) {
        for (int32_t x = 0; x < 640; x += 2) {
            if (room.MapColorIs(x, y, DisposalColor)) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    HasWindow = n > 0;
    if (HasWindow) {
        WindowX = static_cast<int32_t>(sx / n);
        WindowY = static_cast<int32_t>(sy / n);
    }
}

void TAutoPlayer::Feed(TGlobalData& Data) {
    const TInput in = Next();
    Data.RawX = in.X;
    Data.RawY = in.Y;
    Data.RawButtons = in.Buttons;
}

TAutoPlayer::TInput TAutoPlayer::Hold(uint32_t Buttons) {
    LastButtons = Buttons;
    return {LastX, LastY, Buttons};
}

TAutoPlayer::TInput TAutoPlayer::ClickWhen(bool Ready) {
    if (LastButtons != 0 || !Ready)
        return Hold(0);
    ++Clicks;
    return Hold(MouseLeft);
}

TAutoPlayer::TInput TAutoPlayer::Next() {
    if (Game.State == gsHint)
        return ClickWhen(Game.HelpFrames > HintClickAfter);
    if (Game.State == gsGameOver)
        return ClickWhen(Game.OverStep == OverStepWaitsForClick);
    ++PlaySteps;
    if (PlaySteps <= WaitSteps || (StopAfter >= 0 && PlaySteps > WaitSteps + StopAfter)) {
        Plan.clear();
        return Hold(0);
    }
    return Play();
}

TAutoPlayer::TInput TAutoPlayer::Play() {
    if (Plan.empty())
        Think();
    if (Plan.empty())
        return Hold(0);
    const TStep step = Plan.front();
    Plan.erase(Plan.begin());
    // A carrying step names where the held container should go; the mouse is that point less
    // the grab offset the game keeps.
    TInput input{step.X, step.Y, step.Buttons};
    if (step.Carry) {
        input.X = step.X - Game.GrabX;
        input.Y = step.Y - Game.GrabY;
    }
    LastX = input.X;
    LastY = input.Y;
    LastButtons = input.Buttons;
    return input;
}

TRainObject* TAutoPlayer::Catcher(const TRainDrop& Leak) const {
    // The container that would get the leak's next drop, as the room decides it.
    for (const auto& c : Game.Room->Containers)
        if (c->State == csOnFloor && c->Lane == Leak.Lane && c->IntX() - HalfWidth(*c) < Leak.LeakX &&
            Leak.LeakX < c->IntX() + HalfWidth(*c))
            return c.get();
    return nullptr;
}

bool TAutoPlayer::UnderSomeLeak(const TRainObject& C) const {
    for (const auto& leak : Game.Factory->Drops)
        if (Catcher(*leak) == &C)
            return true;
    return false;
}

bool TAutoPlayer::Fits(int32_t X, int32_t Y, int32_t Half) const {
    // Both bottom corners over floor on the line Y.
    int32_t g = 0, l = 0;
    return X - Half >= 0 && X + Half <= 639 && Game.Room->FloorPosition(X - Half, Y, g, l) &&
           Game.Room->FloorPosition(X + Half, Y, g, l);
}

void TAutoPlayer::Take(const TRainObject& C) {
    // Press on the container near the bottom of its picture, where nothing behind it reaches.
    const int32_t x = C.IntX();
    const int32_t y = C.IntY() - 4;
    Plan.push_back({x, y, 0, false});
    Plan.push_back({x, y, MouseLeft, false});
}

void TAutoPlayer::PutUnder(const TRainDrop& Leak, int32_t H) {
    // Carried so that, let go, its middle is on the centre line of the leak's row.
    const int32_t x = Leak.LeakX;
    const int32_t y = Leak.FloorY + H / 2 - 8;
    Plan.push_back({x, y, MouseLeft, true});
    Plan.push_back({x, y, 0, true});
}

void TAutoPlayer::Think() {
    if (Game.Held != nullptr) {
        // Whatever happened, let it go where it is.
        Plan.push_back({LastX, LastY, 0, false});
        return;
    }
    // A container about to overflow: out of the window with it, and back under its leak.
    for (const auto& leak : Game.Factory->Drops) {
        TRainObject* c = Catcher(*leak);
        if (c == nullptr || c->Water < c->Capacity - 1 || !HasWindow)
            continue;
        Take(*c);
        // Turned over it is lifted by 32, and then its position must be over the window.
        Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
        Plan.push_back({WindowX, WindowY + 32, MouseLeft | MouseRight, true});
        Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
        PutUnder(*leak, Height(*c));
        ++Pours;
        return;
    }
    // A leak with nothing under it: the biggest free container that fits there.
    for (const auto& leak : Game.Factory->Drops) {
        if (Catcher(*leak) != nullptr)
            continue;
        TRainObject* best = nullptr;
        for (const auto& c : Game.Room->Containers) {
            if (c->Water >= c->Capacity - 1 || UnderSomeLeak(*c))
                continue;
            if (!Fits(leak->LeakX, leak->FloorY, HalfWidth(*c)))
                continue;
            if (best == nullptr || c->Capacity > best->Capacity)
                best = c.get();
        }
        if (best == nullptr)
            continue;
        Take(*best);
        PutUnder(*leak, Height(*best));
        ++Placements;
        return;
    }
    // Nothing else to do: squash the cockroach if it is in view.
    const TPowerSprite& goki = *Game.Room->Cockroach;
    if (Squasher && goki.Visible && goki.Moving) {
        Plan.push_back({goki.IntX(), goki.IntY(), 0, false});
        Plan.push_back({goki.IntX(), goki.IntY(), MouseLeft, false});
        Plan.push_back({goki.IntX(), goki.IntY(), 0, false});
        ++Squashes;
        return;
    }
    // Still nothing: empty the fullest container that no leak drips into, and put it back where
    // it stood, so that there are empty ones for the leaks to come.
    if (!HasWindow)
        return;
    TRainObject* fullest = nullptr;
    for (const auto& c : Game.Room->Containers)
        if (c->Water * 2 >= c->Capacity && (c->State == csOnFloor || c->State == csOnShelf) &&
            !UnderSomeLeak(*c) && (fullest == nullptr || c->Water > fullest->Water))
            fullest = c.get();
    if (fullest == nullptr)
        return;
    const int32_t x = fullest->IntX();
    const int32_t y = fullest->IntY() - 8;
    Take(*fullest);
    Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
    Plan.push_back({WindowX, WindowY + 32, MouseLeft | MouseRight, true});
    Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
    Plan.push_back({x, y, MouseLeft, true});
    Plan.push_back({x, y, 0, true});
    ++Pours;
}
