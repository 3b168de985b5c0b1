#pragma once

#include <cstdint>
#include <string>

// How the game writes a play time (a count of 1/60 s steps): minutes, seconds and hundredths,
// two zero-filled digits each, as in 12'34"56. The minutes wrap at 99, so 99 minutes read
// 00'00"00; the hundredths are the step within the second scaled to 0..98.
std::string FormatTime(uint32_t frames);

// The "previous best" text of the best-time dialog: the dashes when there is no best time
// yet (0), otherwise the time. A negative value can only come from a broken settings file and
// means no best time either, so it gets the dashes too rather than a garbled time.
std::string BestTimeText(int32_t bestFrames);

// What BestTimeText shows without a previous best time.
constexpr const char* NoBestTimeText = "--'--\"--";
