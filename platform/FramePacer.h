#pragma once

#include <cstdint>

// Keeps the main loop from spinning when nothing waits for the display. The frame timer's idle pass
// never sleeps; with vertical sync the present of each frame blocks until the next refresh and so
// paces the loop. When no frame was presented in a pass, or the present came back at once (no
// vertical sync, software rendering), the loop sleeps until the next step of 1/stepsPerSecond is
// due instead. All times are in counts of one performance counter.
class TFramePacer {
public:
    TFramePacer(int64_t frequency, int32_t stepsPerSecond = 60);

    // Called at the end of every pass with the counter value then, whether a frame was presented in
    // the pass and how long that present blocked. Returns the counts to sleep before the next pass.
    int64_t AfterPass(int64_t now, bool presented, int64_t presentTicks);

    int64_t Period() const { return FPeriod; }

private:
    int64_t FPeriod;
    int64_t Next = 0;
    bool Started = false;
};
