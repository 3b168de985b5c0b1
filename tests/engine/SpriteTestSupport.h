#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"

// An AGF block: header, then every texture's pixels ($AARRGGBB) from Pixel(texture, x, y).
inline std::vector<uint8_t> MakeAGF(int32_t TextureWidth, int32_t TextureHeight, int32_t PatternWidth,
                                    int32_t PatternHeight, int32_t TextureCount,
                                    const std::function<uint32_t(int32_t, int32_t, int32_t)>& Pixel) {
    const size_t texels = static_cast<size_t>(TextureWidth) * static_cast<size_t>(TextureHeight) *
                          static_cast<size_t>(TextureCount);
    std::vector<uint8_t> block(24 + texels * 4);
    size_t at = 0;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0x58464741u); // "AGFX"
    put(static_cast<uint32_t>(TextureWidth));
    put(static_cast<uint32_t>(TextureHeight));
    put(static_cast<uint32_t>(PatternWidth));
    put(static_cast<uint32_t>(PatternHeight));
    put(static_cast<uint32_t>(TextureCount));
    for (int32_t t = 0; t < TextureCount; ++t)
        for (int32_t y = 0; y < TextureHeight; ++y)
            for (int32_t x = 0; x < TextureWidth; ++x)
                put(Pixel(t, x, y));
    return block;
}

// A unique path in the test's temporary folder.
inline std::string TempPath(const std::string& Name) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "shizuku_" + info->test_suite_name() + "_" + info->name() + "_" + Name;
}

// A real window on SDL's dummy video driver with the software renderer, so that what is drawn
// can be read back from the back buffer.
class TDrawingFixture : public testing::Test {
protected:
    std::unique_ptr<TMainWindow> Window;
    std::unique_ptr<TPowerDraw> Device;

    void SetUp() override {
        Window = std::make_unique<TMainWindow>();
        ASSERT_TRUE(Window->Open(false)) << Window->ErrorText();
        Device = std::make_unique<TPowerDraw>(Window.get());
        Device->Hardware = false;
        Device->VSync = false;
        ASSERT_EQ(Device->Initialize(), 0);
        ASSERT_TRUE(Device->Ready());
    }

    void TearDown() override {
        if (Device)
            Device->Finalize();
        Device.reset();
        Window.reset();
    }

    // Clears to Background ($AABBGGRR), runs Draw inside a scene and returns the back buffer.
    std::vector<uint32_t> Frame(uint32_t Background, const std::function<void()>& Draw) {
        Device->BeginScene();
        Device->Clear(Background);
        Draw();
        Device->EndScene();
        return Device->ReadPixels();
    }

    uint32_t At(const std::vector<uint32_t>& Pixels, int32_t X, int32_t Y) const {
        return Pixels.at(static_cast<size_t>(Y) * static_cast<size_t>(Device->Width) +
                         static_cast<size_t>(X));
    }
};

// Colour channels of a read-back pixel ($AARRGGBB) within Tolerance of the expected one.
inline testing::AssertionResult NearRGB(uint32_t Actual, uint32_t Expected, int Tolerance = 3) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((Actual >> shift) & 0xFF);
        const int e = static_cast<int>((Expected >> shift) & 0xFF);
        if (a - e > Tolerance || e - a > Tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %08X, expected about %08X", Actual, Expected);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}
