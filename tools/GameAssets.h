#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "archive/VTDb.h"
#include "engine/AGFImageList.h"
#include "engine/PowerFont.h"

class TAGFImage;
class TGlobalData;
class TPowerDraw;

// data.vtd as a program finds it: beside the executable, or for an installed game in
// ../share/shizuku/ next to it. ExeDir ends with '/'.
std::string FindGameData(const std::string& ExeDir);

// Every picture of a data.vtd by name and both bitmap fonts, loaded on a device that need not be
// ready (tools and tests run without a window), and handed to the global data object the way the
// main window does it at start-up, so that the game's scenes run on them.
class TGameAssets {
public:
    // Throws std::runtime_error naming the archive when a picture or a font does not load.
    TGameAssets(TPowerDraw* Device, const std::string& DataFile);
    TGameAssets(const TGameAssets&) = delete;
    TGameAssets& operator=(const TGameAssets&) = delete;

    // Device, image list, names of the pictures, then font 0 (digits) and font 1 (text).
    void Register(TGlobalData& Data);

    TAGFImage* Image(const std::string& Name) const;
    int32_t IndexOf(const std::string& Name) const;

    TVTDb Archive;
    TAGFImageList Images;
    TPowerFont SujiFont;
    TPowerFont TextFont;
    std::map<std::string, int32_t> Index;

private:
    TPowerDraw* Device;
};
