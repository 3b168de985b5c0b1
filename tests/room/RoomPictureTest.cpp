// Draws the room in the middle of a game through the engine, on the dummy video driver's
// software renderer, and writes the picture to roomshot.png in the build folder:
//
//   SDL_VIDEODRIVER=dummy build/tests/room_tests --gtest_filter='RoomPicture*'
//
// The test checks what must be on it; the file is for looking at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"
#include "tests/room/GameRoom.h"
#include "tools/PngImage.h"

namespace {

// $AARRGGBB of the back buffer at a point.
uint32_t PixelAt(const std::vector<uint32_t>& Pixels, int32_t X, int32_t Y) {
    return Pixels.at(static_cast<size_t>(Y) * 640 + static_cast<size_t>(X));
}

TEST(RoomPicture, MidGameRoomDrawsEverythingInItsPlace) {
    TGlobalData data;
    TGlobalData* saved = GlobalData;
    GlobalData = &data;
    TMainWindow window;
    ASSERT_TRUE(window.Open(false)) << window.ErrorText();
    TPowerDraw device(&window);
    device.Hardware = false;
    device.VSync = false;
    ASSERT_EQ(device.Initialize(), 0);
    {
        TGamePictures pictures(&device);
        TGameRoom game(pictures, 6);
        TScriptedPlayer player(game);
        player.Squasher = false; // let the cockroach run
        // Two and a half minutes of good play (eight leaks open, some containers still on the
        // shelf), a few seconds of looking away (wet spots, a fuller gauge), then good play again
        // until the cockroach runs through the middle of the room while a drop falls.
        for (int step = 0; step < 150 * 60; ++step) {
            const auto in = player.Next();
            game.Step(in.X, in.Y, in.Buttons);
        }
        for (int step = 0; step < 3000 && game.Room->Stains.size() < 3 && !game.Room->GameOver; ++step)
            game.Step(500, 440, 0);
        const TPowerSprite& goki = *game.Room->Cockroach;
        auto busy = [&game, &goki] {
            bool falling = false;
            for (const auto& d : game.Factory->Drops)
                falling = falling || (d->State == dsFalling && d->Y > 150.0f);
            return falling && goki.Visible && goki.Moving && goki.X > 100.0f && goki.X < 540.0f;
        };
        for (int step = 0; step < 20000 && !busy() && !game.Room->GameOver; ++step) {
            const auto in = player.Next();
            game.Step(in.X, in.Y, in.Buttons);
        }
        ASSERT_FALSE(game.Room->GameOver);
        ASSERT_TRUE(busy());
        ASSERT_FALSE(game.Room->Stains.empty());

        device.BeginScene();
        device.Clear(0xFF000000u);
        game.Table->Render();
        device.EndScene();
        const std::vector<uint32_t> pixels = device.ReadPixels();
        ASSERT_EQ(pixels.size(), 640u * 480u);

        TPngImage png;
        png.Width = 640;
        png.Height = 480;
        png.Pixels = pixels;
        const std::filesystem::path file = BuildDataFile().parent_path() / "roomshot.png";
        ASSERT_TRUE(png.SaveToFile(file)) << png.Error;
        std::printf("wrote %s at step %u\n", file.c_str(), game.Clock->Frames);

        // The gauge's bar: red, 5 pixels wide, its bottom 93 below the gauge's top.
        const int32_t gaugeX = 576 + 14 + 2;
        const int32_t gaugeBottom = 120 + Trunc(game.Room->Y) + 92;
        if (game.Room->Counter->BarHeight() > 0) {
            const uint32_t bar = PixelAt(pixels, gaugeX, gaugeBottom);
            EXPECT_GT((bar >> 16) & 0xFF, 200u) << std::hex << bar;
            EXPECT_LT((bar >> 8) & 0xFF, 60u) << std::hex << bar;
        }
        // A drawn picture everywhere: nothing left at the black of the clear.
        int32_t black = 0;
        for (uint32_t p : pixels)
            black += (p & 0xFFFFFFu) == 0 ? 1 : 0;
        EXPECT_LT(black, 640 * 480 / 100);
    }
    device.Finalize();
    GlobalData = saved;
}

} // namespace
