// Is a cache of rotated-quad corner geometry worth having? QuadRotated takes one sine and one
// cosine per call. A cache keyed by (W, H, OriginX, OriginY) that keeps each corner's angle and
// distance from the origin still needs a sine and a cosine per corner on every draw, plus the
// lookup. Both are measured here on the sizes a busy frame turns (a handful of sprite sizes).

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/DeviceOps.h"

namespace {

struct TSize {
    int32_t W, H, OriginX, OriginY;
};

const std::array<TSize, 6> Sizes = {{{32, 32, 16, 16},
                                     {64, 48, 32, 24},
                                     {16, 24, 8, 12},
                                     {48, 48, 24, 24},
                                     {24, 24, 12, 12},
                                     {96, 64, 48, 32}}};

void BM_QuadRotatedDirect(benchmark::State& state) {
    int32_t angle = 1;
    size_t i = 0;
    for (auto _ : state) {
        const TSize& s = Sizes[i];
        benchmark::DoNotOptimize(QuadRotated(320, 240, s.W, s.H, s.OriginX, s.OriginY, angle));
        angle = (angle + 7) & 255;
        i = (i + 1) % Sizes.size();
    }
}
BENCHMARK(BM_QuadRotatedDirect);

// The cached form: per corner, its angle and distance from the rotation origin.
struct TCacheEntry {
    TSize Key;
    std::array<double, 4> Angle;
    std::array<double, 4> Distance;
};

class TRotationCache {
public:
    const TCacheEntry& Find(const TSize& s) {
        for (size_t i = 0; i < Entries.size(); ++i) {
            const TSize& k = Entries[i].Key;
            if (k.W == s.W && k.H == s.H && k.OriginX == s.OriginX && k.OriginY == s.OriginY) {
                if (i >= Entries.size() / 2 && i > 0) {
                    TCacheEntry hit = Entries[i];
                    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(i));
                    Entries.insert(Entries.begin(), hit);
                    return Entries.front();
                }
                return Entries[i];
            }
        }
        TCacheEntry e{s, {}, {}};
        const double xs[4] = {-double(s.OriginX), double(s.W - s.OriginX), double(s.W - s.OriginX),
                              -double(s.OriginX)};
        const double ys[4] = {-double(s.OriginY), -double(s.OriginY), double(s.H - s.OriginY),
                              double(s.H - s.OriginY)};
        for (int c = 0; c < 4; ++c) {
            e.Angle[c] = std::atan2(ys[c], xs[c]);
            e.Distance[c] = std::hypot(xs[c], ys[c]);
        }
        if (Entries.size() < 1024) {
            Entries.push_back(e);
            return Entries.back();
        }
        Entries.pop_back();
        Entries.insert(Entries.begin(), e);
        return Entries.front();
    }

private:
    std::vector<TCacheEntry> Entries;
};

TPoint4 QuadRotatedCached(TRotationCache& cache, int32_t CX, int32_t CY, const TSize& s, int32_t Angle) {
    const TCacheEntry& e = cache.Find(s);
    const double theta = static_cast<double>(Angle) * std::numbers::pi / 128.0;
    TPoint4 result;
    for (int c = 0; c < 4; ++c) {
        result[c].X = static_cast<int32_t>(std::nearbyint(CX + e.Distance[c] * std::cos(e.Angle[c] + theta)));
        result[c].Y = static_cast<int32_t>(std::nearbyint(CY + e.Distance[c] * std::sin(e.Angle[c] + theta)));
    }
    return result;
}

void BM_QuadRotatedCached(benchmark::State& state) {
    TRotationCache cache;
    int32_t angle = 1;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuadRotatedCached(cache, 320, 240, Sizes[i], angle));
        angle = (angle + 7) & 255;
        i = (i + 1) % Sizes.size();
    }
}
BENCHMARK(BM_QuadRotatedCached);

} // namespace

BENCHMARK_MAIN();
