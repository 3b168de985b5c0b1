/*
 * Tests keyboard input addressed by DirectInput key codes, which are translated to SDL scancodes
 * and read from a keyboard state array like SDL's. It also tests the SDL-backed clock. UpdateFrom
 * takes a state snapshot and its length, and KeyDown looks up a code in the most recent snapshot.
 * Input works without a window and reports keys up before Initialize and for codes outside 1 to
 * 255.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/PowerInput.h"
#include "platform/SdlClock.h"

namespace {

TEST(PowerInput, WorksWithoutAWindow) {
    TPowerInput input;
    EXPECT_FALSE(input.KeyDown(42));
    ASSERT_EQ(input.Initialize(), 0);
    EXPECT_TRUE(input.Initialized());
    input.Update();
    EXPECT_FALSE(input.KeyDown(42));
    EXPECT_FALSE(input.KeyDown(54));
    input.Finalize();
    EXPECT_FALSE(input.Initialized());
}

TEST(PowerInput, ReadsKeysByDirectInputScanCode) {
    TPowerInput input;
    ASSERT_EQ(input.Initialize(), 0);
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    state[SDL_SCANCODE_LSHIFT] = 1;
    state[SDL_SCANCODE_UP] = 1;
    // The array is indexed by SDL scancode, with 1 meaning pressed.
    input.UpdateFrom(state.data(), static_cast<int32_t>(state.size()));
    EXPECT_TRUE(input.KeyDown(42));    // left Shift
    EXPECT_FALSE(input.KeyDown(54));   // right Shift
    EXPECT_TRUE(input.KeyDown(0xC8));  // cursor up
    EXPECT_FALSE(input.KeyDown(0x48)); // keypad 8 is another key
    // Codes below 0 or above 255, and code 0, never read as down.
    EXPECT_FALSE(input.KeyDown(-1));
    EXPECT_FALSE(input.KeyDown(256));
    EXPECT_FALSE(input.KeyDown(0x00)); // no key

    state.assign(state.size(), 0);
    state[SDL_SCANCODE_RSHIFT] = 1;
    input.UpdateFrom(state.data(), static_cast<int32_t>(state.size()));
    EXPECT_FALSE(input.KeyDown(42));
    EXPECT_TRUE(input.KeyDown(54));
    // A short state (an older SDL) reads as keys up beyond its end.
    input.UpdateFrom(state.data(), 10);
    EXPECT_FALSE(input.KeyDown(54));
    input.Finalize();
}

TEST(PowerInput, ScanCodeTable) {
    struct TCase {
        int32_t Dik;
        SDL_Scancode Sdl;
    };
    const TCase cases[] = {
        {0x01, SDL_SCANCODE_ESCAPE},
        {0x02, SDL_SCANCODE_1},
        {0x0B, SDL_SCANCODE_0},
        {0x10, SDL_SCANCODE_Q},
        {0x1C, SDL_SCANCODE_RETURN},
        {0x1E, SDL_SCANCODE_A},
        {0x2A, SDL_SCANCODE_LSHIFT},
        {0x2C, SDL_SCANCODE_Z},
        {0x32, SDL_SCANCODE_M},
        {0x36, SDL_SCANCODE_RSHIFT},
        {0x39, SDL_SCANCODE_SPACE},
        {0x3B, SDL_SCANCODE_F1},
        {0x44, SDL_SCANCODE_F10},
        {0x57, SDL_SCANCODE_F11},
        {0x9C, SDL_SCANCODE_KP_ENTER},
        {0x9D, SDL_SCANCODE_RCTRL},
        {0xCB, SDL_SCANCODE_LEFT},
        {0xD3, SDL_SCANCODE_DELETE},
        {0x7D, SDL_SCANCODE_INTERNATIONAL3},
        {0x59, SDL_SCANCODE_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DikToSdlScancode(c.Dik), c.Sdl) << "DIK " << c.Dik;
}

TEST(SdlClock, CountsForward) {
    TSdlClock clock;
    // The clock requires a performance counter, and its frequency must be positive.
    ASSERT_TRUE(clock.HasPerformanceCounter());
    EXPECT_GT(clock.PerformanceFrequency(), 0);
    const int64_t counter = clock.PerformanceCounter();
    const uint32_t ticks = clock.TickCount();
    SDL_Delay(20);
    EXPECT_GT(clock.PerformanceCounter(), counter);
    // The check allows 5 ms below the 20 ms delay. Unsigned subtraction keeps the difference
    // correct across a tick wrap.
    EXPECT_GE(clock.TickCount() - ticks, 15u);
}

} // namespace
