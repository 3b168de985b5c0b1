/*
 * Drives TPowerTimer through a fake clock and checks what each Tick does. It checks which of the
 * render, process and idle events fire, and in what order. It checks how the elapsed time becomes
 * a rate rounded half to even, and how that rate becomes owed steps. Lag carries the fraction of a
 * step to the next pass, and a pass owes at most eight steps. The tests also cover the tick-count
 * path and its wrap, the render flag across deactivation and activation, and the real-time delta.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/PowerTimer.h"
#include "platform/Clock.h"

namespace {

// The value Rate reports when no time has passed or the rate does not fit in 32 bits.
constexpr int32_t NoTime = std::numeric_limits<int32_t>::max();

// The tests set the public fields directly, and the timer reads them through the overrides.
// HighResolution chooses between the counter and the millisecond tick count.
class TFakeClock : public TClock {
public:
    bool HasPerformanceCounter() const override { return HighResolution; }
    int64_t PerformanceFrequency() const override { return Frequency; }
    int64_t PerformanceCounter() const override { return Counter; }
    uint32_t TickCount() const override { return Ticks; }

    bool HighResolution = true;
    int64_t Frequency = 1'000'000;
    int64_t Counter = 0;
    uint32_t Ticks = 0;
};

// A timer at 60 steps a second with a microsecond counter, recording what each pass called.
class PowerTimerTest : public ::testing::Test {
protected:
    // Clock is declared before Timer, so it is constructed before the timer that takes its
    // address.
    PowerTimerTest() : Timer(&Clock) {
        Timer.OnRender = [this](TPowerTimer* sender) { Record(sender, "render"); };
        Timer.OnProcess = [this](TPowerTimer* sender) { Record(sender, "process"); };
        Timer.OnAppIdle = [this](TPowerTimer* sender) { Record(sender, "idle"); };
    }

    void Record(TPowerTimer* sender, const std::string& what) {
        // Every event receives the timer itself as its sender.
        EXPECT_EQ(sender, &Timer);
        Calls.push_back(what);
    }

    // One idle pass after `micros` microseconds; returns what it called.
    std::vector<std::string> Pass(int64_t micros) {
        // Calls is cleared so that the result holds only this pass. Only Counter advances, so
        // these passes use the high-resolution path at 1 MHz.
        Calls.clear();
        Clock.Counter += micros;
        Timer.Tick();
        return Calls;
    }

    int Count(const std::vector<std::string>& calls, const std::string& what) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }

    void Start() {
        Timer.SetMayRender(true);
        Timer.SetMayProcess(true);
    }

    TFakeClock Clock;
    TPowerTimer Timer;
    std::vector<std::string> Calls;
};

TEST_F(PowerTimerTest, StartsIdleAtSixtySteps) {
    EXPECT_EQ(Timer.FPS(), 60);
    EXPECT_FALSE(Timer.MayProcess());
    EXPECT_FALSE(Timer.MayRender());
    EXPECT_FALSE(Timer.MayRealTime());
    EXPECT_FALSE(Timer.RenderWanted());
    // With every flag off a pass does nothing at all, not even the idle event.
    EXPECT_TRUE(Pass(500'000).empty());
}

TEST_F(PowerTimerTest, FPSSetterAcceptsOnlyOneTo240) {
    const struct {
        int32_t value;
        int32_t expected;
    } cases[] = {{0, 60}, {241, 60}, {-1, 60}, {240, 240}, {1, 1}, {30, 30}};
    for (const auto& c : cases) {
        // A new timer for each case, so a rejected value is compared with the default rather than
        // with the previous case's value.
        TPowerTimer timer(&Clock);
        timer.SetFPS(c.value);
        EXPECT_EQ(timer.FPS(), c.expected) << "value " << c.value;
    }
}

TEST_F(PowerTimerTest, DrawsFirstThenRunsTheOwedStepThenIdles) {
    Start();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Pass(16'667), (std::vector<std::string>{"render", "process", "idle"})) << "pass " << i;
}

TEST_F(PowerTimerTest, FractionsOfAStepCarryOver) {
    Start();
    // 120 passes a second owe half a step each: one step every second pass.
    EXPECT_EQ(Count(Pass(8'333), "process"), 0);
    EXPECT_DOUBLE_EQ(Timer.Lag(), 0.5);
    EXPECT_EQ(Count(Pass(8'333), "process"), 1);
    EXPECT_DOUBLE_EQ(Timer.Lag(), 0.0);
}

TEST_F(PowerTimerTest, HoldUpsOweAtMostEightStepsAndLongOnesOnlyOne) {
    const struct {
        int64_t micros;
        int expectedSteps;
    } cases[] = {
        {33'333, 2},    // two frames late: two steps
        {100'000, 6},   // rate 10
        {500'000, 8},   // 30 owed, capped
        {1'500'000, 8}, // rate rounds to 1: 60 owed, capped
        {2'000'000, 1}, // rate 0.5 rounds to even 0: the pass counts as one step
        {2'500'000, 1}, {60'000'000, 1},
    };
    // Owed steps are 60 divided by round(1e6 / micros). 100,000 µs gives rate 10 and 6 steps.
    // 500,000 µs gives rate 2 and 30 steps, capped to 8. A rate of 0 runs a single step.
    for (const auto& c : cases) {
        Start();
        // The same Timer serves every case, so one normal pass first brings Lag back to 0.
        Pass(16'667); // settle: Lag back at 0
        EXPECT_EQ(Count(Pass(c.micros), "process"), c.expectedSteps) << c.micros << " us";
        // However many steps are owed, a pass draws once.
        EXPECT_EQ(Count(Calls, "render"), 1);
    }
}

TEST_F(PowerTimerTest, NoMeasurableTimeOwesPracticallyNothing) {
    Start();
    Pass(16'667);
    // A zero-length pass reports the saturated rate, so 60 / NoTime, about 2.8e-8 of a step, is
    // added to Lag.
    EXPECT_EQ(Count(Pass(0), "process"), 0);
    EXPECT_EQ(Timer.Rate(), NoTime);
    EXPECT_GT(Timer.Lag(), 0.0);
    EXPECT_LT(Timer.Lag(), 1e-6);
}

TEST_F(PowerTimerTest, RateIsRoundedHalfToEvenOnBothClocks) {
    const struct {
        bool highResolution;
        int64_t frequency;
        int64_t elapsed; // counts, or milliseconds for the tick count
        int32_t expectedRate;
    } cases[] = {
        {true, 1000, 400, 2},  // 2.5 -> 2
        {true, 7000, 2000, 4}, // 3.5 -> 4
        {true, 1000, 2000, 0}, // 0.5 -> 0
        {true, 1000, 1999, 1}, // 0.50025 -> 1
        {true, 1000, -400, 2}, // a counter that went back still measures the distance
        {true, 1000, 0, NoTime},
        {true, 10'000'000'000, 1, NoTime}, // a faster counter than the rate can hold saturates
        {false, 0, 16, 62},                // 62.5 -> 62
        {false, 0, 17, 59},                // 58.8 -> 59
        {false, 0, 8, 125},
        {false, 0, 0, NoTime},
        {false, 0, 2000, 0}, // 0.5 -> 0
    };
    for (const auto& c : cases) {
        TFakeClock clock;
        clock.HighResolution = c.highResolution;
        clock.Frequency = c.frequency;
        // Both clocks start at 5000, so the −400 case leaves the counter positive.
        clock.Counter = 5000;
        clock.Ticks = 5000;
        TPowerTimer timer(&clock);
        // Some flag must be on, or a pass does nothing and the rate is never measured.
        timer.SetMayRender(true);
        if (c.highResolution)
            clock.Counter += c.elapsed;
        else
            clock.Ticks += static_cast<uint32_t>(c.elapsed);
        timer.Tick();
        EXPECT_EQ(timer.Rate(), c.expectedRate)
            << (c.highResolution ? "counter " : "ticks ") << c.frequency << "/" << c.elapsed;
    }
}

TEST_F(PowerTimerTest, TickCountPathOwesStepsAcrossItsWrap) {
    TFakeClock clock;
    clock.HighResolution = false;
    // Eight milliseconds before the 32-bit tick count wraps. Adding 17 gives 9, and the unsigned
    // difference is still 17 ms.
    clock.Ticks = 0xFFFFFFF8u;
    TPowerTimer timer(&clock);
    int steps = 0;
    timer.OnProcess = [&](TPowerTimer*) { ++steps; };
    timer.SetMayProcess(true);

    clock.Ticks += 17; // wraps past zero
    timer.Tick();
    EXPECT_EQ(timer.Rate(), 59);
    // 60 / 59 ≈ 1.017, so one step runs and about 0.017 stays in Lag.
    EXPECT_EQ(steps, 1); // 60/59 owed
    EXPECT_NEAR(timer.Lag(), 60.0 / 59.0 - 1.0, 1e-12);

    clock.Ticks += 500;
    timer.Tick();
    // 500 ms gives rate 2, and 30 steps plus the carried fraction are capped to 8, bringing the
    // total to 9.
    EXPECT_EQ(steps, 9);
}

TEST_F(PowerTimerTest, StepsOwedWhileProcessingIsOffAreDropped) {
    Timer.SetMayRender(true);
    // Only drawing is on. The 30 steps owed over 500,000 µs are discarded, not kept in Lag.
    const auto calls = Pass(500'000);
    EXPECT_EQ(Count(calls, "render"), 1);
    EXPECT_EQ(Count(calls, "process"), 0);
    EXPECT_DOUBLE_EQ(Timer.Lag(), 0.0);

    // Turning processing on again does not catch up on what was missed.
    Timer.SetMayProcess(true);
    EXPECT_EQ(Count(Pass(16'667), "process"), 1);
}

TEST_F(PowerTimerTest, DeactivationStopsDrawingButNotProcessing) {
    Start();
    int activations = 0;
    int deactivations = 0;
    Timer.OnAppActivate = [&](TPowerTimer* sender) {
        EXPECT_EQ(sender, &Timer);
        ++activations;
    };
    Timer.OnAppDeactivate = [&](TPowerTimer* sender) {
        EXPECT_EQ(sender, &Timer);
        ++deactivations;
    };

    // Deactivation turns drawing off and remembers in RenderWanted that it was on.
    Timer.AppDeactivate();
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(Timer.MayRender());
    EXPECT_TRUE(Timer.RenderWanted());
    // Processing and the idle event continue while inactive.
    EXPECT_EQ(Pass(16'667), (std::vector<std::string>{"process", "idle"}));

    Timer.AppActivate();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(Timer.MayRender());
    EXPECT_FALSE(Timer.RenderWanted());
    EXPECT_EQ(Pass(16'667), (std::vector<std::string>{"render", "process", "idle"}));
}

TEST_F(PowerTimerTest, ActivationLeavesDrawingThatWasNeverOnAlone) {
    // Drawing was never on, so RenderWanted stays false and activation has nothing to restore.
    Timer.AppDeactivate();
    Timer.AppActivate();
    EXPECT_FALSE(Timer.MayRender());
}

TEST_F(PowerTimerTest, MayRenderSetterWhileSuspended) {
    Start();
    Timer.AppDeactivate();

    // Switching drawing on while suspended waits for the activation...
    Timer.SetMayRender(true);
    EXPECT_FALSE(Timer.MayRender());
    EXPECT_EQ(Count(Pass(16'667), "render"), 0);
    Timer.AppActivate();
    EXPECT_TRUE(Timer.MayRender());

    // ...while switching it off cancels the pending restore.
    Timer.AppDeactivate();
    // Turning drawing off clears the remembered wish, so the next activation leaves it off.
    Timer.SetMayRender(false);
    EXPECT_FALSE(Timer.RenderWanted());
    Timer.AppActivate();
    EXPECT_FALSE(Timer.MayRender());
    EXPECT_EQ(Count(Pass(16'667), "render"), 0);
}

TEST_F(PowerTimerTest, RealTimeGetsThePassLengthInSteps) {
    std::vector<double> deltas;
    Timer.OnRealTime = [&](TPowerTimer* sender, double delta) {
        EXPECT_EQ(sender, &Timer);
        deltas.push_back(delta);
    };
    Timer.SetMayRealTime(true);
    // 33,333 µs gives rate 30, and the delta is 60 / 30 = 2.0 steps.
    Pass(33'333);    // rate 30
    // 3,000,000 µs gives a rate of round(0.33) = 0, and no real-time event fires for that pass.
    Pass(3'000'000); // rate 0: no real-time tick
    EXPECT_EQ(deltas, (std::vector<double>{2.0}));
}

} // namespace
