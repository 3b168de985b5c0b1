#pragma once

#include <array>
#include <cstdint>

// MT19937, the one random number generator of the game. Replays depend on its exact
// output, including one quirk: after Seed the first word returned is the tempered last
// word of the freshly initialised state, and only then does the reference sequence start.
class TMTRand {
public:
    TMTRand();
    virtual ~TMTRand() = default;

    void Seed(uint32_t s);
    uint32_t Next32();
    // 0..2147483647; every "rand mod n" of the game is Next31() % n.
    uint32_t Next31() { return Next32() >> 1; }

private:
    void Generate();

    std::array<uint32_t, 624> State{};
    int32_t Index = 625; // 624: a new block is due; 625: never seeded
};
