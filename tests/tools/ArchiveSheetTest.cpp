/*
 * Tests TArchiveSheet, which draws every picture of a VTDb archive onto one PNG sheet with a label
 * and a grid, and tests vtdtool's sheet command, which writes such a sheet. The test pictures are
 * built with TAGFBuilder from TexelOf, so the colour each sheet pixel should have can be worked
 * out again. WriteArchive stores the pictures with non-image records among them. The render test
 * checks placement, labels, grid lines, zoom and texels drawn over the checkerboard. Other tests
 * check the error texts and vtdtool's exit codes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "tools/AGFBuilder.h"
#include "tools/ArchiveSheet.h"
#include "tools/PngImage.h"

namespace {

// The label tests need this font file to exist on the machine.
const char* const LabelFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pattern p's texel (x, y): opaque and different everywhere, except one transparent and one
// half-transparent white texel in every pattern.
uint32_t TexelOf(int32_t P, int32_t X, int32_t Y) {
    if (X == 0 && Y == 0) {
        return 0x00123456u;
    }
    if (X == 1 && Y == 0) {
        return 0x80FFFFFFu;
    }
    // Pattern p + 1 goes in the red channel, x × 7 in green and y × 5 in blue, each over full
    // alpha.
    return 0xFF000000u | static_cast<uint32_t>(P + 1) << 16 | static_cast<uint32_t>(X * 7) << 8 |
           static_cast<uint32_t>(Y * 5);
}

// Each pattern is stored row by row, with a stride of Width texels. Own chooses whether each
// pattern gets a texture of its own.
std::vector<uint8_t> Block(int32_t Width, int32_t Height, int32_t Patterns, bool Own) {
    TAGFBuilder builder(Width, Height, Own);
    for (int32_t p = 0; p < Patterns; ++p) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                pixels.push_back(TexelOf(p, x, y));
            }
        }
        builder.AddPattern(pixels.data(), Width);
    }
    std::vector<uint8_t> block;
    EXPECT_TRUE(builder.Build(block)) << builder.Error;
    return block;
}

uint32_t At(const TPngImage& Sheet, int32_t X, int32_t Y) {
    // The bounds are checked first, so a read off the sheet reports its coordinates.
    EXPECT_TRUE(X >= 0 && Y >= 0 && X < Sheet.Width && Y < Sheet.Height) << X << "," << Y;
    return Sheet.Pixel(X, Y);
}

struct TPicture {
    const char* Name;
    int32_t Width;
    int32_t Height;
    int32_t Patterns;
    bool Own;
};

// Small sprites in shared textures (which leave empty cells over) and large pictures with a
// texture per pattern, wide enough that they cannot all stand in one row of the sheet.
const TPicture Pictures[] = {
    {"drop", 3, 2, 3, false},
    {"panel", 100, 90, 2, true},
    {"wide", 600, 40, 2, true},
    {"buttons", 20, 16, 7, false},
};

class ArchiveSheetTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "shizuku-sheet-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    // The error_code overload keeps a failed removal from throwing during teardown.
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(Dir, error);
    }

    // The pictures with a sound and a font between them, which the sheet must pass over.
    std::string WriteArchive() const {
        TVTDbWriter writer;
        std::vector<uint8_t> other(64, 7);
        for (size_t i = 0; i < std::size(Pictures); ++i) {
            const TPicture& p = Pictures[i];
            EXPECT_EQ(writer.AddRecord(p.Name, VTDbKindImage, Block(p.Width, p.Height, p.Patterns, p.Own)),
                      errNone);
            // A sound and a font are stored after the first picture, so record numbers and picture
            // numbers differ from then on.
            if (i == 0) {
                EXPECT_EQ(writer.AddRecord("cup_se", VTDbKindFile, other), errNone);
                EXPECT_EQ(writer.AddRecord("FONT", VTDbKindFont, other), errNone);
            }
        }
        const std::string file = (Dir / "test.vtd").string();
        EXPECT_EQ(writer.SaveToFile(file), errNone);
        return file;
    }

    // vtdtool runs through the shell with its output and errors sent to files in Dir. The result
    // is the exit code, or -1 if the process did not exit normally.
    int Run(const std::string& Args) const {
        const std::string command = std::string(VTDTOOL_PATH) + " " + Args + " >" +
                                    (Dir / "out.txt").string() + " 2>" + (Dir / "err.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ArchiveSheetTest, EveryPatternIsDrawnInItsCellOverTheCheckerboardWithItsLabel) {
    TVTDb archive;
    archive.FileName = WriteArchive();
    ASSERT_EQ(archive.Open(), errNone);
    TArchiveSheet sheet;
    sheet.FontFile = LabelFace;
    ASSERT_EQ(sheet.AddArchive(archive), errNone) << sheet.Error;
    TPngImage png;
    ASSERT_TRUE(sheet.Render(png)) << sheet.Error;

    ASSERT_EQ(sheet.Entries.size(), std::size(Pictures));
    for (size_t i = 0; i < sheet.Entries.size(); ++i) {
        const TSheetEntry& entry = sheet.Entries[i];
        const TPicture& picture = Pictures[i];
        SCOPED_TRACE(picture.Name);
        // Numbered as the game's image list numbers them: among the pictures only.
        EXPECT_EQ(entry.Index, static_cast<int32_t>(i));
        EXPECT_EQ(entry.Name, picture.Name);
        EXPECT_EQ(entry.PatternWidth, picture.Width);
        EXPECT_EQ(entry.PatternHeight, picture.Height);
        // Cells a shared texture has left over are not drawn; every real pattern is.
        EXPECT_EQ(entry.Shown, picture.Patterns);
        EXPECT_GE(entry.Info.PatternCount, picture.Patterns);
        // The details mention " of " only for a picture whose textures hold more cells than it has
        // patterns, such as the three drops in one shared texture.
        EXPECT_EQ(entry.Details.find(" of ") != std::string::npos,
                  entry.Info.PatternCount > picture.Patterns);
        // The block lies on the sheet and clear of every other block.
        ASSERT_GE(entry.X, 0);
        ASSERT_GE(entry.Y, 0);
        ASSERT_LE(entry.X + entry.Width, png.Width);
        ASSERT_LE(entry.Y + entry.Height, png.Height);
        for (size_t j = 0; j < i; ++j) {
            const TSheetEntry& other = sheet.Entries[j];
            // Two rectangles are apart when one lies wholly to one side of the other.
            const bool apart = entry.X >= other.X + other.Width || other.X >= entry.X + entry.Width ||
                               entry.Y >= other.Y + other.Height || other.Y >= entry.Y + entry.Height;
            EXPECT_TRUE(apart) << "overlaps " << other.Name;
        }
        // The label is written above the grid.
        int32_t ink = 0;
        // Rows from the block's top down to GridY hold the label. More than 20 pixels that are not
        // background count as text.
        for (int32_t y = entry.Y; y < entry.GridY; ++y) {
            for (int32_t x = entry.X; x < entry.X + entry.Width; ++x) {
                ink += At(png, x, y) != TArchiveSheet::Background ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 20) << "no label text";

        const int32_t zoom = entry.Zoom;
        for (int32_t p = 0; p < entry.Shown; ++p) {
            const int32_t cx = entry.CellX(p);
            const int32_t cy = entry.CellY(p);
            // A grid line on all four sides of the cell.
            for (int32_t x = cx - 1; x <= cx + entry.CellWidth(); ++x) {
                ASSERT_EQ(At(png, x, cy - 1), TArchiveSheet::GridColor) << "pattern " << p;
                ASSERT_EQ(At(png, x, cy + entry.CellHeight()), TArchiveSheet::GridColor) << "pattern " << p;
            }
            for (int32_t y = cy; y < cy + entry.CellHeight(); ++y) {
                ASSERT_EQ(At(png, cx - 1, y), TArchiveSheet::GridColor) << "pattern " << p;
                ASSERT_EQ(At(png, cx + entry.CellWidth(), y), TArchiveSheet::GridColor) << "pattern " << p;
            }
            for (int32_t y = 0; y < entry.CellHeight(); ++y) {
                for (int32_t x = 0; x < entry.CellWidth(); ++x) {
                    // A sheet pixel maps back to its texel by dividing by the zoom. At zoom 4,
                    // sheet pixels 0 to 3 all show texel 0.
                    const uint32_t texel = TexelOf(p, x / zoom, y / zoom);
                    const uint32_t shown = At(png, cx + x, cy + y);
                    const uint32_t checker = TArchiveSheet::Checker(cx + x, cy + y);
                    // An opaque texel must appear exactly, and a fully transparent one must show
                    // the checkerboard. Anything in between must be blended.
                    if ((texel >> 24) == 0xFF) {
                        ASSERT_EQ(shown, texel) << "pattern " << p << " at " << x << "," << y;
                    } else if ((texel >> 24) == 0) {
                        ASSERT_EQ(shown, checker) << "pattern " << p << " at " << x << "," << y;
                    } else {
                        // Half-transparent white lightens the checkerboard without hiding it.
                        ASSERT_GT(shown & 0xFF, checker & 0xFF) << "pattern " << p;
                        ASSERT_LT(shown & 0xFF, 0xFFu) << "pattern " << p;
                    }
                }
            }
        }
    }
    // Small sprites are enlarged, full-size pictures are not.
    EXPECT_GT(sheet.Entries[0].Zoom, 1);
    EXPECT_EQ(sheet.Entries[1].Zoom, 1);
    // The pictures could not all stand in one row.
    EXPECT_GT(sheet.Entries.back().Y, sheet.Entries.front().Y);
}

TEST_F(ArchiveSheetTest, FailuresNameWhatIsWrong) {
    TPngImage png;
    {
        TArchiveSheet sheet;
        sheet.FontFile = LabelFace;
        // A sheet with no pictures cannot be rendered.
        EXPECT_FALSE(sheet.Render(png));
        EXPECT_NE(sheet.Error.find("no picture"), std::string::npos) << sheet.Error;
    }
    {
        TArchiveSheet sheet;
        std::vector<uint8_t> damaged = Block(4, 4, 2, false);
        // The damaged block is one byte short of its pixel data. It is refused, the error names
        // it, and no entry is added.
        damaged.resize(damaged.size() - 1);
        EXPECT_EQ(sheet.AddImage("broken", damaged), errInvalidData);
        EXPECT_EQ(sheet.Error, "broken");
        EXPECT_TRUE(sheet.Entries.empty());
    }
    {
        TArchiveSheet sheet;
        // The picture itself is valid, so Render fails only because the font file is missing.
        sheet.FontFile = Dir / "missing.ttf";
        ASSERT_EQ(sheet.AddImage("drop", Block(3, 2, 1, false)), errNone);
        EXPECT_FALSE(sheet.Render(png));
        EXPECT_NE(sheet.Error.find("missing.ttf"), std::string::npos) << sheet.Error;
    }
}

TEST_F(ArchiveSheetTest, VtdtoolWritesTheSheetAndRefusesBadArguments) {
    const std::string archive = WriteArchive();
    const std::string out = (Dir / "sheet.png").string();
    ASSERT_EQ(Run("sheet " + archive + " " + out + " --font " + LabelFace), 0);
    TPngImage png;
    ASSERT_TRUE(png.LoadFromFile(out)) << png.Error;
    // The sheet must be wider than the 600-pixel "wide" pattern.
    EXPECT_GT(png.Width, 600);
    // The face fontconfig finds by default does as well.
    EXPECT_EQ(Run("sheet " + archive + " " + out), 0);

    // These fail with exit code 1: a missing output path, a missing archive and a missing font.
    EXPECT_EQ(Run("sheet " + archive), 1);
    EXPECT_EQ(Run("sheet " + (Dir / "none.vtd").string() + " " + out), 1);
    EXPECT_EQ(Run("sheet " + archive + " " + out + " --font " + (Dir / "none.ttf").string()), 1);
}

} // namespace
