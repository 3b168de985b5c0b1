/*
 * Tests the SDL-backed main window: its size and title, how mouse, keyboard, focus and close
 * events become the game's callbacks, full-screen scaling, the run loop, and menu shortcuts and
 * clicks. Events are pushed into SDL's queue with the test_events helpers and delivered either by
 * ProcessMessages or by Run. Run keeps calling an idle-pass lambda, and scripts inside that lambda
 * act on chosen pass numbers. Tests that depend on the menu overlay create a TPowerDraw on the
 * window and call Present, because the overlay learns the pointer position from drawn frames. The
 * headless tests cover a machine with no display and a window that was never opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "PlatformTestEvents.h"
#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"

using namespace test_events;

namespace {

// Records one callback. Moves use -1 as their button, so every kind of call fits in one vector.
struct TMouseCall {
    char Kind; // 'm'ove, 'd'own, 'u'p
    int32_t Button, X, Y;
    // Defaulted equality and the stream operator below let EXPECT_EQ compare and print whole call
    // lists.
    bool operator==(const TMouseCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TMouseCall& c) {
    return os << c.Kind << "(" << c.Button << "," << c.X << "," << c.Y << ")";
}

class MainWindowTest : public ::testing::Test {
protected:
    // The callbacks are wired only after Open succeeds. An ASSERT failing inside this void helper
    // returns from the helper alone, so the test goes on and fails on its own checks.
    void Open(bool fullScreen) {
        ASSERT_TRUE(Window.Open(fullScreen)) << Window.ErrorText();
        Window.OnMouseMove = [this](int32_t x, int32_t y) { Calls.push_back({'m', -1, x, y}); };
        Window.OnMouseDown = [this](int32_t b, int32_t x, int32_t y) { Calls.push_back({'d', b, x, y}); };
        Window.OnMouseUp = [this](int32_t b, int32_t x, int32_t y) { Calls.push_back({'u', b, x, y}); };
    }

    TMainWindow Window;
    std::vector<TMouseCall> Calls;
};

TEST_F(MainWindowTest, WindowedHasTheGameAreaBelowTheMenuBar) {
    Open(false);
    EXPECT_TRUE(Window.IsOpen());
    EXPECT_FALSE(Window.FullScreen());
    // The menu bar takes at least 16 pixels above the game area.
    const int menu = Window.MenuBarHeight();
    EXPECT_GE(menu, 16);
    int w = 0, h = 0;
    // Impl() exposes the SDL window, whose size is the 640x480 game area plus the bar.
    SDL_GetWindowSize(Window.Impl().Window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480 + menu);
    EXPECT_STREQ(SDL_GetWindowTitle(Window.Impl().Window), "しずく屋敷");
    EXPECT_FALSE(Window.Open(false)); // already open
}

TEST_F(MainWindowTest, MouseEventsReachTheGameIn640x480Space) {
    Open(false);
    const int menu = Window.MenuBarHeight();
    // Positions are given in window pixels with the bar on top, and the game sees y minus the bar
    // height, so menu + 240 arrives as 240.
    MouseMove(Window, 320, menu + 240);
    MouseButton(Window, true, SDL_BUTTON_LEFT, 10, menu + 20);
    MouseButton(Window, true, SDL_BUTTON_RIGHT, 11, menu + 21);
    MouseButton(Window, true, SDL_BUTTON_MIDDLE, 12, menu + 22);
    MouseButton(Window, true, SDL_BUTTON_X1, 13, menu + 23); // not a game button
    MouseButton(Window, false, SDL_BUTTON_LEFT, 639, menu + 479);
    MouseButton(Window, false, SDL_BUTTON_RIGHT, 700, menu + 500); // released outside: still reported
    MouseButton(Window, false, SDL_BUTTON_MIDDLE, 0, menu);
    MouseButton(Window, false, SDL_BUTTON_X1, 0, menu);
    MouseButton(Window, false, SDL_BUTTON_LEFT, 5, menu + 5); // no press was seen: nothing
    // The events wait in SDL's queue and reach the callbacks only here.
    Window.ProcessMessages();
    // Button numbers are left 0, right 1 and middle 2. X1 never appears, the release outside keeps
    // its raw 700,500 without clamping, and the unpaired left release is dropped.
    const std::vector<TMouseCall> expected{{'m', -1, 320, 240}, {'d', 0, 10, 20},   {'d', 1, 11, 21},
                                           {'d', 2, 12, 22},    {'u', 0, 639, 479}, {'u', 1, 700, 500},
                                           {'u', 2, 0, 0}};
    EXPECT_EQ(Calls, expected);
}

TEST_F(MainWindowTest, TheMenuBarKeepsItsClicks) {
    Open(false);
    // A drawing device is needed so the overlay has frames from which to learn the pointer
    // position.
    TPowerDraw device(&Window);
    ASSERT_EQ(device.Initialize(), 0);
    const int menu = Window.MenuBarHeight();
    // The overlay learns where the pointer is from its frames: the pointer over the menu bar
    // belongs to the menu.
    MouseMove(Window, 300, menu / 2);
    Window.ProcessMessages();
    // Two presents are made after the move, before any click is sent.
    device.Present();
    device.Present();
    // Drops the recorded move so that only clicks are checked.
    Calls.clear();
    MouseButton(Window, true, SDL_BUTTON_LEFT, 300, menu / 2);
    MouseButton(Window, false, SDL_BUTTON_LEFT, 300, menu / 2);
    Window.ProcessMessages();
    // Both the press and the release over the bar stay with the menu.
    EXPECT_TRUE(Calls.empty());
    // Back over the game area the game gets the mouse again.
    MouseMove(Window, 300, menu + 100);
    Window.ProcessMessages();
    device.Present();
    device.Present();
    MouseButton(Window, true, SDL_BUTTON_LEFT, 300, menu + 100);
    Window.ProcessMessages();
    ASSERT_FALSE(Calls.empty());
    // A click at y 100 below the bar arrives as 100 in game space.
    EXPECT_EQ(Calls.back(), (TMouseCall{'d', 0, 300, 100}));
}

TEST_F(MainWindowTest, FullScreenScalesAndHasNoMenuBar) {
    Open(true);
    EXPECT_TRUE(Window.FullScreen());
    // With no menu bar, the game area alone is scaled to fill the screen.
    EXPECT_EQ(Window.MenuBarHeight(), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(Window.Impl().Window, &w, &h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // LetterboxRect gives the scaled, centred 640x480 area on this screen, with 0 for no top bar.
    // Its centre maps back to 320,240 and its top-left corner to 0,0.
    const TScreenRect view = LetterboxRect(w, h, 0, 640, 480);
    MouseButton(Window, true, SDL_BUTTON_LEFT, view.X + view.W / 2, view.Y + view.H / 2);
    MouseButton(Window, false, SDL_BUTTON_LEFT, view.X, view.Y);
    Window.ProcessMessages();
    const std::vector<TMouseCall> expected{{'d', 0, 320, 240}, {'u', 0, 0, 0}};
    EXPECT_EQ(Calls, expected);

    // Back to a window: the menu bar returns and so does the window's size.
    Window.SetFullScreen(false);
    EXPECT_GT(Window.MenuBarHeight(), 0);
    SDL_GetWindowSize(Window.Impl().Window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480 + Window.MenuBarHeight());
}

TEST_F(MainWindowTest, RunCallsTheIdlePassUntilClosed) {
    Open(false);
    int passes = 0;
    int closes = 0;
    Window.OnClose = [&] { ++closes; };
    // Run repeats the idle pass and handles events between passes until the window closes, so
    // Close on the fifth pass ends it right after that pass.
    Window.Run([&] {
        if (++passes == 5)
            Window.Close();
    });
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Window.Closed());
    Window.Close(); // only once
    EXPECT_EQ(closes, 1);
    Window.Run([&] { ++passes; }); // a closed window runs no more passes
    EXPECT_EQ(passes, 5);
}

TEST_F(MainWindowTest, CloseQueryCanKeepTheWindowOpen) {
    Open(false);
    bool allow = false;
    int queries = 0, closes = 0;
    // OnCloseQuery returning false vetoes closing. It is asked both for the quit event and for the
    // window's close event.
    Window.OnCloseQuery = [&] {
        ++queries;
        return allow;
    };
    Window.OnClose = [&] { ++closes; };
    int passes = 0;
    Window.Run([&] {
        ++passes;
        if (passes == 2)
            Quit(); // the window's close button
        if (passes == 4) {
            allow = true;
            // This time the close is allowed, so OnClose runs and Run stops without a fifth pass.
            WindowEvent(Window, SDL_WINDOWEVENT_CLOSE);
        }
        if (passes > 50)
            Window.Close(); // safety net
    });
    // Two queries: the refused quit on pass 2 and the accepted close on pass 4.
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(passes, 4);
}

TEST_F(MainWindowTest, FocusChangesActivateAndDeactivate) {
    Open(false);
    std::vector<char> seen;
    Window.OnActivate = [&] { seen.push_back('A'); };
    Window.OnDeactivate = [&] { seen.push_back('D'); };
    // Whether a new window starts with focus depends on the desktop, so the expected list depends
    // on this.
    const bool startedActive = Window.Active();
    WindowEvent(Window, SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(Window, SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(Window, SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(Window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Window.ProcessMessages();
    // Repeated focus events of one kind fire once. From active, lost then gained gives D then A.
    // From inactive, the losses change nothing and only A is seen.
    const std::vector<char> expected = startedActive ? std::vector<char>{'D', 'A'} : std::vector<char>{'A'};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Window.Active());
}

TEST_F(MainWindowTest, MenuShortCutsRunBetweenPasses) {
    Open(false);
    int quits = 0, hidden = 0;
    // Labels mark the access key with &, and the shortcut is passed as text.
    TMenuItem* file = Window.Menu().Add("ファイル(&F)");
    TMenuItem* quit = file->Add(
        "終了(&X)", [&] { ++quits; }, "Ctrl+Q");
    TMenuItem* secret = file->Add(
        "秘密", [&] { ++hidden; }, "Ctrl+S");
    // A hidden item's shortcut must not fire, which is why the Ctrl+S below does nothing.
    secret->Visible = false;
    int passes = 0;
    bool inPass = false;
    // Replaces the click handler to check that shortcut handlers run between idle passes and never
    // inside one.
    quit->OnClick = [&] {
        EXPECT_FALSE(inPass);
        ++quits;
    };
    Window.Run([&] {
        inPass = true;
        ++passes;
        if (passes == 1) {
            Key(Window, true, SDL_SCANCODE_Q, KMOD_LCTRL);
            Key(Window, false, SDL_SCANCODE_Q, KMOD_LCTRL);
            Key(Window, true, SDL_SCANCODE_Q); // without Ctrl: nothing
            Key(Window, true, SDL_SCANCODE_S, KMOD_LCTRL);
        }
        if (passes == 3) {
            quit->Enabled = false;
            // A disabled item ignores its shortcut, even with the right-hand Ctrl.
            Key(Window, true, SDL_SCANCODE_Q, KMOD_RCTRL);
        }
        if (passes == 5)
            Window.Close();
        inPass = false;
    });
    // Only the first left-Ctrl press counts. The key release, the plain Q, the hidden item and the
    // disabled item add nothing.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(hidden, 0);
}

TEST_F(MainWindowTest, NoShortCutsInFullScreen) {
    Open(true);
    int quits = 0;
    // In full screen there is no menu bar, and its shortcuts are not acted on either.
    Window.Menu()
        .Add("ファイル(&F)")
        ->Add(
            "終了(&X)", [&] { ++quits; }, "Ctrl+Q");
    int passes = 0;
    Window.Run([&] {
        if (++passes == 1)
            Key(Window, true, SDL_SCANCODE_Q, KMOD_LCTRL);
        if (passes == 3)
            Window.Close();
    });
    EXPECT_EQ(quits, 0);
}

TEST_F(MainWindowTest, MenuItemsAreChosenWithTheMouse) {
    Open(false);
    TPowerDraw device(&Window);
    ASSERT_EQ(device.Initialize(), 0);
    int quits = 0;
    Window.Menu()
        .Add("ファイル(&F)")
        ->Add(
            "終了(&X)", [&] { ++quits; }, "Ctrl+Q");
    const int menu = Window.MenuBarHeight();
    // Script: point at the menu title, click it, then click the first entry of the drop-down.
    const int itemY = menu + menu / 2 + 4;
    int passes = 0;
    // The steps are two passes apart and a frame is drawn on every pass, so the overlay renders
    // between one event and the next.
    Window.Run([&] {
        ++passes;
        switch (passes) {
        case 2:
            MouseMove(Window, 20, menu / 2);
            break;
        case 4:
            MouseButton(Window, true, SDL_BUTTON_LEFT, 20, menu / 2);
            break;
        case 6:
            MouseButton(Window, false, SDL_BUTTON_LEFT, 20, menu / 2);
            break;
        case 8:
            MouseMove(Window, 30, itemY);
            break;
        case 10:
            MouseButton(Window, true, SDL_BUTTON_LEFT, 30, itemY);
            break;
        case 12:
            MouseButton(Window, false, SDL_BUTTON_LEFT, 30, itemY);
            break;
        default:
            break;
        }
        device.Clear(0xFF000000u);
        device.Present();
        // The 40-pass bound ends the test if the click is missed, instead of looping forever.
        if (quits > 0 || passes > 40)
            Window.Close();
    });
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Calls.empty()) << "clicks on the menu must not reach the game";
}

TEST_F(MainWindowTest, FatalErrorsGoToStandardError) {
    Open(false);
    ::testing::internal::CaptureStderr();
    // The message must reach standard error even when a window is open.
    ShowFatalError("しずく屋敷", "PowerDraw error: Could not initialize Direct3D", &Window);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PowerDraw error: Could not initialize Direct3D"), std::string::npos);
}

TEST(MainWindowHeadless, NoDisplayMeansNoWindow) {
    // As a player's machine without a display: SDL would fall back to drawing into memory.
    struct TSavedEnv {
        std::string Name;
        std::optional<std::string> Value;
    };
    std::vector<TSavedEnv> saved;
    // Saves and then unsets the variables SDL uses to pick a video driver and to find a display.
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // An unset variable is kept as nullopt so it is not restored as an empty string.
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        ::unsetenv(name);
    }
    {
        // The inner scope destroys the window before the environment is put back.
        TMainWindow window;
        if (window.Open(false)) {
            // Some machines have a real display without X (a console with a graphics card).
            const std::string driver = SDL_GetCurrentVideoDriver();
            // If a window does open, it must be on a real driver and not on one of SDL's in-memory
            // ones.
            EXPECT_NE(driver, "offscreen");
            EXPECT_NE(driver, "dummy");
        } else {
            EXPECT_FALSE(window.ErrorText().empty());
            EXPECT_FALSE(window.IsOpen());
        }
    }
    // Only the variables that had a value are set again; the others stay unset.
    for (const auto& env : saved)
        if (env.Value)
            ::setenv(env.Name.c_str(), env.Value->c_str(), 1);
}

TEST(MainWindowHeadless, NothingHappensWithoutAWindow) {
    // Without Open, Run and ProcessMessages return at once without a pass, while SetFullScreen
    // still records the choice.
    TMainWindow window;
    EXPECT_FALSE(window.IsOpen());
    int passes = 0;
    window.Run([&] { ++passes; });
    window.ProcessMessages();
    EXPECT_EQ(passes, 0);
    window.SetFullScreen(true);
    EXPECT_TRUE(window.FullScreen());
}

} // namespace
