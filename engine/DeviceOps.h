#pragma once

#include <cstdint>

#include "engine/EngineTypes.h"

class TAGFImage;
class TPowerDraw;

// The drawing operations game objects use, on top of the device's raw quad and rectangle calls.
// All of them do nothing and return 0 while the device is not ready.

// The four corners with colour C.
TColor4 Color4(uint32_t C);

// Corners (X, Y), (X+W, Y), (X+W, Y+H), (X, Y+H); a negative W or H mirrors the quad.
TPoint4 QuadFromBounds(int32_t X, int32_t Y, int32_t W, int32_t H);

// The corners of a W×H rectangle whose point (OriginX, OriginY) lies at (CX, CY), turned by
// Angle × π / 128 radians about that point (256 is a full turn; y grows downward, so a
// positive angle turns clockwise on screen). Each coordinate is rounded to the nearest integer.
TPoint4 QuadRotated(int32_t CX, int32_t CY, int32_t W, int32_t H, int32_t OriginX, int32_t OriginY,
                    int32_t Angle);

// Maps the cell of pattern Pattern of Image onto the quad Points, every texel multiplied by the
// colours interpolated between the corners. errInvalidCall without a device or with an image
// that is not initialised.
int32_t DrawQuad(TPowerDraw* Device, TAGFImage* Image, const TPoint4& Points, const TColor4& Colors,
                 int32_t Pattern, int32_t Effect);

// Fills the axis-aligned rectangle with one engine colour. errInvalidCall without a device.
int32_t FillRect(TPowerDraw* Device, int32_t X, int32_t Y, int32_t Width, int32_t Height, uint32_t Color,
                 int32_t Effect);

// The size of the drawing surface (640×480), or 0 without a device.
int32_t DeviceWidth(const TPowerDraw* Device);
int32_t DeviceHeight(const TPowerDraw* Device);
