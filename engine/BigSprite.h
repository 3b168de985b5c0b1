#pragma once

#include <cstdint>

#include "engine/PowerSprite.h"

// A picture larger than one pattern, drawn as a grid of PatternsX × PatternsY patterns of
// one image, row by row; the cell at column c, row r is pattern PatternIndex + c + r × PatternsX.
// No rotation, and a negative height scale does not flip the offset.
class TBigSprite : public TPowerSprite {
public:
    TBigSprite(TPowerDraw* Device, TAGFImage* Image, int32_t PatternsX, int32_t PatternsY, int32_t Width,
               int32_t Height);

    int32_t PatternsX;
    int32_t PatternsY;
    // The whole picture's size, used only for the bounds.
    int32_t Width;
    int32_t Height;

    void Render() override;
    // Samples texture number r × PatternsX + c of the image, which is the cell's own pattern
    // when the picture is stored one pattern per texture.
    bool HitTest(int32_t X, int32_t Y) override;
    void UpdateBounds() override;
};
