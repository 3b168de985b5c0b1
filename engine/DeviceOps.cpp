/*
 * Gives game objects small free functions over TPowerDraw: building integer corner quads and
 * per-corner colours, and drawing one pattern of an image. DrawQuad asks the image for the
 * pattern's cell and device texture, converts both the cell and the target corners to float quads,
 * and hands them to the device. FillRect and the size queries only guard against a missing device.
 */
#include "engine/DeviceOps.h"

#include <cmath>
#include <numbers>

#include "archive/EngineErrors.h"
#include "engine/AGFImage.h"
#include "engine/GameObject.h"
#include "platform/PowerDraw.h"

TColor4 Color4(uint32_t C) {
    return {C, C, C, C};
}

TPoint4 QuadFromBounds(int32_t X, int32_t Y, int32_t W, int32_t H) {
    return {TPoint{X, Y}, TPoint{X + W, Y}, TPoint{X + W, Y + H}, TPoint{X, Y + H}};
}

TPoint4 QuadRotated(int32_t CX, int32_t CY, int32_t W, int32_t H, int32_t OriginX, int32_t OriginY,
                    int32_t Angle) {
    // Sine and cosine once per call: cheaper than caching each corner's polar form, which
    // would still cost a sine and a cosine per corner.
    const double theta = static_cast<double>(Angle) * std::numbers::pi / 128.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Corners are taken relative to the origin: W 32, H 16 and origin (16, 8) give left −16, top
    // −8, right 16, bottom 8.
    const double left = -static_cast<double>(OriginX);
    const double top = -static_cast<double>(OriginY);
    const double right = static_cast<double>(W) - OriginX;
    const double bottom = static_cast<double>(H) - OriginY;
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    TPoint4 result;
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0];
        const double y = corners[i][1];
        // y grows downward, so this turns clockwise on screen for a positive angle.
        result[i].X = Trunc(std::nearbyint(CX + (x * c - y * s)));
        // With angle 64 (c ≈ 0, s = 1), corner (16, −8) lands at (CX + 8, CY + 16). nearbyint
        // absorbs tiny trigonometric error that plain truncation would turn into an off-by-one,
        // such as 7.9999999 becoming 7.
        result[i].Y = Trunc(std::nearbyint(CY + (x * s + y * c)));
    }
    return result;
}

int32_t DrawQuad(TPowerDraw* Device, TAGFImage* Image, const TPoint4& Points, const TColor4& Colors,
                 int32_t Pattern, int32_t Effect) {
    if (Device == nullptr)
        return errInvalidCall;
    // This check comes before the image checks, so bad image arguments go unreported while the
    // device is not ready.
    if (!Device->Ready())
        return errNone;
    TPatternCell cell;
    // PatternCell clamps the pattern number, so this fails only for a missing or uninitialised
    // image.
    if (Image == nullptr || !Image->PatternCell(Pattern, cell))
        return errInvalidCall;
    TPowerTexture* texture = Image->Texture(cell.TextureIndex);
    if (texture == nullptr)
        return errInvalidCall;
    const TRect& r = cell.Rect;
    // Texture coordinates are whole texels, not fractions of the texture. Right and Bottom lie
    // just outside the cell, so the quad spans exactly its width and height.
    const TDrawQuad texels = {TDrawPoint{static_cast<float>(r.Left), static_cast<float>(r.Top)},
                              TDrawPoint{static_cast<float>(r.Right), static_cast<float>(r.Top)},
                              TDrawPoint{static_cast<float>(r.Right), static_cast<float>(r.Bottom)},
                              TDrawPoint{static_cast<float>(r.Left), static_cast<float>(r.Bottom)}};
    TDrawQuad points;
    for (size_t i = 0; i < 4; ++i)
        points[i] = TDrawPoint{static_cast<float>(Points[i].X), static_cast<float>(Points[i].Y)};
    // The device's own result is passed back unchanged.
    return Device->DrawQuad(texture, points, texels, Colors, Effect);
}

int32_t FillRect(TPowerDraw* Device, int32_t X, int32_t Y, int32_t Width, int32_t Height, uint32_t Color,
                 int32_t Effect) {
    if (Device == nullptr)
        return errInvalidCall;
    // No readiness check or clipping is done here; the arguments go to the device unchanged.
    return Device->FillRect(X, Y, Width, Height, Color, Effect);
}

int32_t DeviceWidth(const TPowerDraw* Device) {
    return Device != nullptr ? Device->Width : 0;
}

int32_t DeviceHeight(const TPowerDraw* Device) {
    return Device != nullptr ? Device->Height : 0;
}
