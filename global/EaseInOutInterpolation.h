#pragma once

// Moves one number from a start value to a target over a given time: constant acceleration for
// the first half, constant deceleration for the second, so the motion starts and ends at rest.
// The end-of-game pictures slide in with it, one step of 1.0 per logic step.
class TEaseInOutInterpolation {
public:
    // Starts a motion from From to Target lasting Duration time units. False, changing nothing,
    // unless Duration is greater than 0.
    bool StartEase(float Duration, float Target, float From);
    // Advances the motion by Dt. True when the motion had already ended before this call; the
    // value is then exactly the target.
    bool StepEase(float Dt);
    float CurrentValue() const { return Value; }

private:
    float Value = 0.0f;
    float Target = 0.0f;
    float Remaining = 0.0f;
    float Duration = 0.0f;
    float Velocity = 0.0f;
    // |a| of the motion: 4 × (target − start) / duration².
    float Acceleration = 0.0f;
};
