/*
 * Tests the replay format's coding in memory, the load error each kind of damaged input gives, how
 * a cut-off last run is read, writing and reading real files, the error texts, and the rule that
 * adds the .rrp extension. Each file is an 8-byte magic and version, a 4-byte little-endian seed,
 * then 10-byte runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "scenes/ReplayFile.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Seed 0x04030201 and one run x -2, y 300, buttons 3, count 0x01020304.
const std::vector<uint8_t> Header = Bytes("RAIN0001\x01\x02\x03\x04");
// A run is x, y and buttons as 16-bit values, then a 32-bit count, all little-endian: FE FF is -2,
// 2C 01 is 300, 03 00 is 3 and 04 03 02 01 is 0x01020304.
const std::vector<uint8_t> FullRun = {0xFE, 0xFF, 0x2C, 0x01, 0x03, 0x00, 0x04, 0x03, 0x02, 0x01};

TEST(ReplayFileTest, EncodesLittleEndianRunsAfterTheHeader) {
    TReplayData replay;
    replay.Seed = 0x04030201u;
    replay.Runs = {{-2, 300, 3, 0x01020304}};
    EXPECT_EQ(EncodeReplay(replay), Concat(Header, FullRun));

    TReplayData back;
    const std::vector<uint8_t> file = Concat(Header, FullRun);
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), back), leNone);
    EXPECT_EQ(back.Seed, replay.Seed);
    EXPECT_EQ(back.Runs, replay.Runs);
}

TEST(ReplayFileTest, LoadErrorsAndShortFiles) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;
        size_t runs;
    } cases[] = {
        {"empty file", {}, leInvalidData, 0},
        {"shorter than the magic", Bytes("RAI"), leInvalidData, 0},
        {"wrong magic", Bytes("RAIX0001\x01\x02\x03\x04"), leInvalidData, 0},
        {"lower-case magic", Bytes("rain0001\x01\x02\x03\x04"), leInvalidData, 0},
        {"wrong version", Bytes("RAIN0002\x01\x02\x03\x04"), leWrongVersion, 0},
        {"version cut short", Bytes("RAIN000"), leWrongVersion, 0},
        {"no seed", Bytes("RAIN0001"), leInvalidData, 0},
        {"seed cut short", Bytes("RAIN0001\x01\x02\x03"), leInvalidData, 0},
        {"just the seed", Header, leNone, 0},
        {"one run", Concat(Header, FullRun), leNone, 1},
        {"one run and one byte", Concat(Concat(Header, FullRun), {0x07}), leNone, 2},
    };
    // The version is judged before the seed, so "RAIN000" is a wrong version while "RAI" is
    // invalid data. Any bytes after a whole run start one more run, so a single extra byte still
    // counts as the second run.
    for (const auto& c : cases) {
        TReplayData replay;
        EXPECT_EQ(DecodeReplay(c.bytes.data(), c.bytes.size(), replay), c.error) << c.what;
        EXPECT_EQ(replay.Runs.size(), c.runs) << c.what;
    }
}

TEST(ReplayFileTest, ATruncatedLastRunReadsItsMissingBytesAsZero) {
    // x 5, y 6, then the file ends inside the buttons.
    const std::vector<uint8_t> file = Concat(Concat(Header, FullRun), {0x05, 0x00, 0x06, 0x00, 0x02});
    TReplayData replay;
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), replay), leNone);
    ASSERT_EQ(replay.Runs.size(), 2u);
    // The five trailing bytes give x 5, y 6 and the low byte 2 of the buttons. The buttons' high
    // byte and the whole count are absent and read as zero.
    EXPECT_EQ(replay.Runs[1], (TRainRecord{5, 6, 2, 0}));
}

class ReplayFileIoTest : public testing::Test {
protected:
    std::filesystem::path Folder;
    void SetUp() override {
        // The process id keeps parallel test processes apart. Removing the folder first clears
        // anything a crashed earlier run left behind.
        Folder = std::filesystem::temp_directory_path() / ("shizuku-replayio-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
};

TEST_F(ReplayFileIoTest, WritesAndReadsBackAndReportsWhatItCannotDo) {
    TReplayData replay;
    replay.Seed = 77;
    replay.Runs = {{10, 20, 0, 99}, {11, 20, 2, 0}};
    const std::string file = (Folder / "game.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, replay));
    // 12 header bytes plus 10 per run: two runs make 32 bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 12u + 20u);
    TReplayData back;
    ASSERT_EQ(ReadReplayFile(file, back), leNone);
    EXPECT_EQ(back.Seed, 77u);
    EXPECT_EQ(back.Runs, replay.Runs);

    // Replacing a longer file leaves nothing of it behind.
    replay.Runs.pop_back();
    ASSERT_TRUE(WriteReplayFile(file, replay));
    // After dropping one run the size must fall to 22, so the write truncates rather than
    // overwriting in place.
    EXPECT_EQ(std::filesystem::file_size(file), 12u + 10u);

    // No such folder; and a device that is always full, so the data never reaches it.
    EXPECT_FALSE(WriteReplayFile((Folder / "none" / "game.rrp").string(), replay));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WriteReplayFile("/dev/full", replay));
    }

    // A folder where the file should be can be opened but not read.
    EXPECT_EQ(ReadReplayFile(Folder.string(), back), leUnreadable);
    // A folder and a missing file give the same error, so a caller cannot tell them apart from the
    // result alone.
    EXPECT_EQ(ReadReplayFile((Folder / "none.rrp").string(), back), leUnreadable);
}

TEST(ReplayFileTest, MessagesForTheLoadErrors) {
    EXPECT_EQ(ReplayLoadErrorText(leInvalidData), "リプレイデータが不正です。");
    EXPECT_EQ(ReplayLoadErrorText(leWrongVersion), "リプレイデータのバージョンが違います。");
    EXPECT_EQ(ReplayLoadErrorText(leUnreadable), "リプレイデータを読み込めませんでした。");
    // leNone maps to an empty text, not to a message.
    EXPECT_EQ(ReplayLoadErrorText(leNone), "");
}

TEST(ReplayFileTest, ANameWithoutExtensionGetsRrp) {
    const struct {
        const char* name;
        const char* saved;
    } cases[] = {
        {"game", "game.rrp"},
        {"game.", "game.rrp"},
        {"game.rrp", "game.rrp"},
        {"game.txt", "game.txt"},
        {"/home/me/my.replays/game", "/home/me/my.replays/game.rrp"},
        {"/home/me/my.replays/game.", "/home/me/my.replays/game.rrp"},
        {"/home/me/game.rrp.", "/home/me/game.rrp.rrp"},
    };
    // Only the last path part counts. A name with no extension, or just a trailing dot, gets .rrp
    // with that dot dropped. Any other extension is kept, and a dot in a folder name is ignored.
    for (const auto& c : cases)
        EXPECT_EQ(WithReplayExtension(c.name), c.saved) << c.name;
}

} // namespace
