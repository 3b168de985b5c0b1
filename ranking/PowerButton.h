#pragma once

#include <array>
#include <cstdint>

#include "engine/PowerSprite.h"

// A clickable sprite: it shows one of four patterns of its image, for resting, pointed at,
// pressed and disabled, and notices a click of the left button. It reads the mouse of the
// current logic step from GlobalData, so its owner calls UpdateInput before moving it.
class TPowerButton : public TPowerSprite {
public:
    // Pattern indices of the four looks, in this order.
    static constexpr int32_t LookNormal = 0;
    static constexpr int32_t LookPointed = 1;
    static constexpr int32_t LookPressed = 2;
    static constexpr int32_t LookDisabled = 3;

    TPowerButton(TPowerDraw* Device, TAGFImage* Image, const std::array<int32_t, 4>& Patterns);

    std::array<int32_t, 4> Patterns;
    // Reacts to the mouse at all.
    bool Enabled = true;
    // The left button was let go over it in the last step.
    bool Clicked = false;

    // Picks the look for the step's mouse and sets Clicked; a button does not move.
    void Move() override;
};
