#include <gtest/gtest.h>

#include <algorithm>

#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainRoom.h"
#include "tests/room/RoomTestSupport.h"

namespace {

class TRainTest : public TRoomFixture {
protected:
    std::unique_ptr<TRainFactory> Factory;

    TRainFactory& MakeFactory(int32_t Rows = 6, int32_t Limit = 100) {
        MakeRoom(Rows, Limit);
        Factory = std::make_unique<TRainFactory>(&Device, &Images, &Table, Room.get());
        return *Factory;
    }

    // One step of the game as far as the rain goes: the factory's update, then the table.
    void GameStep() {
        Factory->Update();
        ArrangeAndMove(Factory.get());
    }
};

TEST_F(TRainTest, FactoryStartsQuietAndDrawsNothing) {
    TRainFactory& f = MakeFactory();
    EXPECT_FALSE(f.Active);
    EXPECT_TRUE(f.Drops.empty());
    EXPECT_EQ(f.DripsBase, 50);
    EXPECT_EQ(f.LeakPeriod, 1200);
    EXPECT_EQ(f.LeakTimer, 180);
    EXPECT_EQ(f.DripsTimer, 3600);
    EXPECT_EQ(f.IntervalBase, 420);
    EXPECT_EQ(f.IntervalTimer, 500);
    EXPECT_TRUE(Rand->Draws.empty());
}

TEST_F(TRainTest, TimetableOfLeaksAndDifficulty) {
    TRainFactory& f = MakeFactory(6, -1); // no limit: the game never ends on its own
    f.Active = true;
    std::vector<int32_t> opened; // step at which each leak opened
    for (int32_t step = 1; step <= 20000; ++step) {
        const size_t before = f.Drops.size();
        f.Update();
        if (f.Drops.size() != before)
            opened.push_back(step);
        if (step == 499 || step == 500) {
            EXPECT_EQ(f.IntervalBase, step == 499 ? 420 : 419);
        }
        if (step == 3599 || step == 3600) {
            EXPECT_EQ(f.DripsBase, step == 3599 ? 50 : 49);
        }
    }
    ASSERT_EQ(opened.size(), 15u);
    for (size_t n = 0; n < opened.size(); ++n)
        EXPECT_EQ(opened[n], 180 + 1200 * static_cast<int32_t>(n)) << "leak " << n + 1;
    EXPECT_EQ(opened.back(), 16980);
    EXPECT_EQ(f.LeakTimer, 1200 - (20000 - 16980)); // runs on below zero
    EXPECT_EQ(f.DripsBase, 50 - 5);
    EXPECT_EQ(f.IntervalBase, 420 - 40);
    EXPECT_EQ(Room->LeakSpots.size(), 15u);
}

TEST_F(TRainTest, DifficultyStopsAtItsFloor) {
    TRainFactory& f = MakeFactory();
    f.Active = true;
    const struct {
        int32_t drips, interval, drips2, interval2;
    } cases[] = {{21, 61, 20, 60}, {20, 60, 20, 60}};
    for (const auto& c : cases) {
        f.DripsBase = c.drips;
        f.IntervalBase = c.interval;
        f.DripsTimer = 1;
        f.IntervalTimer = 1;
        f.LeakTimer = 100;
        f.Update();
        EXPECT_EQ(f.DripsBase, c.drips2);
        EXPECT_EQ(f.IntervalBase, c.interval2);
        EXPECT_EQ(f.DripsTimer, 3600);
        EXPECT_EQ(f.IntervalTimer, 500);
    }
}

TEST_F(TRainTest, InactiveFactoryOpensNothingButStepsItsFixedLeak) {
    TRainFactory& f = MakeFactory(1, -1);
    TRainDrop* leak = f.AddFixedLeak(506, 428, 500, 0, 10000, 120);
    for (int i = 0; i < 200; ++i)
        f.Update();
    EXPECT_EQ(f.Drops.size(), 1u);
    EXPECT_EQ(f.LeakTimer, 180);
    EXPECT_NE(leak->State, dsNextDrip);
    EXPECT_TRUE(Room->LeakSpots.empty()); // a fixed leak holds no spot
}

TEST_F(TRainTest, NewLeakDrawsCandidatesThenDripsThenFormingTime) {
    TRainFactory& f = MakeFactory();
    Room->LeakSpots.push_back({100, 2});
    // Raw values: x = raw % 592 + 24, row = raw % 6.
    Rand->Script = {
        0,   0, // x 24: not floor (the floor starts at 40)
        76,  2, // x 100 in row 2: on top of the spot there
        123, 2, // x 147 in row 2: 47 from it, too close
        281, 0, // x 305 in row 0: over the hole in the floor
        124, 2, // x 148 in row 2: 48 away, taken
        7,      // drips: 50 − 10 + 7
        33,     // forming time 360 + 33
    };
    f.AddLeak();
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{592, 6, 592, 6, 592, 6, 592, 6, 592, 6, 20, 60}));
    ASSERT_EQ(f.Drops.size(), 1u);
    const TRainDrop& d = *f.Drops[0];
    EXPECT_EQ(d.LeakX, 148);
    EXPECT_EQ(d.FloorY, 290); // row 2 centre: 190 + 80 + 20
    EXPECT_EQ(d.Lane, 3);     // 6 − 1 − 2
    EXPECT_EQ(d.FallHeight, 290 - (120 - 2 * 13 - 6));
    EXPECT_EQ(d.DripsLeft, 47);
    EXPECT_EQ(d.IntervalBase, 420);
    EXPECT_EQ(d.FormTimer, 393);
    EXPECT_EQ(d.Interval, 393);
    EXPECT_TRUE(d.Relocatable);
    EXPECT_TRUE(d.RandomInterval);
    EXPECT_FALSE(d.Visible);
    EXPECT_EQ(d.State, dsNextDrip);
    EXPECT_EQ(d.Parent, Room.get());
    EXPECT_EQ(d.Droplet->Parent, Room.get());
    EXPECT_EQ(d.Droplet->IntX(), 148);
    EXPECT_EQ(d.Droplet->IntY(), 290 - d.FallHeight);
    EXPECT_EQ(Room->LeakSpots.size(), 2u);
    EXPECT_EQ(Room->LeakSpots[1].X, 148);
    EXPECT_EQ(Room->LeakSpots[1].Row, 2);
    EXPECT_TRUE(Rand->Script.empty());
}

TEST_F(TRainTest, SpotsInOtherRowsMayShareAnX) {
    TRainFactory& f = MakeFactory();
    Room->LeakSpots.push_back({100, 2});
    Rand->Script = {76, 3, 0, 0};
    f.AddLeak();
    EXPECT_EQ(Rand->Moduli().size(), 4u);
    EXPECT_EQ(f.Drops[0]->LeakX, 100);
    EXPECT_EQ(f.Drops[0]->Lane, 2);
}

TEST_F(TRainTest, MovingLeakFreesItsSpotFirstAndMayComeBackToIt) {
    TRainFactory& f = MakeFactory();
    Rand->Script = {76, 2, 0, 0};
    f.AddLeak();
    TRainDrop* d = f.Drops[0].get();
    ASSERT_EQ(d->LeakX, 100);
    d->DripsLeft = 0;
    f.DripsBase = 5; // fewer than 10: only the random part counts
    f.IntervalBase = 61;
    Rand->Forget();
    Rand->Script = {76, 2, 3, 0};
    d->Move(); // next drip with no drips left: moves
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{592, 6, 20, 1}));
    EXPECT_EQ(d->LeakX, 100);
    EXPECT_EQ(Room->LeakSpots.size(), 1u);
    EXPECT_EQ(d->DripsLeft, 3 - 1); // the drip that starts now is counted
    EXPECT_EQ(d->IntervalBase, 61);
    EXPECT_EQ(d->FormTimer, 60);
    EXPECT_EQ(d->State, dsForming);
    EXPECT_EQ(d->IntY(), d->FloorY - d->FallHeight);
}

TEST_F(TRainTest, RemoveLeakSpotNeedsBothXAndRowCentre) {
    MakeRoom();
    Room->LeakSpots = {{100, 1}, {100, 2}, {100, 2}, {200, 2}};
    Room->RemoveLeakSpot(100, 250); // row 1 centre: 190 + 40 + 20
    Room->RemoveLeakSpot(100, 291); // no row has that centre
    Room->RemoveLeakSpot(0, 0);     // a new leak's place frees nothing
    Room->RemoveLeakSpot(100, 290); // only the first of two
    ASSERT_EQ(Room->LeakSpots.size(), 2u);
    EXPECT_EQ(Room->LeakSpots[0].X, 100);
    EXPECT_EQ(Room->LeakSpots[1].X, 200);
}

TEST_F(TRainTest, FormingTimeRanges) {
    TRainFactory& f = MakeFactory();
    const struct {
        int32_t base;
        uint32_t script;
        std::vector<uint32_t> moduli;
        int32_t form;
    } cases[] = {
        {420, 59, {60}, 419}, {420, 0, {60}, 360}, {90, 29, {30}, 89}, {90, 0, {30}, 60},
        {61, 5, {1}, 60},     {60, 0, {}, 60},     {30, 0, {}, 60},
    };
    TRainDrop drop(&f);
    for (const auto& c : cases) {
        Rand->Forget();
        Rand->Script = {c.script};
        drop.IntervalBase = c.base;
        drop.ChooseInterval();
        EXPECT_EQ(Rand->Moduli(), c.moduli) << c.base;
        EXPECT_EQ(drop.FormTimer, c.form) << c.base;
        EXPECT_EQ(drop.Interval, c.form) << c.base;
        Rand->Script.clear();
    }
    drop.RandomInterval = false;
    drop.IntervalBase = 120;
    Rand->Forget();
    drop.ChooseInterval();
    EXPECT_TRUE(Rand->Draws.empty());
    EXPECT_EQ(drop.FormTimer, 120);
}

TEST_F(TRainTest, DropletGrowsThroughItsPatterns) {
    TRainFactory& f = MakeFactory(1, -1);
    TRainDrop* d = f.AddFixedLeak(200, 300, 200, 0, 10000, 400);
    d->Move(); // next drip
    ASSERT_EQ(d->State, dsForming);
    ASSERT_EQ(d->FormTimer, 400);
    int32_t firstOne = -1, firstTwo = -1;
    while (d->State == dsForming) {
        const int32_t timer = d->FormTimer;
        d->Move();
        if (d->Droplet->PatternIndex == 1 && firstOne < 0)
            firstOne = timer;
        if (d->Droplet->PatternIndex == 2 && firstTwo < 0)
            firstTwo = timer;
        // The drop shows only once the forming time has run out.
        EXPECT_EQ(d->Visible, timer == 0);
    }
    EXPECT_EQ(firstOne, 280);
    EXPECT_EQ(firstTwo, 160);
    EXPECT_EQ(d->Droplet->PatternIndex, 0); // back to small as the drop leaves
    EXPECT_TRUE(d->Visible);
}

TEST_F(TRainTest, DropFallsLandsAndWetsOrIsCaught) {
    const struct {
        const char* name;
        int32_t limit;
        bool container;
        std::vector<int32_t> slots;
        int32_t wetness;
    } cases[] = {
        {"game floor", 100, false, {SlotTatami}, 1},
        {"title floor", -1, false, {SlotTatamiQuiet}, 1},
        {"caught", 100, true, {SlotCatchCup + 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRainFactory& f = MakeFactory(6, c.limit);
        Rand->Script = {76, 2, 0, 0};
        f.AddLeak(); // x 100, floor y 290, lane 3
        TRainDrop* d = f.Drops[0].get();
        if (c.container)
            StandingContainer(3, 110, 3);
        d->Move();
        d->FormTimer = 0;
        d->Move(); // leaves the ceiling
        ASSERT_EQ(d->State, dsFalling);
        ASSERT_TRUE(d->Visible);
        const float startY = d->Y;
        float speed = 0.0f, y = startY;
        int32_t fallSteps = 0;
        Sounds.clear();
        while (d->State == dsFalling) {
            d->Move();
            ++fallSteps;
            speed = speed + 0.2f;
            y = y + speed;
            if (d->State == dsFalling) {
                // Still drawn while the bottom has not passed the floor point.
                EXPECT_TRUE(d->Visible);
                EXPECT_EQ(d->Y, y);
                EXPECT_LE(y + static_cast<float>(TestDropHeight), 290.0f);
            }
        }
        EXPECT_GT(y + static_cast<float>(TestDropHeight), 290.0f);
        EXPECT_FALSE(d->Visible);
        EXPECT_EQ(d->IntY(), 290);
        EXPECT_EQ(d->State, dsNextDrip);
        EXPECT_EQ(SoundSlots(), c.slots);
        EXPECT_EQ(Room->Counter->Value, c.wetness);
        EXPECT_EQ(Room->Stains.size(), c.wetness == 1 ? 1u : 0u);
        if (c.wetness == 1) {
            EXPECT_EQ(Room->Stains[0]->IntX(), 100);
            EXPECT_EQ(Room->Stains[0]->IntY(), 290);
        }
    }
}

TEST_F(TRainTest, DropOutsideTheContainersWidthWetsTheFloor) {
    TRainFactory& f = MakeFactory();
    Rand->Script = {76, 2, 0, 0};
    f.AddLeak();
    StandingContainer(0, 110, 3); // catches 101..119 only
    TRainDrop* d = f.Drops[0].get();
    d->Move();
    d->FormTimer = 0;
    d->Move();
    ASSERT_EQ(d->State, dsFalling);
    while (d->State == dsFalling)
        d->Move();
    EXPECT_EQ(Room->Counter->Value, 1);
    EXPECT_EQ(Room->Containers[0]->Water, 0);
}

TEST_F(TRainTest, EveryDropStepsTwicePerGameStep) {
    // The title's pace of 120: as a random one it would draw from 60..119 for every drip.
    TRainFactory& f = MakeFactory(1, -1);
    TRainDrop* d = f.AddFixedLeak(200, 300, 200, 0, 10000, 120);
    // Set up like any leak: its drips, then a forming time that the fixed pace overrides.
    EXPECT_EQ(Rand->Moduli(), (std::vector<uint32_t>{20, 60}));
    GameStep(); // next drip, then one forming step
    EXPECT_EQ(d->State, dsForming);
    EXPECT_EQ(d->FormTimer, 119);
    GameStep();
    EXPECT_EQ(d->FormTimer, 117);
    EXPECT_EQ(Table.LayerObjects(0), std::vector<TGameObject*>{d});
    // A fixed leak draws nothing more, and drips on past its count at the same place and pace.
    // With no wetness limit every drop on the floor costs one draw of the neighbour's mood
    // (rand mod 20, too dry for anything more), and nothing else draws.
    d->DripsLeft = 0;
    for (int i = 0; i < 1000; ++i)
        GameStep();
    const int32_t landed = Room->Counter->Value;
    EXPECT_GE(landed, 5);
    std::vector<uint32_t> expected{20, 60};
    expected.insert(expected.end(), static_cast<size_t>(landed), 20u);
    EXPECT_EQ(Rand->Moduli(), expected);
    EXPECT_LE(d->DripsLeft, -landed);
    EXPECT_EQ(d->Interval, 120);
    EXPECT_EQ(d->LeakX, 200);
}

} // namespace
