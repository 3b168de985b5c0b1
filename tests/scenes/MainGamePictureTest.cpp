// Draws the main game through the engine on the dummy video driver's software renderer, at the
// first hint, in play and on the game-over screen, and writes the pictures to hintshot.png,
// gameshot.png and gameovershot.png in the build folder:
//
//   SDL_VIDEODRIVER=dummy build/tests/shizuku_main_game_tests --gtest_filter='MainGamePicture*'
//
// The test checks what must be on them; the files are for looking at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/BigSprite.h"
#include "engine/PowerText.h"
#include "global/GlobalData.h"
#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"
#include "scenes/DrippenMain.h"
#include "tools/AutoPlayer.h"
#include "tools/GameAssets.h"
#include "tools/PngImage.h"
#include "tests/scenes/SceneStep.h"

namespace {

std::filesystem::path BuildFolder() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Brightness 0..765 of an $AARRGGBB pixel.
int32_t Brightness(uint32_t Pixel) {
    return static_cast<int32_t>(((Pixel >> 16) & 0xFF) + ((Pixel >> 8) & 0xFF) + (Pixel & 0xFF));
}

// Mean brightness of a rectangle of the picture.
double MeanBrightness(const std::vector<uint32_t>& Pixels, int32_t L, int32_t T, int32_t R, int32_t B) {
    double sum = 0;
    for (int32_t y = T; y < B; ++y)
        for (int32_t x = L; x < R; ++x)
            sum += Brightness(Pixels.at(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)));
    return sum / ((R - L) * (B - T));
}

class MainGamePicture : public testing::Test {
protected:
    TGlobalData Data;
    TGlobalData* Saved = nullptr;
    TMainWindow Window;
    std::unique_ptr<TPowerDraw> Device;
    std::unique_ptr<TGameAssets> Assets;

    void SetUp() override {
        Saved = GlobalData;
        GlobalData = &Data;
        ASSERT_TRUE(Window.Open(false)) << Window.ErrorText();
        Device = std::make_unique<TPowerDraw>(&Window);
        Device->Hardware = false;
        Device->VSync = false;
        ASSERT_EQ(Device->Initialize(), 0);
        Assets = std::make_unique<TGameAssets>(Device.get(), (BuildFolder() / "data.vtd").string());
        Assets->Register(Data);
    }
    void TearDown() override {
        Assets.reset();
        if (Device)
            Device->Finalize();
        Device.reset();
        GlobalData = Saved;
    }

    std::vector<uint32_t> Draw(TDrippenMain& Game, const std::string& File) {
        Device->BeginScene();
        Device->Clear(0xFF000000u);
        Game.Render();
        Device->EndScene();
        std::vector<uint32_t> pixels = Device->ReadPixels();
        TPngImage png;
        png.Width = 640;
        png.Height = 480;
        png.Pixels = pixels;
        const std::filesystem::path path = BuildFolder() / File;
        EXPECT_TRUE(png.SaveToFile(path)) << png.Error;
        std::printf("wrote %s at step %u\n", path.c_str(), Game.Clock->Frames);
        return pixels;
    }

    void Tick(TDrippenMain& Game, int32_t X, int32_t Y, uint32_t Buttons) {
        StepWithPointer(Game, X, Y, Buttons);
    }
};

TEST_F(MainGamePicture, TheFirstHintLightsUpTheShelf) {
    Data.Tutorial = 0;
    TDrippenMain game(std::string(), TDrippenServices{}, 5);
    for (int i = 0; i < 420; ++i)
        Tick(game, 560, 420, 0);
    ASSERT_EQ(game.State, gsHint);
    for (int i = 0; i < 150; ++i)
        Tick(game, 560, 420, 0);
    const std::vector<uint32_t> pixels = Draw(game, "hintshot.png");
    ASSERT_EQ(pixels.size(), 640u * 480u);
    // The shelf in the spotlight is brighter than the shaded room around it.
    EXPECT_GT(MeanBrightness(pixels, 20, 120, 240, 200), 1.3 * MeanBrightness(pixels, 400, 300, 600, 400));
}

TEST_F(MainGamePicture, TheGameOverScreenShowsTheTime) {
    Data.Tutorial = 3;
    TDrippenMain game(std::string(), TDrippenServices{}, 8);
    TAutoPlayer player(game);
    for (int i = 0; i < 90 * 60; ++i) {
        player.Feed(Data);
        game.Process();
    }
    ASSERT_EQ(game.State, gsPlaying);
    const std::vector<uint32_t> playing = Draw(game, "gameshot.png");
    game.Room->GameOver = true;
    Tick(game, 320, 240, 0);
    for (int i = 0; i < 200 && game.OverStep != 3; ++i)
        Tick(game, 320, 240, 0);
    Tick(game, 320, 240, 0);
    ASSERT_EQ(game.OverStep, 3);
    EXPECT_EQ(game.ResultText->Text(), TRainTimer::TimeString(game.Clock->Frames));
    const std::vector<uint32_t> over = Draw(game, "gameovershot.png");
    // The complaint picture covers the whole room.
    int32_t same = 0;
    for (size_t i = 0; i < over.size(); ++i)
        same += (over[i] & 0xFFFFFFu) == (playing[i] & 0xFFFFFFu) ? 1 : 0;
    EXPECT_LT(same, 640 * 480 / 10);
}

} // namespace
