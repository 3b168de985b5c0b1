/*
 * Checks how the picture list loads image records from an archive. Each test packs records with
 * the archive writer into a temporary file, points the fixture's archive at it, then calls
 * LoadFromArchive, LoadImage or Add. The OnLoad callback records the key and number each picture
 * is offered under, and it can refuse the picture or change its texture format. TearDown deletes
 * whatever file Write made.
 */
#include "engine/AGFImageList.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "engine/AGFImage.h"
#include "platform/PowerDraw.h"
#include "tests/engine/SpriteTestSupport.h"

namespace {

// A picture whose pattern width tells which record it came from.
std::vector<uint8_t> Picture(int32_t PatternWidth) {
    // Each picture is one 8×2 opaque white texture, and only the pattern width differs, so
    // PatternWidth tells which record a loaded item came from.
    return MakeAGF(8, 2, PatternWidth, 0, 1, [](int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; });
}

struct LoadEvent {
    std::string Key;
    int32_t Index;
};

class AGFImageListTest : public testing::Test {
protected:
    TPowerDraw Device;
    TAGFImageList List{&Device};
    TVTDb Archive;
    std::string FileName;
    std::vector<LoadEvent> Events;

    // Saves the records and points Archive at the file without opening it. LoadFromArchive and
    // LoadImage are handed the archive in that state.
    void Write(TVTDbWriter& writer) {
        FileName = TempPath("list.vtd");
        ASSERT_EQ(writer.SaveToFile(FileName), errNone);
        Archive.FileName = FileName;
    }

    // FileName stays empty unless Write ran, so a test that never wrote leaves nothing to delete.
    void TearDown() override {
        if (!FileName.empty())
            std::filesystem::remove(FileName);
    }
};

TEST_F(AGFImageListTest, NumbersAcceptedPicturesInArchiveOrder) {
    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("Room", VTDbKindImage, Picture(1)), errNone);
    ASSERT_EQ(writer.AddRecord("rain_se", VTDbKindFile, {1, 2, 3}), errNone);
    ASSERT_EQ(writer.AddRecord("SKIPPED", VTDbKindImage, Picture(2)), errNone);
    ASSERT_EQ(writer.AddRecord("FONT", VTDbKindFont, Picture(3)), errNone);
    ASSERT_EQ(writer.AddRecord("Hand", VTDbKindImage, Picture(4)), errNone);
    Write(writer);

    // The callback sees format already holding DefaultTextureFormat. It refuses "skipped" and
    // switches "hand" to fmtA4R4G4B4 before that picture is added.
    List.OnLoad = [&](TAGFImageList* sender, const std::string& key, int32_t index, bool& accept,
                      uint32_t& format) {
        EXPECT_EQ(sender, &List);
        EXPECT_EQ(format, DefaultTextureFormat);
        Events.push_back({key, index});
        if (key == "skipped")
            accept = false;
        if (key == "hand")
            format = fmtA4R4G4B4;
    };
    ASSERT_EQ(List.LoadFromArchive(Archive), errNone);

    // Only pictures raise the event; keys are lower case; a refused record takes no number.
    ASSERT_EQ(Events.size(), 3u);
    EXPECT_EQ(Events[0].Key, "room");
    EXPECT_EQ(Events[0].Index, 0);
    EXPECT_EQ(Events[1].Key, "skipped");
    EXPECT_EQ(Events[1].Index, 1);
    EXPECT_EQ(Events[2].Key, "hand");
    // The refused record's number 1 is offered again to the next picture, so the items stay
    // numbered 0 and 1 with no gap.
    EXPECT_EQ(Events[2].Index, 1);

    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->PatternWidth(), 1);
    EXPECT_EQ(List.Items(0)->TextureFormat(), fmtA8R8G8B8);
    EXPECT_EQ(List.Items(1)->PatternWidth(), 4);
    EXPECT_EQ(List.Items(1)->TextureFormat(), fmtA4R4G4B4);
    EXPECT_EQ(List.Items(-1), nullptr);
    EXPECT_EQ(List.Items(2), nullptr);

    EXPECT_EQ(List.Clear(), errNone);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Items(0), nullptr);
}

TEST_F(AGFImageListTest, FirstFailureStopsTheLoadAndKeepsWhatLoadedBefore) {
    auto broken = Picture(1);
    // Overwriting the first byte spoils the block's magic, so this record fails to parse.
    broken[0] = 'X';
    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("first", VTDbKindImage, Picture(1)), errNone);
    ASSERT_EQ(writer.AddRecord("broken", VTDbKindImage, broken), errNone);
    ASSERT_EQ(writer.AddRecord("after", VTDbKindImage, Picture(2)), errNone);
    Write(writer);
    List.OnLoad = [&](TAGFImageList*, const std::string& key, int32_t index, bool&, uint32_t&) {
        Events.push_back({key, index});
    };

    // Loading stops at the broken record. "first" is kept, "after" is never offered, and the parse
    // error is passed back.
    EXPECT_EQ(List.LoadFromArchive(Archive), errInvalidData);
    EXPECT_EQ(List.Count(), 1);
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[1].Key, "broken");

    // A format the device cannot take fails the same way.
    List.Clear();
    // LoadImage loads one named record and returns the new item's index on success. Format 28 is
    // refused and adds nothing.
    EXPECT_EQ(List.LoadImage(Archive, "after", 28), errUnsupportedFormat);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.LoadImage(Archive, "after", fmtA8R8G8B8), 0);
    // The name lookup ignores case, and loading the same record again adds a second item.
    EXPECT_EQ(List.LoadImage(Archive, "AFTER", fmtA8R8G8B8), 1);
}

TEST_F(AGFImageListTest, ArchiveAndDeviceFailures) {
    Archive.FileName = TempPath("does-not-exist.vtd");
    EXPECT_EQ(List.LoadFromArchive(Archive), errDiskRead);
    EXPECT_EQ(List.Count(), 0);

    // A list built without a device refuses both calls even though the archive is readable.
    TAGFImageList noDevice;
    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("room", VTDbKindImage, Picture(1)), errNone);
    Write(writer);
    EXPECT_EQ(noDevice.LoadFromArchive(Archive), errInvalidCall);
    EXPECT_EQ(noDevice.LoadImage(Archive, "room", fmtA8R8G8B8), errInvalidCall);
}

TEST_F(AGFImageListTest, AddKeepsOneEntryPerImage) {
    auto first = std::make_unique<TAGFImage>(&Device);
    TAGFImage* raw = first.get();
    EXPECT_EQ(List.Add(std::move(first)), 0);
    EXPECT_EQ(List.Add(std::make_unique<TAGFImage>(&Device)), 1);
    // Handing the list an image it already owns gives its index and no second entry.
    EXPECT_EQ(List.Add(std::unique_ptr<TAGFImage>(raw)), 0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.IndexOf(raw), 0);
    // A null image is refused rather than counted.
    EXPECT_EQ(List.Add(nullptr), errInvalidCall);
}

} // namespace
