// Draws the room in the middle of a game through the engine, on the dummy video driver's
// software renderer, and writes the picture to roomshot.png in the build folder:
//
//   SDL_VIDEODRIVER=dummy build/tests/room_tests --gtest_filter='RoomPicture*'
//
// The test checks what must be on it; the file is for looking at.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/AGFImage.h"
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
        // Two and a half minutes of good play: eight leaks open, every one with a container
        // under it, some containers still on the shelf.
        for (int step = 0; step < 150 * 60; ++step) {
            const auto in = player.Next();
            game.Step(in.X, in.Y, in.Buttons);
        }
        // Then the player looks away. Full containers spill over where they stand, and a leak
        // that opens or moves meanwhile drips onto bare tatami: wait for a wet spot that no
        // container stands on, while the cockroach runs through the middle of the room and a drop
        // falls.
        const TPowerSprite& goki = *game.Room->Cockroach;
        auto busy = [&game, &goki] {
            bool falling = false;
            for (const auto& d : game.Factory->Drops)
                falling = falling || (d->State == dsFalling && d->Y > 150.0f);
            return falling && goki.Visible && goki.Moving && goki.X > 100.0f && goki.X < 540.0f;
        };
        auto overlaps = [](const TPowerSprite& a, const TPowerSprite& b) {
            return a.ScreenX() < b.ScreenX() + b.Image->PatternWidth() &&
                   b.ScreenX() < a.ScreenX() + a.Image->PatternWidth() &&
                   a.ScreenY() < b.ScreenY() + b.Image->PatternHeight() &&
                   b.ScreenY() < a.ScreenY() + a.Image->PatternHeight();
        };
        auto inTheOpen = [&](const TPowerSprite& stain) {
            for (const auto& c : game.Room->Containers)
                if (overlaps(stain, *c))
                    return false;
            return !overlaps(stain, *game.Hand) && !(goki.Visible && overlaps(stain, goki));
        };
        auto openSpot = [&] {
            for (const auto& stain : game.Room->Stains)
                if (stain->Tag < 300 && inTheOpen(*stain))
                    return true;
            return false;
        };
        for (int step = 0; step < 20000 && !(busy() && openSpot()) && !game.Room->GameOver; ++step)
            game.Step(500, 440, 0);
        ASSERT_FALSE(game.Room->GameOver);
        ASSERT_TRUE(busy());
        ASSERT_TRUE(openSpot());

        // The picture, then the same room with its wet spots alone, then the bare room.
        auto draw = [&device](const std::function<void()>& Render) {
            device.BeginScene();
            device.Clear(0xFF000000u);
            Render();
            device.EndScene();
            return device.ReadPixels();
        };
        const std::vector<uint32_t> pixels = draw([&game] { game.Table->Render(); });
        ASSERT_EQ(pixels.size(), 640u * 480u);
        TOrderingTable plain(&device, 10);
        plain.AddObject(8, game.Room);
        const std::vector<uint32_t> bare = draw([&plain] { plain.Render(); });
        for (const auto& stain : game.Room->Stains)
            plain.AddObject(7, stain.get());
        const std::vector<uint32_t> spotsOnly = draw([&plain] { plain.Render(); });

        TPngImage png;
        png.Width = 640;
        png.Height = 480;
        png.Pixels = pixels;
        const std::filesystem::path file = BuildDataFile().parent_path() / "roomshot.png";
        ASSERT_TRUE(png.SaveToFile(file)) << png.Error;
        std::printf("wrote %s at step %u\n", file.c_str(), game.Clock->Frames);

        // A wet spot in the open shows on the picture: across the middle of its area the picture
        // is what the spots alone make of the room, and that is not the bare room.
        int32_t visibleSpots = 0;
        for (const auto& stain : game.Room->Stains) {
            if (!inTheOpen(*stain))
                continue;
            const int32_t w = stain->Image->PatternWidth();
            const int32_t h = stain->Image->PatternHeight();
            int32_t same = 0;
            int32_t wet = 0;
            int32_t area = 0;
            for (int32_t y = stain->ScreenY() + h / 4; y < stain->ScreenY() + h * 3 / 4; ++y)
                for (int32_t x = stain->ScreenX() + w / 4; x < stain->ScreenX() + w * 3 / 4; ++x) {
                    ++area;
                    same += PixelAt(pixels, x, y) == PixelAt(spotsOnly, x, y) ? 1 : 0;
                    wet += PixelAt(spotsOnly, x, y) != PixelAt(bare, x, y) ? 1 : 0;
                }
            if (same == area && wet * 2 > area)
                ++visibleSpots;
        }
        EXPECT_GE(visibleSpots, 1);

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
