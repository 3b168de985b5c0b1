/*
 * Builds SDL events for the window under test and pushes them onto SDL's event queue, so the
 * window's own event handling receives them as if the system had queued them. Each helper
 * zero-initialises its event, so fields it does not set read as zero. Events are tagged with the
 * window's SDL id, and nothing happens until the window's loop next polls the queue.
 */
#pragma once

#include <SDL.h>

#include <string>

#include "platform/MainWindow.h"
#include "platform/MainWindowImpl.h"

// Synthetic input for the window under test, as the system would queue it.
namespace test_events {

inline uint32_t WindowId(TMainWindow& window) {
    return window.Impl().WindowId;
}

inline void MouseMove(TMainWindow& window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId(window);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// A click count of 1 marks each press as a single click, never a double click.
inline void MouseButton(TMainWindow& window, bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId(window);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The key symbol is derived from the scancode through the current keyboard layout, so code that
// reads either field sees the same key.
inline void Key(TMainWindow& window, bool down, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void Text(TMainWindow& window, const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId(window);
    // SDL_strlcpy cuts longer UTF-8 text to the fixed event buffer and always terminates it, so an
    // overlong string may be cut inside a character.
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof(e.text.text));
    SDL_PushEvent(&e);
}

inline void WindowEvent(TMainWindow& window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// SDL_QUIT belongs to no window, so no window id is set.
inline void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

} // namespace test_events
