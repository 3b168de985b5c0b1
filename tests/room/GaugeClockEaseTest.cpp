/*
 * Checks the rain gauge, the clock's time text and the ease-in-out interpolation against tables of
 * expected values. Each test builds its object on a device that draws nothing, with no parent, and
 * reads back plain numbers or text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/PowerText.h"
#include "global/EaseInOutInterpolation.h"
#include "room/RainCounter.h"
#include "room/RainTimer.h"
#include "tests/room/RoomTestSupport.h"

namespace {

// The expected bars follow percent × 89 / 100, truncated: 50 gives 44 and 25 gives 22. A limit of
// −1 always reads 0 percent and is never full, even at INT32_MAX.
TEST(RainCounterTest, PercentBarAndFullness) {
    TPowerDraw device;
    const struct {
        int32_t limit, value, percent, bar;
        bool full;
    } cases[] = {
        {100, 0, 0, 0, false},         {100, 50, 50, 44, false},
        {100, 99, 99, 88, false},      {100, 100, 100, 89, true},
        {100, 150, 100, 89, true},     {40, 10, 25, 22, false},
        {-1, 0, 0, 0, false},          {-1, 5000, 0, 0, false},
        {-1, 2147483647, 0, 0, false}, {100, 2147483647, 100, 89, true}, // no overflow on the way
    };
    for (const auto& c : cases) {
        TRainCounter gauge(&device, nullptr, c.limit);
        gauge.Value = c.value;
        EXPECT_EQ(gauge.Percent(), c.percent) << c.limit << "/" << c.value;
        EXPECT_EQ(gauge.BarHeight(), c.bar) << c.limit << "/" << c.value;
        EXPECT_EQ(gauge.IsFull(), c.full) << c.limit << "/" << c.value;
    }
}

// The steps run in order on one gauge, so each value builds on the last. Going below zero stops at
// 0 (2 − 5 gives 0). Adding INT32_MAX to 0 keeps it, and −10 then gives 2147483637.
TEST(RainCounterTest, AddKeepsTheValueAtZeroOrAbove) {
    TPowerDraw device;
    TRainCounter gauge(&device, nullptr, 100);
    const struct {
        int32_t add, value;
    } steps[] = {{2, 2}, {-5, 0}, {3, 3}, {-3, 0}, {200, 200}, {2147483647, 2147483647}, {-10, 2147483637}};
    for (const auto& s : steps) {
        gauge.Add(s.add);
        EXPECT_EQ(gauge.Value, s.value) << s.add;
    }
}

// 60 frames make a second, and the hundredths are truncated: 59 frames show 98. Minutes wrap at
// 99, so 99 × 3600 shows zero. For 4294967295 frames there are 15 spare frames (25 hundredths) and
// 71582788 seconds, which is 1193046 minutes and 28 seconds, and 1193046 mod 99 = 96.
TEST(RainTimerTest, TimeText) {
    const struct {
        uint32_t frames;
        const char* text;
    } cases[] = {
        {0, "00'00\"00"},         {59, "00'00\"98"},        {60, "00'01\"00"},
        {3599, "00'59\"98"},      {3600, "01'00\"00"},      {61 * 3600 + 2 * 60 + 30, "61'02\"50"},
        {98 * 3600, "98'00\"00"}, {99 * 3600, "00'00\"00"}, {4294967295u, "96'28\"25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRainTimer::TimeString(c.frames), c.text) << c.frames;
}

// Move before Start leaves the count at 0. After Stop the count freezes at 3599 and the text keeps
// the last time shown.
TEST(RainTimerTest, CountsOnlyWhileRunningAndKeepsShowingTheLastTime) {
    TPowerDraw device;
    TRainTimer clock(&device, nullptr, nullptr);
    clock.Move();
    EXPECT_EQ(clock.Frames, 0u);
    EXPECT_EQ(clock.TimeText->Text(), "00'00\"00");
    clock.Start();
    for (int i = 0; i < 3599; ++i)
        clock.Move();
    EXPECT_EQ(clock.TimeText->Text(), "00'59\"98");
    clock.Stop();
    clock.Move();
    EXPECT_EQ(clock.Frames, 3599u);
    EXPECT_EQ(clock.TimeText->Text(), "00'59\"98");
    EXPECT_EQ(clock.TimeText->AlignH(), 0);
    EXPECT_EQ(clock.TimeText->Parent, nullptr);
}

// A zero, negative or NaN duration is refused and leaves the motion already under way untouched:
// the same value, still unfinished.
TEST(EaseTest, RefusesADurationThatIsNotPositive) {
    TEaseInOutInterpolation ease;
    ASSERT_TRUE(ease.StartEase(10.0f, 5.0f, 1.0f));
    ease.StepEase(1.0f);
    const float before = ease.CurrentValue();
    for (float d : {0.0f, -1.0f, std::nanf("")})
        EXPECT_FALSE(ease.StartEase(d, 100.0f, 50.0f)) << d;
    EXPECT_EQ(ease.CurrentValue(), before);
    EXPECT_FALSE(ease.StepEase(1.0f)); // still the first motion, mid-way
}

// With no StartEase, the first step reports the motion as over and the value is 0.
TEST(EaseTest, NeverStartedEndsAtOnceAtZero) {
    TEaseInOutInterpolation ease;
    EXPECT_TRUE(ease.StepEase(1.0f));
    EXPECT_EQ(ease.CurrentValue(), 0.0f);
}

// Each case takes exactly duration unit steps without finishing and ends within 0.001 of the
// target. Only the next call reports the end and sets the exact target, and later calls keep
// reporting it. For 640 → 0 over 30, the first step gives 637.16.
TEST(EaseTest, SlidesInAndSnapsToTheTargetOnTheCallAfterTheLast) {
    const struct {
        float duration, target, from;
        std::vector<float> first; // values after the first steps
    } cases[] = {
        {30.0f, 0.0f, 640.0f, {637.16f, 631.47f, 622.93f}},
        {16.0f, 96.0f, -64.0f, {-61.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        TEaseInOutInterpolation ease;
        ASSERT_TRUE(ease.StartEase(c.duration, c.target, c.from));
        EXPECT_EQ(ease.CurrentValue(), c.from);
        const auto calls = static_cast<int32_t>(c.duration);
        float previous = c.from;
        for (int32_t i = 1; i <= calls; ++i) {
            ASSERT_FALSE(ease.StepEase(1.0f)) << i;
            if (static_cast<size_t>(i) <= c.first.size()) {
                EXPECT_NEAR(ease.CurrentValue(), c.first[static_cast<size_t>(i) - 1], 0.005f) << i;
            }
            // Never moving away from the target (the last step may stand still).
            EXPECT_GE((ease.CurrentValue() - previous) * (c.target - c.from), 0.0f) << i;
            previous = ease.CurrentValue();
        }
        EXPECT_NEAR(ease.CurrentValue(), c.target, 0.001f);
        EXPECT_TRUE(ease.StepEase(1.0f));
        EXPECT_EQ(ease.CurrentValue(), c.target);
        EXPECT_TRUE(ease.StepEase(1.0f));
    }
}

} // namespace
