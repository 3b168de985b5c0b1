#include "engine/PowerTimer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Clock.h"

namespace {

constexpr int32_t NoMeasurableTime = std::numeric_limits<int32_t>::max();

// Round half to even (the default rounding mode), saturating at the top of the 32-bit range so
// that a very fast counter cannot overflow the rate.
int32_t RoundRate(double perSecond) {
    const double r = std::nearbyint(perSecond);
    if (r >= static_cast<double>(NoMeasurableTime))
        return NoMeasurableTime;
    return static_cast<int32_t>(r);
}

} // namespace

TPowerTimer::TPowerTimer(TClock* clock) : Clock(clock) {
    HighResolution = Clock->HasPerformanceCounter();
    Frequency = Clock->PerformanceFrequency();
    if (HighResolution)
        LastCounter = Clock->PerformanceCounter();
    else
        LastTick = Clock->TickCount();
}

void TPowerTimer::SetFPS(int32_t value) {
    if (value >= 1 && value <= 240)
        FFPS = value;
}

void TPowerTimer::SetMayRender(bool value) {
    if (!FMayRender && FRenderWanted && value)
        return;
    FMayRender = value;
    FRenderWanted = value;
}

int32_t TPowerTimer::MeasureRate() {
    if (HighResolution) {
        const int64_t now = Clock->PerformanceCounter();
        const int64_t d = std::llabs(now - LastCounter);
        LastCounter = now;
        if (d <= 0)
            return NoMeasurableTime;
        return RoundRate(static_cast<double>(Frequency) / static_cast<double>(d));
    }
    // The tick count wraps after 49 days; the signed difference keeps a pass across the wrap short.
    const uint32_t now = Clock->TickCount();
    const int64_t d = std::llabs(static_cast<int64_t>(static_cast<int32_t>(now - LastTick)));
    LastTick = now;
    if (d <= 0)
        return NoMeasurableTime;
    return RoundRate(1000.0 / static_cast<double>(d));
}

void TPowerTimer::Tick() {
    if (!FMayRender && !FMayProcess && !FMayRealTime)
        return;

    FRate = MeasureRate();
    if (FRate != 0)
        FLag += static_cast<double>(FFPS) / static_cast<double>(FRate);
    else
        FLag = 1.0; // a pass of two seconds or more owes exactly one step
    if (FLag > MaxLag)
        FLag = MaxLag;

    if (FMayRender && OnRender)
        OnRender(this);
    if (FMayRealTime && FRate != 0 && OnRealTime)
        OnRealTime(this, static_cast<double>(FFPS) / static_cast<double>(FRate));
    if (FMayProcess && OnProcess) {
        const int64_t steps = static_cast<int64_t>(std::trunc(FLag));
        for (int64_t i = 0; i < steps; ++i)
            OnProcess(this);
    }
    // Owed steps are spent even when processing is off: a paused game does not catch up later.
    FLag -= std::trunc(FLag);

    if (OnAppIdle)
        OnAppIdle(this);
}

void TPowerTimer::AppActivate() {
    if (FRenderWanted) {
        FMayRender = true;
        FRenderWanted = false;
    }
    if (OnAppActivate)
        OnAppActivate(this);
}

void TPowerTimer::AppDeactivate() {
    if (FMayRender) {
        FMayRender = false;
        FRenderWanted = true;
    }
    if (OnAppDeactivate)
        OnAppDeactivate(this);
}
