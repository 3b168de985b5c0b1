/*
 * Checks the program-wide data object. The tests cover where the executable lives, how mouse
 * buttons are latched into press and release edges once per step, and the serial code that guards
 * the best time. They also cover name lookup of images and fonts, and the random seed taken from a
 * local day count. The serial tests store a time with SetBestTime, which fills Serial, then change
 * the time, the Id or the code and ask CheckSerial whether they still match.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "global/GlobalData.h"
#include "room/MTRand.h"

namespace {

TEST(GlobalDataTest, KnowsWhereTheProgramIsAndWhereTheRankingServerIs) {
    TGlobalData data;
    // ExePath ends in a slash, and with ExeName appended it must equal the link target of
    // /proc/self/exe. RankingUrl is built from the build-time host SHIZUKU_RANKING_HOST.
    ASSERT_FALSE(data.ExePath.empty());
    EXPECT_EQ(data.ExePath.back(), '/');
    EXPECT_EQ(data.ExePath + data.ExeName, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(data.RankingUrl,
              std::string("http://") + SHIZUKU_RANKING_HOST + "/ziriv/cgi-bin/drippen/ranking.cgi");
    EXPECT_NE(data.Random, nullptr);
}

// Each row is one step. Pressed holds the buttons down now but not before, Released holds those
// down before but not now, and PrevButtons ends equal to Buttons, ready for the next step. For
// example, the step from Left|Right to Right releases Left and presses nothing.
TEST(GlobalDataTest, UpdateInputLatchesPressesAndReleasesOncePerStep) {
    const struct {
        uint32_t raw;
        uint32_t buttons, pressed, released;
    } steps[] = {
        {0, 0, 0, 0},
        {MouseLeft, MouseLeft, MouseLeft, 0},
        {MouseLeft, MouseLeft, 0, 0},
        {0, 0, 0, MouseLeft},
        {MouseLeft | MouseRight, MouseLeft | MouseRight, MouseLeft | MouseRight, 0},
        {MouseRight, MouseRight, 0, MouseLeft},
        {MouseLeft, MouseLeft, MouseLeft, MouseRight},
    };
    TGlobalData data;
    int step = 0;
    for (const auto& s : steps) {
        data.RawButtons = s.raw;
        // The raw position changes each step, so MouseX and MouseY are seen to be copied on every
        // update.
        data.RawX = 10 + step;
        data.RawY = 20 - step;
        data.UpdateInput();
        EXPECT_EQ(data.Buttons, s.buttons) << "step " << step;
        EXPECT_EQ(data.Pressed, s.pressed) << "step " << step;
        EXPECT_EQ(data.Released, s.released) << "step " << step;
        EXPECT_EQ(data.PrevButtons, s.buttons) << "step " << step;
        EXPECT_EQ(data.MouseX, 10 + step);
        EXPECT_EQ(data.MouseY, 20 - step);
        ++step;
    }
}

TEST(GlobalDataTest, CheckSerialNeedsMoreThanASalt) {
    TGlobalData data;
    data.Id = -1;
    data.BestTime = 0;
    data.SetBestTime(1234);
    const std::string valid = data.Serial;
    // A valid code is 13 characters, and its empty, one-character and two-character prefixes must
    // all be rejected.
    ASSERT_EQ(valid.size(), 13u);
    for (const std::string& serial : {std::string(), valid.substr(0, 1), valid.substr(0, 2)}) {
        data.Serial = serial;
        EXPECT_FALSE(data.CheckSerial()) << '"' << serial << '"';
    }
}

TEST(GlobalDataTest, CheckSerialCoversTheFirstFourDigitsOnly) {
    // The hash reads 8 characters: the 4-letter prefix and the next four of the text.
    const struct {
        int32_t stored;
        int32_t edited;
        bool stillValid;
    } cases[] = {
        {123456, 123456, true},  {123456, 923456, false}, // first digit
        {123456, 124456, false},                          // third digit
        {123456, 123466, true},                           // fifth digit
        {123456, 123457, true},                           // sixth digit
        {5, 6, false},                                    // short times are covered whole
        {5, 50, false}, // and so is their length, through the infix that follows
        {0, 1, false},
    };
    // For a stored 123456, editing the fifth or sixth digit still passes while the first or third
    // digit fails. For 5 against 50, the extra digit falls inside the hashed characters.
    for (const auto& c : cases) {
        TGlobalData data;
        data.Id = -1;
        data.SetBestTime(c.stored);
        // Each freshly stored time must pass before it is edited, so a failure below comes from
        // the edit alone.
        ASSERT_TRUE(data.CheckSerial()) << c.stored;
        data.BestTime = c.edited;
        EXPECT_EQ(data.CheckSerial(), c.stillValid) << c.stored << " -> " << c.edited;
    }
}

// A code made while Id is -1 still passes once Id is set to 170.
TEST(GlobalDataTest, IdArrivingAfterTheCodeKeepsItValid) {
    TGlobalData data;
    data.Id = -1;
    data.SetBestTime(4321);
    data.Id = 170;
    EXPECT_TRUE(data.CheckSerial());
}

TEST(GlobalDataTest, TamperedCodeFails) {
    TGlobalData data;
    data.Id = 3;
    data.SetBestTime(98765);
    std::string serial = data.Serial;
    // Character 5 is toggled between A and B, so it always differs from what was stored.
    serial[5] = serial[5] == 'A' ? 'B' : 'A';
    data.Serial = serial;
    EXPECT_FALSE(data.CheckSerial());
    // Salt characters outside the alphabet must simply not match.
    data.Serial = "!!" + data.Serial.substr(2);
    EXPECT_FALSE(data.CheckSerial());
}

// DefaultSerial gives a code that CheckSerial accepts for BestTime 7200 under every Id tried: -1,
// 0 and 99999.
TEST(GlobalDataTest, DefaultSerialPassesForAnyId) {
    TGlobalData data;
    data.BestTime = 7200;
    for (int32_t id : {-1, 0, 99999}) {
        data.Id = id;
        data.Serial = data.DefaultSerial();
        EXPECT_TRUE(data.CheckSerial()) << id;
    }
}

// Distinct addresses standing in for images; the global data never looks inside them.
struct TFakeImageList {
    alignas(8) char Storage[4][8]{};
    // Each index from 0 to 3 gets its own 8-byte slot as a distinct address, and any other index
    // gets null.
    TAGFImage* Items(int32_t index) {
        return index >= 0 && index < 4 ? reinterpret_cast<TAGFImage*>(Storage[index]) : nullptr;
    }
};

TEST(GlobalDataTest, ImagesAreFoundByNameWithoutRegardToCase) {
    TGlobalData data;
    TFakeImageList list;
    // Names go in with their list index in any order, and IndexImages resolves them against the
    // list. Lookup ignores case, while ImageMap keeps the spelling given and iterates in caseless
    // order: hand, Room, titlebg.
    data.AddImageName("titlebg", 2);
    data.AddImageName("Room", 0);
    data.AddImageName("hand", 1);
    data.IndexImages(&list);

    EXPECT_EQ(data.ImageByName("room"), list.Items(0));
    EXPECT_EQ(data.ImageByName("HAND"), list.Items(1));
    EXPECT_EQ(data.ImageIndexByName("TitleBG"), 2);

    std::vector<std::string> order;
    for (const auto& entry : data.ImageMap)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"hand", "Room", "titlebg"}));
}

// An unknown name, a name whose index the list cannot supply, and a font index outside those added
// all throw std::out_of_range. The message names what was asked for.
TEST(GlobalDataTest, AskingForSomethingNeverLoadedFailsLoudly) {
    TGlobalData data;
    TFakeImageList list;
    data.AddImageName("room", 0);
    data.AddImageName("gone", 9); // the list has nothing at 9
    data.IndexImages(&list);

    try {
        data.ImageByName("roommap");
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("roommap"), std::string::npos);
    }
    EXPECT_THROW(data.ImageByName("gone"), std::out_of_range);
    EXPECT_THROW(data.ImageIndexByName("clock"), std::out_of_range);
    EXPECT_THROW(data.FontAt(0), std::out_of_range);

    // A spare storage slot serves as a distinct font address.
    auto* font = reinterpret_cast<TPowerFont*>(list.Storage[3]);
    data.AddFont(font);
    EXPECT_EQ(data.FontAt(0), font);
    EXPECT_THROW(data.FontAt(1), std::out_of_range);
    EXPECT_THROW(data.FontAt(-1), std::out_of_range);
}

TEST(GlobalDataTest, SeedIsTheDayCountScaledAndCutToThirtyTwoBits) {
    const struct {
        double dayCount;
        uint32_t expected;
    } cases[] = {
        {0.0, 0u},
        {1.5, 150000u},
        {36526.0, 3652600000u},                                      // 2000-01-01
        {45000.5, static_cast<uint32_t>(4500050000u - 4294967296u)}, // wraps
        {1.000004, 100000u},                                         // truncated
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeedFromDayCount(c.dayCount), c.expected) << c.dayCount;
}

TEST(GlobalDataTest, DayCountStartsOnThe30thOfDecember1899LocalTime) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 25569 days lie between 1899-12-30 and the Unix epoch.
    const double expected =
        25569.0 + (static_cast<double>(now) + static_cast<double>(local.tm_gmtoff)) / 86400.0;
    EXPECT_NEAR(LocalDayCount(), expected, 5.0 / 86400.0);
}

} // namespace
