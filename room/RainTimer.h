#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/PowerSprite.h"

class TPowerFont;
class TPowerText;

// The clock: counts the steps of play and shows them as minutes, seconds and hundredths on its
// face. The count at the end of a game is the player's time.
class TRainTimer : public TPowerSprite {
public:
    // The font is not owned; without one the time is counted but not drawn.
    TRainTimer(TPowerDraw* Device, TAGFImage* Image, TPowerFont* Font);
    ~TRainTimer() override;

    uint32_t Frames = 0;
    bool Running = false;
    TPowerFont* Font;
    // Drawn beside the face, not a child of it: Render places it from the clock's parents.
    std::unique_ptr<TPowerText> TimeText;

    void Start() { Running = true; }
    void Stop() { Running = false; }

    // Counts while running, then shows the count (also when stopped).
    void Move() override;
    void Render() override;

    // "MM'SS\"HH": minutes wrap at 99, hundredths are whole hundredths of the second's 60 steps.
    static std::string TimeString(uint32_t Frames);
};
