/*
 * Tests TAGFBuilder, which packs equally sized patterns into power-of-two textures and builds an
 * AGF block from them. It also tests TAGFInfo, which parses that block. ChooseTextures is checked
 * against worked cases for the texture count and total area. AddPicture and Build are checked by
 * parsing the built block and reading every pixel back. AGFHeader writes headers by hand, so Parse
 * can be given both valid and broken ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/EngineErrors.h"
#include "tools/AGFBuilder.h"

namespace {

struct TTextureChoice {
    int32_t PatternWidth, PatternHeight, Count;
    int32_t ExpectedTextures;
    int64_t ExpectedArea;
};

TEST(AGFBuilderTest, SharedPatternsGoIntoFewSmallPowerOfTwoTextures) {
    // A 64×64 pattern fits 4×4 = 16 times in 256×256, so a seventeenth needs 512×256. A 1500×700
    // pattern fits once across and twice down in 2048×2048, which holds both.
    const TTextureChoice cases[] = {
        // The room: ten 128×240 patterns fit one 512×1024 texture.
        {128, 240, 10, 1, 512 * 1024},
        // Clock digits: 24 cells of 9×17 in one texture of 8192 texels.
        {9, 17, 24, 1, 8192},
        {1, 1, 1, 1, 1},
        {64, 64, 16, 1, 256 * 256},
        {64, 64, 17, 1, 512 * 256},
        // Four 1024×1024 patterns fill the largest texture; the fifth needs a second one.
        {1024, 1024, 5, 2, 2 * 2048 * 2048},
        {2048, 2048, 3, 3, 3 * 2048 * 2048},
        {1500, 700, 2, 1, 2048 * 2048},
    };
    for (const TTextureChoice& c : cases) {
        int32_t width = 0, height = 0, count = 0;
        ASSERT_TRUE(
            TAGFBuilder::ChooseTextures(c.PatternWidth, c.PatternHeight, c.Count, width, height, count))
            << c.PatternWidth << "x" << c.PatternHeight;
        EXPECT_EQ(count, c.ExpectedTextures) << c.PatternWidth << "x" << c.PatternHeight << " " << c.Count;
        EXPECT_EQ(int64_t{count} * width * height, c.ExpectedArea)
            << c.PatternWidth << "x" << c.PatternHeight;
        // A power of two has a single set bit, so w & (w - 1) is zero.
        EXPECT_EQ(width & (width - 1), 0) << width;
        EXPECT_EQ(height & (height - 1), 0) << height;
        EXPECT_LE(width, TAGFBuilder::MaxTextureSize);
        EXPECT_LE(height, TAGFBuilder::MaxTextureSize);
        // The textures together must have at least one whole cell per pattern.
        EXPECT_GE(int64_t{count} * (width / c.PatternWidth) * (height / c.PatternHeight), c.Count);
    }
    int32_t width = 0, height = 0, count = 0;
    // A width of 2049 is more than any texture may hold, and a count of zero has nothing to place.
    // ChooseTextures returns false in both cases.
    EXPECT_FALSE(TAGFBuilder::ChooseTextures(2049, 16, 1, width, height, count));
    EXPECT_FALSE(TAGFBuilder::ChooseTextures(16, 16, 0, width, height, count));
}

TEST(AGFBuilderTest, APictureThatIsNotWholePatternsIsPaddedTransparent) {
    // 10×5 in 4×3 patterns: three columns, two rows, the last column and row part padding.
    std::vector<uint32_t> picture(10 * 5);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            picture[static_cast<size_t>(y * 10 + x)] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
        }
    }
    // The true argument gives each pattern its own 4×3 texture, which is why six textures are
    // expected.
    TAGFBuilder builder(4, 3, true);
    int32_t padX = -1, padY = -1;
    builder.AddPicture(picture.data(), 10, 5, padX, padY);
    // Three columns of 4 cover 12 pixels, 2 more than the 10 needed. Two rows of 3 cover 6, 1 more
    // than the 5 needed.
    EXPECT_EQ(padX, 2);
    EXPECT_EQ(padY, 1);
    ASSERT_EQ(builder.PatternCount(), 6);
    std::vector<uint8_t> block;
    ASSERT_TRUE(builder.Build(block)) << builder.Error;
    TAGFInfo info;
    ASSERT_EQ(info.Parse(block.data(), block.size()), errNone);
    EXPECT_EQ(info.TextureCount, 6);
    EXPECT_EQ(info.TextureWidth, 4);
    EXPECT_EQ(info.TextureHeight, 3);
    for (int32_t p = 0; p < 6; ++p) {
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // Patterns run row by row: p % 3 is the column and p / 3 is the row. Texels past
                // the picture must read back as 0, which is transparent.
                const int32_t pictureX = p % 3 * 4 + x;
                const int32_t pictureY = p / 3 * 3 + y;
                const uint32_t expected = pictureX < 10 && pictureY < 5
                                              ? picture[static_cast<size_t>(pictureY * 10 + pictureX)]
                                              : 0u;
                EXPECT_EQ(info.Pixel(block.data(), p, x, y), expected) << p << ": " << x << "," << y;
            }
        }
    }
}

TEST(AGFBuilderTest, RefusesPatternsItCannotPlace) {
    std::vector<uint8_t> block = {1};
    TAGFBuilder empty(8, 8, false);
    EXPECT_FALSE(empty.Build(block));
    // A failed Build leaves the output empty; the block started with one byte.
    EXPECT_TRUE(block.empty());
    EXPECT_NE(empty.Error.find("no 8x8 patterns"), std::string::npos) << empty.Error;

    std::vector<uint32_t> wide(2049, 0xFFFFFFFFu);
    // A 2049-pixel-wide pattern is refused whether or not each pattern gets its own texture.
    for (bool own : {false, true}) {
        TAGFBuilder tooWide(2049, 1, own);
        tooWide.AddPattern(wide.data(), 2049);
        EXPECT_FALSE(tooWide.Build(block));
        EXPECT_NE(tooWide.Error.find("larger than the largest texture"), std::string::npos) << tooWide.Error;
    }
}

// A 24-byte header: "AGFX", then width, height, pattern width, pattern height and count as
// little-endian uint32. PixelBytes zero bytes follow it.
std::vector<uint8_t> AGFHeader(uint32_t Width, uint32_t Height, uint32_t PatternWidth, uint32_t PatternHeight,
                               uint32_t Count, size_t PixelBytes) {
    std::vector<uint8_t> block(24 + PixelBytes, 0);
    std::memcpy(block.data(), "AGFX", 4);
    const uint32_t fields[] = {Width, Height, PatternWidth, PatternHeight, Count};
    for (size_t i = 0; i < 5; ++i) {
        for (size_t b = 0; b < 4; ++b) {
            block[4 + i * 4 + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
        }
    }
    return block;
}

// The pattern count is (width / pattern width) × (height / pattern height) × count. For example,
// 4/2 × 4/2 × 2 = 8. A pattern size of 0 means the whole texture, and the leftover fifth column of
// a 5×5 texture is ignored. The pixel data must be 4 bytes per texel per texture: 4×4×4×2 = 128,
// so 127 is short. A header of only 20 bytes is too short, and a height of 0xFFFFFFFF reads as
// negative. A refused header leaves PatternCount at 0.
TEST(AGFInfoTest, ChecksHeadersAsTheGameReadsThem) {
    struct TCase {
        const char* What;
        std::vector<uint8_t> Block;
        int32_t Code;
        int32_t Patterns;
    };
    std::vector<uint8_t> badMagic = AGFHeader(4, 4, 2, 2, 1, 64);
    badMagic[0] = 'X';
    const TCase cases[] = {
        {"two textures of four patterns", AGFHeader(4, 4, 2, 2, 2, 128), errNone, 8},
        {"pattern size 0 is the texture's", AGFHeader(4, 4, 0, 0, 3, 192), errNone, 3},
        {"256x256 by 64x64 in two textures", AGFHeader(256, 256, 64, 64, 2, 2 * 256 * 256 * 4), errNone, 32},
        {"cells that do not fill the texture", AGFHeader(5, 5, 2, 2, 1, 100), errNone, 4},
        {"wrong magic", badMagic, errInvalidData, 0},
        {"header only", std::vector<uint8_t>(badMagic.begin(), badMagic.begin() + 20), errInvalidData, 0},
        {"no textures", AGFHeader(4, 4, 2, 2, 0, 64), errInvalidData, 0},
        {"zero width", AGFHeader(0, 4, 0, 2, 1, 64), errInvalidData, 0},
        {"negative height", AGFHeader(4, 0xFFFFFFFFu, 2, 2, 1, 64), errInvalidData, 0},
        {"pattern wider than the texture", AGFHeader(4, 4, 5, 2, 1, 64), errInvalidData, 0},
        {"a pixel missing", AGFHeader(4, 4, 2, 2, 2, 127), errInvalidData, 0},
        {"huge sizes", AGFHeader(0x7FFFFFFF, 0x7FFFFFFF, 1, 1, 0x7FFFFFFF, 64), errInvalidData, 0},
    };
    for (const TCase& c : cases) {
        TAGFInfo info;
        EXPECT_EQ(info.Parse(c.Block.data(), c.Block.size()), c.Code) << c.What;
        EXPECT_EQ(info.PatternCount, c.Patterns) << c.What;
    }
}

} // namespace
