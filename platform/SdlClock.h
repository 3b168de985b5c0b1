#pragma once

#include "platform/Clock.h"

// The frame timer's clocks, read from SDL: its performance counter (always present) and its
// millisecond tick count, which wraps after about 49 days just like the timer expects.
class TSdlClock : public TClock {
public:
    bool HasPerformanceCounter() const override;
    int64_t PerformanceFrequency() const override;
    int64_t PerformanceCounter() const override;
    uint32_t TickCount() const override;
};
