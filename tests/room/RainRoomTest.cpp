/*
 * Tests of the rain room's reading of the hand-made 64 × 48 map, its fading wet spots and the
 * neighbour's complaints as the wetness rises. Each test builds a room with MakeRoom, sets
 * counters and timers by hand, and may script the recording generator's raw values. It then calls
 * AddWetness, AddStain or ArrangeAndMove, which rebuilds the ordering table and moves every object
 * one step. The moduli drawn are checked as well as the results, so the order of the room's random
 * draws is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "room/RainCounter.h"
#include "room/RainRoom.h"
#include "tests/room/RoomTestSupport.h"

namespace {

using TRoomMapTest = TRoomFixture;

// The screen is 640 wide and the map 64, which gives the scale of 10. The floor's map x 4..59 and
// y 19..42 become the half-open rectangle 40..600 by 190..430. Its 240 pixels split into 6 rows of
// 40.
TEST_F(TRoomMapTest, FindsFloorAndCeilingBoundsAndRows) {
    TRainRoom& room = MakeRoom();
    EXPECT_FLOAT_EQ(room.MapScale, 10.0f);
    EXPECT_EQ(room.FloorRect, (TRect{40, 190, 600, 430}));
    EXPECT_EQ(room.CeilingRect, (TRect{0, 40, 640, 120}));
    EXPECT_EQ(room.RowHeight, 40);
    EXPECT_EQ(room.CeilingRowHeight, 13); // 80 / 6, truncated
    // A floor row's centre is its top plus half a row: row 0 is 190 + 20, and row 5 is 190 + 5 ×
    // 40 + 20 = 410.
    EXPECT_EQ(room.FloorRowCentre(0), 210);
    EXPECT_EQ(room.FloorRowCentre(5), 410);
    // Floor row 0 (farthest) pairs with the lowest ceiling row.
    EXPECT_EQ(room.CeilingRowCentre(0), 120 - 6);
    // Ceiling rows count upward from the ceiling's bottom at 120, and each centre sits 6 above the
    // row's lower edge: row 5 is 120 − 65 − 6 = 49.
    EXPECT_EQ(room.CeilingRowCentre(5), 120 - 5 * 13 - 6);
}

// Screen points are divided by the scale of 10. Points past the map's 640 × 480 never match any
// colour, even black, so y 480 and x 640 fail while y 475 reads map row 47.
TEST_F(TRoomMapTest, ReadsOutsideTheMapAsNoKeyColour) {
    TRainRoom& room = MakeRoom();
    const struct {
        int32_t x, y;
        uint32_t color;
        bool expected;
    } cases[] = {
        {100, 300, FloorColor, true},   {100, 300, CeilingColor, false},
        {100, 50, CeilingColor, true},  {450, 150, DisposalColor, true},
        {100, 170, ShelfColor, true},   {5, 475, 0x000000u, true}, // black wall at the bottom
        {5, 480, 0x000000u, false},     {640, 50, CeilingColor, false},
        {-10, 50, CeilingColor, false}, {100, -10, 0x000000u, false},
        {-9, 50, CeilingColor, true}, // truncation toward zero still reads column 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(room.MapColorIs(c.x, c.y, c.color), c.expected) << c.x << "," << c.y;
}

// The ground is the bottom edge of the floor row holding y, and lanes count from the front. For y
// 389 the row is (389 − 190) / 40 = 4, so the lane is 6 − 1 − 4 = 1 and the ground is 190 + 5 × 40
// = 390.
TEST_F(TRoomMapTest, FloorPositionGivesGroundAndLane) {
    TRainRoom& room = MakeRoom();
    const struct {
        int32_t x, y;
        bool found;
        int32_t ground, lane;
    } cases[] = {
        {100, 429, true, 430, 0}, // the last floor line: front lane, ground on the floor's bottom
        {100, 390, true, 430, 0}, {100, 389, true, 390, 1}, {100, 230, true, 270, 4},
        {100, 190, true, 230, 5}, // the top floor row is the last lane
        {100, 189, false, 0, 0},  {100, 430, false, 0, 0},  {39, 300, false, 0, 0},
        {600, 300, false, 0, 0},  {599, 300, true, 310, 3}, {305, 215, false, 0, 0}, // the hole in the floor
    };
    for (const auto& c : cases) {
        // The −1 starting values show any output the call leaves unset.
        int32_t ground = -1, lane = -1;
        ASSERT_EQ(room.FloorPosition(c.x, c.y, ground, lane), c.found) << c.x << "," << c.y;
        // A point off the floor leaves its outputs unchecked.
        if (c.found) {
            EXPECT_EQ(ground, c.ground) << c.x << "," << c.y;
            EXPECT_EQ(lane, c.lane) << c.x << "," << c.y;
        }
    }
}

// The shelf covers map y 16..18, which is screen 160..189. Any y inside the run gives the same
// centre, (160 + 189) / 2 = 174.
TEST_F(TRoomMapTest, ShelfCentreIsTheMiddleOfTheShelfRun) {
    TRainRoom& room = MakeRoom();
    for (int32_t y : {160, 175, 189}) {
        int32_t centre = -1;
        ASSERT_TRUE(room.ShelfCentre(100, y, centre)) << y;
        EXPECT_EQ(centre, (160 + 189) / 2) << y;
    }
    int32_t centre = -1;
    EXPECT_FALSE(room.ShelfCentre(100, 159, centre));
    EXPECT_FALSE(room.ShelfCentre(100, 300, centre));
}

TEST_F(TRoomMapTest, ShelfTouchingTheTopOfTheMapEndsAtTheScreenTop) {
    // A shelf in map rows 0..2 (screen 0..29): above the screen the map has no key colour, so
    // the shelf's top is the screen's top, not a point far above it.
    std::vector<std::string> rows = TestRoomMapRows();
    // These lines overwrite the leftmost 10 map columns of rows 0..2 with shelf, so the run starts
    // on the map's first line.
    for (int32_t y = 0; y <= 2; ++y)
        rows[static_cast<size_t>(y)].replace(0, 10, std::string(10, 'S'));
    Images.Add(MakeMap(&Device, rows));
    TRainRoom& room = MakeRoom();
    // This map is appended to the list after the fixture's, so it is the last image; loading it
    // replaces the test map that MakeRoom loaded.
    room.LoadMap(Images.Items(Images.Count() - 1));
    int32_t centre = -1;
    ASSERT_TRUE(room.ShelfCentre(50, 5, centre));
    EXPECT_EQ(centre, (0 + 29) / 2);
}

using TStainTest = TRoomFixture;

TEST_F(TStainTest, SpotStaysFadesAndGoes) {
    TRainRoom& room = MakeRoom();
    // The spot's offsets are half of the 32 × 16 wet-spot pattern to the left and up, then moved 6
    // down.
    room.AddStain(100, 210);
    ASSERT_EQ(room.Stains.size(), 1u);
    const TPowerSprite& spot = *room.Stains[0];
    EXPECT_EQ(spot.Parent, &room);
    EXPECT_EQ(spot.IntOffsetX(), -16);
    EXPECT_EQ(spot.IntOffsetY(), -8 + 6);

    // Alpha after the Arrange that raises the age to the given value.
    const struct {
        int32_t age;
        uint32_t alpha;
    } ages[] = {{1, 255}, {300, 255}, {301, 255}, {302, 254}, {450, 128}, {599, 1}, {600, 0}};
    int32_t age = 0;
    for (const auto& a : ages) {
        // Each ArrangeAndMove raises the spot's Tag, its age, by one, so this loop catches the
        // spot at exactly each listed age.
        while (age < a.age) {
            ArrangeAndMove();
            ++age;
        }
        ASSERT_EQ(room.Stains.size(), 1u);
        EXPECT_EQ(room.Stains[0]->Tag, a.age);
        EXPECT_EQ(room.Stains[0]->Colors[0] >> 24, a.alpha) << "age " << a.age;
        EXPECT_EQ(room.Stains[0]->Colors[3], (a.alpha << 24) | 0xFFFFFFu);
    }
    // Still on the table at 600, gone at 601.
    EXPECT_EQ(Table.LayerObjects(7).back(), room.Stains[0].get());
    ArrangeAndMove();
    EXPECT_TRUE(room.Stains.empty());
}

// A spot hit again at the same point is reset to age 0 and full white instead of gaining a twin.
TEST_F(TStainTest, SpotHitAgainIsRefreshedNotDoubled) {
    TRainRoom& room = MakeRoom();
    room.AddStain(100, 210);
    room.AddStain(300, 250);
    for (int i = 0; i < 450; ++i)
        ArrangeAndMove();
    ASSERT_NE(room.Stains[0]->Colors[0], 0xFFFFFFFFu);
    room.AddStain(100, 210);
    ASSERT_EQ(room.Stains.size(), 2u);
    EXPECT_EQ(room.Stains[0]->Tag, 0);
    EXPECT_EQ(room.Stains[0]->Colors, (TColor4{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    // The other spot still ages and goes on its own; the walk keeps the refreshed one.
    for (int i = 0; i < 151; ++i)
        ArrangeAndMove();
    ASSERT_EQ(room.Stains.size(), 1u);
    EXPECT_EQ(room.Stains[0]->IntX(), 100);
    EXPECT_EQ(room.Stains[0]->Tag, 151);
    // One pixel off the old point counts as a new spot, so the match on the point is exact.
    room.AddStain(101, 210);
    EXPECT_EQ(room.Stains.size(), 2u);
}

using TComplaintTest = TRoomFixture;

TEST_F(TComplaintTest, DrawsAndEffectsByWetnessBand) {
    // r = (first draw) + (percent − 10); the scripted raw values are below each modulus.
    const struct {
        const char* name;
        int32_t percent;
        std::vector<uint32_t> script;
        std::vector<uint32_t> moduli;
        std::vector<int32_t> voices;
        int32_t bumps, cooldown;
    } cases[] = {
        {"dry at 5 %", 5, {19}, {20}, {}, 0, 0},
        {"r 19", 29, {0}, {20}, {}, 0, 0},
        {"r 20, call", 25, {5, 29}, {20, 100}, {SlotVoiceA}, 0, 120},
        {"r 39, no call", 30, {19, 30}, {20, 100}, {}, 0, 120},
        {"r 40, one bounce", 50, {0, 0}, {20, 2}, {}, 1, 0},
        {"r 59, two bounces", 50, {19, 1}, {20, 2}, {}, 2, 0},
        {"r 60, call, two", 70, {0, 39, 0}, {20, 100, 3}, {SlotVoiceA}, 2, 120},
        {"r 79, no call, four", 70, {19, 40, 2}, {20, 100, 3}, {}, 4, 120},
        {"r 80, angry, three", 90, {0, 34, 0}, {20, 100, 3}, {SlotVoiceB}, 3, 120},
        {"r 108, quiet, five", 99, {19, 35, 2}, {20, 100, 3}, {}, 5, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRainRoom& room = MakeRoom();
        Sounds.clear();
        // The counter starts one below the target, so AddWetness(1) lands on exactly that percent.
        room.Counter->Value = c.percent - 1;
        // A nonzero phase shows that each band clears it.
        room.BumpPhase = 1.5f;
        Rand->Forget();
        Rand->Script.assign(c.script.begin(), c.script.end());
        room.AddWetness(1);
        EXPECT_EQ(room.Counter->Value, c.percent);
        EXPECT_EQ(Rand->Moduli(), c.moduli);
        EXPECT_TRUE(Rand->Script.empty());
        std::vector<TSound> expected;
        for (int32_t v : c.voices)
            expected.push_back({v, 0});
        EXPECT_EQ(Sounds, expected);
        EXPECT_EQ(room.BumpsLeft, c.bumps);
        EXPECT_EQ(room.ComplaintCooldown, c.cooldown);
        EXPECT_EQ(room.BumpPhase, 0.0f); // reset whatever the band
        EXPECT_FALSE(room.GameOver);
    }
}

// While bounces are left or the cool-down runs, no draw is made at all.
TEST_F(TComplaintTest, NoComplaintWhileBouncingOrCoolingDown) {
    TRainRoom& room = MakeRoom();
    room.Counter->Value = 60;
    room.BumpsLeft = 1;
    room.AddWetness(1);
    room.BumpsLeft = 0;
    room.ComplaintCooldown = 1;
    room.AddWetness(1);
    EXPECT_TRUE(Rand->Draws.empty());
    EXPECT_EQ(room.Counter->Value, 62); // the wetness counts all the same
    // One step takes the cool-down from 1 to 0, so the next call draws the first value mod 20.
    ArrangeAndMove();                   // the cool-down runs out
    room.AddWetness(1);
    EXPECT_EQ(Rand->Draws.size() >= 1u, true);
    EXPECT_EQ(Rand->Draws[0].Modulus, 20u);
}

// The scripted r of 40 gives one bounce and leaves the cool-down at 0.
TEST_F(TComplaintTest, BouncesWithoutCooldownAllowTheNextComplaintAtOnce) {
    TRainRoom& room = MakeRoom();
    room.Counter->Value = 49;
    Rand->Script = {0, 0}; // r 40: one bounce, no cool-down
    room.AddWetness(1);
    ASSERT_EQ(room.BumpsLeft, 1);
    std::vector<float> heights;
    for (int step = 1; step <= 10; ++step) {
        ArrangeAndMove();
        heights.push_back(room.Y);
        // Steps 1..9 show phases 0, 0.34, ..., 2.72; the knock comes with the tenth.
        EXPECT_EQ(room.BumpsLeft, step < 10 ? 1 : 0) << step;
        EXPECT_EQ(SoundSlots().size(), step < 10 ? 0u : 1u) << step;
    }
    // The first step's phase is 0, so the height is −sin(0) × 16.
    EXPECT_EQ(heights[0], -0.0f);
    EXPECT_FLOAT_EQ(heights[1], -std::sin(0.34f) * 16.0f);
    EXPECT_LT(heights[4], -15.0f); // near the top of the bounce
    EXPECT_EQ(heights[9], 0.0f);
    EXPECT_EQ(Sounds, (std::vector<TSound>{{SlotKnock, 0}}));
    Rand->Forget();
    // With the bounce done and no cool-down, the very next wetness draws again.
    room.AddWetness(1);
    EXPECT_EQ(Rand->Moduli().at(0), 20u);
}

// Here 98 + 2 reaches the limit of 100. The game ends, and no draw or sound is made.
TEST_F(TComplaintTest, FullGaugeEndsTheGameWithoutAComplaint) {
    TRainRoom& room = MakeRoom();
    room.Counter->Value = 98;
    room.AddWetness(2);
    EXPECT_TRUE(room.GameOver);
    EXPECT_TRUE(Rand->Draws.empty());
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(TComplaintTest, RoomWithoutLimitNeverEndsButStillDrawsOnce) {
    // The −1 limit means no limit. Even at 500 %, where r is far above 80, each call makes only
    // the first draw mod 20 and starts no bounce or call.
    TRainRoom& room = MakeRoom(1, -1);
    for (int i = 0; i < 500; ++i)
        room.AddWetness(1);
    EXPECT_FALSE(room.GameOver);
    EXPECT_EQ(room.Counter->Value, 500);
    EXPECT_EQ(Rand->Moduli(), std::vector<uint32_t>(500, 20u));
    EXPECT_EQ(room.BumpsLeft, 0);
    EXPECT_EQ(room.ComplaintCooldown, 0);
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(TComplaintTest, ArrangePutsEachObjectOnItsLayer) {
    TRainRoom& room = MakeRoom();
    room.InitCockroach(Images.Items(TestGokiImage), Images.Items(TestGokiMapImage), {0, 98, 640, 287});
    TRainObject* front = StandingContainer(0, 100, 0);
    TRainObject* back = StandingContainer(1, 200, 5);
    TRainObject* shelf = room.AddContainer(40, 182, 2);
    shelf->State = csOnShelf;
    shelf->Lane = 6;
    room.AddStain(100, 210);
    // The table is cleared and the room added on layer 8 by hand, so only what Arrange places
    // shows on the other layers.
    Table.Clear();
    Table.AddObject(8, &room);
    room.Arrange();
    // A standing container goes on the layer of its lane: lane 0 goes on 0 and lane 5 on 5. The
    // shelf's container goes on lane 6 and layer 6.
    EXPECT_EQ(Table.LayerObjects(0), std::vector<TGameObject*>{front});
    EXPECT_EQ(Table.LayerObjects(5), std::vector<TGameObject*>{back});
    EXPECT_EQ(Table.LayerObjects(6), std::vector<TGameObject*>{shelf});
    // Layer 7 holds the counter, the cockroach and then each wet spot, in that order.
    EXPECT_EQ(Table.LayerObjects(7),
              (std::vector<TGameObject*>{room.Counter.get(), room.Cockroach.get(), room.Stains[0].get()}));
    EXPECT_EQ(Table.LayerObjects(8), std::vector<TGameObject*>{&room});
    EXPECT_EQ(room.Counter->Parent, &room);
    EXPECT_EQ(room.Counter->IntX(), 576);
    EXPECT_EQ(room.Counter->IntY(), 120);
}

} // namespace
