#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"

class TPowerFont;

// One line of text in a bitmap font, placed by its hot spot and shifted by its alignment.
class TPowerText : public TGameObject {
public:
    // The font is not owned; without one nothing is drawn.
    TPowerText(TPowerDraw* Device, TPowerFont* Font);

    TPowerFont* Font;
    // $AABBGGRR.
    uint32_t Color = 0xFFFFFFFFu;
    // 0 top, 1 centred, 2 bottom: measured with the height of "A". Takes effect at the next
    // realign (setting the text or AlignH).
    uint8_t AlignV = 0;

    const std::string& Text() const { return FText; }
    // Stores the text and realigns.
    void SetText(const std::string& Value);
    // 0 left, 1 centred, 2 right. Stores the value and realigns.
    uint8_t AlignH() const { return FAlignH; }
    void SetAlignH(uint8_t Value);

    // The shift the alignment adds to the drawing position.
    int32_t ShiftX() const { return FShiftX; }
    int32_t ShiftY() const { return FShiftY; }

    int32_t GetKind() const override;
    void Render() override;

private:
    std::string FText;
    uint8_t FAlignH = 0;
    int32_t FShiftX = 0;
    int32_t FShiftY = 0;

    void Realign();
};
