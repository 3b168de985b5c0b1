/*
 * Drives a TDrippenMain scene step by step through the MainGameFixture helpers and checks its
 * visible state after each step. Tests step a game with Tick(x, y, buttons) or with Process, build
 * it with Game, which makes a live game from an empty path and a replay from a file path, and
 * bring it to fixed points with Settle and LoseNow. They cover construction, grabbing and pouring
 * containers, the timed hints, recording input as runs of equal steps, playing those runs back,
 * the checks on replay files, and the game-over slide with its time text. Sounds, Data, Modal,
 * Timer and Folder are fixture state that the game and the test share.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/AGFImage.h"
#include "engine/BigSprite.h"
#include "engine/OrderingTable.h"
#include "engine/PowerPrimitive.h"
#include "engine/PowerSprite.h"
#include "engine/PowerText.h"
#include "platform/PowerInput.h"
#include "room/RainFactory.h"
#include "tests/scenes/MainGameFixture.h"

namespace {

using DrippenMainTest = TMainGameTest;

// Looks objects up by pointer identity, so it is true only when this exact object was placed in
// the given layer by the latest rebuild of the ordering table.
bool InTable(const TDrippenMain& G, int32_t Layer, const void* Object) {
    const auto& objects = G.OrderingTable->LayerObjects(Layer);
    return std::find(objects.begin(), objects.end(), Object) != objects.end();
}

// ---- construction ------------------------------------------------------------------------------

TEST_F(DrippenMainTest, ALiveGameIsBuiltReadyToPlay) {
    // An empty path gives a live game, and the seed passed in comes back unchanged as GameSeed.
    auto game = Game(std::string(), 4242);
    EXPECT_TRUE(game->ProcessEnabled);
    EXPECT_TRUE(game->RenderEnabled);
    EXPECT_EQ(game->State, gsPlaying);
    EXPECT_EQ(game->GameSeed, 4242u);
    EXPECT_FALSE(game->Playback);
    EXPECT_EQ(game->LoadError, leNone);
    ASSERT_EQ(game->Room->Containers.size(), 15u);
    EXPECT_EQ(game->Room->Rows, 6);
    EXPECT_EQ(game->Room->Counter->Limit, 100);
    EXPECT_TRUE(game->Factory->Active);
    EXPECT_TRUE(game->Clock->Running);
    EXPECT_EQ(game->Clock->Parent, game->Room.get());
    // The hand starts at 100,150, and the mouse icon is placed so that its bottom-right corner
    // sits 8 pixels inside the 640 by 480 screen.
    EXPECT_EQ(game->Hand->IntX(), 100);
    EXPECT_EQ(game->Hand->IntY(), 150);
    EXPECT_EQ(game->MouseIcon->IntX() + game->MouseIcon->Image->PatternWidth(), 632);
    EXPECT_EQ(game->MouseIcon->IntY() + game->MouseIcon->Image->PatternHeight(), 472);
    EXPECT_EQ(game->Complaint, nullptr);
    ASSERT_NE(game->CurrentRun, nullptr);
    // Count -1 marks a run with no steps in it yet; the first step fills this run instead of
    // opening a second one, as the origin test below shows.
    EXPECT_EQ(game->CurrentRun->Count, -1);
    EXPECT_TRUE(game->Runs.empty());
}

TEST_F(DrippenMainTest, TheSpotlightDarkensEverythingAroundItsRectangle) {
    auto game = Game();
    // Worked example for the rectangle 100,120 to 300,200: one full-width band above y 120, a left
    // piece from x 0 to 100 and a right piece from x 300 to 640 between y 120 and 200, and a
    // full-width band below from y 200 to 480.
    game->Spotlight(100, 120, 300, 200);
    const int32_t expected[4][4] = {
        {0, 0, 640, 120}, {0, 120, 100, 200}, {300, 120, 640, 200}, {0, 200, 640, 480}};
    for (int i = 0; i < 4; ++i) {
        const TPowerPrimitive& s = *game->Shades[i];
        EXPECT_EQ(s.IntX(), expected[i][0]) << i;
        EXPECT_EQ(s.IntY(), expected[i][1]) << i;
        EXPECT_EQ(s.X2, static_cast<float>(expected[i][2])) << i;
        EXPECT_EQ(s.Y2, static_cast<float>(expected[i][3])) << i;
        EXPECT_EQ(s.Color[0], 0x80000000u);
    }
}

// ---- the player's actions ----------------------------------------------------------------------

TEST_F(DrippenMainTest, TakeTurnOverTurnBackAndPutDown) {
    auto game = Game();
    Settle(*game);
    // The five cups stand on one spot; the last of them is taken.
    TRainObject* cup = game->Room->Containers[4].get();
    ASSERT_EQ(cup->State, csOnShelf);
    const int32_t x = cup->IntX();
    // Each grab test clicks 4 pixels above the container's IntY.
    const int32_t y = cup->IntY() - 4;

    // The buttonless step first puts the pointer on the cup, so the next step is a fresh press at
    // that spot.
    Tick(*game, x, y, 0);
    Sounds.clear();
    Tick(*game, x, y, MouseLeft);
    ASSERT_EQ(game->Held, cup);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SlotTake});
    EXPECT_FALSE(game->NoGrabYet);
    EXPECT_EQ(game->Hand->PatternIndex, 1);
    // GrabY is kept so the test can check that turning over moves the grab point up by 32 and that
    // turning back restores it.
    const int32_t grabY = game->GrabY;

    // Carried to the floor below the window, and turned over with some water in it: emptied once.
    cup->Water = 5;
    // Moving with the left button held carries the cup; adding the right button turns it over, and
    // its 5 units go to the room counter.
    Tick(*game, 300, 400, MouseLeft);
    Tick(*game, 300, 400, MouseLeft | MouseRight);
    EXPECT_LT(cup->ScaleY(), 0.0f);
    EXPECT_EQ(game->GrabY, grabY - 32);
    EXPECT_EQ(cup->Water, 0);
    EXPECT_EQ(game->Room->Counter->Value, 5);
    EXPECT_FALSE(game->NoPourYet);
    EXPECT_EQ(game->Hand->PatternIndex, 2);
    // Held over: it stays upside down and is not emptied again.
    cup->Water = 3;
    // Five more steps with both buttons held must not pour again, because the pour happens only on
    // the step that turns the cup over.
    for (int i = 0; i < 5; ++i)
        Tick(*game, 300, 400, MouseLeft | MouseRight);
    EXPECT_LT(cup->ScaleY(), 0.0f);
    EXPECT_EQ(cup->Water, 3);
    EXPECT_EQ(game->Room->Counter->Value, 5);

    // Letting go of the right button turns it back; it stays in hand.
    Tick(*game, 300, 400, MouseLeft);
    EXPECT_GT(cup->ScaleY(), 0.0f);
    EXPECT_EQ(game->GrabY, grabY);
    EXPECT_EQ(game->Held, cup);
    // While the cup is held, its X is the pointer X plus the GrabX offset.
    EXPECT_EQ(cup->IntX(), 300 + game->GrabX);

    // Letting go of the left button puts it down, upright.
    Tick(*game, 300, 400, 0);
    EXPECT_EQ(game->Held, nullptr);
    EXPECT_GT(cup->ScaleY(), 0.0f);
    EXPECT_NE(cup->State, csHeld);
}

TEST_F(DrippenMainTest, LettingGoOfBothButtonsAtOnceTurnsBackAndPutsDown) {
    auto game = Game();
    Settle(*game);
    TRainObject* tub = game->Room->Containers[14].get();
    Tick(*game, tub->IntX(), tub->IntY() - 4, 0);
    Tick(*game, tub->IntX(), tub->IntY() - 4, MouseLeft);
    ASSERT_EQ(game->Held, tub);
    Tick(*game, 320, 420, MouseLeft | MouseRight);
    ASSERT_LT(tub->ScaleY(), 0.0f);
    Tick(*game, 320, 420, 0);
    EXPECT_EQ(game->Held, nullptr);
    EXPECT_GT(tub->ScaleY(), 0.0f);
}

TEST_F(DrippenMainTest, AClickOnNothingChangesNothing) {
    auto game = Game();
    Settle(*game);
    game->Room->Cockroach->SetIntX(600); // out of reach of the click
    game->Room->Cockroach->SetIntY(100);
    Sounds.clear();
    Tick(*game, 320, 420, 0);
    Tick(*game, 320, 420, MouseLeft);
    Tick(*game, 320, 420, MouseLeft | MouseRight);
    Tick(*game, 320, 420, 0);
    EXPECT_EQ(game->Held, nullptr);
    EXPECT_TRUE(game->NoGrabYet);
    EXPECT_TRUE(game->NoPourYet);
    // No sound at all shows that nothing was grabbed and nothing else reacted.
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(DrippenMainTest, EachStepRebuildsTheTableAndMovesIt) {
    auto game = Game();
    // One step with only the right button held: the clock counts one frame, the hand follows the
    // pointer and shows pattern 2, the same pattern as while pouring.
    Tick(*game, 200, 300, MouseRight);
    EXPECT_EQ(game->Clock->Frames, 1u);
    EXPECT_EQ(game->Hand->IntX(), 200);
    EXPECT_EQ(game->Hand->IntY(), 300);
    EXPECT_EQ(game->Hand->PatternIndex, 2);
    // The room goes in layer 8, the clock and counter in layer 7, and the hand in layer 0.
    EXPECT_TRUE(InTable(*game, 8, game->Room.get()));
    EXPECT_TRUE(InTable(*game, 7, game->Clock.get()));
    EXPECT_TRUE(InTable(*game, 0, game->Hand.get()));
    EXPECT_TRUE(InTable(*game, 7, game->Room->Counter.get()));
}

// ---- hints ---------------------------------------------------------------------------------------

TEST_F(DrippenMainTest, TheFirstHintComesAtSevenSecondsAndGoesOnlyAfterTwo) {
    // Tutorial 0 is a player who has seen no hint: 419 quiet steps stay in play, and the 420th,
    // seven seconds at 60 steps a second, opens the hint with the popup sound.
    Data.Tutorial = 0;
    auto game = Game();
    for (int i = 0; i < 419; ++i)
        Tick(*game, 600, 460, 0);
    EXPECT_EQ(game->State, gsPlaying);
    Sounds.clear();
    Tick(*game, 600, 460, 0);
    ASSERT_EQ(game->State, gsHint);
    EXPECT_EQ(game->Clock->Frames, 420u);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SlotPopup});

    // While the hint is open nothing moves and nothing is recorded; clicks do nothing for two
    // seconds. Press on tick 1, release on tick 2, and so on.
    const TReplayData before = game->Recording();
    for (int tick = 1; tick <= 121; ++tick) {
        // Odd ticks press and even ticks release, so every second tick is a fresh click.
        Tick(*game, 300, 200, tick % 2 == 1 ? MouseLeft : 0);
        ASSERT_EQ(game->State, gsHint) << tick;
        // The mouse icon joins layer 0 only after 120 ticks, which is when clicks start to close
        // the hint.
        EXPECT_EQ(InTable(*game, 0, game->MouseIcon.get()), tick > 120) << tick;
    }
    // The clock stays frozen at 420 while the hint is open.
    EXPECT_EQ(game->Clock->Frames, 420u);
    EXPECT_EQ(game->Recording().Runs, before.Runs);
    EXPECT_EQ(game->Help->IntX(), 0);
    EXPECT_EQ(game->Help->IntY(), 26);
    EXPECT_EQ(game->Help->PatternIndex, 0);
    EXPECT_EQ(game->Shades[1]->X2, 20.0f);
    EXPECT_TRUE(InTable(*game, 0, game->Help.get()));
    EXPECT_FALSE(InTable(*game, 0, game->Hand.get()));

    // Tick 122 releases, tick 123 presses: gone, and the player has seen it.
    Tick(*game, 300, 200, 0);
    ASSERT_EQ(game->State, gsHint);
    Tick(*game, 300, 200, MouseLeft);
    EXPECT_EQ(game->State, gsPlaying);
    EXPECT_EQ(Data.Tutorial, 1);

    // Play goes on, and the hint never comes back in this game or the next.
    for (int i = 0; i < 3600; ++i)
        Tick(*game, 600, 460, 0);
    EXPECT_EQ(game->State, gsPlaying);
    // Data is shared fixture state, so a new game with seed 2 already sees Tutorial 1 and shows no
    // first hint either.
    auto next = Game(std::string(), 2);
    for (int i = 0; i < 600; ++i)
        Tick(*next, 600, 460, 0);
    EXPECT_EQ(next->State, gsPlaying);
}

TEST_F(DrippenMainTest, TheMouseIconBlinksOnceASecond) {
    Data.Tutorial = 0;
    auto game = Game();
    for (int i = 0; i < 420; ++i)
        Tick(*game, 600, 460, 0);
    ASSERT_EQ(game->State, gsHint);
    const struct {
        int32_t tick;
        int32_t pattern;
    } cases[] = {{1, 0}, {60, 0}, {61, 1}, {120, 1}, {121, 0}};
    int32_t done = 0;
    for (const auto& c : cases) {
        // done carries over between cases, so each case runs only the ticks between the previous
        // case and this one.
        for (; done < c.tick; ++done)
            Tick(*game, 600, 460, 0);
        EXPECT_EQ(game->MouseIcon->PatternIndex, c.pattern) << c.tick;
    }
}

TEST_F(DrippenMainTest, TheSecondHintLightsUpTheFirstFullContainer) {
    // Tutorial 1 means the first hint has been seen; the second hint opens on the first step that
    // finds a container filled to its Capacity.
    Data.Tutorial = 1;
    auto game = Game();
    Settle(*game);
    TRainObject* pot = game->Room->Containers[9].get();
    pot->Water = pot->Capacity;
    Sounds.clear();
    Tick(*game, 600, 460, 0);
    ASSERT_EQ(game->State, gsHint);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SlotPopup});
    const int32_t x = pot->IntX(), y = pot->IntY();
    const int32_t w = pot->Image->PatternWidth(), h = pot->Image->PatternHeight();
    // Worked rectangle: the light runs from y - h to y + 12 vertically and from x - w/2 - 8 to x +
    // w/2 + 8 horizontally, leaving 8 pixels on each side of the pot's image.
    EXPECT_EQ(game->Shades[0]->Y2, static_cast<float>(y - h));
    EXPECT_EQ(game->Shades[1]->X2, static_cast<float>(x - w / 2 - 8));
    EXPECT_EQ(game->Shades[2]->IntX(), x + w / 2 + 8);
    EXPECT_EQ(game->Shades[3]->IntY(), y + 12);

    for (int i = 0; i < 121; ++i)
        Tick(*game, 600, 460, 0);
    // This hint's help panel sits at 180,226 with pattern 2, while the first hint used 0,26 with
    // pattern 0.
    EXPECT_EQ(game->Help->IntX(), 180);
    EXPECT_EQ(game->Help->IntY(), 226);
    EXPECT_EQ(game->Help->PatternIndex, 2);
    Tick(*game, 600, 460, MouseLeft);
    EXPECT_EQ(game->State, gsPlaying);
    // Closing the second hint raises Tutorial to 3.
    EXPECT_EQ(Data.Tutorial, 3);
}

TEST_F(DrippenMainTest, ANewPlayerWhoGrabsAtOnceSkipsToTheSecondHint) {
    Data.Tutorial = 0;
    auto game = Game();
    Settle(*game);
    TRainObject* cup = game->Room->Containers[0].get();
    // A press and release over cup 0 clears NoGrabYet, and after that 600 quiet steps, ten
    // seconds, bring no first hint.
    Tick(*game, cup->IntX(), cup->IntY() - 4, MouseLeft);
    Tick(*game, cup->IntX(), cup->IntY() - 4, 0);
    ASSERT_FALSE(game->NoGrabYet);
    for (int i = 0; i < 600; ++i)
        Tick(*game, 600, 460, 0);
    EXPECT_EQ(game->State, gsPlaying);
    cup->Water = cup->Capacity;
    Tick(*game, 600, 460, 0);
    EXPECT_EQ(game->State, gsHint);
    // The second hint marks the first as seen at once.
    EXPECT_EQ(Data.Tutorial, 1);
}

TEST_F(DrippenMainTest, TheClickThatEndsAHintActsInTheGameAsItsReplayWillSeeIt) {
    // The click that closes the hint is held on into play, over a cup: in the live game and in
    // its replay alike the first step after the hint takes the cup.
    Data.Tutorial = 0;
    auto game = Game(std::string(), 99);
    for (int i = 0; i < 420; ++i)
        Tick(*game, 600, 460, 0);
    ASSERT_EQ(game->State, gsHint);
    const TRainObject* cup = game->Room->Containers[4].get();
    const int32_t x = cup->IntX(), y = cup->IntY() - 4;
    for (int i = 0; i < 121; ++i)
        Tick(*game, x, y, 0);
    // The press that closes the hint is kept held over the cup for the next ten steps.
    Tick(*game, x, y, MouseLeft);
    ASSERT_EQ(game->State, gsPlaying);
    for (int i = 0; i < 10; ++i)
        Tick(*game, x, y, MouseLeft);
    EXPECT_EQ(game->Held, cup);
    const std::string file = (Folder / "hint.rrp").string();
    // SaveReplay returns false on success and true on failure.
    ASSERT_FALSE(game->SaveReplay(file));

    auto replay = Game(file);
    ASSERT_TRUE(replay->Playback);
    // The live clock did not run during the hint, so Frames counts only play steps, and the replay
    // has no hint; the same number of Process calls therefore brings the replay to the same point.
    for (uint32_t i = 0; i < game->Clock->Frames; ++i)
        replay->Process();
    EXPECT_EQ(replay->Held, replay->Room->Containers[4].get());
    EXPECT_EQ(replay->Clock->Frames, game->Clock->Frames);
}

// ---- recording -----------------------------------------------------------------------------------

TEST_F(DrippenMainTest, TheFirstStepAtTheOriginExtendsTheInitialEmptyRun) {
    const struct {
        int32_t x, y;
        uint32_t buttons;
    } cases[] = {{0, 0, 0}, {5, 7, 0}, {0, 0, MouseLeft}};
    for (const auto& c : cases) {
        auto game = Game();
        Tick(*game, c.x, c.y, c.buttons);
        const TReplayData replay = game->Recording();
        ASSERT_EQ(replay.Runs.size(), 1u) << c.x << "," << c.y;
        // Each case ends with one run of Count 0, so the first step overwrites the empty run
        // whatever its position or buttons.
        EXPECT_EQ(replay.Runs[0], (TRainRecord{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                                               static_cast<uint16_t>(c.buttons), 0}));
    }
}

TEST_F(DrippenMainTest, StillForAHundredStepsThenMovedForOne) {
    auto game = Game(std::string(), 31);
    // 100 identical steps make one run with Count 99, Count being the repeats after its first
    // step, and the moved step opens a run with Count 0.
    for (int i = 0; i < 100; ++i)
        Tick(*game, 300, 400, 0);
    Tick(*game, 301, 400, 0);
    const std::string file = (Folder / "moved.rrp").string();
    ASSERT_FALSE(game->SaveReplay(file));
    TReplayData replay;
    ASSERT_EQ(ReadReplayFile(file, replay), leNone);
    EXPECT_EQ(replay.Seed, 31u);
    EXPECT_EQ(replay.Runs, (std::vector<TRainRecord>{{300, 400, 0, 99}, {301, 400, 0, 0}}));
    // 32 bytes: the 12 of the header and seed, as in the empty file below, plus 10 for each of the
    // two runs.
    EXPECT_EQ(std::filesystem::file_size(file), 32u);
}

TEST_F(DrippenMainTest, AGameWithoutMovementIsOneRun) {
    auto game = Game();
    for (int i = 0; i < 500; ++i)
        Tick(*game, 250, 250, 0);
    const TReplayData replay = game->Recording();
    // 500 still steps give a single run with Count 499.
    EXPECT_EQ(replay.Runs, (std::vector<TRainRecord>{{250, 250, 0, 499}}));
}

TEST_F(DrippenMainTest, SavingFailsForAFileThatCannotBeMadeAndTriesTheSameRunsAgain) {
    auto game = Game();
    Tick(*game, 10, 10, 0);
    Tick(*game, 20, 10, 0);
    // The failed save leaves CurrentRun null, yet the second save writes both runs, so a failure
    // loses none of the recorded runs.
    EXPECT_TRUE(game->SaveReplay((Folder / "none" / "game.rrp").string()));
    EXPECT_EQ(game->CurrentRun, nullptr);
    const std::string file = (Folder / "game.rrp").string();
    ASSERT_FALSE(game->SaveReplay(file));
    TReplayData replay;
    ASSERT_EQ(ReadReplayFile(file, replay), leNone);
    EXPECT_EQ(replay.Runs, (std::vector<TRainRecord>{{10, 10, 0, 0}, {20, 10, 0, 0}}));
}

// ---- playback ------------------------------------------------------------------------------------

TEST_F(DrippenMainTest, PlaybackFeedsTheRunsStepByStepAndConsumesThem) {
    TReplayData recorded;
    recorded.Seed = 5;
    // The last run has a negative Count.
    recorded.Runs = {{10, 20, 0, 2}, {30, 40, MouseLeft, 0}, {50, 60, 0, -7}};
    const std::string file = (Folder / "runs.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    auto game = Game(file);
    ASSERT_TRUE(game->Playback);
    EXPECT_EQ(game->GameSeed, 5u);
    EXPECT_TRUE(Data.ReplayMode);
    EXPECT_EQ(game->CurrentRun, nullptr);

    const struct {
        int32_t x, y;
        uint32_t buttons, pressed;
    } steps[] = {{10, 20, 0, 0}, {10, 20, 0, 0}, {10, 20, 0, 0},
                 {30, 40, 2, 2}, {50, 60, 0, 0}, {50, 60, 0, 0}};
    for (const auto& s : steps) {
        game->Process();
        EXPECT_EQ(Data.MouseX, s.x);
        EXPECT_EQ(Data.MouseY, s.y);
        EXPECT_EQ(Data.Buttons, s.buttons);
        EXPECT_EQ(Data.Pressed, s.pressed);
    }
    EXPECT_EQ(game->Cursor, 3u);
    // A replay is not saved again.
    EXPECT_TRUE(game->SaveReplay((Folder / "again.rrp").string()));
}

TEST_F(DrippenMainTest, TheTwelveByteFilePlaysTheLastReportedPointerUntilTheRoomIsLost) {
    TReplayData recorded;
    recorded.Seed = 12;
    const std::string file = (Folder / "empty.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    ASSERT_EQ(std::filesystem::file_size(file), 12u);
    // The raw values stand for the pointer the platform last reported; with no runs to play,
    // playback feeds these on every step.
    Data.RawX = 123;
    Data.RawY = 321;
    Data.RawButtons = 0;
    Data.Tutorial = 0; // no hint in a replay, however new the player
    auto game = Game(file);
    ASSERT_TRUE(game->Playback);
    // Up to 200000 steps let the room be lost on its own, and no hint may open during a replay.
    for (int i = 0; i < 200000 && game->State != gsGameOver; ++i) {
        game->Process();
        ASSERT_NE(game->State, gsHint);
        ASSERT_EQ(Data.MouseX, 123);
        ASSERT_EQ(Data.MouseY, 321);
    }
    EXPECT_EQ(game->State, gsGameOver);
    // Reaching game over clears ReplayMode.
    EXPECT_FALSE(Data.ReplayMode);
}

TEST_F(DrippenMainTest, ShiftFastForwardsOnlyAReplay) {
    TReplayData recorded;
    recorded.Seed = 3;
    const std::string file = (Folder / "ff.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    // The key state array is indexed by SDL scancode, and DikToSdlScancode maps each DirectInput
    // code into it.
    std::vector<uint8_t> keys(512, 0);
    TPowerInput input;
    ASSERT_EQ(input.Initialize(), 0);
    TDrippenServices services = Services();
    services.Input = &input;

    const struct {
        bool replay;
        int32_t key; // DirectInput scan code held, 0 none
        uint32_t steps;
    } cases[] = {{true, 0, 1},
                 {true, KeyLeftShift, 5},
                 {true, KeyRightShift, 5},
                 {true, 29, 1},
                 {false, KeyLeftShift, 1}};
    for (const auto& c : cases) {
        std::fill(keys.begin(), keys.end(), 0);
        if (c.key != 0)
            keys[static_cast<size_t>(DikToSdlScancode(c.key))] = 1;
        input.UpdateFrom(keys.data(), static_cast<int32_t>(keys.size()));
        TDrippenMain game(c.replay ? file : std::string(), services, 1);
        game.Process();
        EXPECT_EQ(game.Clock->Frames, c.steps) << c.replay << " key " << c.key;
    }
    input.Finalize();
}

TEST_F(DrippenMainTest, FilesThatCannotBePlayedLeaveTheSceneDisabled) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;
    } cases[] = {
        {"wrong magic", {'R', 'A', 'I', 'X', '0', '0', '0', '1', 1, 2, 3, 4}, leInvalidData},
        {"wrong version", {'R', 'A', 'I', 'N', '0', '0', '0', '2', 1, 2, 3, 4}, leWrongVersion},
        {"seed cut short", {'R', 'A', 'I', 'N', '0', '0', '0', '1', 1, 2}, leInvalidData},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = Folder / "bad.rrp";
        WriteBytes(file, c.bytes);
        auto game = Game(file.string());
        EXPECT_EQ(game->LoadError, c.error) << c.what;
        EXPECT_FALSE(game->ProcessEnabled) << c.what;
        EXPECT_FALSE(game->RenderEnabled) << c.what;
        EXPECT_FALSE(Data.ReplayMode) << c.what;
        // A disabled scene's Process does nothing, so the clock stays at 0.
        game->Process();
        EXPECT_EQ(game->Clock->Frames, 0u) << c.what;
    }
    // A folder in place of the file: there, but not readable.
    auto game = Game(Folder.string());
    EXPECT_EQ(game->LoadError, leUnreadable);
    EXPECT_FALSE(game->ProcessEnabled);
    EXPECT_TRUE(Modal.Calls.empty());
}

TEST_F(DrippenMainTest, AMissingFileIsReportedAndALiveGameStarts) {
    const std::string file = (Folder / "gone.rrp").string();
    auto game = Game(file, 8);
    ASSERT_EQ(Modal.Calls.size(), 1u);
    // A missing file gives one message window naming the path, shown while the timer was paused,
    // with the timer running again afterwards; the scene then falls back to a live game with the
    // given seed, and that game records its steps.
    EXPECT_EQ(Modal.Calls[0].Text, "ファイル" + file + "が存在しません。");
    EXPECT_FALSE(Modal.Calls[0].Timer.MayProcess);
    EXPECT_TRUE(Timer.MayProcess());
    EXPECT_EQ(game->LoadError, leNone);
    EXPECT_TRUE(game->ProcessEnabled);
    EXPECT_FALSE(game->Playback);
    EXPECT_FALSE(Data.ReplayMode);
    EXPECT_EQ(game->GameSeed, 8u);
    Tick(*game, 40, 50, 0);
    EXPECT_EQ(game->Recording().Runs.size(), 1u);
}

TEST_F(DrippenMainTest, AReplayFreedBeforeItsGameOverGivesTheMouseBack) {
    TReplayData recorded;
    const std::string file = (Folder / "short.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    {
        // Destroying a replay game before its game over still clears ReplayMode.
        auto game = Game(file);
        game->Process();
        EXPECT_TRUE(Data.ReplayMode);
    }
    EXPECT_FALSE(Data.ReplayMode);
}

// ---- game over -----------------------------------------------------------------------------------

TEST_F(DrippenMainTest, TheGameOverTimeText) {
    const struct {
        uint32_t frames;
        const char* text;
    } cases[] = {
        {61 * 3600 + 2 * 60 + 30, "61'02\"50"},
        {99 * 3600, "00'00\"00"},
        {100 * 3600 + 61, "01'01\"01"},
        {3599, "00'59\"98"},
    };
    for (const auto& c : cases) {
        auto game = Game();
        // LoseNow advances the clock one frame, so Frames is set one short of the case.
        game->Clock->Frames = c.frames - 1;
        LoseNow(*game);
        EXPECT_EQ(game->Clock->Frames, c.frames);
        EXPECT_EQ(game->ResultText->Text(), c.text) << c.frames;
        // The result text is placed at 192,280 and stays hidden until the player clicks during the
        // slide.
        EXPECT_EQ(game->ResultText->IntX(), 192);
        EXPECT_EQ(game->ResultText->IntY(), 280);
        EXPECT_FALSE(game->ResultText->Visible);
        EXPECT_FALSE(game->Clock->Running);
    }
}

TEST_F(DrippenMainTest, TheGameOverSlideIgnoresClicksUntilThePressLetteringIsThere) {
    TReplayData recorded;
    recorded.Seed = 9;
    const std::string file = (Folder / "over.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    auto game = Game(file);
    game->Process();
    // The cooldown is set before GameOver so the game-over step picks it up as the voice delay.
    game->Room->ComplaintCooldown = 40;
    game->Room->GameOver = true;
    game->Process();
    ASSERT_EQ(game->State, gsGameOver);
    EXPECT_EQ(game->VoiceDelay, 40 - 1); // the step's own Move counted one down
    // Start of the slide: the complaint at y 640, both signs above the top edge, and the game-over
    // sign centred for its 356-pixel width.
    EXPECT_EQ(game->Complaint->Y, 640.0f);
    EXPECT_EQ(game->GameOverSign->IntY(), -134);
    EXPECT_EQ(game->GameOverSign->IntX(), 320 - 356 / 2);
    EXPECT_EQ(game->PressSign->IntY(), -23);
    const uint32_t frames = game->Clock->Frames;

    // Clicking every other tick all through the slide: no effect until step 3.
    Sounds.clear();
    int32_t ticks = 0;
    // The 200-tick cap stops the loop if the slide never reaches step 3.
    while (game->OverStep < 3 && ticks < 200) {
        Tick(*game, 300, 300, ticks % 2 == 0 ? MouseLeft : 0);
        ++ticks;
        ASSERT_FALSE(game->Finished);
    }
    // 31 ticks of the complaint, 31 of the pause, 17 of the lettering.
    ASSERT_EQ(ticks, 31 + 31 + 17);
    EXPECT_NEAR(game->Complaint->Y, 0.0f, 0.01f);
    EXPECT_NEAR(game->GameOverSign->Y, 96.0f, 0.01f);
    EXPECT_EQ(game->PressSign->IntY(), 400);
    // The clock does not advance during the slide.
    EXPECT_EQ(game->Clock->Frames, frames);
    EXPECT_EQ(std::count(Sounds.begin(), Sounds.end(), SlotLastVoice), 1);
    EXPECT_TRUE(InTable(*game, 0, game->PressSign.get()));
    EXPECT_TRUE(InTable(*game, 0, game->ResultText.get()));
    EXPECT_FALSE(Data.ReplayMode);

    // The last tick of the slide pressed the button; held on, it is no click. A new press is, and
    // a replay then just ends.
    Tick(*game, 300, 300, MouseLeft);
    EXPECT_TRUE(game->ResultText->Visible);
    EXPECT_EQ(game->OverStep, 3);
    Tick(*game, 300, 300, 0);
    EXPECT_FALSE(game->Finished);
    // A fresh press moves to step 4, and a replay then finishes without opening any window.
    Tick(*game, 300, 300, MouseLeft);
    EXPECT_EQ(game->OverStep, 4);
    EXPECT_TRUE(game->Finished);
    EXPECT_TRUE(Modal.Calls.empty());
}

TEST_F(DrippenMainTest, TheLastVoiceWaitsForTheComplaintCooldown) {
    auto game = Game();
    Tick(*game, 600, 460, 0);
    // Cooldown 11 becomes VoiceDelay 10 once the game-over step has counted one down; the voice
    // plays on the eleventh tick after that and only once, and -1 marks it as played.
    game->Room->ComplaintCooldown = 11;
    LoseNow(*game);
    ASSERT_EQ(game->VoiceDelay, 10);
    Sounds.clear();
    for (int i = 0; i < 10; ++i)
        Tick(*game, 600, 460, 0);
    EXPECT_TRUE(Sounds.empty());
    Tick(*game, 600, 460, 0);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SlotLastVoice});
    EXPECT_EQ(game->VoiceDelay, -1);
    for (int i = 0; i < 50; ++i)
        Tick(*game, 600, 460, 0);
    EXPECT_EQ(Sounds.size(), 1u);
}

TEST_F(DrippenMainTest, TheRestOfAFastForwardedTickIsDroppedAtTheGameOver) {
    TReplayData recorded;
    const std::string file = (Folder / "end.rrp").string();
    ASSERT_TRUE(WriteReplayFile(file, recorded));
    std::vector<uint8_t> keys(512, 0);
    // Left Shift is held, so each Process of this replay runs 5 steps.
    keys[static_cast<size_t>(DikToSdlScancode(KeyLeftShift))] = 1;
    TPowerInput input;
    ASSERT_EQ(input.Initialize(), 0);
    input.UpdateFrom(keys.data(), static_cast<int32_t>(keys.size()));
    TDrippenServices services = Services();
    services.Input = &input;
    TDrippenMain game(file, services, 1);
    game.Process();
    ASSERT_EQ(game.Clock->Frames, 5u);
    game.Room->GameOver = true;
    // Once the room is lost, the first of the five steps reaches game over and the other four are
    // dropped, so Frames reaches only 6.
    game.Process();
    EXPECT_EQ(game.Clock->Frames, 6u);
    EXPECT_EQ(game.State, gsGameOver);
    input.Finalize();
}

} // namespace
