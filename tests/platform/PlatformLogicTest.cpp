#include <gtest/gtest.h>

#include "platform/FileFilter.h"
#include "platform/FramePacer.h"
#include "platform/MenuItem.h"
#include "platform/ScreenLayout.h"

namespace {

struct TLetterboxCase {
    int32_t AreaWidth, AreaHeight, Top;
    TScreenRect Expected;
};

TEST(ScreenLayout, LetterboxRectPlacesThePicture) {
    const TLetterboxCase cases[] = {
        {640, 502, 22, {0, 22, 640, 480}},     // windowed: exactly below the menu bar
        {640, 480, 0, {0, 0, 640, 480}},       // no menu bar
        {1920, 1080, 0, {240, 0, 1440, 1080}}, // wide full screen: bars left and right
        {1280, 1024, 0, {0, 32, 1280, 960}},   // tall full screen: bars above and below
        {1024, 768, 0, {0, 0, 1024, 768}},     // same shape, scaled up
        {1280, 1000, 40, {0, 40, 1280, 960}},  // a top offset is taken off before fitting
        {0, 0, 0, {0, 0, 0, 0}},               // minimised window
        {640, 20, 22, {0, 20, 0, 0}},          // nothing left below the menu bar
    };
    for (const auto& c : cases) {
        const TScreenRect r = LetterboxRect(c.AreaWidth, c.AreaHeight, c.Top, 640, 480);
        EXPECT_EQ(r.X, c.Expected.X) << c.AreaWidth << "x" << c.AreaHeight << " top " << c.Top;
        EXPECT_EQ(r.Y, c.Expected.Y) << c.AreaWidth << "x" << c.AreaHeight << " top " << c.Top;
        EXPECT_EQ(r.W, c.Expected.W) << c.AreaWidth << "x" << c.AreaHeight << " top " << c.Top;
        EXPECT_EQ(r.H, c.Expected.H) << c.AreaWidth << "x" << c.AreaHeight << " top " << c.Top;
    }
}

struct TMapCase {
    TScreenRect View;
    int32_t WindowX, WindowY;
    int32_t X, Y;
};

TEST(ScreenLayout, WindowToScreenRemovesOffsetAndScale) {
    const TScreenRect windowed{0, 22, 640, 480};
    const TScreenRect wide{240, 0, 1440, 1080};
    const TMapCase cases[] = {
        {windowed, 320, 262, 320, 240}, // centre, menu bar height taken off
        {windowed, 0, 22, 0, 0},
        {windowed, 639, 501, 639, 479},
        {windowed, 10, 5, 10, -17}, // over the menu bar: above the picture
        {wide, 240, 0, 0, 0},
        {wide, 960, 540, 320, 240},
        {wide, 1679, 1079, 639, 479},
        {wide, 239, 0, -1, 0}, // first pixel of the black bar maps outside, not to 0
        {wide, 0, 0, -107, 0},
        {{0, 0, 0, 0}, 100, 100, 0, 0}, // no picture at all
    };
    for (const auto& c : cases) {
        int32_t x = 99, y = 99;
        WindowToScreen(c.WindowX, c.WindowY, c.View, 640, 480, x, y);
        EXPECT_EQ(x, c.X) << c.WindowX << "," << c.WindowY;
        EXPECT_EQ(y, c.Y) << c.WindowX << "," << c.WindowY;
    }
}

TEST(FramePacer, SleepsToTheNextStepWhenNothingPacesTheLoop) {
    TFramePacer pacer(6000, 60); // period 100 counts
    ASSERT_EQ(pacer.Period(), 100);
    EXPECT_EQ(pacer.AfterPass(1000, false, 0), 0); // first pass starts the schedule
    EXPECT_EQ(pacer.AfterPass(1010, false, 0), 90);
    EXPECT_EQ(pacer.AfterPass(1100, false, 0), 100);
    EXPECT_EQ(pacer.AfterPass(1230, true, 2), 70); // a present that returned at once paces nothing
    // A slow pass that is less than a step late owes no sleep and keeps the schedule.
    EXPECT_EQ(pacer.AfterPass(1420, false, 0), 0);
    EXPECT_EQ(pacer.AfterPass(1450, false, 0), 50);
}

TEST(FramePacer, NeverSleepsWhenThePresentWaitedForTheDisplay) {
    TFramePacer pacer(6000, 60);
    pacer.AfterPass(1000, false, 0);
    EXPECT_EQ(pacer.AfterPass(1005, true, 90), 0);
    EXPECT_EQ(pacer.AfterPass(1105, true, 95), 0);
    // When the display stops pacing (window hidden), the schedule goes on from the last present.
    EXPECT_EQ(pacer.AfterPass(1110, false, 0), 95);
}

TEST(FramePacer, DoesNotBurstAfterAHoldUp) {
    TFramePacer pacer(6000, 60);
    pacer.AfterPass(1000, false, 0);
    // Two seconds lost: start again from now rather than run many passes without a pause.
    EXPECT_EQ(pacer.AfterPass(13000, false, 0), 0);
    EXPECT_EQ(pacer.AfterPass(13010, false, 0), 90);
}

TEST(FileFilter, ParsesTheReplayFilter) {
    const auto filters = ParseFileFilter("しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].Description, "しずくリプレイデータ(*.rrp)");
    EXPECT_EQ(filters[0].Patterns, std::vector<std::string>{"*.rrp"});
    EXPECT_EQ(filters[1].Description, "すべてのファイル(*.*)");
    EXPECT_EQ(filters[1].Patterns, std::vector<std::string>{"*.*"});
}

TEST(FileFilter, ParsesOddFilters) {
    EXPECT_TRUE(ParseFileFilter("").empty());
    // A description without a pattern is dropped.
    auto filters = ParseFileFilter("Images|*.bmp; *.png ;|Dangling");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Patterns, (std::vector<std::string>{"*.bmp", "*.png"}));
    // An empty pattern lets everything through.
    filters = ParseFileFilter("Anything|");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Patterns, std::vector<std::string>{"*"});
}

TEST(FileFilter, MatchesNamesLikeTheOriginalDialogs) {
    struct TCase {
        const char* Name;
        const char* Pattern;
        bool Matches;
    };
    const TCase cases[] = {
        {"game.rrp", "*.rrp", true},
        {"GAME.RRP", "*.rrp", true}, // letters without case
        {"game.rrp.bak", "*.rrp", false},
        {"game.rrpx", "*.rrp", false},
        {"rrp", "*.rrp", false},
        {".rrp", "*.rrp", true},
        {"README", "*.*", true}, // "*.*" takes names without a dot too
        {"README", "*", true},
        {"a.rrp", "?.rrp", true},
        {"ab.rrp", "?.rrp", false},
        {"雨.rrp", "?.rrp", true}, // '?' is one character, not one byte
        {"雨の日.rrp", "雨*.rrp", true},
        {"x雨.rrp", "雨*.rrp", false},
        {"data.vtd", "*a*a*.v?d", true},
        {"aaa", "a*a*a*a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;

    const TFileFilter images{"Images", {"*.bmp", "*.png"}};
    EXPECT_TRUE(MatchesFilter("a.png", images));
    EXPECT_TRUE(MatchesFilter("a.bmp", images));
    EXPECT_FALSE(MatchesFilter("a.jpg", images));
}

TEST(MenuItem, CaptionsDropTheAccessKeyMark) {
    EXPECT_EQ(MenuCaptionText("終了(&X)"), "終了(X)");
    EXPECT_EQ(MenuCaptionText("&File"), "File");
    EXPECT_EQ(MenuCaptionText("Save && Quit"), "Save & Quit");
    EXPECT_EQ(MenuCaptionText("-"), "-");
}

TEST(MenuItem, ParsesShortCuts) {
    TShortCut s;
    ASSERT_TRUE(ParseShortCut("Ctrl+Q", s));
    EXPECT_TRUE(s.Ctrl);
    EXPECT_FALSE(s.Shift);
    EXPECT_FALSE(s.Alt);
    EXPECT_EQ(s.Key, "Q");
    ASSERT_TRUE(ParseShortCut("shift+ctrl+F1", s));
    EXPECT_TRUE(s.Ctrl && s.Shift && !s.Alt);
    EXPECT_EQ(s.Key, "F1");
    ASSERT_TRUE(ParseShortCut("Ctrl++", s));
    EXPECT_EQ(s.Key, "+");
    EXPECT_FALSE(ParseShortCut("", s));
    EXPECT_FALSE(ParseShortCut("Ctrl+", s));
    EXPECT_FALSE(ParseShortCut("Hyper+Q", s));
}

TEST(MenuItem, FindsOnlyShortCutsThatCanBeChosen) {
    TMenuItem root;
    TMenuItem* file = root.Add("ファイル(&F)");
    TMenuItem* quit = file->Add("終了(&X)", {}, "Ctrl+Q");
    TMenuItem* options = root.Add("オプション(&O)");
    TMenuItem* full = options->Add("フルスクリーン(&F)", {}, "Ctrl+F");
    full->Visible = false;
    TShortCut ctrlQ{true, false, false, "q"};
    TShortCut ctrlF{true, false, false, "F"};
    TShortCut plainQ{false, false, false, "Q"};

    EXPECT_EQ(root.FindShortCut(ctrlQ), quit);
    EXPECT_EQ(root.FindShortCut(plainQ), nullptr);
    EXPECT_EQ(root.FindShortCut(ctrlF), nullptr); // hidden
    quit->Enabled = false;
    EXPECT_EQ(root.FindShortCut(ctrlQ), nullptr);
    quit->Enabled = true;
    file->Enabled = false; // a disabled menu disables what is under it
    EXPECT_EQ(root.FindShortCut(ctrlQ), nullptr);
}

} // namespace

#include <filesystem>

#include "platform/FontLookup.h"

namespace {

TEST(FontLookup, FindsTheJapaneseFontAndRefusesStandIns) {
    const std::string japanese = FindJapaneseFont();
    ASSERT_FALSE(japanese.empty()) << "no Japanese font installed (fonts-ipafont-gothic)";
    EXPECT_TRUE(std::filesystem::exists(japanese));
    // fontconfig offers a stand-in for any family; asking for the family itself refuses it.
    EXPECT_TRUE(FindFontFile("NoSuchFamilyForShizuku", true).empty());
    EXPECT_FALSE(FindFontFile("NoSuchFamilyForShizuku", false).empty());
}

} // namespace
