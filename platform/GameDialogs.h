#pragma once

#include <cstdint>

#include "platform/IdleHook.h"
#include "platform/ModalServices.h"

// The two small windows of the game that are more than a message box. Like the message boxes,
// each runs a nested loop while it is open that keeps calling the idle pass (TIdleHook), so the
// frame timer goes on; whoever opens one switches the timer's processing off first.
// The real ones are drawn with Dear ImGui inside the game window; tests may put in doubles.

// "確認": announces a new best time beside the previous one and asks whether to register it
// with the online ranking.
class TNetRankDialog : public TIdleHook {
public:
    // Times in steps of 1/60 s. A best time of 0 (or below) means there was none before.
    virtual void SetTimes(uint32_t current, int32_t best) = 0;
    // mrYes ("はい" or Enter), mrNo ("いいえ" or Escape), or mrCancel when the dialog was closed
    // any other way (its close button, the game window closing, or no window to show it in).
    virtual int32_t ShowModal() = 0;
};

// "バージョン情報": the version picture; a click on it or its close button closes it.
class TAboutDialog : public TIdleHook {
public:
    virtual void ShowModal() = 0;
};
