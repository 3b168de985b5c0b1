/*
 * Chooses the button's pattern each step from Enabled, the pointer position and the left button in
 * GlobalData, and flags a release over the button as a click.
 */
#include "ranking/PowerButton.h"

#include "global/GlobalData.h"

TPowerButton::TPowerButton(TPowerDraw* Device, TAGFImage* Image, const std::array<int32_t, 4>& Patterns)
    : TPowerSprite(Device, Image), Patterns(Patterns) {
    PatternIndex = Patterns[LookNormal];
}

void TPowerButton::Move() {
    // Cleared first, so Clicked is true for one step only.
    Clicked = false;
    if (!Enabled) {
        PatternIndex = Patterns[LookDisabled];
        return;
    }
    const TGlobalData& data = *GlobalData;
    if (!HitTest(data.MouseX, data.MouseY)) {
        PatternIndex = Patterns[LookNormal];
        return;
    }
    PatternIndex = (data.Buttons & MouseLeft) != 0 ? Patterns[LookPressed] : Patterns[LookPointed];
    if ((data.Released & MouseLeft) != 0)
        Clicked = true;
}
