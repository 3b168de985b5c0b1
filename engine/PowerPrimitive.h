#pragma once

#include <cstdint>

#include "engine/GameObject.h"

// A filled rectangle between the corners (X, Y) and (X2, Y2), in the first colour of Color.
class TPowerPrimitive : public TGameObject {
public:
    TPowerPrimitive(TPowerDraw* Device, uint8_t Kind);

    // Every kind is drawn as a filled rectangle.
    uint8_t Kind;
    float X2 = 100.0f;
    float Y2 = 100.0f;
    TColor4 Color;

    void SetIntX2(int32_t Value) { X2 = static_cast<float>(Value); }
    void SetIntY2(int32_t Value) { Y2 = static_cast<float>(Value); }

    void Render() override;
};
