#pragma once

#include <functional>
#include <utility>

// A modal window's nested loop keeps the game's heartbeat going: on every pass it calls the idle
// pass it was given, exactly as the main loop does.
class TIdleHook {
public:
    virtual ~TIdleHook() = default;

    // Called on every pass of the nested loop.
    void SetIdleHandler(std::function<void()> idle) { Idle = std::move(idle); }

protected:
    void RunIdle() {
        if (Idle)
            Idle();
    }

private:
    std::function<void()> Idle;
};
