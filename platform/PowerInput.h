#pragma once

#include <cstdint>
#include <vector>

#include "archive/EngineErrors.h"

// The keyboard as the game reads it: a snapshot of which keys are held, taken once per process
// tick by Update and asked by DirectInput scan code (the PC keyboard's set-1 codes: 42 left Shift,
// 54 right Shift, 28 Enter, 57 Space, 0x9D right Ctrl, 0xC8 cursor up, ...).
class TPowerInput {
public:
    // 0, or errCreateDirectInput if SDL's event handling cannot start.
    int32_t Initialize();
    // Takes the keyboard state SDL holds after the window's last event pass.
    void Update();
    // The same from a given state indexed by SDL scan code (for input that does not come from
    // the keyboard, and for tests).
    void UpdateFrom(const uint8_t* sdlKeyState, int32_t count);
    // The key with this scan code was held at the last Update. False for codes with no key.
    bool KeyDown(int32_t dikScanCode) const;
    void Finalize();
    bool Initialized() const { return FInitialized; }

private:
    bool FInitialized = false;
    std::vector<uint8_t> State;
};

// The SDL scan code of a DirectInput scan code, or 0 (SDL_SCANCODE_UNKNOWN) when there is none.
int32_t DikToSdlScancode(int32_t dikScanCode);
