/*
 * Provides float-to-integer conversions that clamp instead of overflowing, and the base game
 * object. Its position is summed up the chain of parents, and its hot-spot offset is added only
 * when the object is placed on screen.
 */
#include "engine/GameObject.h"

#include <cmath>
#include <limits>

namespace {

int32_t ClampToInt(double Value) {
    // Tested first because every comparison with NaN is false, so NaN would reach the cast.
    if (std::isnan(Value))
        return 0;
    // For example, 3e9 gives 2147483647. The int32_t limits are exactly representable as double,
    // so the cast below stays in range.
    if (Value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (Value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(Value);
}

} // namespace

int32_t Rnd(float Value) {
    // This uses the default round-to-nearest mode: 2.5 gives 2 and 3.5 gives 4.
    return ClampToInt(std::nearbyint(static_cast<double>(Value)));
}

int32_t Trunc(float Value) {
    return ClampToInt(std::trunc(static_cast<double>(Value)));
}

int32_t Trunc(double Value) {
    return ClampToInt(std::trunc(Value));
}

TGameObject::TGameObject(TPowerDraw* Device) : Device(Device) {
    SetBounds({0, 0, 32, 32});
}

float TGameObject::ParentX() const {
    float sum = 0.0f;
    // The walk ends only at a null Parent, so the chain must not loop back on itself.
    for (const TGameObject* p = Parent; p != nullptr; p = p->Parent)
        sum += p->X;
    return sum;
}

float TGameObject::ParentY() const {
    float sum = 0.0f;
    for (const TGameObject* p = Parent; p != nullptr; p = p->Parent)
        sum += p->Y;
    return sum;
}

int32_t TGameObject::ScreenX() const {
    return Rnd(ParentX() + (X + OffsetX));
}

int32_t TGameObject::ScreenY() const {
    return Rnd(ParentY() + (Y + OffsetY));
}

void TGameObject::SetBounds(const TRect& Rect) {
    BoundsRect = Rect;
}

int32_t TGameObject::GetKind() const {
    return 0;
}

void TGameObject::Move() {
    if (Moving) {
        X += SpeedX;
        Y += SpeedY;
    }
}
