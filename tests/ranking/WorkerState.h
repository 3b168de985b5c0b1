#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "ranking/RankingThread.h"

// Polls the worker until it reaches the state; false when it has not within the patience, which
// only a hung worker needs.
inline bool WaitForState(const TRankingThread& Worker, uint8_t State,
                         std::chrono::steady_clock::duration Patience) {
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (Worker.State() != State) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
