// The ranking scene against the real ranking-server program, filled by rankctl with players
// whose names are mostly Japanese, drawn on the dummy video driver's software renderer. The
// picture of the player's own page goes to rankingshot.png in the build folder:
//
//   SDL_VIDEODRIVER=dummy build/tests/shizuku_ranking_scene_tests --gtest_filter='RankingSceneShot*'
//
// The test checks what must be on it; the file is for looking at.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainWindow.h"
#include "tests/ranking/RankingSceneSupport.h"
#include "tests/server/Rankctl.h"
#include "tests/server/ServerProcess.h"
#include "tools/PngImage.h"
#include "tests/scenes/SceneStep.h"

namespace {

// Registers a new player with rankctl: the id, or -1.
int32_t AddPlayer(const std::string& Url, const std::string& Name, int32_t Time) {
    const TRankctlRun id = Rankctl({"--url", Url, "newid"});
    if (id.Status != 0)
        return -1;
    const std::string number = id.Out.substr(0, id.Out.find('\n'));
    if (Rankctl({"--url", Url, "send", number, Name, std::to_string(Time)}).Status != 0)
        return -1;
    return std::stoi(number);
}

// The other players, best first.
const char* const Names[] = {
    "雨漏り名人", "たらい使い", "鍋奉行",   "Alice",    "梅雨前線",     "ぞうきん", "バケツ係",
    "畳の守り人", "夕立",       "raindrop", "にわか雨", "あまがえる",   "空き缶",   "大家さん",
    "下の階の人", "コップ一杯", "小雨",     "Bob",      "てるてる坊主", "傘職人",   "水たまり",
    "しとしと",   "ざあざあ",   "屋根裏",   "ぽつぽつ", "Carol",        "雨宿り",   "押し入れ",
    "ちゃぶ台",   "ふすま",     "障子",     "縁側",     "五月雨",       "霧雨",     "名無し",
    "みずたま",   "ドロップ",   "床の間",   "蛙の子",   "雷さま",
};
// The player comes 23rd with the time on the server; the better time of this run is not sent yet.
constexpr int32_t PlayerPlace = 23;
constexpr int32_t RegisteredTime = 180000 - (PlayerPlace - 1) * 3917 + 11;
constexpr int32_t UnsentTime = 170000;

TEST(RankingSceneShot, OwnPageFromARealServerThenTheSend) {
    TScratchDir dir;
    TServerProcess server((dir / "ranking.db").string(), (dir / "access.log").string());
    int32_t playerId = -1;
    {
        size_t next = 0;
        for (int32_t place = 1; place <= 41; ++place) {
            if (place == PlayerPlace) {
                playerId = AddPlayer(server.Url(), "しずく", RegisteredTime);
                ASSERT_GT(playerId, 0);
                continue;
            }
            ASSERT_GT(AddPlayer(server.Url(), Names[next], 180000 - (place - 1) * 3917), 0) << Names[next];
            ++next;
        }
    }

    TMainWindow window;
    ASSERT_TRUE(window.Open(false)) << window.ErrorText();
    TPowerDraw device(&window);
    device.Hardware = false;
    device.VSync = false;
    ASSERT_EQ(device.Initialize(), 0);
    {
        TGameAssets pictures(&device, SceneDataFile().string());
        TSceneGlobals globals(pictures);
        TGlobalData& g = globals.Data;
        g.RankingUrl = server.Url();
        g.Id = playerId;
        g.Name = "しずく";
        g.SetBestTime(UnsentTime);
        g.Success = false;

        auto scene = std::make_unique<TRankingScene>();
        int32_t mouseX = 600, mouseY = 300;
        uint32_t buttons = 0;
        auto step = [&] { StepWithPointer(*scene, mouseX, mouseY, buttons); };
        // Steps at a gentle pace until the page has come (the worker is idle again).
        auto settle = [&] {
            for (int32_t n = 0; n < 600; ++n) {
                step();
                if (scene->Worker->State() == 6 && scene->Phase == TRankingScene::phRunning)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        auto click = [&](int32_t i) {
            const TPowerButton& b = *scene->PageButtons[static_cast<size_t>(i)];
            mouseX = b.IntX() + 32;
            mouseY = b.IntY() + 24;
            buttons = 0;
            step();
            buttons = MouseLeft;
            step();
            buttons = 0;
            step();
        };

        ASSERT_TRUE(settle());
        auto shown = ShownText(*scene->TextBox);
        ASSERT_EQ(shown.size(), 20u);
        EXPECT_EQ(shown[0].Text, "   1.雨漏り名人");
        EXPECT_EQ(shown[1].Text, " 50'00\"00");
        EXPECT_FALSE(scene->PageButtons[TRankingScene::btnUp10]->Enabled);

        click(TRankingScene::btnOwnPage);
        ASSERT_TRUE(settle());
        shown = ShownText(*scene->TextBox);
        ASSERT_EQ(shown.size(), 20u);
        int32_t ownLine = -1;
        for (size_t i = 0; i < shown.size(); i += 2)
            if (shown[i].Rgb == 0xFF0000u)
                ownLine = static_cast<int32_t>(i / 2);
        ASSERT_GE(ownLine, 0);
        EXPECT_EQ(scene->TopRank + 1 + ownLine, PlayerPlace);
        EXPECT_EQ(shown[2 * static_cast<size_t>(ownLine)].Text,
                  std::string(PlayerPlace < 10 ? "   " : "  ") + std::to_string(PlayerPlace) + ".しずく");
        EXPECT_FALSE(scene->PageButtons[TRankingScene::btnOwnPage]->Enabled);

        // Let the fade-in finish and point at the send button.
        mouseX = 600;
        mouseY = 40;
        for (int32_t i = 0; i < 12; ++i)
            step();

        device.BeginScene();
        device.Clear(0xFF000000u);
        scene->Render();
        device.EndScene();
        const std::vector<uint32_t> pixels = device.ReadPixels();
        ASSERT_EQ(pixels.size(), 640u * 480u);
        TPngImage png;
        png.Width = 640;
        png.Height = 480;
        png.Pixels = pixels;
        const std::filesystem::path file = SceneDataFile().parent_path() / "rankingshot.png";
        ASSERT_TRUE(png.SaveToFile(file)) << png.Error;
        std::printf("wrote %s\n", file.c_str());

        // The own entry's line holds red text; the lines hold white text.
        auto count = [&](int32_t top, auto match) {
            int32_t n = 0;
            for (int32_t y = top; y < top + 24; ++y)
                for (int32_t x = 100; x < 560; ++x)
                    n += match(png.Pixel(x, y)) ? 1 : 0;
            return n;
        };
        const auto red = [](uint32_t p) {
            return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
        };
        const auto white = [](uint32_t p) { return (p & 0xFFFFFFu) > 0xF0F0F0u && (p & 0xFF) > 0xF0; };
        EXPECT_GT(count(96 + 30 * ownLine, red), 100);
        EXPECT_GT(count(96 + 30 * ((ownLine + 1) % 10), white), 100);

        // Sending the better time moves the player up, and the page around the new place follows.
        click(TRankingScene::btnSend);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(g.Success);
        EXPECT_FALSE(scene->PageButtons[TRankingScene::btnSend]->Visible);
        shown = ShownText(*scene->TextBox);
        ASSERT_EQ(shown.size(), 20u);
        ownLine = -1;
        for (size_t i = 0; i < shown.size(); i += 2)
            if (shown[i].Rgb == 0xFF0000u)
                ownLine = static_cast<int32_t>(i / 2);
        ASSERT_GE(ownLine, 0);
        // 170000 comes after 180000 - 2 × 3917 = 172166 and before 180000 - 3 × 3917 = 168249.
        EXPECT_EQ(scene->TopRank + 1 + ownLine, 4);
        EXPECT_EQ(shown[2 * static_cast<size_t>(ownLine) + 1].Text, " 47'13\"33");

        scene.reset();
    }
    device.Finalize();
}

} // namespace
