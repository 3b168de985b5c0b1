/*
 * Draws a grid of patterns of one image, issuing one quad per cell at the scaled pattern size,
 * placed from a single rounded origin. HitTest runs the other way: it maps a screen point back
 * into unscaled pattern space, picks the cell, and samples that texel's alpha. The bounds come
 * from Width and Height times the scale, not from the patterns.
 */
#include "engine/BigSprite.h"

#include <cstdint>

#include "engine/AGFImage.h"
#include "engine/DeviceOps.h"
#include "platform/PowerDraw.h"

TBigSprite::TBigSprite(TPowerDraw* Device, TAGFImage* Image, int32_t PatternsX, int32_t PatternsY,
                       int32_t Width, int32_t Height)
    : TPowerSprite(Device, Image), PatternsX(PatternsX), PatternsY(PatternsY), Width(Width), Height(Height) {
    SetBounds({0, 0, Width, Height});
}

void TBigSprite::Render() {
    if (!Visible || Image == nullptr)
        return;
    // The cell size is truncated after scaling: a 64-texel pattern gives 96 at scale 1.5 and 44 at
    // 0.7. Every cell steps by the same w and h, so neighbouring cells never leave gaps between
    // them.
    const int32_t w = Trunc(static_cast<double>(Image->PatternWidth()) * static_cast<double>(ScaleX));
    const int32_t h = Trunc(static_cast<double>(Image->PatternHeight()) * static_cast<double>(ScaleY()));
    // The origin is rounded once, and each cell is then offset by whole multiples of the cell
    // size.
    const int32_t x0 = Rnd(ParentX() + (X + OffsetX));
    const int32_t y0 = Rnd(ParentY() + (Y + OffsetY));
    for (int32_t r = 0; r < PatternsY; ++r) {
        for (int32_t c = 0; c < PatternsX; ++c) {
            const int32_t x = x0 + c * w;
            const int32_t y = y0 + r * h;
            // For example, PatternIndex 4 with PatternsX 3 gives pattern 4 + 1 + 2 × 3 = 11 for
            // column 1, row 2. The result is not checked, so a cell that cannot be drawn is left
            // out.
            DrawQuad(Device, Image, QuadFromBounds(x, y, w, h), Colors, PatternIndex + c + r * PatternsX,
                     TPowerDraw::EffectBlend);
        }
    }
}

bool TBigSprite::HitTest(int32_t X, int32_t Y) {
    if (Image == nullptr || ScaleX == 0.0f || ScaleY() == 0.0f)
        return false;
    const int32_t pw = Image->PatternWidth();
    const int32_t ph = Image->PatternHeight();
    if (pw <= 0 || ph <= 0)
        return false;
    const double relX = static_cast<double>(X) - (static_cast<double>(IntX()) + IntOffsetX());
    const double relY = static_cast<double>(Y) - (static_cast<double>(IntY()) + IntOffsetY());
    // Dividing by the scale returns unscaled texels: at scale 2, a point 130 pixels right of the
    // origin gives lx 65.
    const int32_t lx = Trunc(relX / static_cast<double>(ScaleX));
    const int32_t ly = Trunc(relY / static_cast<double>(ScaleY()));
    // Rejected here because integer division rounds toward zero, which would otherwise put a
    // slightly negative lx into column 0.
    if (lx < 0 || ly < 0)
        return false;
    // 64-bit, so r × PatternsX cannot overflow. With pw 64 and lx 130 this gives column 2 and
    // texel x 2.
    const int64_t c = lx / pw;
    const int64_t r = ly / ph;
    const int64_t index = r * PatternsX + c;
    // Given c < PatternsX, the index bound is the same as requiring r < PatternsY.
    if (c >= PatternsX || index >= int64_t{PatternsX} * PatternsY)
        return false;
    return Image->GetPixelAlpha(lx - static_cast<int32_t>(c) * pw, ly - static_cast<int32_t>(r) * ph,
                                static_cast<int32_t>(index)) != 0;
}

void TBigSprite::UpdateBounds() {
    // Reapplies the scale to the unscaled size that the constructor set.
    SetBounds({0, 0, Trunc(static_cast<double>(Width) * static_cast<double>(ScaleX)),
               Trunc(static_cast<double>(Height) * static_cast<double>(ScaleY()))});
}
