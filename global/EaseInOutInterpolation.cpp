#include "global/EaseInOutInterpolation.h"

bool TEaseInOutInterpolation::StartEase(float Duration, float Target, float From) {
    if (!(Duration > 0.0f))
        return false;
    Value = From;
    this->Target = Target;
    Velocity = 0.0f;
    Acceleration = (Target - From) / (Duration * Duration / 4.0f);
    this->Duration = Duration;
    Remaining = Duration;
    return true;
}

bool TEaseInOutInterpolation::StepEase(float Dt) {
    if (!(Remaining > 0.0f)) {
        Value = Target;
        return true;
    }
    Remaining = Remaining - Dt;
    // Velocity first, then the value: the last moving step lands close to the target, and the
    // call after it snaps the value there.
    if (Duration / 2.0f > Remaining)
        Velocity = Velocity - Acceleration * Dt;
    else
        Velocity = Velocity + Acceleration * Dt;
    Value = Value + Velocity * Dt;
    return false;
}
