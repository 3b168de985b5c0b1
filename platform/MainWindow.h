#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MenuItem.h"

// The game's one window: titled "しずく屋敷", a 640×480 game area below a menu bar, centred on the
// screen, not resizable; or, in full screen, a borderless window over the whole desktop with no
// menu bar and the picture scaled to fit. Menu bar and modal windows are drawn by the window's
// overlay (Dear ImGui) on top of the game picture each time the device presents.
//
// The event loop (Run) drains the window's events, then runs the caller's idle pass once, and
// repeats until the window is closed. Mouse events over the game area reach the game through
// OnMouseMove/OnMouseDown/OnMouseUp in 640×480 coordinates; events the menu bar or an open modal
// window takes do not. Everything happens on the thread that created the window.
class TMainWindow {
public:
    static constexpr int32_t GameWidth = 640;
    static constexpr int32_t GameHeight = 480;

    TMainWindow();
    ~TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // Creates and shows the window. False, with the reason in ErrorText(), when there is no
    // display (or the window is already open). SDL's memory-only video drivers ("offscreen",
    // "dummy") count as no display unless SDL_VIDEODRIVER asks for them, as the tests do.
    bool Open(bool fullScreen);
    bool IsOpen() const;
    const std::string& ErrorText() const;

    // Switches between the window with its menu bar and borderless desktop full screen.
    void SetFullScreen(bool fullScreen);
    bool FullScreen() const;
    // Height of the menu bar in window pixels; 0 in full screen.
    int32_t MenuBarHeight() const;

    // The window's icon, $AARRGGBB pixels row by row; ignored while the window is not open.
    void SetIcon(const std::vector<uint32_t>& argbPixels, int32_t width, int32_t height);

    // The menu bar's items (the root's children are the top-level menus).
    TMenuItem& Menu();

    // The loop: events, then idlePass, again and again until the window has closed. When the
    // display does not pace the loop (no frame presented in a pass, or presents that return at
    // once) it sleeps until the next 1/60 s step instead of spinning. Menu commands run between
    // passes.
    void Run(const std::function<void()>& idlePass);
    // Handles pending events without an idle pass, for loops that wait for something else (a
    // network request) and must keep the window alive.
    void ProcessMessages();
    // Asks OnCloseQuery (false keeps the window), then fires OnClose and ends Run after the current
    // pass. The window's close button does the same (after any open modal window has been
    // cancelled). Only the first successful close fires OnClose.
    void Close();
    bool Closed() const;
    // The window has the input focus.
    bool Active() const;

    // Mouse events over the game area, in 640×480 coordinates (they may lie outside while a button
    // is held). button: 0 left, 1 right, 2 middle; other buttons are not reported. A button whose
    // press reached the game always gets its release, even if it happens while a modal window is
    // open.
    std::function<void(int32_t x, int32_t y)> OnMouseMove;
    std::function<void(int32_t button, int32_t x, int32_t y)> OnMouseDown;
    std::function<void(int32_t button, int32_t x, int32_t y)> OnMouseUp;
    // The window gained or lost the input focus.
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<bool()> OnCloseQuery;
    std::function<void()> OnClose;

    struct TImpl;
    TImpl& Impl() { return *FImpl; }
    const TImpl& Impl() const { return *FImpl; }

private:
    std::unique_ptr<TImpl> FImpl;
};

// Shows a start-up failure the player must see: the caption and text on standard error, and an
// error message box (over `parent` when given) where the system can show one.
void ShowFatalError(const std::string& caption, const std::string& text, TMainWindow* parent = nullptr);
