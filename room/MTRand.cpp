#include "room/MTRand.h"

namespace {

constexpr int32_t N = 624;
constexpr int32_t M = 397;
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7fffffffu;
// Indexed by the low bit of the mixed word: 0 or the twist matrix constant.
constexpr uint32_t Mag01[2] = {0u, 0x9908b0dfu};

} // namespace

TMTRand::TMTRand() : Index(625) {}

void TMTRand::Seed(uint32_t s) {
    State[0] = s;
    for (int32_t i = 1; i < N; i++) {
        const uint32_t prev = State[i - 1];
        State[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    // One short of a full block on purpose: the first draw after seeding hands out the
    // last word of the fresh state before the first twist. Recorded replays rely on it.
    Index = N - 1;
}

void TMTRand::Generate() {
    int32_t k = 0;
    for (; k < N - M; k++) {
        const uint32_t y = (State[k] & UpperMask) | (State[k + 1] & LowerMask);
        State[k] = State[k + M] ^ (y >> 1) ^ Mag01[y & 1u];
    }
    for (; k < N - 1; k++) {
        const uint32_t y = (State[k] & UpperMask) | (State[k + 1] & LowerMask);
        State[k] = State[k + (M - N)] ^ (y >> 1) ^ Mag01[y & 1u];
    }
    const uint32_t y = (State[N - 1] & UpperMask) | (State[0] & LowerMask);
    State[N - 1] = State[M - 1] ^ (y >> 1) ^ Mag01[y & 1u];
    Index = 0;
}

uint32_t TMTRand::Next32() {
    if (Index >= N) {
        if (Index == N + 1) {
            Seed(5489u);
        }
        Generate();
    }
    uint32_t y = State[Index];
    Index++;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}
