#pragma once

// Hand-made pictures, a generator that records every draw, and a fixture that sets up a room
// with the global data object the room draws its randomness and mouse state from.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/OrderingTable.h"
#include "global/GlobalData.h"
#include "platform/PowerDraw.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"

// A generator that hands out scripted raw values first (then the real sequence) and records the
// modulus and result of every draw.
class TRecordingRand : public TMTRand {
public:
    struct TDraw {
        uint32_t Modulus;
        uint32_t Result;
    };
    std::vector<TDraw> Draws;
    std::deque<uint32_t> Script;

    uint32_t NextMod(uint32_t N) override {
        uint32_t value = 0;
        if (Script.empty()) {
            value = Next31();
        } else {
            value = Script.front();
            Script.pop_front();
        }
        const uint32_t result = N != 0 ? value % N : 0;
        Draws.push_back({N, result});
        return result;
    }

    std::vector<uint32_t> Moduli() const {
        std::vector<uint32_t> moduli;
        for (const TDraw& d : Draws)
            moduli.push_back(d.Modulus);
        return moduli;
    }
    void Forget() { Draws.clear(); }
};

// One image of Patterns patterns of PatternWidth × PatternHeight side by side in one texture;
// Pixel(pattern, x, y) gives each texel ($AARRGGBB).
inline std::unique_ptr<TAGFImage> MakeImage(TPowerDraw* Device, int32_t PatternWidth, int32_t PatternHeight,
                                            int32_t Patterns,
                                            const std::function<uint32_t(int32_t, int32_t, int32_t)>& Pixel) {
    auto image = std::make_unique<TAGFImage>(Device);
    const int32_t textureWidth = PatternWidth * Patterns;
    EXPECT_EQ(
        image->Initialize(textureWidth, PatternHeight, 1, PatternWidth, PatternHeight, DefaultTextureFormat),
        0);
    std::vector<uint32_t> pixels(static_cast<size_t>(textureWidth) * static_cast<size_t>(PatternHeight));
    for (int32_t p = 0; p < Patterns; ++p)
        for (int32_t y = 0; y < PatternHeight; ++y)
            for (int32_t x = 0; x < PatternWidth; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(textureWidth) +
                       static_cast<size_t>(p * PatternWidth + x)] = Pixel(p, x, y);
    EXPECT_EQ(image->WriteTexture(0, pixels.data(), textureWidth), 0);
    return image;
}

inline std::unique_ptr<TAGFImage> MakeSolidImage(TPowerDraw* Device, int32_t PatternWidth,
                                                 int32_t PatternHeight, int32_t Patterns, uint32_t Color) {
    return MakeImage(Device, PatternWidth, PatternHeight, Patterns,
                     [Color](int32_t, int32_t, int32_t) { return Color; });
}

// A map picture from rows of letters: F floor, C ceiling, S shelf, D disposal (window),
// W white (cockroach path), anything else black.
inline std::unique_ptr<TAGFImage> MakeMap(TPowerDraw* Device, const std::vector<std::string>& Rows) {
    const auto width = static_cast<int32_t>(Rows.at(0).size());
    const auto height = static_cast<int32_t>(Rows.size());
    return MakeImage(Device, width, height, 1, [&Rows](int32_t, int32_t x, int32_t y) -> uint32_t {
        switch (Rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
        case 'F':
            return 0xFF0000FFu;
        case 'C':
            return 0xFFFF0000u;
        case 'S':
            return 0xFF00FF00u;
        case 'D':
            return 0xFF00FFFFu;
        case 'W':
            return 0xFFFFFFFFu;
        default:
            return 0xFF000000u;
        }
    });
}

// The hand-made room map: 64 × 48, so one map pixel is 10 × 10 screen pixels.
//   ceiling   map y 4..11   → screen y 40..119 across the whole width
//   window    map x 40..55, y 12..17 → screen x 400..559, y 120..179
//   shelf     map x 2..25,  y 16..18 → screen x 20..259,  y 160..189
//   floor     map x 4..59,  y 19..42 → screen x 40..599,  y 190..429 (rows of 40 with 6 rows)
//             with a hole at map x 30..31, y 21 (screen x 300..319, y 210..219)
inline std::vector<std::string> TestRoomMapRows() {
    std::vector<std::string> rows(48, std::string(64, '.'));
    auto fill = [&rows](int32_t x0, int32_t y0, int32_t x1, int32_t y1, char c) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    };
    fill(0, 4, 63, 11, 'C');
    fill(40, 12, 55, 17, 'D');
    fill(2, 16, 25, 18, 'S');
    fill(4, 19, 59, 42, 'F');
    fill(30, 21, 31, 21, '.');
    return rows;
}

// The cockroach's map: a white band at map y 15..25 (screen 150..259) across the whole width.
inline std::vector<std::string> TestCockroachMapRows() {
    std::vector<std::string> rows(48, std::string(64, '.'));
    for (int32_t y = 15; y <= 25; ++y)
        rows[static_cast<size_t>(y)] = std::string(64, 'W');
    return rows;
}

// Image indices of the test image list; 2..8 and 10 are the ones the room relies on.
constexpr int32_t TestRoomImage = 0;
constexpr int32_t TestRoomMapImage = 1;
constexpr int32_t TestGokiMapImage = 9;
constexpr int32_t TestGokiImage = 11;
constexpr int32_t TestClockImage = 12;
constexpr int32_t TestHandImage = 13;

// Container pattern sizes of the test pictures, by kind.
constexpr int32_t TestContainerWidth[4] = {20, 24, 32, 48};
constexpr int32_t TestContainerHeight[4] = {20, 28, 24, 24};
constexpr int32_t TestDropHeight = 12;

inline void FillTestImageList(TPowerDraw* Device, TAGFImageList& List) {
    List.Add(MakeSolidImage(Device, 8, 8, 10, 0xFF806040u));             // 0 room, 5 × 2 patterns
    List.Add(MakeMap(Device, TestRoomMapRows()));                        // 1 room map
    List.Add(MakeSolidImage(Device, 8, TestDropHeight, 1, 0xFF4080FFu)); // 2 drop
    List.Add(MakeSolidImage(Device, 12, 12, 3, 0xFF4080FFu));            // 3 droplet
    List.Add(MakeSolidImage(Device, 32, 16, 1, 0x804080FFu));            // 4 wet spot
    for (int32_t kind = 0; kind < 4; ++kind)                             // 5..8 containers
        List.Add(MakeSolidImage(Device, TestContainerWidth[kind], TestContainerHeight[kind], 6, 0xFFC0C0C0u));
    List.Add(MakeMap(Device, TestCockroachMapRows()));         // 9 cockroach map
    List.Add(MakeSolidImage(Device, 32, 100, 1, 0xFF202020u)); // 10 gauge frame
    List.Add(MakeSolidImage(Device, 16, 16, 3, 0xFF203040u));  // 11 cockroach
    List.Add(MakeSolidImage(Device, 80, 80, 1, 0xFFFFFFFFu));  // 12 clock
    List.Add(MakeSolidImage(Device, 64, 64, 3, 0xFFFFE0C0u));  // 13 hand
}

struct TSound {
    int32_t Slot;
    int32_t Pan;
    bool operator==(const TSound&) const = default;
};

inline void PrintTo(const TSound& s, std::ostream* os) {
    *os << "{slot " << s.Slot << ", pan " << s.Pan << "}";
}

// Global data of the test's own, whose generator records its draws, stands in for the game's
// for the length of the test.
class TRecordingGlobalTest : public testing::Test {
protected:
    TGlobalData Data;
    TRecordingRand* Rand = nullptr;
    TGlobalData* SavedGlobal = nullptr;

    void SetUp() override {
        SavedGlobal = GlobalData;
        GlobalData = &Data;
        auto rand = std::make_unique<TRecordingRand>();
        Rand = rand.get();
        Data.Random = std::move(rand);
    }

    void TearDown() override { GlobalData = SavedGlobal; }
};

// Global data with a recording generator, the test pictures, a 10-layer table and a room of
// Rows rows with the given wetness limit on the test map.
class TRoomFixture : public TRecordingGlobalTest {
protected:
    TPowerDraw Device; // never ready: nothing is drawn
    TAGFImageList Images{&Device};
    TOrderingTable Table{&Device, 10};
    std::unique_ptr<TRainRoom> Room;
    std::vector<TSound> Sounds;

    void SetUp() override {
        TRecordingGlobalTest::SetUp();
        Rand->Seed(12345);
        FillTestImageList(&Device, Images);
    }

    TRainRoom& MakeRoom(int32_t Rows = 6, int32_t Limit = 100) {
        Room = std::make_unique<TRainRoom>(&Device, &Images, TestRoomImage, &Table, Rows, Limit);
        Room->LoadMap(Images.Items(TestRoomMapImage));
        Room->OnSound = [this](int32_t slot, int32_t pan) { Sounds.push_back({slot, pan}); };
        return *Room;
    }

    // The table as a step of the game rebuilds it, then moved.
    void ArrangeAndMove(TRainFactory* Factory = nullptr) {
        Table.Clear();
        Table.AddObject(8, Room.get());
        Room->Arrange();
        if (Factory != nullptr)
            Factory->Arrange();
        Table.Move();
    }

    // A container of Kind standing on the floor in Lane with its centre at X.
    TRainObject* StandingContainer(uint8_t Kind, int32_t X, int32_t Lane) {
        TRainObject* c = Room->AddContainer(X, Room->FloorRect.Bottom - Room->RowHeight * Lane, Kind);
        c->State = csOnFloor;
        c->Lane = Lane;
        return c;
    }

    std::vector<int32_t> SoundSlots() const {
        std::vector<int32_t> slots;
        for (const TSound& s : Sounds)
            slots.push_back(s.Slot);
        return slots;
    }
};
