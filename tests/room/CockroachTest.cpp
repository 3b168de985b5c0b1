/*
 * Tests the cockroach of TRainRoom. After InitCockroach it waits hidden for a random number of
 * Move steps, then spawns at a white point of its map on the left or right screen edge. It walks
 * with a random turn each step and can pause once, and it hides with a new wait when it leaves the
 * white band or its area. PickAt squashes it for minus five on the counter and a sound. The
 * fixture's scripted Rand feeds draws in order and records each modulus, so tests check both the
 * outcomes and how many numbers each step drew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "room/CockroachHeading.h"
#include "room/RainCounter.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "tests/room/RoomTestSupport.h"

namespace {

// The game's walking area: the band of screen rows 98..286.
const TRect GameArea{0, 98, 640, 287};

class TCockroachTest : public TRoomFixture {
protected:
    // The map image's white points mark where the cockroach may spawn and walk.
    TRainRoom& MakeRoomWithCockroach() {
        MakeRoom();
        Room->InitCockroach(Images.Items(TestGokiImage), Images.Items(TestGokiMapImage), GameArea);
        return *Room;
    }

    // A cockroach walking at (X, Y) with the given heading and pause state.
    TPowerSprite& Walking(int32_t X, int32_t Y, int32_t Angle, int32_t Timer) {
        TPowerSprite& goki = *Room->Cockroach;
        goki.SetIntX(X);
        goki.SetIntY(Y);
        goki.Angle = Angle;
        goki.Visible = true;
        goki.Moving = true;
        // Timer 0 leaves the one pause still possible; -1 means it is used up.
        Room->CockroachTimer = Timer;
        return goki;
    }
};

TEST_F(TCockroachTest, SetUpMakesItHiddenAndAliveWithOneDraw) {
    Rand->Script = {599};
    TRainRoom& room = MakeRoomWithCockroach();
    EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>{600});
    // The wait is the draw plus 180: 599 gives 779, and the 2 in the next test gives 182.
    EXPECT_EQ(room.CockroachRespawn, 779);
    EXPECT_EQ(room.CockroachTimer, 0);
    EXPECT_EQ(room.CockroachStep, 0);
    EXPECT_EQ(room.CockroachArea, GameArea);
    ASSERT_NE(room.Cockroach, nullptr);
    EXPECT_FALSE(room.Cockroach->Visible);
    EXPECT_TRUE(room.Cockroach->Moving);
    EXPECT_EQ(room.Cockroach->Parent, nullptr); // the bounce does not move it
    // Offsets of -8 put the sprite's centre on its position.
    EXPECT_EQ(room.Cockroach->IntOffsetX(), -8);
    EXPECT_EQ(room.Cockroach->IntOffsetY(), -8);
}

TEST_F(TCockroachTest, WaitsThenSpawnsFromAWhitePointOnAScreenEdge) {
    Rand->Script = {2}; // first wait: 182 steps
    TRainRoom& room = MakeRoomWithCockroach();
    Rand->Forget();
    for (int step = 0; step < 182; ++step)
        room.Move();
    EXPECT_EQ(room.CockroachRespawn, 0);
    EXPECT_TRUE(Rand->Draws.empty());
    // Attempts: (side, y) with y = raw % 189 + 98; white only for screen y 150..259.
    Rand->Script = {0, 0, 1, 170, 1, 100};
    room.Cockroach->PatternIndex = 2;
    // Attempt one: left side, y 98, not white. Attempt two: right side, y 268, past 259. Attempt
    // three: right side, y 198, white, so it appears at x 639 facing 180.
    room.Move();
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{2, 189, 2, 189, 2, 189}));
    const TPowerSprite& goki = *room.Cockroach;
    EXPECT_TRUE(goki.Visible);
    EXPECT_TRUE(goki.Moving);
    EXPECT_EQ(goki.IntX(), 639);
    EXPECT_EQ(goki.IntY(), 198);
    EXPECT_EQ(goki.Angle, 180);
    EXPECT_EQ(goki.PatternIndex, 2); // left as it was until the first walk step
    EXPECT_EQ(room.CockroachTimer, 0);

    // From the left edge it heads right and a little up.
    Rand->Forget();
    room.Cockroach->Visible = false;
    // Side 0 with y 198 puts it on x 0, facing 48.
    Rand->Script = {0, 100};
    room.Move();
    EXPECT_EQ(room.Cockroach->IntX(), 0);
    EXPECT_EQ(room.Cockroach->Angle, 48);
}

TEST_F(TCockroachTest, WithoutWhiteOnTheEdgesEveryStepDrawsAHundredNumbers) {
    MakeRoom();
    // This map has no white on either edge, so every attempt fails. Fifty attempts of two draws
    // each give the hundred numbers each step.
    Room->InitCockroach(Images.Items(TestGokiImage), Images.Items(TestRoomMapImage), GameArea);
    Room->CockroachRespawn = 0;
    for (int step = 0; step < 3; ++step) {
        Rand->Forget();
        Room->Move();
        EXPECT_EQ(Rand->Draws.size(), 100u);
        EXPECT_FALSE(Room->Cockroach->Visible);
        EXPECT_EQ(Room->CockroachRespawn, 0);
    }
}

TEST_F(TCockroachTest, WalksTurnsAndPausesOnce) {
    TRainRoom& room = MakeRoomWithCockroach();
    TPowerSprite& goki = Walking(300, 200, 64, 0);
    Rand->Forget();
    // No pause (20 of 1000 or more), then turn by (2 − 1) × 3.
    Rand->Script = {20, 2};
    room.Move();
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{1000, 3}));
    // A step moves 3 pixels: X grows by sine and Y shrinks by cosine of the heading, on a 256-step
    // circle.
    EXPECT_EQ(goki.X, 300.0f + HeadingSin[64] * 3.0f);
    EXPECT_EQ(goki.Y, 200.0f + -HeadingCos[64] * 3.0f);
    EXPECT_NEAR(goki.X, 303.0f, 1e-5f); // heading 64 is straight right
    EXPECT_NEAR(goki.Y, 200.0f, 1e-5f);
    // Turn draw 2 gives +3, so 64 becomes 67.
    EXPECT_EQ(goki.Angle, 67);
    EXPECT_EQ(room.CockroachStep, 1);

    // A pause of 19 + 20 steps: standing still, no draws, then −1 and walking on for good.
    Rand->Forget();
    Rand->Script = {19, 19};
    const float x = goki.X;
    room.Move();
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{1000, 30}));
    // The second draw of 19 sets the timer to 38, which the next 38 moves count down to -1.
    EXPECT_EQ(room.CockroachTimer, 38);
    EXPECT_EQ(goki.X, x);
    Rand->Forget();
    for (int i = 0; i < 38; ++i)
        room.Move();
    EXPECT_TRUE(Rand->Draws.empty());
    EXPECT_EQ(room.CockroachTimer, -1);
    EXPECT_EQ(goki.X, x);
    Rand->Script = {0};
    room.Move();
    EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>{3}); // no pause chance any more
    EXPECT_NE(goki.X, x);
    // Turn draw 0 gives -3: 67 back to 64.
    EXPECT_EQ(goki.Angle, 64);

    // The walking picture alternates every four steps.
    EXPECT_EQ(room.CockroachStep, 41);
    // Every move counts, pauses included: 1 + 1 + 38 + 1 = 41, and 41 / 4 = 10 is even, so picture
    // 0.
    EXPECT_EQ(goki.PatternIndex, (41 / 4) & 1);
}

// The tables must equal sine and cosine computed in double from the float angle and rounded to
// float, bit for bit.
TEST(CockroachHeadingTest, EveryHeadingIsTheExactSineAndCosineRoundedToSingle) {
    for (int32_t angle = 0; angle < 256; ++angle) {
        const float a = static_cast<float>(angle) * 2.0f * std::numbers::pi_v<float> / 256.0f;
        EXPECT_EQ(HeadingSin[angle], static_cast<float>(std::sin(static_cast<double>(a)))) << angle;
        EXPECT_EQ(HeadingCos[angle], static_cast<float>(std::cos(static_cast<double>(a)))) << angle;
    }
}

TEST_F(TCockroachTest, HeadingWrapsAroundTheTurn) {
    TRainRoom& room = MakeRoomWithCockroach();
    const struct {
        int32_t angle;
        uint32_t turn;
        int32_t expected;
    } cases[] = {{255, 2, 2}, {254, 2, 1}, {1, 0, 254}, {3, 0, 0}, {100, 1, 100}};
    for (const auto& c : cases) {
        Walking(300, 200, c.angle, -1);
        Rand->Script = {c.turn};
        room.Move();
        EXPECT_EQ(room.Cockroach->Angle, c.expected) << c.angle;
    }
}

TEST_F(TCockroachTest, LeavingItsPathHidesItAliveWithANewWait) {
    TRainRoom& room = MakeRoomWithCockroach();
    const struct {
        const char* name;
        int32_t x, y;
    } cases[] = {
        {"off the white band", 300, 140}, {"right of the area", 640, 200}, {"above the area", 300, 97}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walking(c.x, c.y, 0, 0);
        Rand->Forget();
        Rand->Script = {10};
        room.Move();
        EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>{600});
        EXPECT_FALSE(room.Cockroach->Visible);
        EXPECT_TRUE(room.Cockroach->Moving);
        // One draw of 10 plus 180 gives the new wait of 190.
        EXPECT_EQ(room.CockroachRespawn, 190);
    }
}

// The table marks the squash window: dx from -23 to 23 and dy from -31 to 11 around the cockroach.
TEST_F(TCockroachTest, SquashWindowAroundTheCockroach) {
    // Click offsets from the cockroach at (300, 200).
    const struct {
        int32_t dx, dy;
        bool squashed;
    } cases[] = {{0, 0, true},    {23, 0, true},   {-23, 0, true},  {24, 0, false},
                 {-24, 0, false}, {0, -31, true},  {0, -32, false}, {0, 11, true},
                 {0, 12, false},  {23, -31, true}, {23, 11, true},  {-24, 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        TRainRoom& room = MakeRoomWithCockroach();
        Sounds.clear();
        Walking(300, 200, 0, 0);
        room.Counter->Value = 50;
        Rand->Forget();
        Rand->Script = {7};
        int32_t dx = 0, dy = 0;
        EXPECT_EQ(room.PickAt(300 + c.dx, 200 + c.dy, dx, dy), nullptr);
        if (c.squashed) {
            EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>{600});
            EXPECT_FALSE(room.Cockroach->Moving);
            EXPECT_EQ(room.Cockroach->PatternIndex, 2);
            EXPECT_EQ(room.CockroachTimer, 60);
            // Draw 7 plus 180 gives 187. The sound's pan is the click's x offset from 320 scaled
            // to plus or minus 100, e.g. dx -23 gives -7.
            EXPECT_EQ(room.CockroachRespawn, 187);
            EXPECT_EQ(room.Counter->Value, 45);
            EXPECT_EQ(Sounds, (std::vector<TSound>{{SlotCockroach, (300 + c.dx - 320) * 100 / 320}}));
        } else {
            EXPECT_TRUE(Rand->Draws.empty());
            EXPECT_TRUE(room.Cockroach->Moving);
            EXPECT_EQ(room.Counter->Value, 50);
            EXPECT_TRUE(Sounds.empty());
        }
    }
}

// The counter stops at 0 (3 - 5). A second click on the squashed cockroach costs nothing, draws
// nothing and plays no sound.
TEST_F(TCockroachTest, SquashedCockroachLiesThereASecondAndGivesMinusFiveOnce) {
    TRainRoom& room = MakeRoomWithCockroach();
    Walking(300, 200, 0, 0);
    room.Counter->Value = 3;
    int32_t dx = 0, dy = 0;
    room.PickAt(300, 200, dx, dy);
    EXPECT_EQ(room.Counter->Value, 0); // not below
    Rand->Forget();
    Sounds.clear();
    room.Counter->Value = 10;
    room.PickAt(300, 200, dx, dy);
    EXPECT_EQ(room.Counter->Value, 10);
    EXPECT_TRUE(Sounds.empty());
    EXPECT_TRUE(Rand->Draws.empty());
    const int32_t wait = room.CockroachRespawn;
    for (int step = 1; step <= 60; ++step) {
        room.Move();
        // It lies visible for 59 moves and disappears on the 60th, as the timer of 60 runs out.
        EXPECT_EQ(room.Cockroach->Visible, step < 60) << step;
    }
    EXPECT_EQ(room.CockroachRespawn, wait); // the wait starts once it is gone
    room.Move();
    EXPECT_EQ(room.CockroachRespawn, wait - 1);
    EXPECT_TRUE(Rand->Draws.empty());
}

TEST_F(TCockroachTest, HiddenButAliveCockroachCanBeSquashedUnseen) {
    TRainRoom& room = MakeRoomWithCockroach();
    // Before its first appearance it stands at (0, 0).
    room.Counter->Value = 20;
    int32_t dx = 0, dy = 0;
    // At (0, 0), an x offset of 24 misses and (23, 11) hits, so a cockroach that was never shown
    // can still be squashed: 20 drops to 15.
    EXPECT_EQ(room.PickAt(24, 0, dx, dy), nullptr);
    EXPECT_TRUE(room.Cockroach->Moving);
    EXPECT_EQ(room.PickAt(23, 11, dx, dy), nullptr);
    EXPECT_FALSE(room.Cockroach->Moving);
    EXPECT_FALSE(room.Cockroach->Visible);
    EXPECT_EQ(room.Counter->Value, 15);
    EXPECT_EQ(SoundSlots(), std::vector<int32_t>{SlotCockroach});
    room.Move();
    EXPECT_FALSE(room.Cockroach->Visible); // stays hidden

    // Walked off its area: hidden where it vanished, and squashable there.
    Walking(300, 140, 0, 0);
    room.Move();
    ASSERT_FALSE(room.Cockroach->Visible);
    // It vanished at (300, 140), so a click 10 rows below still falls inside its window: 15 drops
    // to 10.
    room.PickAt(300, 150, dx, dy);
    EXPECT_FALSE(room.Cockroach->Moving);
    EXPECT_EQ(room.Counter->Value, 10);
}

TEST_F(TCockroachTest, ContainerUnderTheClickIsTakenInsteadOfSquashing) {
    TRainRoom& room = MakeRoomWithCockroach();
    Walking(300, 200, 0, 0);
    TRainObject* cup = room.AddContainer(300, 210, 0);
    cup->State = csOnFloor;
    int32_t dx = 0, dy = 0;
    // A container on the floor under the click is returned instead, and the cockroach keeps
    // walking.
    EXPECT_EQ(room.PickAt(300, 200, dx, dy), cup);
    EXPECT_TRUE(room.Cockroach->Moving);
}

} // namespace
