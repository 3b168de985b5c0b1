/*
 * Turns 1/60 s frame counts into the game's clock text, with dashes for a best time of zero or
 * less.
 */
#include "platform/TimeFormat.h"

#include <cstdio>

std::string FormatTime(uint32_t frames) {
    const uint32_t minutes = (frames / 3600) % 99;
    const uint32_t seconds = (frames / 60) % 60;
    // E.g. 30 frames into the second give 50 hundredths.
    const uint32_t hundredths = (frames % 60) * 100 / 60;
    char text[16];
    std::snprintf(text, sizeof(text), "%2.2u'%2.2u\"%2.2u", minutes, seconds, hundredths);
    return text;
}

std::string BestTimeText(int32_t bestFrames) {
    if (bestFrames <= 0)
        return NoBestTimeText;
    return FormatTime(static_cast<uint32_t>(bestFrames));
}
