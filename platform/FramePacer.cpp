#include "platform/FramePacer.h"

#include <algorithm>

TFramePacer::TFramePacer(int64_t frequency, int32_t stepsPerSecond) {
    FPeriod = std::max<int64_t>(1, frequency / std::max(1, stepsPerSecond));
}

int64_t TFramePacer::AfterPass(int64_t now, bool presented, int64_t presentTicks) {
    // A present that blocked for a good part of a step was waiting for the display: the display
    // paces us, and sleeping on top of it would only make us miss refreshes.
    if (presented && presentTicks >= FPeriod / 4) {
        Next = now + FPeriod;
        Started = true;
        return 0;
    }
    // First pass, or so far behind that catching up would mean a burst of passes: start afresh.
    if (!Started || now >= Next + FPeriod) {
        Next = now;
        Started = true;
    }
    const int64_t wait = std::max<int64_t>(0, Next - now);
    Next += FPeriod;
    return wait;
}
