#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlatformTestEvents.h"
#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "platform/DialogFonts.h"
#include "platform/DialogLayout.h"
#include "platform/FontLookup.h"
#include "platform/AboutBox.h"
#include "platform/NetRankDlg.h"
#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"
#include "platform/TimeFormat.h"
#include "tests/platform/ScriptedWindowTest.h"

using namespace test_events;

namespace {

TEST(TimeFormatTest, StepsReadAsMinutesSecondsAndHundredths) {
    struct TCase {
        uint32_t Frames;
        const char* Text;
    };
    const TCase cases[] = {
        {0, "00'00\"00"},
        {1, "00'00\"01"},
        {59, "00'00\"98"},
        {60, "00'01\"00"},
        {3599, "00'59\"98"},
        {3600, "01'00\"00"},
        {216000, "60'00\"00"},
        // The minutes wrap at 99.
        {99 * 3600, "00'00\"00"},
        {99 * 3600 + 3599, "00'59\"98"},
        {98 * 3600 + 3599, "98'59\"98"},
        {std::numeric_limits<uint32_t>::max(), "96'28\"25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.Frames), c.Text) << c.Frames;
}

TEST(TimeFormatTest, ABestTimeOfNothingShowsTheDashes) {
    struct TCase {
        int32_t Best;
        const char* Text;
    };
    const TCase cases[] = {
        {0, "--'--\"--"},
        {1, "00'00\"01"},
        {3599, "00'59\"98"},
        {std::numeric_limits<int32_t>::max(), "48'14\"11"},
        // Only a broken settings file holds a negative time; there is no previous best then.
        {-1, "--'--\"--"},
        {std::numeric_limits<int32_t>::min(), "--'--\"--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BestTimeText(c.Best), c.Text) << c.Best;
}

TEST(NetRankDialogTest, SetTimesFillsBothTimes) {
    TNetRankDlg dialog(nullptr);
    dialog.SetTimes(216000, 0);
    EXPECT_EQ(dialog.CurrentText(), "60'00\"00");
    EXPECT_EQ(dialog.BestText(), "--'--\"--");
    dialog.SetTimes(3599, 1);
    EXPECT_EQ(dialog.CurrentText(), "00'59\"98");
    EXPECT_EQ(dialog.BestText(), "00'00\"01");
    // With no window to show it in, nothing can be answered.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

// The dialogs' own modal loops, played from the idle pass.
class DialogWindowTest : public TScriptedWindowTest {
protected:
    std::function<void()> IdlePass() {
        return [this] { PlayPass(); };
    }
};

TEST_F(DialogWindowTest, TheBestTimeDialogAnswersFromKeysAndButtons) {
    TNetRankDlg dialog(&Window);
    dialog.SetIdleHandler(IdlePass());
    dialog.SetTimes(3599, 0);
    // Client positions of the two buttons' middles.
    auto at = [&dialog](float x, float y) {
        return [&dialog, x, y](int& wx, int& wy) {
            wx = static_cast<int>(dialog.ClientLeft() + x);
            wy = static_cast<int>(dialog.ClientTop() + y);
        };
    };
    // LastPass: the pass whose events answer; the dialog closes at the end of the pass after it.
    struct TCase {
        const char* Name;
        std::function<void()> Answer;
        int32_t Expected;
        int LastPass;
    };
    const TCase cases[] = {
        {"Enter", [&] { Press(4, SDL_SCANCODE_RETURN); }, mrYes, 4},
        {"keypad Enter", [&] { Press(4, SDL_SCANCODE_KP_ENTER); }, mrYes, 4},
        {"Escape", [&] { Press(4, SDL_SCANCODE_ESCAPE); }, mrNo, 4},
        {"はい", [&] { Click(4, at(183 + 37, 132 + 12)); }, mrYes, 6},
        {"いいえ", [&] { Click(4, at(263 + 37, 132 + 12)); }, mrNo, 6},
        // Its own close button, at the right end of the title bar.
        {"close button", [&] { Click(4, at(TNetRankDlg::ClientWidth - 10, -11)); }, mrCancel, 6},
        // The game window closing cancels the dialog first.
        {"window closed", [&] { Script[4] = [&] { WindowEvent(Window, SDL_WINDOWEVENT_CLOSE); }; }, mrCancel,
         4},
        // Clicks on the labels and the frame answer nothing; Enter then does.
        {"clicks elsewhere",
         [&] {
             Click(4, at(100, 140));
             Click(8, at(150, 70));
             Press(12, SDL_SCANCODE_RETURN);
         },
         mrYes, 12},
    };
    for (const auto& c : cases) {
        c.Answer();
        EXPECT_EQ(dialog.ShowModal(), c.Expected) << c.Name;
        // The idle pass ran on every pass of the dialog's loop.
        EXPECT_EQ(Passes, c.LastPass + 1) << c.Name;
        NextScript();
    }
}

TEST_F(DialogWindowTest, AKeyHeldWhenTheDialogOpensIsNoAnswer) {
    TNetRankDlg dialog(&Window);
    dialog.SetIdleHandler(IdlePass());
    Key(Window, true, SDL_SCANCODE_RETURN); // still down from the game
    Script[4] = [this] { Key(Window, false, SDL_SCANCODE_RETURN); };
    Press(7, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(dialog.ShowModal(), mrNo);
    EXPECT_EQ(Passes, 8);
}

TEST_F(DialogWindowTest, DialogsStandCentredOverTheGamePicture) {
    TNetRankDlg netRank(&Window);
    netRank.SetIdleHandler(IdlePass());
    Press(3, SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(netRank.ShowModal(), mrNo);
    NextScript();

    TAboutBox about(&Window, Device.get());
    about.SetIdleHandler(IdlePass());
    Click(3, [&about](int& x, int& y) {
        x = static_cast<int>(about.ClientLeft()) + 10;
        y = static_cast<int>(about.ClientTop()) + 10;
    });
    about.ShowModal();

    // The game picture lies below the menu bar; each dialog's frame (client area, title bar above
    // it, one-pixel border) is centred on it, to the pixel.
    const float menu = static_cast<float>(Window.MenuBarHeight());
    ASSERT_GT(menu, 0.0f);
    ImGui::SetCurrentContext(Window.Impl().Gui);
    const float title = ImGui::GetFrameHeight();
    struct TCase {
        const char* Name;
        float Left, Top, Width, Height;
    };
    const TCase cases[] = {
        {"確認", netRank.ClientLeft(), netRank.ClientTop(), 352, 163},
        {"バージョン情報", about.ClientLeft(), about.ClientTop(), 360, 130},
    };
    for (const auto& c : cases) {
        const float outerLeft = c.Left - 1.0f, outerTop = c.Top - title;
        const float outerWidth = c.Width + 2.0f, outerHeight = c.Height + title + 1.0f;
        EXPECT_NEAR(outerLeft + outerWidth / 2.0f, 320.0f, 1.0f) << c.Name;
        EXPECT_NEAR(outerTop + outerHeight / 2.0f, menu + 240.0f, 1.0f) << c.Name;
    }
}

TEST_F(DialogWindowTest, TheAboutBoxClosesOnAClickOnThePictureOrItsCloseButton) {
    TAboutBox about(&Window, Device.get());
    about.SetIdleHandler(IdlePass());
    auto at = [&about](float x, float y) {
        return [&about, x, y](int& wx, int& wy) {
            wx = static_cast<int>(about.ClientLeft() + x);
            wy = static_cast<int>(about.ClientTop() + y);
        };
    };
    struct TCase {
        const char* Name;
        std::function<void()> Close;
        int LastPass;
    };
    const TCase cases[] = {
        {"click on the picture", [&] { Click(4, at(180, 100)); }, 6},
        {"click on the version text", [&] { Click(4, at(300, 36)); }, 6},
        {"close button", [&] { Click(4, at(TAboutBox::ClientWidth - 10, -11)); }, 6},
        // Keys do nothing, and neither does a click beside the box; then the picture is clicked.
        {"keys and a click outside first",
         [&] {
             Press(4, SDL_SCANCODE_RETURN);
             Press(8, SDL_SCANCODE_ESCAPE);
             Click(12, at(-20, 100));
             Click(18, at(5, 5));
         },
         20},
        {"window closed", [&] { Script[4] = [&] { WindowEvent(Window, SDL_WINDOWEVENT_CLOSE); }; }, 4},
    };
    for (const auto& c : cases) {
        c.Close();
        about.ShowModal();
        // The idle pass ran on every pass while the box was open: it closed on the pass after
        // the one whose events closed it.
        EXPECT_EQ(Passes, c.LastPass + 1) << c.Name;
        NextScript();
    }
}

TEST(AboutPictureTest, KeepsThePictureItIsGivenAndRefusesMismatchedSizes) {
    TPowerDraw device; // never ready: the picture is kept in memory only
    TAboutBox about(nullptr, &device);
    const std::vector<uint32_t> pixels(360 * 130, 0xFF102030u);
    EXPECT_TRUE(about.SetPicture(pixels, 360, 130));
    ASSERT_TRUE(about.HasPicture());
    EXPECT_EQ(about.PictureTexture()->Width(), 360);
    EXPECT_EQ(about.PictureTexture()->Pixel(359, 129), 0xFF102030u);
    EXPECT_FALSE(about.SetPicture(pixels, 360, 131));
    EXPECT_FALSE(about.HasPicture());
    EXPECT_FALSE(about.SetPicture(pixels, 0, 0));
    EXPECT_FALSE(TAboutBox(nullptr, nullptr).SetPicture(pixels, 360, 130));
}

TEST_F(DialogWindowTest, TheDialogFontsHoldEveryCharacterTheDialogsDraw) {
    if (FindJapaneseFont().empty())
        GTEST_SKIP() << "no Japanese font installed";
    ImGui::SetCurrentContext(Window.Impl().Gui);
    const char* texts[] = {NetRankHeadline, NetRankQuestion, NetRankCurrentLabel, NetRankBestLabel,
                           NetRankYes,      NetRankNo,       AboutVersion,        "0123456789'\"-"};
    for (float size : {12.0f, 16.0f, 18.0f}) {
        ImFont* font = DialogFont(size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FontSize, size);
        EXPECT_NE(font, ImGui::GetIO().Fonts->Fonts[0]) << "the UI font stands in for " << size << " px";
        for (const char* text : texts) {
            const char* p = text;
            const char* end = text + std::strlen(text);
            while (p < end) {
                unsigned int c = 0;
                p += ImTextCharFromUtf8(&c, p, end);
                EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << c << " at " << size << " px";
            }
        }
    }
    // The menu bar keeps the UI font.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 16.0f);
}

TEST_F(DialogWindowTest, LabelTextShrinksToItsLabelOnlyWhenItRunsOver) {
    ImGui::SetCurrentContext(Window.Impl().Gui);
    ImFont* font = DialogFont(12.0f);
    ASSERT_NE(font, nullptr);
    const auto width = [font](float pixels, const char* text) {
        return font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text).x;
    };
    struct TCase {
        const char* Text;
        float Label;
    };
    const TCase cases[] = {{AboutVersion, 63.0f}, {AboutVersion, 40.0f}, {"1.00", 63.0f}, {"", 63.0f}};
    for (const auto& c : cases) {
        const float pixels = FittingPixels(font, 12.0f, c.Text, c.Label);
        EXPECT_LE(pixels, 12.0f) << c.Text;
        EXPECT_LE(width(pixels, c.Text), c.Label + 0.01f) << c.Text << " in " << c.Label;
        if (width(12.0f, c.Text) <= c.Label)
            EXPECT_EQ(pixels, 12.0f) << c.Text << " fits and keeps its size";
        else
            EXPECT_NEAR(width(pixels, c.Text), c.Label, 0.5f) << c.Text << " fills its label";
    }
}

} // namespace
