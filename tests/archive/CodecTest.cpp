/*
 * Exercises the block codec directly. It checks the CRC, a round trip for every mode it writes,
 * the exact layout of the secure mode, rejection of damaged or oversized blocks, and the
 * per-thread cipher key. SetUp sets the key on the test thread and TearDown burns it, so each test
 * starts keyed with "pass". Decode passes the output vector's size as the room available. A return
 * of 0 is how every failure shows.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "archive/Codec.h"
#include "tests/archive/HandCoding.h"

namespace {

// A seeded mt19937 gives the same bytes on every run; each byte is the low eight bits of one
// output.
std::vector<uint8_t> RandomBytes(size_t Size, uint32_t Seed) {
    std::mt19937 generator(Seed);
    std::vector<uint8_t> data(Size);
    for (uint8_t& b : data) {
        b = static_cast<uint8_t>(generator());
    }
    return data;
}

class TCodecTest : public ::testing::Test {
protected:
    const std::vector<uint8_t> Key = Bytes("pass");
    void SetUp() override { CodecSetBFishKey(Key.data(), static_cast<uint16_t>(Key.size())); }
    void TearDown() override { CodecBurnKey(); }

    // Out must already be sized; its size limits how much may be decoded.
    static uint32_t Decode(const std::vector<uint8_t>& Coded, std::vector<uint8_t>& Out, int32_t Mode) {
        return CodecDecodeBlock(Coded.data(), Coded.size(), Out.data(), Out.size(), Mode);
    }
};

TEST_F(TCodecTest, Crc32IsTheStandardOne) {
    const std::vector<uint8_t> check = Bytes("123456789");
    // 0xCBF43926 is the well-known CRC-32 check value for the nine ASCII digits. An empty input
    // gives 0.
    EXPECT_EQ(CodecCRC32(check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(CodecCRC32(nullptr, 0), 0u);
}

TEST_F(TCodecTest, EveryWrittenModeDecodesBackToTheSameBytes) {
    // The sizes sit around the 8-byte cipher block (7, 8, 9 bytes). They also include an empty
    // block, a highly compressible 100000 bytes and 70001 random bytes, which exceed 65536 and
    // barely compress.
    const std::vector<std::vector<uint8_t>> payloads = {
        {},
        {0x42},
        Bytes("1234567"),
        Bytes("12345678"),
        Bytes("123456789"),
        std::vector<uint8_t>(100000, 0x20),
        RandomBytes(70001, 7),
    };
    for (int32_t mode : {CodecModeStored, CodecModeZlib, CodecModeZlibBlowfish}) {
        for (const std::vector<uint8_t>& plain : payloads) {
            std::vector<uint8_t> coded;
            ASSERT_TRUE(CodecEncodeBlock(plain.data(), plain.size(), mode, coded)) << "mode " << mode;
            std::vector<uint8_t> out(plain.size());
            ASSERT_EQ(Decode(coded, out, mode), plain.size()) << "mode " << mode << " size " << plain.size();
            EXPECT_EQ(out, plain) << "mode " << mode << " size " << plain.size();
        }
    }
}

// What the encoder writes must be exactly a zlib stream, padded and enciphered in CBC with
// a zero IV, so that the hand-made reader in these tests understands it.
TEST_F(TCodecTest, SecureModeIsZlibThenBlowfishCbc) {
    const std::vector<uint8_t> plain = RandomBytes(1000, 3);
    std::vector<uint8_t> coded;
    ASSERT_TRUE(CodecEncodeBlock(plain.data(), plain.size(), CodecModeZlibBlowfish, coded));
    // Blowfish works on 8-byte blocks, so a secure block is always padded to a multiple of 8.
    ASSERT_EQ(coded.size() % 8, 0u);
    EXPECT_EQ(ZlibInflate(BlowfishCbc(coded, Key, false), plain.size()), plain);

    // And the other way round: a block enciphered by hand decodes.
    std::vector<uint8_t> handMade = SecureBlock(plain, Key);
    std::vector<uint8_t> out(plain.size());
    EXPECT_EQ(Decode(handMade, out, CodecModeZlibBlowfish), plain.size());
    EXPECT_EQ(out, plain);
}

struct TBadBlockCase {
    const char* What;
    std::vector<uint8_t> Coded;
    size_t OutSize;
    int32_t Mode;
};

TEST_F(TCodecTest, BlocksThatDoNotDecodeCompletelyDecodeNothing) {
    const std::vector<uint8_t> plain = RandomBytes(300, 11);
    const std::vector<uint8_t> zlib = ZlibCompress(plain);
    const std::vector<uint8_t> secure = SecureBlock(plain, Key);
    // Dropping 10 bytes cuts off the end of the zlib stream. Dropping 3 from the secure block
    // leaves a length that is not a multiple of 8.
    std::vector<uint8_t> truncatedZlib(zlib.begin(), zlib.end() - 10);
    std::vector<uint8_t> raggedSecure(secure.begin(), secure.end() - 3);
    std::vector<uint8_t> garbage = RandomBytes(64, 5);

    // A room one byte short fails outright with 0, not a partial write of plain.size() - 1 bytes.
    // Modes 2, 4 and -1 are rejected even though the input is valid zlib.
    const TBadBlockCase cases[] = {
        {"unknown mode 2", zlib, plain.size(), 2},
        {"unknown mode 4", zlib, plain.size(), 4},
        {"unknown mode -1", zlib, plain.size(), -1},
        {"truncated zlib stream", truncatedZlib, plain.size(), CodecModeZlib},
        {"zlib output larger than the room", zlib, plain.size() - 1, CodecModeZlib},
        {"zlib output into no room", zlib, 0, CodecModeZlib},
        {"not a zlib stream", garbage, plain.size(), CodecModeZlib},
        {"stored block larger than the room", plain, plain.size() - 1, CodecModeStored},
        {"cipher block cut short", raggedSecure, plain.size(), CodecModeZlibBlowfish},
        {"enciphered garbage", garbage, plain.size(), CodecModeZlibBlowfish},
        {"empty secure block", {}, 0, CodecModeZlibBlowfish},
    };
    for (const TBadBlockCase& c : cases) {
        std::vector<uint8_t> out(c.OutSize);
        EXPECT_EQ(Decode(c.Coded, out, c.Mode), 0u) << c.What;
    }
}

TEST_F(TCodecTest, SecureBlocksNeedTheRightKeyOnThisThread) {
    const std::vector<uint8_t> plain = Bytes("a secret of some length, to get past one block");
    const std::vector<uint8_t> secure = SecureBlock(plain, Key);
    std::vector<uint8_t> out(plain.size());

    // Another thread has no key of its own.
    uint32_t otherThread = 1;
    // otherThread starts at 1, so reading 0 proves the decode ran on the new thread and failed
    // there.
    std::thread([&] { otherThread = Decode(secure, out, CodecModeZlibBlowfish); }).join();
    EXPECT_EQ(otherThread, 0u);

    // The wrong key differs from "pass" only in the case of one letter, yet nothing decodes.
    const std::vector<uint8_t> wrong = Bytes("pasS");
    CodecSetBFishKey(wrong.data(), static_cast<uint16_t>(wrong.size()));
    EXPECT_EQ(Decode(secure, out, CodecModeZlibBlowfish), 0u);

    // With no key, both decoding and encoding in the secure mode fail. Setting the right key again
    // restores decoding.
    CodecBurnKey();
    EXPECT_EQ(Decode(secure, out, CodecModeZlibBlowfish), 0u);
    std::vector<uint8_t> coded;
    EXPECT_FALSE(CodecEncodeBlock(plain.data(), plain.size(), CodecModeZlibBlowfish, coded));

    CodecSetBFishKey(Key.data(), static_cast<uint16_t>(Key.size()));
    EXPECT_EQ(Decode(secure, out, CodecModeZlibBlowfish), plain.size());
    EXPECT_EQ(out, plain);
}

TEST_F(TCodecTest, UnknownModesAreNotWritten) {
    const std::vector<uint8_t> plain = Bytes("data");
    // The output starts non-empty so that the check below shows a failed encode clears it.
    std::vector<uint8_t> coded = {1, 2, 3};
    EXPECT_FALSE(CodecEncodeBlock(plain.data(), plain.size(), 2, coded));
    EXPECT_TRUE(coded.empty());
}

} // namespace
