/*
 * Draws one pattern of a shared image as a game object, scaled, mirrored or rotated, and tests
 * points against the alpha of its first pattern. Render and HitTest both take the on-screen size
 * as the pattern size times the scales, and UpdateBounds applies the same product to the object's
 * bounds.
 */
#include "engine/PowerSprite.h"

#include "engine/AGFImage.h"
#include "engine/DeviceOps.h"
#include "platform/PowerDraw.h"

TPowerSprite::TPowerSprite(TPowerDraw* Device, TAGFImage* Image)
    : TGameObject(Device), Image(Image), Colors(Color4(0xFFFFFFFFu)) {
    SetBounds({0, 0, ImagePatternWidth(), ImagePatternHeight()});
}

void TPowerSprite::SetScaleY(float Value) {
    // Only exactly 0 is replaced; tiny or negative values pass unchanged.
    FScaleY = Value == 0.0f ? 0.01f : Value;
}

int32_t TPowerSprite::GetKind() const {
    return 1;
}

int32_t TPowerSprite::ImagePatternWidth() const {
    return Image != nullptr ? Image->PatternWidth() : 0;
}

int32_t TPowerSprite::ImagePatternHeight() const {
    return Image != nullptr ? Image->PatternHeight() : 0;
}

void TPowerSprite::Render() {
    if (!Visible || Image == nullptr)
        return;
    const int32_t dx = Rnd(ParentX() + (X + OffsetX));
    // Flipped upside down, the sprite hangs upward from its position, so its hot spot flips too.
    const int32_t dy = FScaleY >= 0.0f ? Rnd(ParentY() + (Y + OffsetY)) : Rnd(ParentY() + (Y - OffsetY));
    const int32_t w = Trunc(static_cast<double>(Image->PatternWidth()) * static_cast<double>(ScaleX));
    const int32_t h = Trunc(static_cast<double>(Image->PatternHeight()) * static_cast<double>(FScaleY));
    TPoint4 corners;
    if (Angle == 0) {
        corners = QuadFromBounds(dx, dy, w, h);
    } else {
        // With an angle the quad is turned about the centre of the scaled pattern, half its width
        // and half its height in from the top-left.
        const int32_t hw = w / 2;
        const int32_t hh = h / 2;
        corners = QuadRotated(dx + hw, dy + hh, w, h, hw, hh, Angle);
    }
    DrawQuad(Device, Image, corners, Colors, PatternIndex, TPowerDraw::EffectBlend);
}

bool TPowerSprite::HitTest(int32_t X, int32_t Y) {
    if (Image == nullptr || ScaleX == 0.0f || FScaleY == 0.0f)
        return false;
    // Whole pixels relative to the hot spot, then back to unscaled texels.
    const double relX = static_cast<double>(X) - (static_cast<double>(IntX()) + IntOffsetX());
    const double relY = static_cast<double>(Y) - (static_cast<double>(IntY()) + IntOffsetY());
    // Example: a point at 110 with the sprite at 100 and ScaleX 2 lies 10 pixels in, which is
    // texel 5. With a negative scale only points on the other side of the hot spot give a
    // non-negative texel and can hit.
    const int32_t lx = Trunc(relX / static_cast<double>(ScaleX));
    const int32_t ly = Trunc(relY / static_cast<double>(FScaleY));
    if (lx < 0 || ly < 0 || lx >= Image->PatternWidth() || ly >= Image->PatternHeight())
        return false;
    // Always the shape of pattern 0: buttons whose patterns differ only in colour share it.
    return Image->GetPixelAlpha(lx, ly, 0) != 0;
}

void TPowerSprite::UpdateBounds() {
    SetBounds({0, 0, Trunc(static_cast<double>(ImagePatternWidth()) * static_cast<double>(ScaleX)),
               Trunc(static_cast<double>(ImagePatternHeight()) * static_cast<double>(FScaleY))});
}
