/*
 * Places one line of text relative to its hot spot: Realign measures the text with the font and
 * stores a shift, and Render adds that shift to the screen position when drawing.
 */
#include "engine/PowerText.h"

#include "engine/PowerFont.h"

TPowerText::TPowerText(TPowerDraw* Device, TPowerFont* Font) : TGameObject(Device), Font(Font) {
    SetBounds({0, 0, 0, 0});
}

void TPowerText::SetText(const std::string& Value) {
    FText = Value;
    Realign();
}

void TPowerText::SetAlignH(uint8_t Value) {
    FAlignH = Value;
    Realign();
}

void TPowerText::Realign() {
    const int32_t w = Font != nullptr ? Font->TextWidth(FText) : 0;
    switch (FAlignH) {
    case 0:
        FShiftX = 0;
        break;
    case 1:
        // Centred text starts half its width left of the hot spot: text 75 pixels wide is shifted
        // by −37.
        FShiftX = -(w / 2);
        break;
    case 2:
        FShiftX = -w;
        break;
    default:
        // Unknown alignments keep whatever shift there was.
        break;
    }
    const int32_t h = Font != nullptr ? Font->TextHeight("A") : 0;
    switch (AlignV) {
    case 0:
        FShiftY = 0;
        break;
    case 1:
        FShiftY = -(h / 2);
        break;
    case 2:
        FShiftY = -h;
        break;
    default:
        break;
    }
}

int32_t TPowerText::GetKind() const {
    return 3;
}

void TPowerText::Render() {
    if (!Visible || Font == nullptr)
        return;
    Font->TextOut(FText, ScreenX() + FShiftX, ScreenY() + FShiftY, Color);
}
