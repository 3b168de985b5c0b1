#pragma once

#include <cstdint>
#include <vector>

class TDrippenMain;
class TGlobalData;
class TRainDrop;
class TRainObject;

// A player for the main game who watches the leaks: a leak with nothing under it gets a free
// container (the biggest that fits there), a container about to overflow is carried to the
// window, turned over and brought back, and a cockroach in view is squashed when there is nothing
// else to do. It clicks a hint away once it may, and clicks through the game-over screen. Every
// action is mouse input, one tick at a time, as a person's would be: the game sees nothing but
// the raw pointer state.
class TAutoPlayer {
public:
    explicit TAutoPlayer(const TDrippenMain& Game);

    struct TInput {
        int32_t X = 0;
        int32_t Y = 0;
        uint32_t Buttons = 0;
    };

    // The input for the game's next tick.
    TInput Next();
    // Next, written into the raw pointer state as the window would.
    void Feed(TGlobalData& Data);

    // Squashes the cockroach when there is nothing else to do.
    bool Squasher = true;
    // Steps of play to sit still before starting (a new player who does not know what to do).
    int32_t WaitSteps = 0;
    // Steps of play after which it lets go and only watches; negative: never.
    int32_t StopAfter = -1;

    int32_t Pours = 0;
    int32_t Placements = 0;
    int32_t Squashes = 0;
    int32_t Clicks = 0;

private:
    struct TStep {
        int32_t X, Y;
        uint32_t Buttons;
        bool Carry;
    };

    const TDrippenMain& Game;
    bool HasWindow = false;
    int32_t WindowX = 0, WindowY = 0;
    std::vector<TStep> Plan;
    int32_t LastX = 320, LastY = 240;
    uint32_t LastButtons = 0;
    int32_t PlaySteps = 0;

    TInput Hold(uint32_t Buttons);
    // A left click at the pointer once Ready: the button is let go first if it is down.
    TInput ClickWhen(bool Ready);
    TInput Play();

    TRainObject* Catcher(const TRainDrop& Leak) const;
    bool UnderSomeLeak(const TRainObject& C) const;
    bool Fits(int32_t X, int32_t Y, int32_t HalfWidth) const;
    void Take(const TRainObject& C);
    void PutUnder(const TRainDrop& Leak, int32_t Height);
    void Think();
};
