/*
 * Draws a filled rectangle game object whose corners are placed relative to its parent.
 */
#include "engine/PowerPrimitive.h"

#include <utility>

#include "engine/DeviceOps.h"
#include "platform/PowerDraw.h"

TPowerPrimitive::TPowerPrimitive(TPowerDraw* Device, uint8_t Kind)
    : TGameObject(Device), Kind(Kind), Color(Color4(0xFFFFFFFFu)) {}

void TPowerPrimitive::Render() {
    if (!Visible)
        return;
    const float px = ParentX();
    const float py = ParentY();
    int32_t x1 = Rnd(px + (X + OffsetX));
    int32_t y1 = Rnd(py + (Y + OffsetY));
    int32_t x2 = Rnd(px + (X2 + OffsetX));
    int32_t y2 = Rnd(py + (Y2 + OffsetY));
    // Corners given in either order are swapped first, so X 100 and X2 20 draw from 20 with a
    // width of 80.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    FillRect(Device, x1, y1, x2 - x1, y2 - y1, Color[0], TPowerDraw::EffectBlend);
}
