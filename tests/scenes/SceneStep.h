#pragma once

// Test support: one process step of a scene with the pointer where the window would have
// reported it (position in the game picture, buttons held).

#include <cstdint>

#include "global/GlobalData.h"
#include "scenes/GameScene.h"

inline void StepWithPointer(TGameScene& Scene, int32_t X, int32_t Y, uint32_t Buttons) {
    GlobalData->RawX = X;
    GlobalData->RawY = Y;
    GlobalData->RawButtons = Buttons;
    Scene.Process();
}
