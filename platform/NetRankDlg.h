#pragma once

#include <cstdint>
#include <string>

#include "platform/GameDialogs.h"

class TMainWindow;

// The best-time dialog drawn by the main window's overlay, centred over the game picture: the
// caption "確認" over a 352 × 163 client area laid out in pixels, the new time in red beside the
// previous best in a sunken frame, and the buttons "はい" (Enter) and "いいえ" (Escape).
class TNetRankDlg : public TNetRankDialog {
public:
    static constexpr int32_t ClientWidth = 352;
    static constexpr int32_t ClientHeight = 163;

    explicit TNetRankDlg(TMainWindow* window);

    void SetTimes(uint32_t current, int32_t best) override;
    // Without an open window nothing can be asked: mrCancel at once.
    int32_t ShowModal() override;

    // The texts SetTimes made.
    const std::string& CurrentText() const { return FCurrentText; }
    const std::string& BestText() const { return FBestText; }

    // Where the client area's top-left corner was last drawn, in window pixels.
    float ClientLeft() const { return FClientLeft; }
    float ClientTop() const { return FClientTop; }

private:
    TMainWindow* Window;
    std::string FCurrentText;
    std::string FBestText;
    float FClientLeft = 0.0f;
    float FClientTop = 0.0f;
};
