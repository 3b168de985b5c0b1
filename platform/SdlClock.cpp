/*
 * Answers each TClock query straight from SDL, treating a counter frequency above zero as a
 * present performance counter.
 */
#include "platform/SdlClock.h"

#include <SDL.h>

bool TSdlClock::HasPerformanceCounter() const {
    return SDL_GetPerformanceFrequency() > 0;
}

int64_t TSdlClock::PerformanceFrequency() const {
    return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

int64_t TSdlClock::PerformanceCounter() const {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

uint32_t TSdlClock::TickCount() const {
    return SDL_GetTicks();
}
