/*
 * Builds font blocks from one installed TrueType face with TFontMaker, parses them back with
 * TFontInfo and reads their texels through TGlyphProbe, which finds glyph g as pattern g of the
 * block's picture. The tests check the block's header values and layout, glyph metrics, a shared
 * baseline and empty glyphs for codes without a character, then the refusals of the maker and of
 * the parser, and the reading of font options from manifest fields. Each test makes its own
 * blocks, so tests share nothing but the face file, which must be installed for them to pass.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "tests/tools/GlyphProbe.h"
#include "tools/FontMaker.h"
#include "tools/Manifest.h"

namespace {

// The face the game's fonts are made from (Debian package fonts-dejavu-core).
const std::filesystem::path Face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; a failed Make is
// recorded and the block is still returned, empty as the refusal test shows, so the following
// Parse fails too.
std::vector<uint8_t> MakeFont(const TFontOptions& Options) {
    TFontMaker maker;
    std::vector<uint8_t> block;
    EXPECT_TRUE(maker.Make(Face, Options, block)) << maker.Error;
    return block;
}

// Every option not set here keeps the TFontOptions default.
TFontOptions Options(int32_t PixelSize, int32_t First, int32_t Last) {
    TFontOptions options;
    options.PixelSize = PixelSize;
    options.FirstChar = First;
    options.LastChar = Last;
    return options;
}

TEST(FontMakerTest, AsciiFontHasAGlyphPerCharacterInOneTexture) {
    // 0x20 to 0x7E is printable ASCII: 0x7E - 0x20 + 1 = 95 glyphs, the count checked below.
    const std::vector<uint8_t> block = MakeFont(Options(16, 0x20, 0x7E));
    TFontInfo info;
    ASSERT_EQ(info.Parse(block.data(), block.size()), errNone);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "FNT2");
    EXPECT_EQ(info.GlyphCount, 95);
    EXPECT_EQ(info.FirstChar, 0x20);
    EXPECT_EQ(info.PixelSize, 16u);
    EXPECT_EQ(info.Image.TextureCount, 1);
    // At least, not equal, since the texture may hold more pattern slots than there are glyphs.
    EXPECT_GE(info.Image.PatternCount, 95);
    // The AGF part is the rest of the block.
    EXPECT_EQ(block.size() - info.ImageOffset,
              TAGFInfo::HeaderSize + 4u * static_cast<size_t>(info.Image.TextureWidth) *
                                         static_cast<size_t>(info.Image.TextureHeight));

    // The probe keeps references to block and info, so both must outlive it.
    TGlyphProbe probe{block, info};
    for (int32_t g = 0; g < info.GlyphCount; ++g) {
        const char c = static_cast<char>(info.FirstChar + g);
        // A monospaced face: every character advances alike, and fits its cell.
        EXPECT_EQ(info.Widths[static_cast<size_t>(g)], info.Widths[0]) << c;
        EXPECT_GT(info.Widths[static_cast<size_t>(g)], 0) << c;
        EXPECT_LE(info.Widths[static_cast<size_t>(g)], probe.CellWidth()) << c;
        // Every glyph is as tall as the whole cell, whatever its ink.
        EXPECT_EQ(info.Heights[static_cast<size_t>(g)], probe.CellHeight()) << c;
        if (c == ' ') {
            EXPECT_EQ(probe.Ink(g), 0u);
        } else {
            EXPECT_GT(probe.Ink(g), 0u) << c;
        }
        // White everywhere, the shape lives in the alpha channel alone.
        for (int32_t y = 0; y < probe.CellHeight(); ++y) {
            for (int32_t x = 0; x < probe.CellWidth(); ++x) {
                // The low 24 bits are the colour and must be all ones; the top byte is alpha, as
                // the >> 24 below reads it.
                ASSERT_EQ(probe.Pixel(g, x, y) & 0xFFFFFFu, 0xFFFFFFu) << c << " " << x << "," << y;
            }
        }
    }
    // Edges are anti-aliased: some texels of "0" are partly covered.
    bool partial = false;
    for (int32_t y = 0; y < probe.CellHeight(); ++y) {
        for (int32_t x = 0; x < probe.CellWidth(); ++x) {
            // '0' - 0x20 turns the character into a glyph index because this font starts at 0x20.
            const uint32_t alpha = probe.Pixel('0' - 0x20, x, y) >> 24;
            partial = partial || (alpha > 0 && alpha < 255);
        }
    }
    EXPECT_TRUE(partial);
}

TEST(FontMakerTest, GlyphsShareOneBaseline) {
    const std::vector<uint8_t> block = MakeFont(Options(20, 0x20, 0x7E));
    TFontInfo info;
    ASSERT_EQ(info.Parse(block.data(), block.size()), errNone);
    TGlyphProbe probe{block, info};
    // Glyph index is the code minus the first character, 0x20.
    auto glyph = [](char c) { return c - 0x20; };
    // BottomRow of 'H' is its lowest inked row, taken as the baseline the capitals and digits
    // below must end on.
    const int32_t baseline = probe.BottomRow(glyph('H'));
    for (char c : std::string("ABEHIT0123456789")) {
        EXPECT_EQ(probe.BottomRow(glyph(c)), baseline) << c;
    }
    // Descenders reach below it, and nothing is cut at the cell's edges.
    EXPECT_GT(probe.BottomRow(glyph('g')), baseline);
    EXPECT_LT(probe.BottomRow(glyph('g')), probe.CellHeight());
    // Rows count downward from 0 at the cell's top, so a smaller TopRow is higher: 'H' rises above
    // 'a'.
    EXPECT_LT(probe.TopRow(glyph('H')), probe.TopRow(glyph('a')));
    // The underscore's first inked row is already below the baseline row.
    EXPECT_GT(probe.TopRow(glyph('_')), baseline);
}

TEST(FontMakerTest, CodesWithoutAnAsciiCharacterGetEmptyGlyphs) {
    // 0x1F, 0x7F and 0x80 are not printable ASCII; the range holds 0x80 - 0x1F + 1 = 98 glyphs.
    const std::vector<uint8_t> block = MakeFont(Options(12, 0x1F, 0x80));
    TFontInfo info;
    ASSERT_EQ(info.Parse(block.data(), block.size()), errNone);
    ASSERT_EQ(info.GlyphCount, 0x80 - 0x1F + 1);
    TGlyphProbe probe{block, info};
    // Indexes are code - 0x1F: 0x1F gives 0, 0x7F gives 96, 0x80 gives 97.
    for (int32_t code : {0x1F, 0x7F, 0x80}) {
        const int32_t g = code - 0x1F;
        EXPECT_EQ(info.Widths[static_cast<size_t>(g)], 0) << code;
        EXPECT_EQ(probe.Ink(g), 0u) << code;
    }
    // 'A' is 0x41, glyph 0x41 - 0x1F = 34, which must have a width.
    EXPECT_GT(info.Widths[0x41 - 0x1F], 0);
}

TEST(FontMakerTest, BoldThickensAndAFixedCellIsKept) {
    // Digits 0x30 to 0x39, so glyph 1 below is '1'.
    TFontOptions bold = Options(16, 0x30, 0x39);
    bold.Bold = true;
    bold.CellWidth = 24;
    bold.CellHeight = 30;
    const std::vector<uint8_t> plainBlock = MakeFont(Options(16, 0x30, 0x39));
    const std::vector<uint8_t> boldBlock = MakeFont(bold);
    TFontInfo plain, thick;
    ASSERT_EQ(plain.Parse(plainBlock.data(), plainBlock.size()), errNone);
    ASSERT_EQ(thick.Parse(boldBlock.data(), boldBlock.size()), errNone);
    // The requested cell becomes the pattern size and every glyph's height.
    EXPECT_EQ(thick.Image.PatternWidth, 24);
    EXPECT_EQ(thick.Image.PatternHeight, 30);
    EXPECT_EQ(thick.Heights[0], 30);
    // Greater or equal, since emboldening need not widen the advance.
    EXPECT_GE(thick.Widths[0], plain.Widths[0]);
    // Ink sums the alpha of '1'; the bold glyph must cover more.
    EXPECT_GT(TGlyphProbe({boldBlock, thick}).Ink(1), TGlyphProbe({plainBlock, plain}).Ink(1));
}

struct TRefusedFont {
    const char* What;
    std::filesystem::path File;
    TFontOptions Options;
    std::string Message;
};

TEST(FontMakerTest, RefusesWhatCannotMakeAFont) {
    // Named per process: the normal and sanitizer builds may run this at the same time.
    const std::filesystem::path notFont =
        std::filesystem::temp_directory_path() / ("shizuku-not-a-font-" + std::to_string(getpid()) + ".ttf");
    // The file exists and ends in .ttf but holds text, so FreeType cannot load it.
    std::ofstream(notFont) << "this is text, not a face";
    // A 3 by 3 cell is too small for a 16-pixel glyph, giving the "at least" message.
    TFontOptions tinyCell = Options(16, 0x41, 0x41);
    tinyCell.CellWidth = 3;
    tinyCell.CellHeight = 3;
    // Message is a fragment that must appear somewhere in Error.
    const TRefusedFont cases[] = {
        {"missing face", "/nonexistent/face.ttf", Options(16, 0x20, 0x7E), "no such font file"},
        {"not a face", notFont, Options(16, 0x20, 0x7E), "not a font FreeType can read"},
        {"pixel size 0", Face, Options(0, 0x20, 0x7E), "pixel size"},
        {"range backwards", Face, Options(16, 0x7E, 0x20), "range"},
        {"range beyond a byte", Face, Options(16, 0x20, 0x100), "range"},
        {"cell too small", Face, tinyCell, "at least"},
    };
    for (const TRefusedFont& c : cases) {
        TFontMaker maker;
        // Filled beforehand so the emptiness check proves Make clears its output when it refuses.
        std::vector<uint8_t> block = {1, 2, 3};
        EXPECT_FALSE(maker.Make(c.File, c.Options, block)) << c.What;
        EXPECT_NE(maker.Error.find(c.Message), std::string::npos) << c.What << ": " << maker.Error;
        EXPECT_TRUE(block.empty()) << c.What;
    }
    // Reached even when cases fail, since the loop uses only EXPECT.
    std::filesystem::remove(notFont);
}

TEST(FontInfoTest, RefusesDamagedBlocks) {
    const std::vector<uint8_t> good = MakeFont(Options(10, 0x30, 0x39));
    // Takes the block by value so each damaged copy is parsed on its own.
    auto parse = [](std::vector<uint8_t> Block) {
        TFontInfo info;
        return info.Parse(Block.data(), Block.size());
    };
    ASSERT_EQ(parse(good), errNone);

    std::vector<uint8_t> badMagic = good;
    // Byte 3 is the last character of "FNT2"; "FNT1" fails the magic check, giving errNotFont.
    badMagic[3] = '1';
    // Keeps only the first 32 + 8 * 5 = 72 bytes, too few for the ten-glyph block's table, which
    // Parse reports as errNotFont.
    std::vector<uint8_t> shortTable(good.begin(), good.begin() + 32 + 8 * 5);
    // Drops the last 4 bytes, one texel, so the picture's data runs past the block's end.
    std::vector<uint8_t> truncatedPicture(good.begin(), good.end() - 4);
    // A glyph count that disagrees with the table moves the picture: its magic is not found.
    std::vector<uint8_t> moreGlyphs = good;
    // Byte 4 holds the glyph count, 10 for '0' to '9'; here it claims 11.
    moreGlyphs[4] = 11;
    // One pattern as large as the whole texture leaves nine glyphs without a picture.
    std::vector<uint8_t> fewerPatterns = good;
    TFontInfo info;
    ASSERT_EQ(info.Parse(good.data(), good.size()), errNone);
    // Copies the eight bytes after the picture's magic over the eight that follow them, so the
    // texture's dimensions replace the pattern's.
    std::copy(good.begin() + static_cast<std::ptrdiff_t>(info.ImageOffset) + 4,
              good.begin() + static_cast<std::ptrdiff_t>(info.ImageOffset) + 12,
              fewerPatterns.begin() + static_cast<std::ptrdiff_t>(info.ImageOffset) + 12);
    EXPECT_EQ(parse(badMagic), errNotFont);
    EXPECT_EQ(parse(shortTable), errNotFont);
    EXPECT_EQ(parse(truncatedPicture), errInvalidData);
    EXPECT_EQ(parse(moreGlyphs), errInvalidData);
    EXPECT_EQ(parse(fewerPatterns), errInvalidData);
}

TEST(FontOptionsTest, ReadsManifestFields) {
    TFontOptions options;
    std::string problem;
    // Fields are pixel size, first and last character (decimal or 0x hex), then the optional flags
    // "bold" and "cell=WxH".
    ASSERT_TRUE(ParseFontOptions({"14", "0x22", "57", "bold", "cell=10x20"}, options, problem)) << problem;
    EXPECT_EQ(options.PixelSize, 14);
    EXPECT_EQ(options.FirstChar, 0x22);
    EXPECT_EQ(options.LastChar, 57);
    EXPECT_TRUE(options.Bold);
    EXPECT_EQ(options.CellWidth, 10);
    EXPECT_EQ(options.CellHeight, 20);

    // Rejected in turn: too few fields, size 0, backward range, range past a byte, a non-number,
    // an unknown flag, a zero cell width, a repeated flag.
    const std::vector<std::vector<std::string>> bad = {
        {"14", "0x22"},
        {"0", "32", "126"},
        {"14", "0x7E", "0x20"},
        {"14", "32", "0x100"},
        {"14", "a", "126"},
        {"14", "32", "126", "x"},
        {"14", "32", "126", "cell=0x5"},
        {"14", "32", "126", "bold", "bold"},
    };
    for (const std::vector<std::string>& fields : bad) {
        // The field count and last field name the failing case.
        EXPECT_FALSE(ParseFontOptions(fields, options, problem)) << fields.size() << " " << fields.back();
    }
}

} // namespace
