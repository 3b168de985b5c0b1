#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/VTDbFormat.h"
#include "tests/assets/BuiltArchive.h"

// The records of the built archive against what the code asks of them: every name it looks
// up, the pictures it takes by index, and the pattern sizes and counts the scenes cut them by.

namespace {

struct TRecordNeed {
    const char* Name;
    int32_t Kind;
};

// Everything the game loads by name: the pictures the scenes and the shell look up, the two
// fonts, the twenty sample slots and the music.
const TRecordNeed Needed[] = {
    {"room", VTDbKindImage},     {"roommap", VTDbKindImage},   {"hand", VTDbKindImage},
    {"rankbtn", VTDbKindImage},  {"clock", VTDbKindImage},     {"ranking", VTDbKindImage},
    {"titlebg", VTDbKindImage},  {"titlemap", VTDbKindImage},  {"menu", VTDbKindImage},
    {"t_rain", VTDbKindImage},   {"title", VTDbKindImage},     {"copyright", VTDbKindImage},
    {"info", VTDbKindImage},     {"goki", VTDbKindImage},      {"gokimap", VTDbKindImage},
    {"monku", VTDbKindImage},    {"gameover", VTDbKindImage},  {"press", VTDbKindImage},
    {"help", VTDbKindImage},     {"mouse", VTDbKindImage},     {"about", VTDbKindImage},
    {"icon", VTDbKindImage},     {"FONT", VTDbKindFont},       {"SUJIFONT", VTDbKindFont},
    {"suteru_se", VTDbKindFile}, {"cup_se", VTDbKindFile},     {"akikan_se", VTDbKindFile},
    {"nabe_se", VTDbKindFile},   {"tarai_se", VTDbKindFile},   {"max_se", VTDbKindFile},
    {"tatami_se", VTDbKindFile}, {"tatami2_se", VTDbKindFile}, {"goki_se", VTDbKindFile},
    {"toru_se", VTDbKindFile},   {"oku_se", VTDbKindFile},     {"monku1_se", VTDbKindFile},
    {"monku2_se", VTDbKindFile}, {"monku3_se", VTDbKindFile},  {"popup_se", VTDbKindFile},
    {"ranc1_se", VTDbKindFile},  {"ranc2_se", VTDbKindFile},   {"tume_v", VTDbKindFile},
    {"baka_v", VTDbKindFile},    {"korosu_v", VTDbKindFile},   {"bgm", VTDbKindFile},
};

TEST(ArchiveRecordsTest, EveryRecordTheGameLooksUpIsThereAsItsKind) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);
    for (const TRecordNeed& need : Needed) {
        const int32_t index = built.Archive.FindRecord(need.Name);
        ASSERT_GE(index, 0) << need.Name << " is missing";
        EXPECT_EQ(built.Archive.RecordKind(index), need.Kind) << need.Name;
    }
}

TEST(ArchiveRecordsTest, PicturesTakenByIndexAreAtTheirIndices) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);
    // The room, the containers, the leaks and the gauge take these by number.
    const std::pair<int32_t, const char*> fixed[] = {
        {2, "drop"},   {3, "droplet"}, {4, "stain"}, {5, "cup"},
        {6, "akikan"}, {7, "nabe"},    {8, "tarai"}, {10, "gauge"},
    };
    ASSERT_EQ(static_cast<int32_t>(built.NameAt.size()), built.Images.Count());
    for (const auto& [index, name] : fixed) {
        ASSERT_LT(index, built.Images.Count());
        EXPECT_EQ(built.NameAt[static_cast<size_t>(index)], name) << "image " << index;
    }
}

// How a scene cuts a picture: Patterns patterns of Width × Height (0: any size); OwnTextures for
// the big pictures drawn as a grid of patterns, whose hit test reads texture r × columns + c
// as the cell's own pattern.
struct TCut {
    const char* Name;
    int32_t Width;
    int32_t Height;
    int32_t Patterns;
    bool OwnTextures;
};

// Big pictures are given as the screen size the scene draws them at and its grid of patterns.
constexpr TCut Grid(const char* Name, int32_t Width, int32_t Height, int32_t Columns, int32_t Rows,
                    int32_t Patterns) {
    return {Name, (Width + Columns - 1) / Columns, (Height + Rows - 1) / Rows, Patterns, true};
}

const TCut Cuts[] = {
    Grid("room", 640, 480, 5, 2, 10),
    Grid("titlebg", 640, 480, 5, 2, 10),
    Grid("monku", 640, 480, 5, 2, 10),
    Grid("gameover", 356, 134, 2, 1, 2),
    Grid("press", 315, 23, 2, 1, 2),
    Grid("title", 348, 64, 2, 1, 2),
    Grid("ranking", 348, 64, 2, 1, 2),
    Grid("copyright", 455, 20, 2, 1, 2),
    // Two pages of two halves each, 320 × 200 a page.
    Grid("help", 320, 200, 2, 1, 4),
    {"drop", 0, 0, 1, false},
    {"droplet", 0, 0, 3, false},
    {"stain", 0, 0, 1, false},
    {"cup", 0, 0, 6, false},
    {"akikan", 0, 0, 6, false},
    {"nabe", 0, 0, 6, false},
    {"tarai", 0, 0, 6, false},
    {"hand", 64, 64, 5, false},
    {"gauge", 0, 0, 1, false},
    {"clock", 0, 0, 1, false},
    {"goki", 0, 0, 3, false},
    {"mouse", 0, 0, 2, false},
    {"menu", 0, 0, 8, false},
    {"t_rain", 0, 0, 1, false},
    {"info", 0, 0, 2, false},
    {"rankbtn", 0, 0, 28, false},
    {"about", 360, 130, 1, false},
    // The window icon is the whole of texture 0.
    {"icon", 48, 48, 1, false},
};

TEST(ArchiveRecordsTest, PicturesAreCutTheWayTheScenesDrawThem) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);
    for (const TCut& cut : Cuts) {
        SCOPED_TRACE(cut.Name);
        const TAGFImage* image = built.Image(cut.Name);
        ASSERT_NE(image, nullptr);
        if (cut.Width != 0) {
            EXPECT_EQ(image->PatternWidth(), cut.Width);
            EXPECT_EQ(image->PatternHeight(), cut.Height);
        }
        ASSERT_GE(image->PatternCount(), cut.Patterns);
        if (cut.OwnTextures) {
            EXPECT_EQ(image->PatternsPerTexture(), 1);
        }
        // Every pattern the game draws shows something: a picture cut into too few patterns,
        // or drawn smaller than its grid, would leave some of them empty.
        for (int32_t p = 0; p < cut.Patterns; ++p) {
            bool visible = false;
            for (int32_t y = 0; y < image->PatternHeight() && !visible; ++y) {
                for (int32_t x = 0; x < image->PatternWidth() && !visible; ++x) {
                    visible = (PatternPixel(*image, p, x, y) >> 24) != 0;
                }
            }
            EXPECT_TRUE(visible) << "pattern " << p << " is empty";
        }
    }
    // The icon is square, as window managers want it.
    const TAGFImage* icon = built.Image("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->TextureWidth(), icon->TextureHeight());
}

TEST(ArchiveRecordsTest, MapsAreOnePatternAtTheMapSizeOfTheRoom) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);
    const TAGFImage* roomMap = built.Image("roommap");
    ASSERT_NE(roomMap, nullptr);
    // One map pixel stands for 4 × 4 or 2 × 2 screen pixels.
    const bool quarter = roomMap->PatternWidth() == 160 && roomMap->PatternHeight() == 120;
    const bool half = roomMap->PatternWidth() == 320 && roomMap->PatternHeight() == 240;
    EXPECT_TRUE(quarter || half) << roomMap->PatternWidth() << "x" << roomMap->PatternHeight();
    // The cockroach's map is read with the room map's scale; the title room has a map of its own.
    for (const char* name : {"gokimap", "titlemap"}) {
        const TAGFImage* map = built.Image(name);
        ASSERT_NE(map, nullptr) << name;
        EXPECT_EQ(map->PatternWidth(), roomMap->PatternWidth()) << name;
        EXPECT_EQ(map->PatternHeight(), roomMap->PatternHeight()) << name;
        EXPECT_EQ(map->PatternCount(), 1) << name;
    }
}

TEST(ArchiveRecordsTest, ThingsThePlayerClicksAreSolidInTheMiddle) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);
    // A container is taken where its pattern 0 is opaque, and every ranking button is hit
    // through the shape of pattern 0.
    for (const char* name : {"cup", "akikan", "nabe", "tarai", "rankbtn"}) {
        const TAGFImage* image = built.Image(name);
        ASSERT_NE(image, nullptr) << name;
        const int32_t w = image->PatternWidth();
        const int32_t h = image->PatternHeight();
        int32_t solid = 0;
        for (int32_t y = h / 4; y < h - h / 4; ++y) {
            for (int32_t x = w / 4; x < w - w / 4; ++x) {
                solid += (PatternPixel(*image, 0, x, y) >> 24) == 0xFF ? 1 : 0;
            }
        }
        const int32_t middle = (w - 2 * (w / 4)) * (h - 2 * (h / 4));
        EXPECT_GE(solid * 10, middle * 9)
            << name << ": only " << solid << " of " << middle << " middle texels are opaque";
    }
}

// Mean brightness 0..255 of the texels of a rectangle of pattern 0, and whether all are opaque.
double MeanBrightness(const TAGFImage& Image, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                      bool& Opaque) {
    double sum = 0;
    Opaque = true;
    for (int32_t y = Top; y < Top + Height; ++y) {
        for (int32_t x = Left; x < Left + Width; ++x) {
            const uint32_t texel = PatternPixel(Image, 0, x, y);
            Opaque = Opaque && (texel >> 24) == 0xFF;
            sum += ((texel >> 16 & 0xFF) + (texel >> 8 & 0xFF) + (texel & 0xFF)) / 3.0;
        }
    }
    return sum / (Width * Height);
}

TEST(ArchiveRecordsTest, ClockAndGaugeHaveRoomForWhatIsDrawnOnThem) {
    TBuiltArchive& built = TBuiltArchive::Get();
    ASSERT_ARCHIVE_LOADED(built);

    // The time is written at (7, 63) of the clock in the digit font, white: the display under
    // it must hold the longest time and be dark enough to read it on.
    const TAGFImage* clock = built.Image("clock");
    ASSERT_NE(clock, nullptr);
    const std::string longest = "88'88\"88";
    const int32_t textWidth = built.SujiFont.TextWidth(longest);
    const int32_t textHeight = built.SujiFont.TextHeight(longest);
    ASSERT_GT(textWidth, 0);
    EXPECT_LE(7 + textWidth, clock->PatternWidth());
    EXPECT_LE(63 + textHeight, clock->PatternHeight());
    const int32_t displayWidth = std::min(textWidth, clock->PatternWidth() - 7);
    const int32_t displayHeight = std::min(textHeight, clock->PatternHeight() - 63);
    bool opaque = false;
    const double brightness = MeanBrightness(*clock, 7, 63, displayWidth, displayHeight, opaque);
    EXPECT_TRUE(opaque) << "the clock's display lets the wall show through";
    EXPECT_LT(brightness, 80.0) << "the clock's display is too light for white digits";

    // The gauge's bar is 5 pixels wide at x 14 and rises from y 93 to at most 89 pixels.
    const TAGFImage* gauge = built.Image("gauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_GE(gauge->PatternWidth(), 14 + 5);
    EXPECT_GE(gauge->PatternHeight(), 93);
}

} // namespace
