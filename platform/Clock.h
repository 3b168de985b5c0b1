#pragma once

#include <cstdint>

// The clocks the frame timer reads. The real one is TSdlClock (platform/SdlClock.h);
// tests drive the timer with a clock of their own.
class TClock {
public:
    virtual ~TClock() = default;
    // True when the high-resolution counter exists.
    virtual bool HasPerformanceCounter() const = 0;
    virtual int64_t PerformanceFrequency() const = 0;
    virtual int64_t PerformanceCounter() const = 0;
    // Milliseconds since some fixed point, wrapping at 2^32.
    virtual uint32_t TickCount() const = 0;
};
