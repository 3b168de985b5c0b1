#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "tests/assets/BuiltArchive.h"

// The key-colour maps of the built archive, read by the game's own room exactly as a game reads
// them: leaks find floor on every row, the containers settle on the shelf they start above,
// the window can be reached with a full container, the cockroach finds its way in from both
// edges, and the title's leak drips into a menu container put under it.

namespace {

// Leaks open until there are this many; each keeps 48 pixels from the others in its row.
constexpr int32_t MostLeaks = 15;
constexpr int32_t LeakSpacing = 48;
constexpr int32_t LeakLeft = 24;
constexpr int32_t LeakRight = 615;

struct TStart {
    uint8_t Kind;
    int32_t X;
    int32_t Count;
};
// Where a game puts its containers, all at y 183: 5 cups, 4 cans, 3 pots, 3 washtubs.
constexpr int32_t StartY = 183;
const TStart Starts[] = {{0, 40, 5}, {1, 78, 4}, {2, 130, 3}, {3, 202, 3}};

class MapGeometryTest : public ::testing::Test {
protected:
    TBuiltArchive* Built = nullptr;
    TGlobalData Data;
    TGlobalData* SavedGlobal = nullptr;
    std::unique_ptr<TOrderingTable> Table;
    std::unique_ptr<TRainRoom> Room;
    std::vector<int32_t> Sounds;

    void SetUp() override {
        Built = &TBuiltArchive::Get();
        ASSERT_ARCHIVE_LOADED(*Built);
        SavedGlobal = GlobalData;
        GlobalData = &Data;
        Data.Random->Seed(20240611);
        Table = std::make_unique<TOrderingTable>(&Built->Device, 10);
    }
    void TearDown() override { GlobalData = SavedGlobal; }

    // A room as the scenes make it: the game's with "room", "roommap", 6 rows and a limit of
    // 100; the title's with "titlebg", "titlemap", 1 row and no limit.
    TRainRoom& MakeRoom(const char* Picture, const char* Map, int32_t Rows, int32_t Limit) {
        Room.reset();
        const auto index = Built->IndexOf.find(Picture);
        EXPECT_NE(index, Built->IndexOf.end()) << Picture;
        Room = std::make_unique<TRainRoom>(&Built->Device, &Built->Images, index->second, Table.get(), Rows,
                                           Limit);
        Room->LoadMap(Built->Image(Map));
        Room->OnSound = [this](int32_t Slot, int32_t) { Sounds.push_back(Slot); };
        return *Room;
    }
    TRainRoom& GameRoom() { return MakeRoom("room", "roommap", 6, 100); }

    // Steps every container until none is falling any more (at most Steps steps).
    void Settle(int32_t Steps = 600) {
        for (int32_t step = 0; step < Steps; ++step) {
            bool moving = false;
            for (auto& c : Room->Containers) {
                c->Move();
                moving = moving || c->State == csReleased || c->State == csFalling;
            }
            if (!moving) {
                return;
            }
        }
    }
};

// The most leaks that fit on the points Xs (sorted) LeakSpacing apart, and the fewest leaks
// that leave no room there for another: each leak shuts out the points less than LeakSpacing
// from it.
void LeakRoom(const std::vector<int32_t>& Xs, int32_t& Fit, int32_t& Blockers) {
    Fit = 0;
    int32_t last = -100000;
    for (int32_t x : Xs) {
        if (x - last >= LeakSpacing) {
            ++Fit;
            last = x;
        }
    }
    Blockers = 0;
    size_t i = 0;
    while (i < Xs.size()) {
        // The free point farthest left is shut out best by a leak as far right as allowed.
        const int32_t reach = Xs[i] + LeakSpacing - 1;
        size_t spot = i;
        while (spot + 1 < Xs.size() && Xs[spot + 1] <= reach) {
            ++spot;
        }
        ++Blockers;
        while (i < Xs.size() && Xs[i] < Xs[spot] + LeakSpacing) {
            ++i;
        }
    }
}

TEST_F(MapGeometryTest, EveryFloorRowHasRoomForManyLeaksUnderTheCeiling) {
    TRainRoom& room = GameRoom();
    // The ceiling spans the width, and rows of floor and ceiling have some height.
    EXPECT_EQ(room.CeilingRect.Left, 0);
    EXPECT_EQ(room.CeilingRect.Right, 640);
    ASSERT_GE(room.RowHeight, 1);
    ASSERT_GE(room.CeilingRowHeight, 1);
    EXPECT_LT(room.CeilingRect.Bottom, room.FloorRect.Top);

    int32_t blockers = 0;
    for (int32_t r = 0; r < room.Rows; ++r) {
        SCOPED_TRACE("floor row " + std::to_string(r));
        const int32_t y = room.FloorRowCentre(r);
        const int32_t ceilingY = room.CeilingRowCentre(r);
        std::vector<int32_t> xs;
        for (int32_t x = LeakLeft; x <= LeakRight; ++x) {
            if (room.MapColorIs(x, y, FloorColor)) {
                xs.push_back(x);
                // The droplet swells on the ceiling straight above.
                EXPECT_TRUE(room.MapColorIs(x, ceilingY, CeilingColor)) << "no ceiling above x " << x;
            }
        }
        int32_t fit = 0;
        int32_t rowBlockers = 0;
        LeakRoom(xs, fit, rowBlockers);
        // A row along the whole width takes 13.
        EXPECT_GE(fit, 10) << "the centre line y " << y << " has floor at only " << xs.size() << " places";
        EXPECT_GT(y - ceilingY, 0) << "the drop would fall upwards";
        blockers += rowBlockers;
    }
    // A new or moving leak looks for a free spot until it finds one: the other leaks must never
    // be able to fill every row.
    ASSERT_GT(blockers, MostLeaks - 1);

    // And so the room places all of them, each on floor under ceiling.
    for (int32_t i = 0; i < MostLeaks; ++i) {
        const TLeakPlace place = room.ChooseLeakSpot();
        EXPECT_TRUE(room.MapColorIs(place.X, place.FloorY, FloorColor));
        EXPECT_TRUE(room.MapColorIs(place.X, place.FloorY - place.Height, CeilingColor));
        EXPECT_GE(place.Lane, 0);
        EXPECT_LT(place.Lane, room.Rows);
    }
}

TEST_F(MapGeometryTest, ContainersComeToRestOnTheShelfAboveWhichTheyStart) {
    TRainRoom& room = GameRoom();
    for (const TStart& start : Starts) {
        for (int32_t i = 0; i < start.Count; ++i) {
            room.AddContainer(start.X, StartY, start.Kind);
        }
    }
    Settle();
    for (const auto& c : room.Containers) {
        SCOPED_TRACE("kind " + std::to_string(c->Kind) + " at x " + std::to_string(c->IntX()));
        EXPECT_EQ(c->State, csOnShelf);
        EXPECT_EQ(c->Lane, 6);
        // Down onto the shelf below the start, and well above the floor.
        EXPECT_GE(c->IntY(), StartY);
        EXPECT_LT(c->IntY(), room.FloorRect.Top);
    }
    // Landing is heard, once per container.
    EXPECT_EQ(std::count(Sounds.begin(), Sounds.end(), SlotContainerDown),
              static_cast<std::ptrdiff_t>(room.Containers.size()));
}

TEST_F(MapGeometryTest, AFullContainerCanBeCarriedToTheWindowAndPouredOut) {
    for (const TStart& start : Starts) {
        SCOPED_TRACE("kind " + std::to_string(start.Kind));
        TRainRoom& room = GameRoom();
        TRainObject* c = room.AddContainer(start.X, StartY, start.Kind);
        Settle();
        ASSERT_EQ(c->State, csOnShelf);

        // Taken off the shelf by its middle, filled, and turned over as the scene does.
        const int32_t w = c->Image->PatternWidth();
        const int32_t h = c->Image->PatternHeight();
        int32_t dx = 0;
        int32_t dy = 0;
        ASSERT_EQ(room.PickAt(c->IntX(), c->IntY() - h / 2, dx, dy), c);
        c->AddWater(c->Capacity);
        c->SetScaleY(-c->ScaleY());
        dy -= 32;

        // Every place over the window where the mouse can hold it.
        std::vector<std::pair<int32_t, int32_t>> reachable;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                const int32_t mouseX = x - dx;
                const int32_t mouseY = y - dy;
                if (mouseX < 0 || mouseX >= 640 || mouseY < 0 || mouseY >= 480 ||
                    !room.MapColorIs(x, y, DisposalColor)) {
                    continue;
                }
                room.MoveHeld(x, y, c);
                if (c->IntX() == x && c->IntY() == y) {
                    reachable.emplace_back(x, y);
                }
            }
        }
        // Not a pixel hunt: a target of a good hand's breadth.
        EXPECT_GE(reachable.size(), static_cast<size_t>(32 * 32)) << "container " << w << "x" << h;
        ASSERT_FALSE(reachable.empty());

        const auto [x, y] = reachable[reachable.size() / 2];
        room.MoveHeld(x, y, c);
        Sounds.clear();
        room.Pour(c);
        EXPECT_EQ(c->Water, 0);
        EXPECT_EQ(room.Counter->Value, 0) << "poured at " << x << "," << y << " onto the floor";
        EXPECT_EQ(Sounds, std::vector<int32_t>{SlotPour});
    }
}

TEST_F(MapGeometryTest, TheCockroachComesInFromBothEdgesAndWalksIntoTheRoom) {
    TRainRoom& room = GameRoom();
    const TAGFImage* map = Built->Image("gokimap");
    ASSERT_NE(map, nullptr);
    const TRect area{0, 98, 640, 287};
    for (int32_t x : {0, 639}) {
        int32_t walkable = 0;
        for (int32_t y = area.Top; y < area.Bottom; ++y) {
            const auto mx = static_cast<int32_t>(static_cast<float>(x) / room.MapScale);
            const auto my = static_cast<int32_t>(static_cast<float>(y) / room.MapScale);
            walkable += (map->GetPixel(mx, my, 0) & 0xFFFFFFu) == WalkColor ? 1 : 0;
        }
        // Enough of the edge that an appearance seldom needs more than one step's attempts.
        EXPECT_GE(walkable, (area.Bottom - area.Top) / 4) << "at x " << x;
    }

    // Then in play: over many appearances it enters from either side and gets well into the
    // room before it leaves its path.
    room.InitCockroach(Built->Image("goki"), Built->Image("gokimap"), area);
    TPowerSprite& goki = *room.Cockroach;
    int32_t fromLeft = 0;
    int32_t fromRight = 0;
    std::vector<int32_t> walks;
    bool wasVisible = false;
    float enteredX = 0;
    int32_t steps = 0;
    for (int32_t step = 0; step < 30000; ++step) {
        room.Move();
        if (goki.Visible && !wasVisible) {
            enteredX = goki.X;
            (enteredX < 320 ? fromLeft : fromRight) += 1;
            steps = 0;
        }
        if (goki.Visible) {
            ++steps;
        } else if (wasVisible) {
            walks.push_back(steps);
        }
        wasVisible = goki.Visible;
    }
    EXPECT_GT(fromLeft, 0);
    EXPECT_GT(fromRight, 0);
    ASSERT_FALSE(walks.empty());
    std::sort(walks.begin(), walks.end());
    // At 3 pixels a step, 60 steps take it 180 pixels in.
    EXPECT_GE(walks[walks.size() / 2], 60)
        << "the typical walk is only " << walks[walks.size() / 2] << " steps";
}

TEST_F(MapGeometryTest, AMenuContainerPutUnderTheTitleLeakStandsThereAndCatchesItsDrop) {
    for (uint8_t kind = 0; kind < ContainerKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        TRainRoom& room = MakeRoom("titlebg", "titlemap", 1, -1);
        // As the title scene sets its entries up: drawn 40 pixels above the position, standing.
        TRainObject* c = room.AddContainer(200, 296 + 50 * kind, kind);
        c->SetIntOffsetY(c->IntOffsetY() - 40);
        c->State = csOnFloor;

        // Let go at x 506 at every height: where it lands on the floor at once, it stays.
        int32_t standing = 0;
        int32_t standY = -1;
        for (int32_t y = 0; y < 480; ++y) {
            c->State = csHeld;
            c->FallSpeed = 0.0f;
            room.ReleaseHeld(506, y, c);
            if (c->State == csOnFloor && c->Lane == 0 && c->IntX() == 506) {
                ++standing;
                standY = y;
            }
        }
        // The player has some leeway in how high the container is let go.
        EXPECT_GE(standing, 16);
        ASSERT_GE(standY, 0);

        // The fixed leak's drop lands at x 506 in lane 0.
        c->State = csHeld;
        c->FallSpeed = 0.0f;
        room.ReleaseHeld(506, standY, c);
        ASSERT_EQ(c->State, csOnFloor);
        EXPECT_TRUE(room.CatchDrop(506, 0));
        EXPECT_EQ(c->Water, 1);
    }
}

} // namespace
