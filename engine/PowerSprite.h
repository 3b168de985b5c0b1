#pragma once

#include <cstdint>

#include "engine/GameObject.h"

class TAGFImage;

// One pattern of a pattern image, scaled, mirrored (negative scale) or turned about its centre.
class TPowerSprite : public TGameObject {
public:
    // The image is not owned. Bounds start as the pattern size (empty without an image).
    TPowerSprite(TPowerDraw* Device, TAGFImage* Image);

    TAGFImage* Image;
    // Multiply the texels' colour and alpha; top-left, top-right, bottom-right, bottom-left.
    TColor4 Colors;
    // Drawn size = pattern size × scale; negative mirrors.
    float ScaleX = 1.0f;
    int32_t PatternIndex = 0;
    // 1/256 of a full turn, clockwise on screen.
    int32_t Angle = 0;

    float ScaleY() const { return FScaleY; }
    // A height scale of exactly 0 is stored as 0.01: hit-testing divides by it.
    void SetScaleY(float Value);

    int32_t GetKind() const override;
    void Render() override;
    // True when the point (640×480 space) lies on a texel of pattern 0 whose alpha is not 0.
    // Parents' positions are not taken into account.
    virtual bool HitTest(int32_t X, int32_t Y);
    // Bounds become the scaled pattern size.
    virtual void UpdateBounds();

protected:
    int32_t ImagePatternWidth() const;
    int32_t ImagePatternHeight() const;

private:
    float FScaleY = 1.0f;
};
