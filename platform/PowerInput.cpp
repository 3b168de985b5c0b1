/*
 * Reads the keyboard through SDL for code that names keys by DirectInput scan codes. TPowerInput
 * copies SDL's key state, indexed by SDL scan code, into its own vector at each Update. KeyDown
 * translates the requested code through a 256-entry table before the lookup. Initialize must come
 * first: until then, and after Finalize, Update and UpdateFrom do nothing and the state is empty,
 * so KeyDown answers false.
 */
#include "platform/PowerInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace {

// DirectInput keyboard codes are the PC's set-1 scan codes, extended keys with bit 7 set.
std::array<SDL_Scancode, 256> BuildTable() {
    // Any code not assigned below stays SDL_SCANCODE_UNKNOWN, which KeyDown treats as no key.
    std::array<SDL_Scancode, 256> t{};
    t.fill(SDL_SCANCODE_UNKNOWN);
    t[0x01] = SDL_SCANCODE_ESCAPE;
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                   SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                   SDL_SCANCODE_9, SDL_SCANCODE_0};
    // The digit row runs from 1 at 0x02 to 0 at 0x02 + 9 = 0x0B.
    for (int i = 0; i < 10; ++i)
        t[0x02 + i] = digits[i];
    t[0x0C] = SDL_SCANCODE_MINUS;
    t[0x0D] = SDL_SCANCODE_EQUALS;
    t[0x0E] = SDL_SCANCODE_BACKSPACE;
    t[0x0F] = SDL_SCANCODE_TAB;
    const SDL_Scancode row1[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                 SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                 SDL_SCANCODE_O, SDL_SCANCODE_P};
    for (int i = 0; i < 10; ++i)
        t[0x10 + i] = row1[i];
    t[0x1A] = SDL_SCANCODE_LEFTBRACKET;
    t[0x1B] = SDL_SCANCODE_RIGHTBRACKET;
    t[0x1C] = SDL_SCANCODE_RETURN;
    t[0x1D] = SDL_SCANCODE_LCTRL;
    const SDL_Scancode row2[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D,
                                 SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                 SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
    for (int i = 0; i < 9; ++i)
        t[0x1E + i] = row2[i];
    t[0x27] = SDL_SCANCODE_SEMICOLON;
    t[0x28] = SDL_SCANCODE_APOSTROPHE;
    t[0x29] = SDL_SCANCODE_GRAVE;
    t[0x2A] = SDL_SCANCODE_LSHIFT;
    t[0x2B] = SDL_SCANCODE_BACKSLASH;
    const SDL_Scancode row3[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                 SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
    for (int i = 0; i < 7; ++i)
        t[0x2C + i] = row3[i];
    t[0x33] = SDL_SCANCODE_COMMA;
    t[0x34] = SDL_SCANCODE_PERIOD;
    t[0x35] = SDL_SCANCODE_SLASH;
    t[0x36] = SDL_SCANCODE_RSHIFT;
    t[0x37] = SDL_SCANCODE_KP_MULTIPLY;
    t[0x38] = SDL_SCANCODE_LALT;
    t[0x39] = SDL_SCANCODE_SPACE;
    t[0x3A] = SDL_SCANCODE_CAPSLOCK;
    // F1 to F10 are consecutive in both code sets: 0x3B + 9 = 0x44 gives F10.
    for (int i = 0; i < 10; ++i)
        t[0x3B + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
    t[0x45] = SDL_SCANCODE_NUMLOCKCLEAR;
    t[0x46] = SDL_SCANCODE_SCROLLLOCK;
    t[0x47] = SDL_SCANCODE_KP_7;
    t[0x48] = SDL_SCANCODE_KP_8;
    t[0x49] = SDL_SCANCODE_KP_9;
    t[0x4A] = SDL_SCANCODE_KP_MINUS;
    t[0x4B] = SDL_SCANCODE_KP_4;
    t[0x4C] = SDL_SCANCODE_KP_5;
    t[0x4D] = SDL_SCANCODE_KP_6;
    t[0x4E] = SDL_SCANCODE_KP_PLUS;
    t[0x4F] = SDL_SCANCODE_KP_1;
    t[0x50] = SDL_SCANCODE_KP_2;
    t[0x51] = SDL_SCANCODE_KP_3;
    t[0x52] = SDL_SCANCODE_KP_0;
    t[0x53] = SDL_SCANCODE_KP_PERIOD;
    t[0x56] = SDL_SCANCODE_NONUSBACKSLASH;
    t[0x57] = SDL_SCANCODE_F11;
    t[0x58] = SDL_SCANCODE_F12;
    t[0x64] = SDL_SCANCODE_F13;
    t[0x65] = SDL_SCANCODE_F14;
    t[0x66] = SDL_SCANCODE_F15;
    // Keys of the Japanese keyboard.
    t[0x70] = SDL_SCANCODE_INTERNATIONAL2; // かな
    t[0x73] = SDL_SCANCODE_INTERNATIONAL1; // ろ (\ _)
    t[0x79] = SDL_SCANCODE_INTERNATIONAL4; // 変換
    t[0x7B] = SDL_SCANCODE_INTERNATIONAL5; // 無変換
    t[0x7D] = SDL_SCANCODE_INTERNATIONAL3; // ￥
    t[0x8D] = SDL_SCANCODE_KP_EQUALS;
    // Extended keys carry bit 7: keypad Enter 0x9C is Enter 0x1C plus 0x80, and right Ctrl 0x9D is
    // left Ctrl 0x1D plus 0x80.
    t[0x9C] = SDL_SCANCODE_KP_ENTER;
    t[0x9D] = SDL_SCANCODE_RCTRL;
    t[0xB5] = SDL_SCANCODE_KP_DIVIDE;
    t[0xB7] = SDL_SCANCODE_PRINTSCREEN;
    t[0xB8] = SDL_SCANCODE_RALT;
    t[0xC5] = SDL_SCANCODE_PAUSE;
    t[0xC7] = SDL_SCANCODE_HOME;
    t[0xC8] = SDL_SCANCODE_UP;
    t[0xC9] = SDL_SCANCODE_PAGEUP;
    t[0xCB] = SDL_SCANCODE_LEFT;
    t[0xCD] = SDL_SCANCODE_RIGHT;
    t[0xCF] = SDL_SCANCODE_END;
    t[0xD0] = SDL_SCANCODE_DOWN;
    t[0xD1] = SDL_SCANCODE_PAGEDOWN;
    t[0xD2] = SDL_SCANCODE_INSERT;
    t[0xD3] = SDL_SCANCODE_DELETE;
    t[0xDB] = SDL_SCANCODE_LGUI;
    t[0xDC] = SDL_SCANCODE_RGUI;
    t[0xDD] = SDL_SCANCODE_APPLICATION;
    return t;
}

const std::array<SDL_Scancode, 256>& Table() {
    // Built at the first call; later calls return the same table.
    static const std::array<SDL_Scancode, 256> table = BuildTable();
    return table;
}

} // namespace

int32_t DikToSdlScancode(int32_t dikScanCode) {
    // Values outside one byte have no key.
    if (dikScanCode < 0 || dikScanCode > 255)
        return SDL_SCANCODE_UNKNOWN;
    return Table()[static_cast<size_t>(dikScanCode)];
}

int32_t TPowerInput::Initialize() {
    // A second Initialize does nothing and returns 0.
    if (FInitialized)
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return errCreateDirectInput;
    FInitialized = true;
    // One entry per SDL scan code, all released.
    State.assign(SDL_NUM_SCANCODES, 0);
    return 0;
}

void TPowerInput::Update() {
    if (!FInitialized)
        return;
    int count = 0;
    // SDL keeps ownership of its array; UpdateFrom copies it, so the snapshot holds until the next
    // Update.
    const Uint8* state = SDL_GetKeyboardState(&count);
    UpdateFrom(state, count);
}

void TPowerInput::UpdateFrom(const uint8_t* sdlKeyState, int32_t count) {
    if (!FInitialized)
        return;
    // Cleared first so keys past count, or all keys for a null or empty state, read as released.
    std::fill(State.begin(), State.end(), 0);
    if (!sdlKeyState || count <= 0)
        return;
    // At most State.size() entries are copied, so a longer source array cannot overrun.
    std::copy_n(sdlKeyState, std::min<size_t>(static_cast<size_t>(count), State.size()), State.begin());
}

bool TPowerInput::KeyDown(int32_t dikScanCode) const {
    const int32_t scancode = DikToSdlScancode(dikScanCode);
    // Also false before Initialize, since State is then empty.
    if (scancode == SDL_SCANCODE_UNKNOWN || static_cast<size_t>(scancode) >= State.size())
        return false;
    return State[static_cast<size_t>(scancode)] != 0;
}

void TPowerInput::Finalize() {
    if (!FInitialized)
        return;
    FInitialized = false;
    // Emptying State makes KeyDown answer false after Finalize.
    State.clear();
    // Balances the SDL_InitSubSystem call made by Initialize.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
