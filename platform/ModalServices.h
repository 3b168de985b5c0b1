#pragma once

#include <cstdint>
#include <string>

#include "platform/IdleHook.h"

// Message box results, with the values the rest of the game compares against.
constexpr int32_t mrOk = 1;
constexpr int32_t mrCancel = 2;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;

enum class TMessageButtons { Ok, YesNo };
enum class TMessageLook { Information, Error, Confirmation };

// The modal windows the game opens. Each one runs a nested loop that keeps calling the
// idle pass (TIdleHook) so the frame timer goes on, exactly as the window system's
// own modal loops would. The real implementation draws them with Dear ImGui inside the
// game window; tests put in a scripted double.
class TModalServices : public TIdleHook {
public:
    // Returns mrOk, mrYes, mrNo or mrCancel (window closed / Escape).
    virtual int32_t MessageBox(const std::string& text, const std::string& caption, TMessageButtons buttons,
                               TMessageLook look) = 0;
    // Returns true on OK with the typed text in value; value is unchanged on cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // filter: "desc|pattern|desc|pattern..." as in
    // "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*". fileName holds the chosen path on true;
    // on entry it may hold a suggested name.
    virtual bool OpenFileDialog(const std::string& filter, std::string& fileName) = 0;
    virtual bool SaveFileDialog(const std::string& filter, std::string& fileName) = 0;
};
