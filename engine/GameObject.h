#pragma once

#include <cstdint>

#include "engine/EngineTypes.h"

class TPowerDraw;

// Float to integer the way drawing needs it: to the nearest integer, ties to even.
// Values beyond the 32-bit range are clamped and NaN gives 0, so a runaway position
// cannot turn into undefined behaviour.
int32_t Rnd(float Value);
// Float to integer toward zero, clamped like Rnd.
int32_t Trunc(float Value);
int32_t Trunc(double Value);

// Base of everything drawn through an ordering table. The position is relative to the chain
// of parents; the offset (hot spot) is added only when drawing.
class TGameObject {
public:
    explicit TGameObject(TPowerDraw* Device);
    virtual ~TGameObject() = default;
    TGameObject(const TGameObject&) = delete;
    TGameObject& operator=(const TGameObject&) = delete;

    // Not owned.
    TPowerDraw* Device;
    // Not owned; none for a top-level object.
    TGameObject* Parent = nullptr;
    float X = 0.0f;
    float Y = 0.0f;
    float SpeedX = 0.0f;
    float SpeedY = 0.0f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    TRect BoundsRect;
    bool Moving = true;
    bool Visible = true;
    // Free for the owner; the engine never reads it.
    int32_t Tag = 0;

    // Integer views: reading truncates toward zero.
    int32_t IntX() const { return Trunc(X); }
    int32_t IntY() const { return Trunc(Y); }
    int32_t IntOffsetX() const { return Trunc(OffsetX); }
    int32_t IntOffsetY() const { return Trunc(OffsetY); }
    void SetIntX(int32_t Value) { X = static_cast<float>(Value); }
    void SetIntY(int32_t Value) { Y = static_cast<float>(Value); }
    void SetIntOffsetX(int32_t Value) { OffsetX = static_cast<float>(Value); }
    void SetIntOffsetY(int32_t Value) { OffsetY = static_cast<float>(Value); }

    // Sum of the positions of all ancestors; their offsets are not part of it.
    float ParentX() const;
    float ParentY() const;
    // rnd(ParentX + (X + OffsetX)) and the same for y: where the object's hot spot lands.
    int32_t ScreenX() const;
    int32_t ScreenY() const;

    virtual void SetBounds(const TRect& Rect);
    // 0 plain object, 1 sprite, 3 text line.
    virtual int32_t GetKind() const;
    // One frame: applies the speed while Moving.
    virtual void Move();
    virtual void Render() = 0;
};
