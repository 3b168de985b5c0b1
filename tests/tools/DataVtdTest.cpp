#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "tests/tools/GlyphProbe.h"
#include "tools/FontMaker.h"

namespace {

// The archive the build packed beside the game.
std::string BuiltArchive() {
    const char* dir = std::getenv("SHIZUKU_BUILD_DIR");
    return dir == nullptr ? std::string() : (std::filesystem::path(dir) / "data.vtd").string();
}

struct TFontNeed {
    const char* Record;
    // Every character the game draws with this font.
    std::string Characters;
};

TEST(DataVtdTest, BothFontsCoverWhatTheGameDraws) {
    const std::string file = BuiltArchive();
    ASSERT_FALSE(file.empty()) << "SHIZUKU_BUILD_DIR is not set";
    TVTDb archive;
    archive.FileName = file;
    ASSERT_EQ(archive.Open(), errNone) << file;

    // Both show play times as "%2.2d'%2.2d\"%2.2d": the clock in SUJIFONT, the final time
    // on the game-over screen in FONT, the general font, which has all of printable ASCII.
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) {
        ascii += c;
    }
    const TFontNeed needs[] = {
        {"SUJIFONT", "0123456789'\""},
        {"FONT", ascii},
    };
    for (const TFontNeed& need : needs) {
        const int32_t index = archive.FindRecord(need.Record);
        ASSERT_GE(index, 0) << need.Record;
        EXPECT_EQ(archive.RecordKind(index), 3) << need.Record;
        std::vector<uint8_t> block;
        int32_t kind = 0;
        uint32_t size = 0;
        ASSERT_EQ(archive.ReadRecord(need.Record, block, kind, size), errNone) << need.Record;
        TFontInfo info;
        ASSERT_EQ(info.Parse(block.data(), block.size()), errNone) << need.Record;
        TGlyphProbe probe{block, info};
        for (char c : need.Characters) {
            const int32_t g = static_cast<unsigned char>(c) - info.FirstChar;
            ASSERT_TRUE(g >= 0 && g < info.GlyphCount) << need.Record << " lacks '" << c << "'";
            EXPECT_GT(info.Widths[static_cast<size_t>(g)], 0) << need.Record << " '" << c << "'";
            EXPECT_EQ(probe.Ink(g) == 0, c == ' ') << need.Record << " '" << c << "'";
        }
    }
}

} // namespace
