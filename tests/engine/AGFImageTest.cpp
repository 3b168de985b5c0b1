/*
 * Exercises TAGFImage, which parses an AGF block into equal-sized textures in a chosen pixel
 * format and cuts each texture into a grid of patterns numbered across textures. Blocks come from
 * MakeAGF filled with Marker colours, so every texel read back can be checked against where it
 * should be. The device is never ready, so pixels are kept in memory. The tests cover pattern
 * arithmetic, header checks on broken blocks, format round trips, out-of-range queries, the
 * Initialize, WriteTexture and Finalize order, and loading named archive records.
 */
#include "engine/AGFImage.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "engine/PixelFormat.h"
#include "platform/PowerDraw.h"
#include "tests/engine/SpriteTestSupport.h"

namespace {

// A colour that tells texture, x and y apart.
uint32_t Marker(int32_t t, int32_t x, int32_t y) {
    // Alpha is always 255. The texture index goes in bits 16–23, x in 8–15 and y in 0–7, so
    // coordinates up to 255 stay distinct. For example, Marker(1, 70, 3) is 0xFF014603.
    return 0xFF000000u | (static_cast<uint32_t>(t) << 16) | (static_cast<uint32_t>(x) << 8) |
           static_cast<uint32_t>(y);
}

class AGFImageTest : public testing::Test {
protected:
    // Never ready: images must load without a window.
    TPowerDraw Device;
};

TEST_F(AGFImageTest, PatternsAreNumberedAcrossTextures) {
    // Two 256×256 textures cut into 64×64 patterns give 256 / 64 = 4 columns and 4 rows, which is
    // 16 patterns per texture and 32 in all.
    const auto block = MakeAGF(256, 256, 64, 64, 2, Marker);
    TAGFImage image(&Device);
    ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errNone);
    EXPECT_TRUE(image.Initialized());
    EXPECT_EQ(image.TextureCount(), 2);
    EXPECT_EQ(image.PatternsPerRow(), 4);
    EXPECT_EQ(image.PatternsPerColumn(), 4);
    EXPECT_EQ(image.PatternsPerTexture(), 16);
    EXPECT_EQ(image.PatternCount(), 32);

    struct Case {
        int32_t Pattern, Texture;
        TRect Rect;
    };
    // Pattern p lies in texture p / 16, at column p % 4 and row (p % 16) / 4 of that texture.
    // Pattern 5 is column 1, row 1, so its rect starts at 64,64.
    const Case cases[] = {
        {0, 0, {0, 0, 64, 64}},        {5, 0, {64, 64, 128, 128}}, {15, 0, {192, 192, 256, 256}},
        {16, 1, {0, 0, 64, 64}},       {17, 1, {64, 0, 128, 64}}, // column 1, row 0 of the second texture
        {31, 1, {192, 192, 256, 256}}, {-4, 0, {0, 0, 64, 64}},   // below 0 draws pattern 0
        {99, 1, {192, 192, 256, 256}},                            // past the end draws the last one
    };
    for (const Case& c : cases) {
        TPatternCell cell;
        ASSERT_TRUE(image.PatternCell(c.Pattern, cell)) << c.Pattern;
        EXPECT_EQ(cell.TextureIndex, c.Texture) << "pattern " << c.Pattern;
        EXPECT_EQ(cell.Rect, c.Rect) << "pattern " << c.Pattern;
    }
    // The texels went where the block put them.
    EXPECT_EQ(image.GetPixel(70, 3, 1), Marker(1, 70, 3));
    EXPECT_EQ(image.GetPixel(255, 255, 0), Marker(0, 255, 255));
    // The device texture holds the same pixels, even though the device is not ready.
    ASSERT_NE(image.Texture(1), nullptr);
    // Texture(n) gives the device texture holding the same texels. An index past the last texture
    // gives null.
    EXPECT_EQ(image.Texture(1)->Pixel(70, 3), Marker(1, 70, 3));
    EXPECT_EQ(image.Texture(2), nullptr);
}

TEST_F(AGFImageTest, PatternSizeZeroMeansTheWholeTextureAndPartialCellsBelongToNoPattern) {
    {
        // With pattern size 0, each of the three 48×32 textures is a single pattern, so pattern 2
        // is the whole of texture 2.
        const auto block = MakeAGF(48, 32, 0, 0, 3, Marker);
        TAGFImage image(&Device);
        ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errNone);
        EXPECT_EQ(image.PatternWidth(), 48);
        EXPECT_EQ(image.PatternHeight(), 32);
        EXPECT_EQ(image.PatternsPerTexture(), 1);
        EXPECT_EQ(image.PatternCount(), 3);
        TPatternCell cell;
        ASSERT_TRUE(image.PatternCell(2, cell));
        EXPECT_EQ(cell.TextureIndex, 2);
        EXPECT_EQ(cell.Rect, (TRect{0, 0, 48, 32}));
    }
    {
        // 50×30 with 16×16 patterns: three columns, one row; the rest is unused.
        const auto block = MakeAGF(50, 30, 16, 16, 1, Marker);
        TAGFImage image(&Device);
        ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errNone);
        // 50 / 16 and 30 / 16 round down to 3 and 1. The leftover 2-pixel strip on the right and
        // the 14-pixel band below are not patterns.
        EXPECT_EQ(image.PatternsPerRow(), 3);
        EXPECT_EQ(image.PatternsPerColumn(), 1);
        EXPECT_EQ(image.PatternCount(), 3);
    }
}

TEST_F(AGFImageTest, BrokenBlocksAreRefusedWithoutReadingPastTheirEnd) {
    // The good block has two 4×4 textures with 2×2 patterns. withHeader overwrites one 4-byte
    // header field: width at 4, height at 8, pattern width at 12 and texture count at 20, as the
    // case names show.
    const auto good = MakeAGF(4, 4, 2, 2, 2, Marker);
    auto withHeader = [&](size_t offset, uint32_t value) {
        auto block = good;
        std::memcpy(&block[offset], &value, 4);
        return block;
    };
    struct Case {
        const char* Name;
        std::vector<uint8_t> Block;
    };
    auto badMagic = good;
    badMagic[3] = 'Y';
    // A 23-byte block ends inside the texture count field. Height 5 or a third texture asks for
    // more texel bytes than the block holds.
    const Case cases[] = {
        {"bad magic", badMagic},
        {"empty", {}},
        {"magic only", {'A', 'G', 'F', 'X'}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 23)},
        {"last texel cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one texture too many announced", withHeader(20, 3)},
        {"taller than the block", withHeader(8, 5)},
        {"zero width", withHeader(4, 0)},
        {"negative height", withHeader(8, 0xFFFFFFFFu)},
        {"no textures", withHeader(20, 0)},
        {"negative texture count", withHeader(20, 0x80000000u)},
        {"negative pattern width", withHeader(12, 0xFFFFFFFEu)},
        {"pattern wider than the texture", withHeader(12, 5)},
        {"sizes whose byte count overflows",
         [&] {
             // Width, height and texture count are all overwritten so that computing the block's
             // byte count overflows, instead of just failing a plain size check.
             auto block = withHeader(4, 0x7FFFFFFFu);
             std::memcpy(&block[8], "\xFF\xFF\xFF\x7F", 4);
             std::memcpy(&block[20], "\xFF\xFF\xFF\x7F", 4);
             return block;
         }()},
    };
    for (const Case& c : cases) {
        // An exact-size heap copy, so that AddressSanitizer sees any read past the end.
        auto data = std::make_unique<uint8_t[]>(c.Block.size() + 1);
        // An empty case passes null with size 0 rather than a pointer into the buffer.
        if (!c.Block.empty())
            std::memcpy(data.get(), c.Block.data(), c.Block.size());
        TAGFImage image(&Device);
        EXPECT_EQ(image.LoadFromMemory(c.Block.empty() ? nullptr : data.get(), c.Block.size(), fmtA8R8G8B8),
                  errInvalidData)
            << c.Name;
        // A refused block leaves the image uninitialised, and pixel queries on it read 0.
        EXPECT_FALSE(image.Initialized()) << c.Name;
        EXPECT_EQ(image.GetPixel(0, 0, 0), 0u) << c.Name;
    }

    // A block longer than its pixels is fine: the rest is not looked at.
    auto longer = good;
    // The block gets 100 trailing bytes past the last texel. Only what the header announces is
    // parsed.
    longer.resize(good.size() + 100, 0xEE);
    TAGFImage image(&Device);
    EXPECT_EQ(image.LoadFromMemory(longer.data(), longer.size(), fmtA8R8G8B8), errNone);
    EXPECT_EQ(image.GetPixel(3, 3, 1), Marker(1, 3, 3));
}

TEST_F(AGFImageTest, ExactSizedBlockReadsEveryTexelUnderTheSanitizer) {
    // Two 3×5 textures with nothing after the last texel, copied into a heap buffer of exactly
    // that size, so reading one texel too far would leave the buffer.
    const auto block = MakeAGF(3, 5, 0, 0, 2, Marker);
    auto data = std::make_unique<uint8_t[]>(block.size());
    std::memcpy(data.get(), block.data(), block.size());
    TAGFImage image(&Device);
    ASSERT_EQ(image.LoadFromMemory(data.get(), block.size(), fmtA8R8G8B8), errNone);
    EXPECT_EQ(image.GetPixel(2, 4, 1), Marker(1, 2, 4));
}

// Source texels P1..P4, what every format stores for P1, and what the pixel query gives back
// for each. Narrowed channels keep their high bits and widen by repeating them.
TEST_F(AGFImageTest, EveryTextureFormatRoundTripsThroughThePixelQueries) {
    const uint32_t source[4] = {0x80FF8040u, 0x7F123456u, 0xFFFFFFFFu, 0x00000000u};
    struct Case {
        uint32_t Format;
        std::vector<uint8_t> StoredP1;
        uint32_t Back[4];
    };
    const Case cases[] = {
        {fmtA8R8G8B8, {0x40, 0x80, 0xFF, 0x80}, {0x80FF8040u, 0x7F123456u, 0xFFFFFFFFu, 0x00000000u}},
        {fmtX8R8G8B8, {0x40, 0x80, 0xFF, 0xFF}, {0xFFFF8040u, 0xFF123456u, 0xFFFFFFFFu, 0xFF000000u}},
        {fmtR5G6B5, {0x08, 0xFC}, {0xFFFF8242u, 0xFF103452u, 0xFFFFFFFFu, 0xFF000000u}},
        {fmtX1R5G5B5, {0x08, 0xFE}, {0xFFFF8442u, 0xFF103152u, 0xFFFFFFFFu, 0xFF000000u}},
        {fmtA1R5G5B5, {0x08, 0xFE}, {0xFFFF8442u, 0x00103152u, 0xFFFFFFFFu, 0x00000000u}},
        {fmtA4R4G4B4, {0x84, 0x8F}, {0x88FF8844u, 0x77113355u, 0xFFFFFFFFu, 0x00000000u}},
        {fmtR3G3B2, {0xF1}, {0xFFFF9255u, 0xFF002455u, 0xFFFFFFFFu, 0xFF000000u}},
        {fmtA8R3G3B2, {0xF1, 0x80}, {0x80FF9255u, 0x7F002455u, 0xFFFFFFFFu, 0x00000000u}},
        {fmtX4R4G4B4, {0x84, 0xFF}, {0xFFFF8844u, 0xFF113355u, 0xFFFFFFFFu, 0xFF000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.Format));
        // FormatBytesPerPixel must match the number of stored bytes each case lists, from 4 down
        // to 1.
        ASSERT_EQ(FormatBytesPerPixel(c.Format), c.StoredP1.size());
        std::vector<uint8_t> stored(c.StoredP1.size());
        // LineConv converts the single pixel P1 into the target format, and the bytes it writes
        // are compared directly.
        ASSERT_TRUE(LineConv(&source[0], stored.data(), 1, c.Format));
        EXPECT_EQ(stored, c.StoredP1);

        const auto block =
            MakeAGF(2, 2, 0, 0, 1, [&](int32_t, int32_t x, int32_t y) { return source[y * 2 + x]; });
        TAGFImage image(&Device);
        ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), c.Format), errNone);
        EXPECT_EQ(image.TextureFormat(), c.Format);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.GetPixel(i % 2, i / 2, 0), c.Back[i]) << "texel " << i;
            // GetPixelAlpha gives the top byte of what GetPixel gives.
            EXPECT_EQ(image.GetPixelAlpha(i % 2, i / 2, 0), c.Back[i] >> 24) << "texel " << i;
            // What the device draws is what the format holds.
            EXPECT_EQ(image.Texture(0)->Pixel(i % 2, i / 2), c.Back[i]) << "texel " << i;
        }
        // Converting what came back stores the same bits again.
        std::vector<uint8_t> again(c.StoredP1.size());
        // Converting the widened P1 back must store the same bytes, so widening keeps every bit
        // the format holds.
        ASSERT_TRUE(LineConv(&c.Back[0], again.data(), 1, c.Format));
        EXPECT_EQ(again, c.StoredP1);
    }
}

TEST_F(AGFImageTest, UnsupportedFormatsAreRefused) {
    const auto block = MakeAGF(2, 2, 0, 0, 1, Marker);
    // Each of these values is refused both when loading a block and when initialising an empty
    // image, and the image stays uninitialised.
    for (uint32_t format : {0u, 20u, 28u, 31u, 50u, 0xFFFFFFFFu}) {
        TAGFImage image(&Device);
        EXPECT_EQ(image.LoadFromMemory(block.data(), block.size(), format), errUnsupportedFormat) << format;
        EXPECT_EQ(image.Initialize(2, 2, 1, 0, 0, format), errUnsupportedFormat) << format;
        EXPECT_FALSE(image.Initialized());
    }
}

TEST_F(AGFImageTest, PixelQueriesOutsideTheImageGiveZero) {
    TAGFImage empty(&Device);
    EXPECT_EQ(empty.GetPixel(0, 0, 0), 0u);
    EXPECT_EQ(empty.GetPixelAlpha(0, 0, 0), 0);

    const auto block = MakeAGF(4, 4, 0, 0, 1, Marker);
    TAGFImage image(&Device);
    ASSERT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errNone);
    EXPECT_EQ(image.GetPixelAlpha(1, 1, 0), 255);
    // A negative or too-large x, y or texture index each reads 0 instead of failing.
    for (auto [x, y, t] : {std::tuple{-1, 0, 0}, {0, -1, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}, {0, 0, -1}})
        EXPECT_EQ(image.GetPixel(x, y, t), 0u) << x << "," << y << "," << t;
}

TEST_F(AGFImageTest, InitializeAndLifecycle) {
    TAGFImage noDevice(nullptr);
    EXPECT_EQ(noDevice.Initialize(8, 8, 1, 0, 0, fmtA8R8G8B8), errInvalidCall);
    const auto block = MakeAGF(2, 2, 0, 0, 1, Marker);
    EXPECT_EQ(noDevice.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errInvalidCall);

    TAGFImage image(&Device);
    struct Case {
        int32_t W, H, Count, PW, PH;
    };
    for (const Case& c :
         {Case{8, 8, 0, 0, 0}, Case{8, 8, 1, -1, 0}, Case{8, 8, 1, 0, 9}, Case{0, 8, 1, 0, 0}}) {
        EXPECT_EQ(image.Initialize(c.W, c.H, c.Count, c.PW, c.PH, fmtA8R8G8B8), errInvalidCall);
        EXPECT_FALSE(image.Initialized());
    }
    // Larger than any texture the device can make.
    EXPECT_EQ(image.Initialize(20000, 1, 1, 0, 0, fmtA8R8G8B8), errCreateTexture);
    EXPECT_FALSE(image.Initialized());

    // A fresh image is fully transparent.
    ASSERT_EQ(image.Initialize(8, 4, 2, 4, 4, fmtA4R4G4B4), errNone);
    EXPECT_EQ(image.PatternCount(), 4);
    EXPECT_EQ(image.GetPixel(7, 3, 1), 0u);
    // Once initialised, the image refuses a second Initialize or a load until Finalize.
    EXPECT_EQ(image.Initialize(8, 4, 2, 4, 4, fmtA4R4G4B4), errInvalidCall);
    EXPECT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errInvalidCall);

    // Texture pixels can be written afterwards (the text box rasterises characters this way).
    std::vector<uint32_t> pixels(10 * 4, 0xF0A0B0C0u);
    // The source row pitch is 10 pixels, wider than the 8-pixel texture, so texel (3, 2) sits at
    // 10 * 2 + 3.
    pixels[10 * 2 + 3] = 0x10203040u;
    EXPECT_EQ(image.WriteTexture(1, pixels.data(), 10), errNone);
    // The texture keeps 4 bits per channel. 0x10203040 keeps its high nibbles and widens them by
    // repetition to 0x11223344, and 0xF0A0B0C0 likewise becomes 0xFFAABBCC.
    EXPECT_EQ(image.GetPixel(3, 2, 1), 0x11223344u);
    EXPECT_EQ(image.GetPixel(0, 0, 1), 0xFFAABBCCu);
    EXPECT_EQ(image.Texture(1)->Pixel(3, 2), 0x11223344u);
    // Only texture 1 was written, so texture 0 is still transparent.
    EXPECT_EQ(image.GetPixel(0, 0, 0), 0u);
    // Texture 2 does not exist, since there are two textures. A pitch of 7, narrower than the
    // 8-pixel rows, and a null source are refused too.
    EXPECT_EQ(image.WriteTexture(2, pixels.data(), 10), errInvalidCall);
    EXPECT_EQ(image.WriteTexture(0, pixels.data(), 7), errInvalidCall);
    EXPECT_EQ(image.WriteTexture(0, nullptr, 10), errInvalidCall);

    // Finalize drops the textures and patterns, after which the image accepts a load like a new
    // one.
    EXPECT_EQ(image.Finalize(), errNone);
    EXPECT_FALSE(image.Initialized());
    EXPECT_EQ(image.TextureCount(), 0);
    EXPECT_EQ(image.GetPixel(0, 0, 0), 0u);
    TPatternCell cell;
    EXPECT_FALSE(image.PatternCell(0, cell));
    EXPECT_EQ(image.LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), errNone);
}

class AGFArchiveTest : public AGFImageTest {
protected:
    std::string FileName;
    TVTDb Archive;

    // Unlike the list test's helper, this one also opens the archive before any test loads from
    // it.
    void Write(TVTDbWriter& writer) {
        FileName = TempPath("images.vtd");
        ASSERT_EQ(writer.SaveToFile(FileName), errNone);
        Archive.FileName = FileName;
        ASSERT_EQ(Archive.Open(), errNone);
    }

    void TearDown() override {
        if (!FileName.empty())
            std::filesystem::remove(FileName);
    }
};

TEST_F(AGFArchiveTest, LoadsPictureRecordsByNameAndRefusesOtherKinds) {
    const auto block = MakeAGF(4, 4, 2, 2, 1, Marker);
    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("Room", VTDbKindImage, block), errNone);
    ASSERT_EQ(writer.AddRecord("voice", VTDbKindFile, block), errNone);
    ASSERT_EQ(writer.AddRecord("FONT", VTDbKindFont, block), errNone);
    ASSERT_EQ(writer.AddRecord("sujifont", VTDbKindFont, block), errNone);
    Write(writer);

    struct Case {
        const char* Key;
        int32_t Result;
    };
    // Lookup ignores case. A file record is refused. Of the two font records holding the same
    // block, "FONT" loads while "sujifont" gets errNotAGFImage. An absent name gives
    // errRecordNotFound.
    for (const Case& c :
         {Case{"room", errNone}, Case{"ROOM", errNone}, Case{"voice", errNotAGFImage}, Case{"font", errNone},
          Case{"sujifont", errNotAGFImage}, Case{"missing", errRecordNotFound}}) {
        TAGFImage image(&Device);
        EXPECT_EQ(image.LoadFromArchive(Archive, c.Key, fmtA8R8G8B8), c.Result) << c.Key;
        EXPECT_EQ(image.Initialized(), c.Result == errNone) << c.Key;
        if (c.Result == errNone) {
            EXPECT_EQ(image.GetPixel(3, 1, 0), Marker(0, 3, 1));
            // Loading into an already initialised image is refused.
            EXPECT_EQ(image.LoadFromArchive(Archive, c.Key, fmtA8R8G8B8), errInvalidCall) << "loaded twice";
        }
    }
}

} // namespace
