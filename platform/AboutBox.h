#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GameDialogs.h"

class TMainWindow;
class TPowerDraw;
class TPowerTexture;

// The version window drawn by the main window's overlay, centred over the game picture: the
// caption "バージョン情報" over a 360 × 130 picture that fills it, with "Version 1.00" in white
// at (288, 32). A click on the picture or the close button closes it. Without a picture it shows
// a plain dark panel with the same text.
class TAboutBox : public TAboutDialog {
public:
    static constexpr int32_t ClientWidth = 360;
    static constexpr int32_t ClientHeight = 130;

    // The device makes the picture's texture; neither is owned.
    TAboutBox(TMainWindow* window, TPowerDraw* device);
    ~TAboutBox() override;

    // Takes the picture (the archive's "about", which the shell has loaded with the others):
    // width × height pixels $AARRGGBB, row by row, drawn stretched to the client area if it is
    // not 360 × 130. False (and no picture) for a size that does not match the pixels or without
    // a device.
    bool SetPicture(const std::vector<uint32_t>& argbPixels, int32_t width, int32_t height);
    bool HasPicture() const { return Picture != nullptr; }
    // The picture's pixels as loaded ($AARRGGBB); none without a picture.
    const TPowerTexture* PictureTexture() const { return Picture.get(); }

    // Returns when the box has been closed (or at once without an open window).
    void ShowModal() override;

    float ClientLeft() const { return FClientLeft; }
    float ClientTop() const { return FClientTop; }

private:
    TMainWindow* Window;
    TPowerDraw* Device;
    std::unique_ptr<TPowerTexture> Picture;
    float FClientLeft = 0.0f;
    float FClientTop = 0.0f;
};
