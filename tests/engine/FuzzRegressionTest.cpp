// Font records that once crashed the loader (found by fuzz/), kept with small hand-made ones that
// show the same fault plainly. Each must be refused with a clean error code, not loaded.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "engine/PixelFormat.h"
#include "engine/PowerFont.h"
#include "platform/PowerDraw.h"
#include "tests/engine/FontTestSupport.h"

namespace {

std::vector<uint8_t> ReadKept(const std::string& Name) {
    const char* source = std::getenv("SHIZUKU_SOURCE_DIR");
    if (source == nullptr) {
        ADD_FAILURE() << "SHIZUKU_SOURCE_DIR is not set (ctest sets it to the repository)";
        return {};
    }
    const std::string path = std::string(source) + "/tests/data/fuzz/" + Name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << "missing " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The test font with glyph 'B' given another width and height.
std::vector<uint8_t> FontWithGlyphB(int32_t Width, int32_t Height) {
    auto glyphs = TestGlyphTable();
    glyphs['B' - TestFirstChar] = {Width, Height};
    return MakeFNT2("FNT2", TestGlyphCount, TestFirstChar, glyphs, TestGlyphImage());
}

TEST(FontFuzzRegressionTest, DamagedGlyphSizesAreRefused) {
    const struct {
        const char* Name;
        std::vector<uint8_t> Record;
        int32_t Expected;
    } cases[] = {
        // Ten glyphs with advances near 2^31: measuring them overflowed the running width.
        {"kept: glyph-width-overflow", ReadKept("fnt2/glyph-width-overflow"), errInvalidData},
        {"advance 2^31 - 1", FontWithGlyphB(0x7FFFFFFF, 12), errInvalidData},
        {"negative advance", FontWithGlyphB(-1, 12), errInvalidData},
        {"height past the largest texture", FontWithGlyphB(10, 16385), errInvalidData},
        {"largest sizes still allowed", FontWithGlyphB(16384, 16384), errNone},
        {"empty glyph allowed", FontWithGlyphB(0, 0), errNone},
    };
    TPowerDraw headless;
    const std::string file = TempPath("font.vtd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Record.empty());
        // The way the game meets a font: as a font record of the archive.
        TVTDbWriter writer;
        ASSERT_EQ(writer.AddRecord("FONT", VTDbKindFont, c.Record), errNone);
        ASSERT_EQ(writer.SaveToFile(file), errNone);
        TVTDb archive;
        archive.FileName = file;
        archive.OpenMode = opReadOnly;

        TPowerFont font(&headless);
        EXPECT_EQ(font.LoadFromArchive(archive, "FONT", fmtA8R8G8B8), c.Expected);
        EXPECT_EQ(font.Loaded(), c.Expected == errNone);
        // Every byte value once: measuring must stay defined whatever loaded.
        std::string all;
        for (int ch = 1; ch < 256; ++ch)
            all.push_back(static_cast<char>(ch));
        const int32_t width = font.TextWidth(all);
        if (c.Expected != errNone) {
            EXPECT_EQ(width, 0);
        }
    }
    std::remove(file.c_str());
}

} // namespace
