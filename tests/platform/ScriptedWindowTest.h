#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"
#include "tests/platform/PlatformTestEvents.h"

// A window with a device, for driving a modal window's nested loop: the idle pass counts the
// passes and plays a script of synthetic input, pass by pass, as a player would type. A modal
// window that is still open after many passes is closed through the window's close button so
// that a failing test ends.
class TScriptedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window.Open(false)) << Window.ErrorText();
        Device = std::make_unique<TPowerDraw>(&Window);
        ASSERT_EQ(Device->Initialize(), 0);
    }
    void TearDown() override { Device.reset(); }

    // What the idle handler does on each pass.
    void PlayPass() {
        ++Passes;
        auto it = Script.find(Passes);
        if (it != Script.end())
            it->second();
        if (Passes == 300)
            test_events::Quit();
    }

    // A key pressed at `pass` and released two passes later. The events reach the window at the
    // start of the next pass.
    void Press(int pass, SDL_Scancode key) {
        Script[pass] = [this, key] { test_events::Key(Window, true, key); };
        Script[pass + 2] = [this, key] { test_events::Key(Window, false, key); };
    }

    // Moves there, presses and releases the left button, a pass apart each.
    void Click(int pass, std::function<void(int&, int&)> where) {
        auto at = std::make_shared<std::pair<int, int>>();
        Script[pass] = [this, at, where] {
            where(at->first, at->second);
            test_events::MouseMove(Window, at->first, at->second);
        };
        Script[pass + 1] = [this, at] {
            test_events::MouseButton(Window, true, SDL_BUTTON_LEFT, at->first, at->second);
        };
        Script[pass + 2] = [this, at] {
            test_events::MouseButton(Window, false, SDL_BUTTON_LEFT, at->first, at->second);
        };
    }

    // After a modal window: what the script still holds (key and button releases) reaches the
    // window, as it would in the main loop, and a new script starts.
    void NextScript() {
        for (auto& [pass, step] : Script)
            if (pass > Passes)
                step();
        Window.ProcessMessages();
        Device->Present();
        Script.clear();
        Passes = 0;
    }

    TMainWindow Window;
    std::unique_ptr<TPowerDraw> Device;
    std::map<int, std::function<void()>> Script;
    int Passes = 0;
};
