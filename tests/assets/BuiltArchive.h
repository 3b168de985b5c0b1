#pragma once

// The data.vtd the build has just packed, loaded once per test program the way the game loads
// it at start-up: every picture through the image list on a device without a window (numbered
// in archive order, with the names the list reports while loading) and both bitmap fonts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/PowerFont.h"
#include "platform/PowerDraw.h"

class TBuiltArchive {
public:
    TVTDb Archive;
    TPowerDraw Device; // never ready: pictures keep their pixels in memory
    TAGFImageList Images{&Device};
    TPowerFont SujiFont{&Device};
    TPowerFont GeneralFont{&Device};
    // Record name (lower case, as the list reports it) → image index, and back.
    std::map<std::string, int32_t> IndexOf;
    std::vector<std::string> NameAt;
    // Why loading failed; empty when everything loaded.
    std::string Problem;

    // The archive of the build named by SHIZUKU_BUILD_DIR, loaded on first use.
    static TBuiltArchive& Get() {
        static std::unique_ptr<TBuiltArchive> built = Load();
        return *built;
    }

    // The picture of that name, or none.
    TAGFImage* Image(const std::string& Name) const {
        const auto it = IndexOf.find(Name);
        return it == IndexOf.end() ? nullptr : Images.Items(it->second);
    }

private:
    static std::unique_ptr<TBuiltArchive> Load() {
        auto built = std::make_unique<TBuiltArchive>();
        const char* dir = std::getenv("SHIZUKU_BUILD_DIR");
        if (dir == nullptr) {
            built->Problem = "SHIZUKU_BUILD_DIR is not set";
            return built;
        }
        TBuiltArchive& b = *built;
        b.Archive.FileName = (std::filesystem::path(dir) / "data.vtd").string();
        b.Archive.OpenMode = opReadOnly;
        b.Images.OnLoad = [&b](TAGFImageList*, const std::string& Key, int32_t Index, bool&, uint32_t&) {
            b.IndexOf[Key] = Index;
            b.NameAt.push_back(Key);
        };
        if (int32_t code = b.Images.LoadFromArchive(b.Archive); code != errNone) {
            b.Problem = b.Archive.FileName + ": pictures: " + EngineErrorText(code);
        } else if (int32_t code = b.SujiFont.LoadFromArchive(b.Archive, "SUJIFONT", DefaultTextureFormat);
                   code != errNone) {
            b.Problem = b.Archive.FileName + ": SUJIFONT: " + EngineErrorText(code);
        } else if (int32_t code = b.GeneralFont.LoadFromArchive(b.Archive, "FONT", DefaultTextureFormat);
                   code != errNone) {
            b.Problem = b.Archive.FileName + ": FONT: " + EngineErrorText(code);
        }
        return built;
    }
};

// Stops a test at once when the archive did not load.
#define ASSERT_ARCHIVE_LOADED(Built) ASSERT_EQ((Built).Problem, "")

// The texel (X, Y) of pattern P of an image, as $AARRGGBB.
inline uint32_t PatternPixel(const TAGFImage& Image, int32_t P, int32_t X, int32_t Y) {
    TPatternCell cell;
    if (!Image.PatternCell(P, cell)) {
        return 0;
    }
    return Image.GetPixel(cell.Rect.Left + X, cell.Rect.Top + Y, cell.TextureIndex);
}
