// How long does one frame of 2,000 sprites take through the ordering table on SDL's software
// renderer? The sprites are spread over the 10 layers and drawn from four pictures, with the half
// veil the game keeps on layer 6. One iteration is one frame: begin, clear, the table's Render,
// and the flush that makes SDL rasterise the queued quads.
//
//   BM_OrderingTableRender/0   the pictures alternate from sprite to sprite, so every quad
//                              starts a new batch (the worst case for batching)
//   BM_OrderingTableRender/1   each layer lists its sprites picture by picture, so consecutive
//                              quads share a texture

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "engine/AGFImage.h"
#include "engine/OrderingTable.h"
#include "engine/PixelFormat.h"
#include "engine/PowerSprite.h"
#include "platform/PowerDraw.h"

namespace {

constexpr int32_t SpriteCount = 2000;
constexpr int32_t LayerCount = 10;
constexpr int32_t PictureCount = 4;

// A 64×64 texture of four 32×32 patterns: a soft disc (transparent corners, a half-transparent
// rim) in a colour per picture and pattern, like the drops and containers of the game.
std::vector<uint8_t> MakePicture(int32_t Picture) {
    std::vector<uint8_t> block;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(0x58464741u); // "AGFX"
    for (uint32_t v : {64u, 64u, 32u, 32u, 1u})
        put(v);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const int32_t dx = x % 32 - 16, dy = y % 32 - 16;
            const int32_t d2 = dx * dx + dy * dy;
            const uint32_t alpha = d2 < 12 * 12 ? 0xFFu : (d2 < 15 * 15 ? 0x80u : 0x00u);
            const uint32_t pattern = static_cast<uint32_t>(y / 32 * 2 + x / 32);
            const uint32_t rgb =
                0x3050F0u ^ (static_cast<uint32_t>(Picture) * 0x402010u) ^ (pattern * 0x101010u);
            put(alpha << 24 | rgb);
        }
    return block;
}

void BM_OrderingTableRender(benchmark::State& state) {
    TPowerDraw* device = TBenchDevice::Get().Device();
    if (device == nullptr) {
        state.SkipWithError(TBenchDevice::Get().Error().c_str());
        return;
    }
    const bool grouped = state.range(0) != 0;

    std::vector<std::unique_ptr<TAGFImage>> pictures;
    for (int32_t p = 0; p < PictureCount; ++p) {
        const std::vector<uint8_t> block = MakePicture(p);
        pictures.push_back(std::make_unique<TAGFImage>(device));
        if (pictures.back()->LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8) != 0) {
            state.SkipWithError("a picture did not load");
            return;
        }
    }

    // The same scene in both variants: only the order within each layer differs.
    std::mt19937 random(20240601u);
    std::uniform_real_distribution<float> x(-16.0f, 624.0f), y(-16.0f, 464.0f);
    std::vector<std::unique_ptr<TPowerSprite>> sprites;
    for (int32_t i = 0; i < SpriteCount; ++i) {
        auto sprite =
            std::make_unique<TPowerSprite>(device, pictures[static_cast<size_t>(i % PictureCount)].get());
        sprite->X = x(random);
        sprite->Y = y(random);
        sprite->PatternIndex = static_cast<int32_t>(random() % 4);
        // Now and then a larger or mirrored one, as containers and drops are drawn.
        if (i % 7 == 0)
            sprite->ScaleX = -1.0f;
        if (i % 11 == 0)
            sprite->SetScaleY(1.5f);
        sprites.push_back(std::move(sprite));
    }
    TOrderingTable table(device, LayerCount);
    for (int32_t layer = 0; layer < LayerCount; ++layer)
        for (int32_t pass = 0; pass < (grouped ? PictureCount : 1); ++pass)
            for (int32_t i = layer; i < SpriteCount; i += LayerCount)
                if (!grouped || i % PictureCount == pass)
                    table.AddObject(layer, sprites[static_cast<size_t>(i)].get());

    // The first frame puts the textures on the renderer; it is not what is measured. It must show
    // the sprites (a good part of the screen), or the frames below would measure nothing.
    device->BeginScene();
    device->Clear(0xFF000000u);
    table.Render();
    device->EndScene();
    const std::vector<uint32_t> pixels = device->ReadPixels();
    const auto lit =
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0; });
    if (lit < static_cast<std::ptrdiff_t>(pixels.size() / 2)) {
        state.SkipWithError("the sprites do not show in the back buffer");
        return;
    }
    state.counters["covered"] = static_cast<double>(lit) / static_cast<double>(pixels.size());
    // The half veil the game keeps on layer 6 (checked above without it, as it tints every pixel).
    table.SetFadeColor(6, 0x00402010u);
    table.SetFadeAlpha(6, 0.5f);

    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0xFF000000u);
        table.Render();
        device->EndScene();
    }
    state.SetItemsProcessed(state.iterations() * SpriteCount);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrderingTableRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
