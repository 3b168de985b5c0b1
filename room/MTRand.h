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
    // One draw reduced modulo N: the only way the room draws, so that a test double can
    // record the order and the modulus of every draw. N = 0 still draws (the sequence must
    // not shift) but gives 0 instead of dividing by zero.
    virtual uint32_t NextMod(uint32_t N) {
        const uint32_t value = Next31();
        return N != 0 ? value % N : 0;
    }

private:
    void Generate();

    std::array<uint32_t, 624> State{};
    int32_t Index = 625; // 624: a new block is due; 625: never seeded
};
