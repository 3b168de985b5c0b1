#include <gtest/gtest.h>

#include <set>

#include "platform/PowerInput.h"
#include "tests/scenes/MainGameFixture.h"
#include "tools/GameDigest.h"
#include "tools/ReplayCheck.h"

namespace {

using ReplayDeterminismTest = TMainGameTest;

// Live games of the scripted player, saved through the end-of-game questions and played back:
// the replay reaches the same game over in the same step, to the bit.
TEST_F(ReplayDeterminismTest, ScriptedGamesReplayToTheSameEnd) {
    const struct {
        uint32_t seed;
        int32_t minutes;   // of play before the player lets go
        int32_t waitSteps; // sitting still at first: a new player gets the first hint
        int32_t tutorial;
    } cases[] = {
        {1, 0, 0, 3},        // nobody plays
        {2, 2, 0, 3},        // two minutes of play
        {3, 3, 10 * 60, 0},  // a new player: the first hint, clicked away, then play
        {4, 1, 0, 1},        // a player who has seen the first hint
        {20240704, 8, 0, 3}, // a longer game, fifteen leaks open
    };
    std::set<uint64_t> digests;
    for (const auto& c : cases) {
        TAutoPlayOptions options;
        options.Seed = c.seed;
        options.Minutes = c.minutes;
        options.WaitSteps = c.waitSteps;
        options.Tutorial = c.tutorial;
        options.OutFile = (Folder / ("seed" + std::to_string(c.seed))).string();
        const TGameRun live = AutoPlay(options);
        ASSERT_TRUE(live.Played) << c.seed;
        ASSERT_TRUE(live.Saved) << c.seed << ": " << live.Message;
        EXPECT_GT(live.Steps, static_cast<uint32_t>(c.minutes * 3600 + c.waitSteps)) << c.seed;
        if (c.minutes > 0) {
            EXPECT_GT(live.Placements, 0) << c.seed;
        }
        if (c.waitSteps > 0) {
            // The hint and the game over each took a click.
            EXPECT_GE(live.Clicks, 2) << c.seed;
        }

        const TGameRun replay = CheckReplay(options.OutFile + ".rrp");
        ASSERT_TRUE(replay.Played) << c.seed << ": " << replay.Message;
        EXPECT_EQ(replay.Steps, live.Steps) << c.seed;
        EXPECT_EQ(replay.TimeText, live.TimeText) << c.seed;
        EXPECT_EQ(replay.Digest, live.Digest) << c.seed;
        digests.insert(live.Digest);
    }
    EXPECT_EQ(digests.size(), std::size(cases));
}

// Fast-forward runs five ordinary steps per tick: the same game, a fifth of the ticks.
TEST_F(ReplayDeterminismTest, AFastForwardedReplayEndsTheSame) {
    TAutoPlayOptions options;
    options.Seed = 77;
    options.Minutes = 1;
    options.Tutorial = 3;
    options.OutFile = (Folder / "ff.rrp").string();
    const TGameRun live = AutoPlay(options);
    ASSERT_TRUE(live.Saved);

    std::vector<uint8_t> keys(512, 0);
    keys[static_cast<size_t>(DikToSdlScancode(KeyRightShift))] = 1;
    TPowerInput input;
    ASSERT_EQ(input.Initialize(), 0);
    input.UpdateFrom(keys.data(), static_cast<int32_t>(keys.size()));
    TDrippenServices services = Services();
    services.Input = &input;
    TDrippenMain game(options.OutFile, services);
    ASSERT_TRUE(game.Playback);
    uint32_t ticks = 0;
    while (game.State != gsGameOver && ticks < 1000000) {
        game.Process();
        ++ticks;
    }
    EXPECT_EQ(game.Clock->Frames, live.Steps);
    EXPECT_EQ(GameDigest(game), live.Digest);
    EXPECT_EQ(ticks, (live.Steps + 4) / 5);
    input.Finalize();
}

TEST_F(ReplayDeterminismTest, UnusableFilesGiveTheGamesMessage) {
    const std::filesystem::path bad = Folder / "bad.rrp";
    WriteBytes(bad, {'R', 'A', 'I', 'N', '0', '0', '0', '2', 0, 0, 0, 0});
    TGameRun run = CheckReplay(bad.string());
    EXPECT_FALSE(run.Played);
    EXPECT_EQ(run.Message, "リプレイデータのバージョンが違います。");
    const std::string missing = (Folder / "missing.rrp").string();
    run = CheckReplay(missing);
    EXPECT_FALSE(run.Played);
    EXPECT_EQ(run.Message, "ファイル" + missing + "が存在しません。");
}

} // namespace
