#pragma once

// The title scene's tests run it on the real pictures and fonts of the build's data.vtd, with the
// global data object set up the way start-up sets it, a generator that records every draw, and a
// mouse that is moved and pressed one logic step at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/AGFImage.h"
#include "global/GlobalData.h"
#include "platform/PowerDraw.h"
#include "room/RainObjects.h"
#include "tests/room/RoomTestSupport.h"
#include "tools/GameAssets.h"

// data.vtd of the build: $SHIZUKU_BUILD_DIR, or the build folder above the program's own.
inline std::string TitleTestDataFile() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return (std::filesystem::path(dir) / "data.vtd").string();
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data.vtd").string();
}

// Loaded once for the whole program: every test registers the same pictures in its own global
// data.
inline TGameAssets& SharedAssets() {
    static TPowerDraw device;
    static TGameAssets assets(&device, TitleTestDataFile());
    return assets;
}

// Global data with the pictures and fonts registered and a recording generator with a fixed seed.
class TTitleGlobals {
public:
    TTitleGlobals() {
        SharedAssets().Register(Data);
        auto rand = std::make_unique<TRecordingRand>();
        rand->Seed(20240607);
        Rand = rand.get();
        Data.Random = std::move(rand);
        Previous = GlobalData;
        GlobalData = &Data;
    }
    ~TTitleGlobals() { GlobalData = Previous; }
    TTitleGlobals(const TTitleGlobals&) = delete;
    TTitleGlobals& operator=(const TTitleGlobals&) = delete;

    TGlobalData Data;
    TRecordingRand* Rand = nullptr;

private:
    TGlobalData* Previous = nullptr;
};

// A point of the 640×480 space where the container's own picture (pattern 0, drawn with its
// offsets) is opaque, nearest to its middle: pressing there takes it.
inline std::optional<std::pair<int32_t, int32_t>> GrabPoint(const TRainObject& item) {
    const TAGFImage& image = *item.Image;
    const int32_t w = image.PatternWidth();
    const int32_t h = image.PatternHeight();
    std::optional<std::pair<int32_t, int32_t>> best;
    int32_t bestDistance = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (image.GetPixelAlpha(x, y, 0) == 0)
                continue;
            const int32_t distance = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2);
            if (!best || distance < bestDistance) {
                best = {{item.IntX() + item.IntOffsetX() + x, item.IntY() + item.IntOffsetY() + y}};
                bestDistance = distance;
            }
        }
    }
    return best;
}
