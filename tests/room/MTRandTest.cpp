#include "room/MTRand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr int Draws = 20000; // many blocks of 624, so every twist boundary is crossed

// The last word of the state right after seeding, tempered: what the first draw after
// Seed returns. The standard engine prints its state words in order, so read it there.
uint32_t TemperedLastInitialWord(uint32_t seed) {
    std::mt19937 reference(seed);
    std::stringstream text;
    text << reference;
    uint32_t word = 0;
    for (int i = 0; i < 624; i++) {
        text >> word;
    }
    word ^= word >> 11;
    word ^= (word << 7) & 0x9d2c5680u;
    word ^= (word << 15) & 0xefc60000u;
    word ^= word >> 18;
    return word;
}

class MTRandSeeded : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MTRandSeeded, ExtraWordThenReferenceSequence) {
    const uint32_t seed = GetParam();
    TMTRand rand;
    rand.Seed(seed);
    EXPECT_EQ(rand.Next32(), TemperedLastInitialWord(seed));

    std::mt19937 reference(seed);
    for (int i = 0; i < Draws; i++) {
        ASSERT_EQ(rand.Next32(), reference()) << "draw " << i << " after the extra word";
    }
}

TEST_P(MTRandSeeded, ReseedingRestartsTheSequence) {
    const uint32_t seed = GetParam();
    TMTRand first;
    first.Seed(seed);
    std::vector<uint32_t> expected;
    for (int i = 0; i < 1500; i++) {
        expected.push_back(first.Next31());
    }

    // Reseed mid-block, after a different seed, and once more after crossing blocks.
    TMTRand again;
    again.Seed(seed ^ 0x5a5a5a5au);
    for (int i = 0; i < 700; i++) {
        again.Next32();
    }
    for (int round = 0; round < 2; round++) {
        again.Seed(seed);
        for (int i = 0; i < 1500; i++) {
            ASSERT_EQ(again.Next31(), expected[static_cast<size_t>(i)]) << "round " << round << " draw " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MTRandSeeded,
                         ::testing::Values(0u, 1u, 5489u, 4357u, 19650218u, 0x7fffffffu, 0x80000000u,
                                           0xffffffffu, 3948474723u));

TEST(MTRand, WithoutSeedItIsTheReferenceFor5489WithoutTheExtraWord) {
    TMTRand rand;
    std::mt19937 reference; // default seed 5489
    for (int i = 0; i < Draws; i++) {
        ASSERT_EQ(rand.Next32(), reference()) << "draw " << i;
    }
}

TEST(MTRand, SeedingWith5489DiffersFromNoSeedOnlyByTheLeadingWord) {
    TMTRand seeded;
    seeded.Seed(5489);
    TMTRand unseeded;
    const uint32_t extra = seeded.Next32();
    EXPECT_EQ(extra, TemperedLastInitialWord(5489));
    EXPECT_NE(extra, 3499211612u); // the reference's first output for 5489
    EXPECT_EQ(seeded.Next32(), 3499211612u);
    EXPECT_EQ(unseeded.Next32(), 3499211612u);
    EXPECT_EQ(seeded.Next32(), 581869302u);
    EXPECT_EQ(unseeded.Next32(), 581869302u);
}

TEST(MTRand, Next31IsTheTopThirtyOneBits) {
    TMTRand rand;
    rand.Seed(20240601);
    rand.Next32();
    std::mt19937 reference(20240601);
    for (int i = 0; i < 2000; i++) {
        const uint32_t value = rand.Next31();
        ASSERT_LE(value, 2147483647u);
        ASSERT_EQ(value, reference() >> 1) << "draw " << i;
    }
}

} // namespace
