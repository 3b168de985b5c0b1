/*
 * Tests the drawing device in two settings. Without a window, every call succeeds as a no-op and
 * textures keep their pixels in memory. With a window under the dummy video driver, output is read
 * back as 640×480 ARGB pixels and checked per channel with a tolerance. Clear, FillRect and corner
 * colours are given as $AABBGGRR, while texture texels and read-backs are ARGB. The fixture opens
 * the window, binds a device to it and initialises it. Other tests cover finalising,
 * reinitialising and closing the window before the device.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/MainWindow.h"
#include "platform/MainWindowImpl.h"
#include "platform/PowerDraw.h"

namespace {

// For example, 0xFF301001 shifted by 16 and masked gives 0x30, which is 48.
int Channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}
int Red(uint32_t argb) {
    return Channel(argb, 16);
}
int Green(uint32_t argb) {
    return Channel(argb, 8);
}
int Blue(uint32_t argb) {
    return Channel(argb, 0);
}

// Compares the colour channels of a read-back pixel ($AARRGGBB) with a few levels of tolerance
// for the renderer's rounding and interpolation.
::testing::AssertionResult Near(uint32_t actual, int r, int g, int b, int tolerance = 4) {
    // Alpha is ignored, and every colour channel must be within the tolerance.
    if (std::abs(Red(actual) - r) <= tolerance && std::abs(Green(actual) - g) <= tolerance &&
        std::abs(Blue(actual) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got rgb(" << Red(actual) << "," << Green(actual) << "," << Blue(actual) << "), want rgb(" << r
           << "," << g << "," << b << ")";
}

// Corners run clockwise from the top left: (x,y), (x+w,y), (x+w,y+h), (x,y+h). The same shape
// serves as the destination quad and as the source texel rectangle.
TDrawQuad Rect(float x, float y, float w, float h) {
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

// Opaque white corners leave texels unchanged. Black has only its alpha byte set, so it reads the
// same in either channel order.
constexpr TDrawColors White{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
constexpr uint32_t Black = 0xFF000000u;

TEST(PowerDrawHeadless, WithoutAWindowNothingIsReadyAndNothingFails) {
    TPowerDraw device;
    // Without a window, Initialize reports errInitDirect3D. InitDevice then reports errInvalidCall
    // because the device is not ready, yet drawing calls still return 0.
    EXPECT_EQ(device.Initialize(), errInitDirect3D);
    EXPECT_FALSE(device.Ready());
    EXPECT_EQ(device.InitDevice(), errInvalidCall);

    auto texture = device.CreateTexture(4, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(device.Clear(0xFF011030u), 0);
    EXPECT_EQ(device.BeginScene(), 0);
    EXPECT_EQ(device.DrawQuad(texture.get(), Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), White, 5), 0);
    EXPECT_EQ(device.DrawQuad(nullptr, Rect(0, 0, 4, 2), Rect(0, 0, 0, 0), White, 5), 0);
    EXPECT_EQ(device.FillRect(0, 0, 10, 10, 0xFFFFFFFFu, 5), 0);
    EXPECT_EQ(device.EndScene(), 0);
    EXPECT_EQ(device.Present(), 0);
    EXPECT_TRUE(device.ReadPixels().empty());
    device.Finalize();

    // The clip rectangle is kept, within the drawing surface, so that save and restore work.
    EXPECT_EQ(device.ClipRect().Right, 640);
    // The clip is clamped to the 640×480 surface, so a right edge of 900 becomes 640 while the
    // bottom edge of 60 stays.
    device.SetClipRect({100, 50, 900, 60});
    const TClipRect clip = device.ClipRect();
    EXPECT_EQ(clip.Left, 100);
    EXPECT_EQ(clip.Top, 50);
    EXPECT_EQ(clip.Right, 640);
    EXPECT_EQ(clip.Bottom, 60);
}

TEST(PowerDrawHeadless, TexturesKeepTheirPixels) {
    TPowerDraw device;
    // Zero, negative and oversized dimensions give no texture.
    EXPECT_EQ(device.CreateTexture(0, 4), nullptr);
    EXPECT_EQ(device.CreateTexture(4, -1), nullptr);
    EXPECT_EQ(device.CreateTexture(100000, 1), nullptr);

    auto texture = device.CreateTexture(3, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Pixel(0, 0), 0u); // starts transparent
    // Rows are taken pitchPixels apart; the padding is not copied.
    const uint32_t source[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xDEADBEEFu,
                               0x80000004u, 0x80000005u, 0x80000006u, 0xDEADBEEFu};
    // The second argument is the row pitch in pixels. With 4 for a 3-wide texture, each row's
    // fourth value is skipped.
    ASSERT_EQ(texture->Upload(source, 4), 0);
    EXPECT_EQ(texture->Pixel(2, 0), 0xFF000003u);
    EXPECT_EQ(texture->Pixel(0, 1), 0x80000004u);
    EXPECT_EQ(texture->Pixels().size(), 6u);
    // Reads outside the texture give 0.
    EXPECT_EQ(texture->Pixel(3, 0), 0u);
    EXPECT_EQ(texture->Pixel(-1, 0), 0u);
    // A pitch smaller than the width, or no source, is refused with -1, and the earlier pixels
    // stay (checked below).
    EXPECT_EQ(texture->Upload(source, 2), -1);
    EXPECT_EQ(texture->Upload(nullptr, 3), -1);
    EXPECT_EQ(texture->Pixel(2, 0), 0xFF000003u);
}

TEST(PowerDrawHeadless, TexturesMayOutliveTheirDevice) {
    std::unique_ptr<TPowerTexture> texture;
    {
        TPowerDraw device;
        texture = device.CreateTexture(2, 2);
    }
    const uint32_t pixels[4] = {1, 2, 3, 4};
    // Uploads still work after the device is gone.
    EXPECT_EQ(texture->Upload(pixels, 2), 0);
    EXPECT_EQ(texture->Pixel(1, 1), 4u);
}

// A window under the dummy video driver: the renderer falls back to software, which is what the
// read-backs below rely on.
class PowerDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window.Open(false)) << Window.ErrorText();
        // The device is bound to the window and must initialise and report ready before any test
        // body runs.
        Device = std::make_unique<TPowerDraw>(&Window);
        ASSERT_EQ(Device->Initialize(), 0);
        ASSERT_TRUE(Device->Ready());
    }
    // The device is destroyed while the window still exists.
    void TearDown() override { Device.reset(); }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        // The read-back is 640 pixels per row, so (639,479) is index 307199, the last pixel.
        return pixels[static_cast<size_t>(y) * 640 + x];
    }

    std::unique_ptr<TPowerTexture> Solid(int w, int h, uint32_t argb) {
        auto texture = Device->CreateTexture(w, h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
        texture->Upload(pixels.data(), w);
        return texture;
    }

    TMainWindow Window;
    std::unique_ptr<TPowerDraw> Device;
};

TEST_F(PowerDrawTest, ClearTakesEngineColours) {
    // A second Initialize on a ready device is refused.
    EXPECT_EQ(Device->Initialize(), errInvalidCall); // once is enough
    // $FF011030 is alpha $FF, blue $01, green $10, red $30.
    ASSERT_EQ(Device->Clear(0xFF011030u), 0);
    const auto pixels = Device->ReadPixels();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    // The engine colour 0xFF011030 reads back as ARGB 0xFF301001, with red and blue swapped.
    EXPECT_EQ(At(pixels, 0, 0), 0xFF301001u);
    EXPECT_EQ(At(pixels, 639, 479), 0xFF301001u);
}

TEST_F(PowerDrawTest, DrawQuadMapsTexelsOntoTheQuad) {
    // 32×16 texture: a 16×16 cell of four colours on the left, a plain green cell on the right.
    auto texture = Device->CreateTexture(32, 16);
    std::vector<uint32_t> pixels(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = x >= 16 ? 0xFF00FF00u
                                 : y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u)
                                         : (x < 8 ? 0xFFFFFFFFu : 0xFF0000FFu);
    texture->Upload(pixels.data(), 32);
    Device->Clear(Black);
    // The 16×16 cell is scaled to 64×64, so each texel covers 4×4 pixels. The samples at 16 and 48
    // fall in the middle of the four colour quadrants.
    ASSERT_EQ(Device->DrawQuad(texture.get(), Rect(0, 0, 64, 64), Rect(0, 0, 16, 16), White, 5), 0);
    // Only the right green cell is drawn, halved to 32×32 at x 100 to 132.
    ASSERT_EQ(Device->DrawQuad(texture.get(), Rect(100, 0, 32, 32), Rect(16, 0, 16, 16), White, 5), 0);
    // Mirrored: the right edge of the picture is drawn on the left.
    ASSERT_EQ(Device->DrawQuad(texture.get(), {{{264, 0}, {200, 0}, {200, 64}, {264, 64}}},
                               Rect(0, 0, 16, 16), White, 5),
              0);
    // A quarter turn clockwise: the top edge of the picture runs down the right side.
    ASSERT_EQ(Device->DrawQuad(texture.get(), {{{364, 0}, {364, 64}, {300, 64}, {300, 0}}},
                               Rect(0, 0, 16, 16), White, 5),
              0);
    const auto out = Device->ReadPixels();
    EXPECT_TRUE(Near(At(out, 16, 16), 255, 0, 0));
    EXPECT_TRUE(Near(At(out, 48, 16), 0, 255, 0));
    EXPECT_TRUE(Near(At(out, 16, 48), 255, 255, 255));
    EXPECT_TRUE(Near(At(out, 48, 48), 0, 0, 255));
    // Exactly 64 pixels wide: no half-pixel shift.
    EXPECT_TRUE(Near(At(out, 63, 63), 0, 0, 255));
    EXPECT_TRUE(Near(At(out, 64, 20), 0, 0, 0));
    EXPECT_TRUE(Near(At(out, 0, 0), 255, 0, 0));
    EXPECT_TRUE(Near(At(out, 116, 16), 0, 255, 0));
    EXPECT_TRUE(Near(At(out, 216, 16), 0, 255, 0));
    EXPECT_TRUE(Near(At(out, 248, 16), 255, 0, 0));
    EXPECT_TRUE(Near(At(out, 348, 16), 255, 0, 0));
    EXPECT_TRUE(Near(At(out, 348, 48), 0, 255, 0));
    EXPECT_TRUE(Near(At(out, 316, 16), 255, 255, 255));
    EXPECT_TRUE(Near(At(out, 316, 48), 0, 0, 255));
}

TEST_F(PowerDrawTest, CornerColoursModulateAndInterpolate) {
    auto white = Solid(8, 8, 0xFFFFFFFFu);
    Device->Clear(Black);
    // Top-left red, top-right green, bottom-right blue, bottom-left white ($AABBGGRR).
    const TDrawColors corners{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    ASSERT_EQ(Device->DrawQuad(white.get(), Rect(100, 100, 200, 200), Rect(0, 0, 8, 8), corners, 5), 0);
    // A grey texel is scaled by the corner colour.
    auto grey = Solid(1, 1, 0xFF808080u);
    const TDrawColors red{0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    ASSERT_EQ(Device->DrawQuad(grey.get(), Rect(400, 100, 20, 20), Rect(0, 0, 1, 1), red, 5), 0);
    const auto out = Device->ReadPixels();
    EXPECT_TRUE(Near(At(out, 101, 101), 255, 0, 0, 12));
    EXPECT_TRUE(Near(At(out, 298, 101), 0, 255, 0, 12));
    EXPECT_TRUE(Near(At(out, 298, 298), 0, 0, 255, 12));
    EXPECT_TRUE(Near(At(out, 101, 298), 255, 255, 255, 12));
    // The 0x80 grey (128) is scaled by the full red corner: red 128×255/255 = 128, and green and
    // blue are 0.
    EXPECT_TRUE(Near(At(out, 410, 110), 128, 0, 0));
}

TEST_F(PowerDrawTest, Effect5UsesCornerAlphaAndEffect4OnlyTexelAlpha) {
    auto halfWhite = Solid(4, 4, 0x80FFFFFFu);
    const uint32_t halfAlphaWhite = 0x80FFFFFFu;
    const TDrawColors halfCorners{halfAlphaWhite, halfAlphaWhite, halfAlphaWhite, halfAlphaWhite};
    struct TCase {
        int32_t Effect;
        int Expected; // grey level over black
    };
    // With effect 5, texel alpha 0x80 times corner alpha 0x80 is about 0.25, giving 255×0.25 ≈ 64
    // over black. Effect 4 uses only the texel's 0.5, giving 128.
    const TCase cases[] = {{5, 64}, {4, 128}};
    for (const auto& c : cases) {
        Device->Clear(Black);
        ASSERT_EQ(
            Device->DrawQuad(halfWhite.get(), Rect(0, 0, 32, 32), Rect(0, 0, 4, 4), halfCorners, c.Effect),
            0);
        const auto out = Device->ReadPixels();
        EXPECT_TRUE(Near(At(out, 16, 16), c.Expected, c.Expected, c.Expected)) << "effect " << c.Effect;
    }
    // Effect 4 still tints with the corner colour (bitmap text is drawn in colour this way).
    Device->Clear(Black);
    auto opaque = Solid(4, 4, 0xFFFFFFFFu);
    const TDrawColors halfRed{0x800000FFu, 0x800000FFu, 0x800000FFu, 0x800000FFu};
    // With an opaque texture, effect 4 drops the corner's half alpha but keeps its red, so the
    // result is full red.
    Device->DrawQuad(opaque.get(), Rect(0, 0, 32, 32), Rect(0, 0, 4, 4), halfRed, 4);
    EXPECT_TRUE(Near(At(Device->ReadPixels(), 16, 16), 255, 0, 0));
}

TEST_F(PowerDrawTest, FillRectBlendsAndAcceptsNegativeSizes) {
    // In $AABBGGRR, 0xFFFF0000 is opaque blue.
    Device->Clear(0xFFFF0000u);                                        // blue
    ASSERT_EQ(Device->FillRect(10, 10, 20, 20, 0x800000FFu, 5), 0);    // half red over blue
    ASSERT_EQ(Device->FillRect(100, 10, 20, 20, 0x800000FFu, 4), 0);   // the colour's alpha is not used
    ASSERT_EQ(Device->FillRect(220, 30, -20, -20, 0xFF00FF00u, 5), 0); // (200,10)-(220,30)
    ASSERT_EQ(Device->FillRect(300, 10, 0, 20, 0xFF00FF00u, 5), 0);    // empty: nothing
    const auto out = Device->ReadPixels();
    // Alpha 0x80 is about 0.502, so red becomes 255×0.502 ≈ 128 and blue keeps 255×0.498 ≈ 127.
    EXPECT_TRUE(Near(At(out, 20, 20), 128, 0, 127));
    EXPECT_TRUE(Near(At(out, 9, 9), 0, 0, 255));
    EXPECT_TRUE(Near(At(out, 110, 20), 255, 0, 0));
    // A negative size spans back from the given point, giving (200,10) to (220,30). The next two
    // checks show that x 199 and x 220 stay blue, so the right edge is exclusive.
    EXPECT_TRUE(Near(At(out, 210, 20), 0, 255, 0));
    EXPECT_TRUE(Near(At(out, 199, 20), 0, 0, 255));
    EXPECT_TRUE(Near(At(out, 220, 20), 0, 0, 255));
    EXPECT_TRUE(Near(At(out, 300, 20), 0, 0, 255));
}

TEST_F(PowerDrawTest, ClipRectangleLimitsDrawing) {
    auto white = Solid(2, 2, 0xFFFFFFFFu);
    Device->Clear(Black);
    // The default clip is the whole 640×480 surface.
    const TClipRect saved = Device->ClipRect();
    EXPECT_EQ(saved.Right, 640);
    EXPECT_EQ(saved.Bottom, 480);
    Device->SetClipRect({100, 100, 200, 150});
    Device->FillRect(0, 0, 640, 480, 0xFFFFFFFFu, 5);
    // Left equal to right is empty, so neither the FillRect nor the DrawQuad below changes
    // anything.
    Device->SetClipRect({300, 300, 300, 400}); // empty: nothing at all
    Device->FillRect(0, 0, 640, 480, 0xFF0000FFu, 5);
    Device->DrawQuad(white.get(), Rect(0, 0, 640, 480), Rect(0, 0, 2, 2), White, 5);
    Device->SetClipRect(saved);
    Device->FillRect(600, 400, 10, 10, 0xFF00FF00u, 5);
    const auto out = Device->ReadPixels();
    EXPECT_TRUE(Near(At(out, 100, 100), 255, 255, 255));
    // Right and bottom are exclusive: (199,149) is white while x 200 and y 150 stay black.
    EXPECT_TRUE(Near(At(out, 199, 149), 255, 255, 255));
    EXPECT_TRUE(Near(At(out, 99, 120), 0, 0, 0));
    EXPECT_TRUE(Near(At(out, 200, 120), 0, 0, 0));
    EXPECT_TRUE(Near(At(out, 150, 150), 0, 0, 0));
    EXPECT_TRUE(Near(At(out, 300, 350), 0, 0, 0));
    EXPECT_TRUE(Near(At(out, 605, 405), 0, 255, 0));
    // The clip survives a present (which draws the window without it).
    Device->SetClipRect({0, 0, 10, 10});
    Device->Present();
    Device->BeginScene();
    Device->FillRect(0, 0, 640, 480, 0xFFFF0000u, 5);
    const auto after = Device->ReadPixels();
    // The 10×10 clip set before Present still applies after BeginScene, so (20,20) keeps the
    // earlier black.
    EXPECT_TRUE(Near(At(after, 5, 5), 0, 0, 255));
    EXPECT_TRUE(Near(At(after, 20, 20), 0, 0, 0));
}

TEST_F(PowerDrawTest, PresentPutsThePictureBelowTheMenuBar) {
    Device->Clear(0xFF0000FFu); // red
    Device->FillRect(0, 0, 1, 1, 0xFF00FF00u, 5);
    Device->FillRect(639, 479, 1, 1, 0xFFFF0000u, 5);
    // PresentCount rises by exactly one per Present.
    const uint64_t before = Window.Impl().PresentCount;
    ASSERT_EQ(Device->Present(), 0);
    EXPECT_EQ(Window.Impl().PresentCount, before + 1);

    SDL_Renderer* renderer = SdlRendererOf(*Device);
    // Selecting the null target reads the window. The window's output is 480 plus the menu bar
    // height tall, with the picture starting at row menu.
    SDL_SetRenderTarget(renderer, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int menu = Window.MenuBarHeight();
    ASSERT_GT(menu, 0);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480 + menu);
    std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
    // The pitch is w×4 bytes, one ARGB value per pixel.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4), 0);
    SDL_SetRenderTarget(renderer, nullptr);
    // BeginScene makes the back buffer the target again for the rest of the test.
    Device->BeginScene(); // back to the back buffer
    auto shownAt = [&](int x, int y) { return shown[static_cast<size_t>(y) * w + x]; };
    EXPECT_TRUE(Near(shownAt(0, menu), 0, 255, 0));
    EXPECT_TRUE(Near(shownAt(639, menu + 479), 0, 0, 255));
    EXPECT_TRUE(Near(shownAt(320, menu + 240), 255, 0, 0));
    // The menu bar covers the top rows, not the game picture.
    EXPECT_FALSE(Near(shownAt(320, menu / 2), 255, 0, 0, 40));
}

TEST_F(PowerDrawTest, TexturesSurviveFinalizeAndComeBack) {
    auto texture = Solid(2, 2, 0xFF00FF00u);
    Device->Clear(Black);
    Device->DrawQuad(texture.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5);
    Device->Finalize();
    EXPECT_FALSE(Device->Ready());
    Device->Finalize(); // twice is harmless
    // After Finalize, drawing returns 0 without drawing. After Initialize, the same texture draws
    // again.
    EXPECT_EQ(Device->DrawQuad(texture.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5), 0);

    ASSERT_EQ(Device->Initialize(), 0);
    Device->Clear(Black);
    ASSERT_EQ(Device->DrawQuad(texture.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5), 0);
    EXPECT_TRUE(Near(At(Device->ReadPixels(), 4, 4), 0, 255, 0));

    // A texture changed after it went to the renderer is drawn as it is now.
    const uint32_t red[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    // The texture is changed after it was drawn, and the next draw shows the new pixels.
    texture->Upload(red, 2);
    Device->DrawQuad(texture.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5);
    EXPECT_TRUE(Near(At(Device->ReadPixels(), 4, 4), 255, 0, 0));

    // A texture of another device is refused.
    TPowerDraw other;
    auto foreign = other.CreateTexture(2, 2);
    // A texture created by another device is refused with errInvalidCall.
    EXPECT_EQ(Device->DrawQuad(foreign.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5), errInvalidCall);

    // The device goes first; the texture is released later without touching it.
    Device.reset();
    texture.reset();
}

TEST_F(PowerDrawTest, InitDeviceRunsTheHandler) {
    TPowerDraw* seen = nullptr;
    // The handler receives the device and an exit code that starts at 0. InitDevice returns
    // whatever code the handler leaves.
    Device->OnInitDevice = [&](TPowerDraw* sender, int32_t& exitCode) {
        seen = sender;
        EXPECT_EQ(exitCode, 0);
        exitCode = errDiskRead;
    };
    EXPECT_EQ(Device->InitDevice(), errDiskRead);
    EXPECT_EQ(seen, Device.get());
}

TEST(PowerDrawWindow, WindowClosedFirstTakesTheDeviceDown) {
    auto window = std::make_unique<TMainWindow>();
    ASSERT_TRUE(window->Open(false));
    TPowerDraw device(window.get());
    ASSERT_EQ(device.Initialize(), 0);
    auto texture = device.CreateTexture(2, 2);
    device.DrawQuad(texture.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), White, 5);
    // Closing the window first leaves the device not ready. Initialize then fails with
    // errInitDirect3D, while Present still returns 0.
    window.reset();
    EXPECT_FALSE(device.Ready());
    EXPECT_EQ(device.Initialize(), errInitDirect3D);
    EXPECT_EQ(device.Present(), 0);
}

} // namespace
