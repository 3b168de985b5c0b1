/*
 * Tests the room's containers on the fixture's room: catching drops and overflowing, pouring out
 * of the window or onto the floor, picking one under the mouse, carrying and releasing it, falling
 * until it lands, and settling on the shelf. Every test starts with MakeRoom. Most checks compare
 * the recorded sounds with their slot and pan, where the pan is (x − 320) × 100 / 320.
 */
#include <gtest/gtest.h>

#include "room/RainCounter.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "tests/room/RoomTestSupport.h"

namespace {

using TContainerTest = TRoomFixture;

// A cup (kind 0) holds 8. Drops 1–8 are caught and sound the cup catch; drops 9 and 10 report
// false and sound the overflow. Water still counts up to 10, and the pattern goes from 1 up to 4
// when full, then 5 on overflow.
TEST_F(TContainerTest, CupFillsThroughItsPatternsThenOverflowsOntoTheFloor) {
    MakeRoom();
    TRainObject* cup = StandingContainer(0, 100, 2);
    const int32_t patterns[] = {1, 2, 2, 3, 3, 4, 4, 4, 5, 5};
    for (int32_t drop = 1; drop <= 10; ++drop) {
        Sounds.clear();
        const bool caught = Room->CatchDrop(100, 2);
        EXPECT_EQ(cup->Water, drop);
        EXPECT_EQ(cup->PatternIndex, patterns[drop - 1]) << drop;
        EXPECT_EQ(caught, drop <= 8) << drop;
        // Pan of x 100: (100 − 320) × 100 / 320 = −68.
        EXPECT_EQ(Sounds, (std::vector<TSound>{{drop <= 8 ? SlotCatchCup : SlotOverflow, -68}})) << drop;
    }
}

// The capacities are 8, 12, 15 and 20, with pictures 5 to 8 by kind. A full container shows
// pattern 4 and its last catch sounds SlotCatchCup + kind. One more drop is refused and shows
// pattern 5.
TEST_F(TContainerTest, EachKindHoldsItsCapacityAndSoundsItsOwnCatch) {
    MakeRoom();
    const int32_t capacities[] = {8, 12, 15, 20};
    for (uint8_t kind = 0; kind < 4; ++kind) {
        TRainObject* c = StandingContainer(kind, 100 + 100 * kind, 1);
        EXPECT_EQ(c->Capacity, capacities[kind]);
        EXPECT_EQ(c->Image, Images.Items(5 + kind));
        for (int32_t i = 0; i < capacities[kind]; ++i)
            ASSERT_TRUE(Room->CatchDrop(c->IntX(), 1)) << int(kind) << " drop " << i + 1;
        EXPECT_EQ(c->PatternIndex, 4);
        EXPECT_EQ(Sounds.back().Slot, SlotCatchCup + kind);
        EXPECT_FALSE(Room->CatchDrop(c->IntX(), 1));
        EXPECT_EQ(c->PatternIndex, 5);
    }
}

// Both edges are outside: for a container spanning 90..110, x 90 and x 110 miss, and so does any
// other lane.
TEST_F(TContainerTest, CatchesOnlyStrictlyInsideItsWidthInItsLaneOnTheFloor) {
    MakeRoom();
    StandingContainer(0, 100, 2); // 20 wide: catches x 91..109
    const struct {
        int32_t x, lane;
        bool caught;
    } cases[] = {{90, 2, false},  {91, 2, true},   {100, 2, true}, {109, 2, true},
                 {110, 2, false}, {100, 1, false}, {100, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Room->CatchDrop(c.x, c.lane), c.caught) << c.x << " lane " << c.lane;

    // The same centred drop is refused in each of these states, so only a container standing on
    // the floor catches.
    for (uint8_t state : {csReleased, csFalling, csOnShelf, csHeld}) {
        Room->Containers[0]->State = state;
        EXPECT_FALSE(Room->CatchDrop(100, 2)) << int(state);
    }
}

// The first container, already holding 8, overflows on the 9th drop and the call returns false.
// The second, which has room, gets nothing.
TEST_F(TContainerTest, OnlyTheFirstContainerThereIsTried) {
    MakeRoom();
    TRainObject* first = StandingContainer(0, 100, 2);
    TRainObject* second = StandingContainer(3, 100, 2);
    first->AddWater(8);
    EXPECT_FALSE(Room->CatchDrop(100, 2));
    EXPECT_EQ(first->Water, 9);
    EXPECT_EQ(second->Water, 0);
}

// Pouring an empty cup makes no sound at all. Over the window, 9 units of water sound the pour at
// the mouse, (480 − 320) × 100 / 320 = 50, and the cup is emptied back to pattern 0 without
// wetting anything.
TEST_F(TContainerTest, PouringEmptyOrOutOfTheWindowAddsNoWetness) {
    MakeRoom();
    Data.MouseX = 480;
    TRainObject* cup = Room->AddContainer(450, 150, 0); // over the window
    cup->State = csHeld;
    Room->Pour(cup);
    EXPECT_TRUE(Sounds.empty());

    cup->AddWater(9);
    Room->Pour(cup);
    EXPECT_EQ(Sounds, (std::vector<TSound>{{SlotPour, 50}})); // at the mouse, not the cup
    EXPECT_EQ(Room->Counter->Value, 0);
    EXPECT_EQ(cup->Water, 0);
    EXPECT_EQ(cup->PatternIndex, 0);
    EXPECT_TRUE(Room->Stains.empty());
}

TEST_F(TContainerTest, PouringElsewhereWetsTheFirstFloorRowBelow) {
    const struct {
        const char* name;
        int32_t x, y;
        bool wets;
        int32_t stainY;
    } cases[] = {
        {"above the floor", 100, 150, true, 210}, // first floor point y 190: row 0, centre 210
        {"on the floor", 100, 300, true, 290},    // y 300 lies in lane 3 (ground 310)
        {"beside the floor", 20, 300, false, 0},  // nothing below but wall: nothing happens
        {"below the screen", 100, 480, false, 0}, // reads past the map's last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRoom();
        Sounds.clear();
        Data.MouseX = 320;
        TRainObject* cup = Room->AddContainer(c.x, c.y, 0);
        cup->State = csHeld;
        cup->AddWater(9);
        // When the floor below is reached, the counter rises by the 9 units poured and one stain
        // appears at the cup's x. Both sounds have pan 0 because the mouse is at 320.
        Room->Pour(cup);
        EXPECT_EQ(cup->Water, 0);
        if (c.wets) {
            EXPECT_EQ(Sounds, (std::vector<TSound>{{SlotPour, 0}, {SlotTatami, 0}}));
            EXPECT_EQ(Room->Counter->Value, 9);
            ASSERT_EQ(Room->Stains.size(), 1u);
            EXPECT_EQ(Room->Stains[0]->IntX(), c.x);
            EXPECT_EQ(Room->Stains[0]->IntY(), c.stainY);
        } else {
            EXPECT_TRUE(Sounds.empty());
            EXPECT_EQ(Room->Counter->Value, 0);
            EXPECT_TRUE(Room->Stains.empty());
        }
    }
}

TEST_F(TContainerTest, PickAtPrefersTheGreaterLaneAndLeavesEarlierBestsHeld) {
    MakeRoom();
    // Three overlapping containers: lanes 1, 3 and 3, in that order.
    TRainObject* a = StandingContainer(2, 200, 1);
    TRainObject* b = StandingContainer(2, 205, 3);
    TRainObject* c = StandingContainer(2, 210, 3);
    a->SetIntY(320);
    b->SetIntY(322);
    c->SetIntY(324);
    TRainObject* d = StandingContainer(2, 205, 1); // later but in a nearer lane: skipped
    d->SetIntY(322);
    int32_t dx = 0, dy = 0;
    // The pick lands on c, the last container in the greatest lane under (206, 310). dx and dy are
    // the container's position minus the point, 4 and 14, and the held container's lane is cleared
    // to 0.
    EXPECT_EQ(Room->PickAt(206, 310, dx, dy), c);
    EXPECT_EQ(dx, 210 - 206);
    EXPECT_EQ(dy, 324 - 310);
    EXPECT_EQ(c->State, csHeld);
    EXPECT_EQ(c->Lane, 0);
    // a and b were the best for a moment: they stay held where they are and catch nothing.
    EXPECT_EQ(a->State, csHeld);
    EXPECT_EQ(b->State, csHeld);
    EXPECT_EQ(b->Lane, 3);
    EXPECT_EQ(d->State, csOnFloor);
    EXPECT_FALSE(Room->CatchDrop(205, 3));

    // A click on nothing takes nothing.
    Sounds.clear();
    EXPECT_EQ(Room->PickAt(500, 300, dx, dy), nullptr);
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(TContainerTest, PickAtHitsOnlyOpaquePixelsOfPatternZero) {
    MakeRoom();
    // A cup picture whose left half is transparent in pattern 0 only.
    Images.Add(MakeImage(&Device, 20, 20, 6, [](int32_t p, int32_t x, int32_t) {
        return (p == 0 && x < 10) ? 0x00000000u : 0xFFFFFFFFu;
    }));
    TRainObject* cup = StandingContainer(0, 100, 2);
    cup->Image = Images.Items(Images.Count() - 1);
    cup->PatternIndex = 4;
    int32_t dx = 0, dy = 0;
    // The hit test uses pattern 0 even though pattern 4 is shown: x 95 lies in the left half of
    // the 90..110 span, which is transparent in pattern 0.
    EXPECT_EQ(Room->PickAt(95, 340, dx, dy), nullptr);
    EXPECT_EQ(Room->PickAt(105, 340, dx, dy), cup);
}

// With offsets −10 and −20, the position is clamped to x 10..630 and y 20..480: 5 becomes 10, 500
// becomes 480, and (900, 900) becomes (630, 480).
TEST_F(TContainerTest, MoveHeldKeepsTheContainerOnTheScreen) {
    MakeRoom();
    TRainObject* cup = Room->AddContainer(100, 100, 0); // offsets −10, −20
    const struct {
        int32_t x, y, ex, ey;
    } cases[] = {{5, 100, 10, 100},  {10, 100, 10, 100},  {635, 100, 630, 100}, {629, 100, 629, 100},
                 {100, 10, 100, 20}, {100, 20, 100, 20},  {100, 479, 100, 479}, {100, 500, 100, 480},
                 {-50, -50, 10, 20}, {900, 900, 630, 480}};
    for (const auto& c : cases) {
        Room->MoveHeld(c.x, c.y, cup);
        EXPECT_EQ(cup->IntX(), c.ex) << c.x << "," << c.y;
        EXPECT_EQ(cup->IntY(), c.ey) << c.x << "," << c.y;
    }
}

TEST_F(TContainerTest, ReleaseLandsAtOnceOverTheFloorWithTheSpeedOfItsLastFall) {
    struct TCase {
        const char* name;
        int32_t x, y;
        float speed;
        uint8_t state;
        int32_t ex, ey, lane;
    };
    // The cup is 20 × 20 (offsets −10, −20): the 8 pixels of the drop come first, then the cup is
    // kept on the screen as if carried there.
    const TCase table[] = {
        {"floor", 100, 300, 0.0f, csOnFloor, 100, 310, 3},
        {"old speed", 100, 300, 9.0f, csOnFloor, 100, 310, 3},           // middle 307: still lane 3
        {"pushed a row nearer", 100, 325, 9.0f, csOnFloor, 100, 350, 2}, // middle 332: lane 2
        {"shelf", 100, 172, 0.0f, csOnShelf, 100, 182, 6},               // middle 170 on the shelf
        {"over the wall", 20, 300, 0.0f, csReleased, 20, 308, 0},
        {"past the left edge", -50, 300, 0.0f, csReleased, 10, 308, 0},
        {"one short of the left edge", 9, 300, 0.0f, csReleased, 10, 308, 0},
        {"past the right edge", 700, 300, 0.0f, csReleased, 630, 308, 0},
        {"one past the right edge", 631, 300, 0.0f, csReleased, 630, 308, 0},
        {"just above the bottom", 100, 471, 0.0f, csReleased, 100, 479, 0},
        {"pushed below the bottom", 100, 475, 0.0f, csReleased, 100, 480, 0},
        {"far below and right", 900, 900, 0.0f, csReleased, 630, 480, 0},
        // −50 + 8 leaves the top above the screen: held down by its own height.
        {"above the top", 100, -50, 0.0f, csReleased, 100, 20, 0},
    };
    for (const TCase& c : table) {
        SCOPED_TRACE(c.name);
        MakeRoom();
        Sounds.clear();
        TRainObject* cup = Room->AddContainer(0, 0, 0);
        cup->State = csHeld;
        cup->FallSpeed = c.speed;
        // The drop is 8 pixels plus the kept FallSpeed: 300 + 8 + 9 = 317 puts the middle at 307.
        // Over floor the cup lands at once with the landing sound; elsewhere it stays released and
        // silent.
        Room->ReleaseHeld(c.x, c.y, cup);
        EXPECT_EQ(cup->State, c.state);
        EXPECT_EQ(cup->IntX(), c.ex);
        EXPECT_EQ(cup->IntY(), c.ey);
        if (c.state != csReleased) {
            EXPECT_EQ(cup->Lane, c.lane);
            EXPECT_EQ(Sounds, (std::vector<TSound>{{9, (c.x - 320) * 100 / 320}}));
        } else {
            EXPECT_TRUE(Sounds.empty());
            // A cup left released gets speed 0.4, but its first Move turns it to falling with
            // speed 0, so the fall starts from rest.
            EXPECT_FLOAT_EQ(cup->FallSpeed, 0.4f);
            cup->Move(); // the fall then starts from rest
            EXPECT_EQ(cup->State, csFalling);
            EXPECT_EQ(cup->FallSpeed, 0.0f);
        }
    }
}

TEST_F(TContainerTest, FallsUntilBothBottomCornersAreOverFloor) {
    MakeRoom();
    // A cup at x 310 spans 300..320; its left corner is over the hole at y 210..219.
    TRainObject* cup = Room->AddContainer(310, 215, 0); // middle 205: floor row 0 under both
    cup->State = csReleased;
    cup->Move();
    ASSERT_EQ(cup->State, csFalling);
    int32_t steps = 0;
    std::vector<int32_t> middles;
    while (cup->State == csFalling && steps < 100) {
        cup->Move();
        middles.push_back(cup->IntY() - 10);
        ++steps;
    }
    ASSERT_EQ(cup->State, csOnFloor);
    // The first step (speed 0) finds the middle at 205 with both corners on the floor.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cup->IntY(), 230);

    // With the middle at 212, one bottom corner hangs over the hole. It takes more than one step
    // to land, still at y 230, in lane 5.
    cup->SetIntY(222); // middle 212: the left corner is over the hole
    cup->State = csReleased;
    cup->Move();
    steps = 0;
    while (cup->State == csFalling && steps < 100) {
        cup->Move();
        ++steps;
    }
    ASSERT_EQ(cup->State, csOnFloor);
    EXPECT_GT(steps, 1);
    EXPECT_EQ(cup->Lane, 5); // landed once the middle had passed the hole, still in row 0
    EXPECT_EQ(cup->IntY(), 230);
}

// Each of the four kinds, placed at y 183, settles after three rounds at y 182 in lane 6 under the
// room. Its offsets are minus its height and minus half its width, and each landing sounds
// SlotContainerDown once.
TEST_F(TContainerTest, ContainersOfTheGameDropOntoTheShelf) {
    MakeRoom();
    const int32_t xs[] = {40, 78, 130, 202};
    for (uint8_t kind = 0; kind < 4; ++kind)
        Room->AddContainer(xs[kind], 183, kind);
    for (int step = 0; step < 3; ++step)
        ArrangeAndMove();
    for (const auto& c : Room->Containers) {
        EXPECT_EQ(c->State, csOnShelf) << int(c->Kind);
        EXPECT_EQ(c->Lane, 6);
        EXPECT_EQ(c->IntY(), 182);
        EXPECT_EQ(c->Parent, Room.get());
        EXPECT_EQ(c->IntOffsetY(), -TestContainerHeight[c->Kind]);
        EXPECT_EQ(c->IntOffsetX(), -TestContainerWidth[c->Kind] / 2);
    }
    EXPECT_EQ(SoundSlots(), std::vector<int32_t>(4, SlotContainerDown));
}

} // namespace
