#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/PowerDraw.h"
#include "tests/room/GameRoom.h"
#include "tests/room/RoomTestSupport.h"

namespace {

// The game's own pictures and maps, a device that draws nothing, and global data whose
// generator records its draws.
class TGameRoomTest : public TRecordingGlobalTest {
protected:
    TPowerDraw Device;
    std::unique_ptr<TGamePictures> Pictures;

    void SetUp() override {
        TRecordingGlobalTest::SetUp();
        ASSERT_NO_THROW(Pictures = std::make_unique<TGamePictures>(&Device)) << BuildDataFile();
    }
};

TEST_F(TGameRoomTest, TheRealMapGivesTheFloorCeilingShelfAndWindow) {
    TGameRoom game(*Pictures, 1);
    const TRainRoom& room = *game.Room;
    EXPECT_EQ(room.MapScale, 2.0f);
    EXPECT_EQ(room.FloorRect, (TRect{0, 288, 640, 480}));
    EXPECT_EQ(room.CeilingRect, (TRect{0, 0, 640, 96}));
    EXPECT_EQ(room.RowHeight, 32);
    EXPECT_EQ(room.CeilingRowHeight, 16);
    // Every leak point of every row lies on the floor, and every ceiling point above it.
    for (int32_t r = 0; r < 6; ++r) {
        for (int32_t x = 24; x <= 615; ++x) {
            ASSERT_TRUE(room.MapColorIs(x, room.FloorRowCentre(r), FloorColor)) << x << " row " << r;
            ASSERT_TRUE(room.MapColorIs(x, room.CeilingRowCentre(r), CeilingColor)) << x << " row " << r;
        }
    }
    bool window = false;
    for (int32_t x = 0; x < 640 && !window; x += 4)
        for (int32_t y = 100; y < 288 && !window; y += 4)
            window = room.MapColorIs(x, y, DisposalColor);
    EXPECT_TRUE(window);
}

TEST_F(TGameRoomTest, SetUpDrawsOnlyForTheCockroachAndTheContainersSettleOnTheShelf) {
    TGameRoom game(*Pictures, 7);
    // The first draw of a game is the cockroach's first wait; the factory draws nothing.
    EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>{600});
    ASSERT_EQ(game.Room->Containers.size(), 15u);
    const int32_t kinds[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(game.Room->Containers[i]->Kind, kinds[i]);
    for (int step = 0; step < 60; ++step)
        game.Step(320, 400, 0);
    for (const auto& c : game.Room->Containers) {
        EXPECT_EQ(c->State, csOnShelf) << int(c->Kind);
        EXPECT_EQ(c->Lane, 6);
    }
    EXPECT_EQ(game.Clock->Frames, 60u);
    EXPECT_EQ(game.Clock->Parent, game.Room);
}

TEST_F(TGameRoomTest, FirstLeakOpensInStep180WithItsDraws) {
    TGameRoom game(*Pictures, 11);
    game.Room->CockroachRespawn = 100000; // keep the cockroach out of the draws
    Rand->Forget();
    for (int step = 1; step < 180; ++step)
        game.Step(320, 400, 0);
    EXPECT_TRUE(game.Factory->Drops.empty());
    EXPECT_TRUE(Rand->Draws.empty());
    game.Step(320, 400, 0);
    ASSERT_EQ(game.Factory->Drops.size(), 1u);
    // Every candidate lies on this floor: x and row once, the drips and a forming time; then
    // the leak's first drip, in the same step, draws the forming time of its droplet again.
    const std::vector<uint32_t> expected{592, 6, 20, 60, 60};
    EXPECT_EQ(Rand->Moduli(), expected);
}

// Thirty minutes of play with a scripted player: the rules keep the room consistent. When a
// game is lost, a new one starts with the next seed until the half hour is played.
TEST_F(TGameRoomTest, HalfAnHourOfPlayStaysConsistent) {
    constexpr int32_t TotalSteps = 30 * 60 * 60;
    uint32_t seed = 20240611;
    int32_t played = 0, games = 0, longest = 0, pours = 0, placements = 0, squashes = 0;
    size_t mostLeaks = 0;
    while (played < TotalSteps) {
        TGameRoom game(*Pictures, seed++);
        TScriptedPlayer player(game);
        ++games;
        int32_t steps = 0;
        while (played < TotalSteps && !game.Room->GameOver) {
            const TScriptedPlayer::TInput in = player.Next();
            game.Step(in.X, in.Y, in.Buttons);
            ++played;
            ++steps;
            const TRainRoom& room = *game.Room;
            ASSERT_EQ(room.GameOver, room.Counter->IsFull()) << "step " << steps;
            ASSERT_GE(room.Counter->Value, 0);
            for (const auto& c : room.Containers) {
                const int32_t half = c->Image->PatternWidth() / 2;
                ASSERT_GE(c->IntX() - half, 0) << "step " << steps;
                ASSERT_LE(c->IntX() + half, 640) << "step " << steps;
                ASSERT_GE(c->IntY() - c->Image->PatternHeight(), 0) << "step " << steps;
                ASSERT_LE(c->IntY(), 480) << "step " << steps;
            }
            ASSERT_EQ(room.LeakSpots.size(), game.Factory->Drops.size());
            for (size_t i = 0; i < room.LeakSpots.size(); ++i) {
                for (size_t j = i + 1; j < room.LeakSpots.size(); ++j) {
                    const TLeakSpot& a = room.LeakSpots[i];
                    const TLeakSpot& b = room.LeakSpots[j];
                    if (a.Row == b.Row) {
                        ASSERT_GE(std::abs(a.X - b.X), 48) << "step " << steps;
                    }
                }
            }
            for (const auto& d : game.Factory->Drops) {
                const auto spot =
                    std::find_if(room.LeakSpots.begin(), room.LeakSpots.end(), [&](const TLeakSpot& s) {
                        return s.X == d->LeakX && room.FloorRowCentre(s.Row) == d->FloorY &&
                               5 - s.Row == d->Lane;
                    });
                ASSERT_NE(spot, room.LeakSpots.end()) << "step " << steps;
            }
        }
        if (game.Room->GameOver) {
            EXPECT_FALSE(game.Clock->Running);
            EXPECT_EQ(game.Clock->Frames, static_cast<uint32_t>(steps));
        }
        longest = std::max(longest, steps);
        mostLeaks = std::max(mostLeaks, game.Factory->Drops.size());
        pours += player.Pours;
        placements += player.Placements;
        squashes += player.Squashes;
    }
    RecordProperty("games", games);
    RecordProperty("longest", longest);
    std::printf(
        "%d games, longest %d steps (%d min), %zu leaks at most; %d placements, %d pours, %d squashes\n",
        games, longest, longest / 3600, mostLeaks, placements, pours, squashes);
    // The player keeps up well enough for the later, harder part of a game to be played.
    EXPECT_EQ(mostLeaks, 15u);
    EXPECT_GT(pours, 0);
    EXPECT_GT(squashes, 0);
}

} // namespace
