/*
 * Tests the bitmap font against the built test font (solid 8×12 blocks, 'W' advancing 14, 'Q' 14
 * high), in two fixtures. FontDrawingTest loads the font from memory onto a real window, renders a
 * frame and reads glyph blocks back as runs of non-black pixels in one row, checking positions,
 * scale, spacing, styles, colour codes and blending. FontLoadingTest writes an archive of good and
 * damaged font records and checks that loading from it, which needs no ready device, returns each
 * expected error code and leaves the font unloaded on failure.
 */
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "engine/AGFImage.h"
#include "engine/PixelFormat.h"
#include "engine/PowerFont.h"
#include "platform/PowerDraw.h"
#include "tests/engine/FontTestSupport.h"

namespace {

// A run of pixels in one row that differ from the background, with the colour of its middle.
struct TRun {
    // First differing column of the run.
    int32_t Start;
    int32_t End; // exclusive
    // Sampled at the run's middle pixel, away from any blended edge.
    uint32_t Color;
};

// Compares only the three low bytes (blue, green, red in 0xAARRGGBB) and ignores alpha; a gap of
// more than 16 in any channel counts, so small blending or filtering noise does not split or start
// a run.
bool Differs(uint32_t A, uint32_t B) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((A >> shift) & 0xFF);
        const int b = static_cast<int>((B >> shift) & 0xFF);
        if (std::abs(a - b) > 16)
            return true;
    }
    return false;
}

// Each test works on a font freshly loaded from the in-memory test font block; the drawing device
// comes from the base fixture.
class FontDrawingTest : public TDrawingFixture {
protected:
    std::unique_ptr<TPowerFont> Font;

    void SetUp() override {
        TDrawingFixture::SetUp();
        // If the base fixture could not set up its device, no font is made and the test stops
        // there.
        if (HasFatalFailure())
            return;
        Font = std::make_unique<TPowerFont>(Device.get());
        const auto block = TestFontBlock();
        ASSERT_EQ(Font->LoadFromMemory(block.data(), block.size(), fmtA8R8G8B8), 0);
    }

    void TearDown() override {
        // The font and its glyph image are released before the fixture's own teardown runs, while
        // the device they were made on still exists.
        Font.reset();
        TDrawingFixture::TearDown();
    }

    std::vector<TRun> Runs(const std::vector<uint32_t>& Pixels, int32_t Y) const {
        std::vector<TRun> runs;
        const uint32_t background = 0xFF000000u;
        // Scans the whole row; each run ends at the first pixel back at the background or at the
        // right edge.
        for (int32_t x = 0; x < Device->Width; ++x) {
            if (!Differs(At(Pixels, x, Y), background))
                continue;
            int32_t end = x;
            while (end < Device->Width && Differs(At(Pixels, end, Y), background))
                ++end;
            runs.push_back({x, end, At(Pixels, (x + end - 1) / 2, Y)});
            // The loop's ++x then steps past end, which is already known to match the background
            // or lies past the row.
            x = end;
        }
        return runs;
    }

    // The glyph blocks drawn by TextOutEx(Text, 10, 20, Color, Effect), seen in row 21.
    std::vector<TRun> Draw(const std::string& Text, uint32_t Color = 0xFFFFFFFFu, int32_t Effect = 0) {
        // The frame is cleared to opaque black first, which is what Runs treats as background.
        const auto pixels =
            Frame(0xFF000000u, [&] { EXPECT_EQ(Font->TextOutEx(Text, 10, 20, Color, Effect), 0); });
        // Row 21 is inside every glyph block drawn at y = 20, even italic or scaled ones.
        return Runs(pixels, 21);
    }

    // Drops the colours when only positions are checked.
    static std::vector<std::pair<int32_t, int32_t>> Spans(const std::vector<TRun>& Runs) {
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (const auto& r : Runs)
            spans.emplace_back(r.Start, r.End);
        return spans;
    }
};

using TSpans = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(FontDrawingTest, GlyphsAdvanceByTheirOwnWidthAndCharactersOutsideTheFontAreSkipped) {
    // 'W' advances 14 though its cell is 8 wide; 'a', '\x1F' and the UTF-8 lead byte are not in
    // the font and take no room at all.
    EXPECT_EQ(Spans(Draw("WA")), (TSpans{{10, 18}, {24, 32}}));
    // 'A' fills 10..18 and advances 10, so 'B' starts at 20; the three bytes between them add
    // nothing.
    EXPECT_EQ(Spans(Draw("Aa\x1F\xE3"
                         "B")),
              (TSpans{{10, 18}, {20, 28}}));
    EXPECT_EQ(Font->TextWidth("Aa\x1F\xE3"
                              "B"),
              20);
    // A text with no glyph of the font measures zero in both directions rather than a default line
    // height.
    EXPECT_EQ(Font->TextWidth("abc"), 0);
    EXPECT_EQ(Font->TextHeight("abc"), 0);
    // The height is the tallest glyph's own height (14 for 'Q'), even though the drawn quad stays
    // 12 rows.
    EXPECT_EQ(Font->TextHeight("AQ"), 14);

    // Glyph quads are the cell's size, not the glyph's own height: 12 rows from y = 20.
    const auto pixels = Frame(0xFF000000u, [&] { Font->TextOut("Q", 10, 20, 0xFFFFFFFFu); });
    EXPECT_TRUE(NearRGB(At(pixels, 12, 31), 0xFFFFFFFFu));
    EXPECT_TRUE(NearRGB(At(pixels, 12, 32), 0xFF000000u));
}

TEST_F(FontDrawingTest, ScaleAndSpacing) {
    // 256 is natural size, so 512 doubles: 16-pixel blocks advancing 20, 24 rows high (20..43).
    Font->Scale = 512;
    EXPECT_EQ(Spans(Draw("AB")), (TSpans{{10, 26}, {30, 46}}));
    EXPECT_EQ(Font->TextWidth("AB"), 40);
    EXPECT_EQ(Font->TextHeight("A"), 24);
    const auto pixels = Frame(0xFF000000u, [&] { Font->TextOut("A", 10, 20, 0xFFFFFFFFu); });
    EXPECT_TRUE(NearRGB(At(pixels, 12, 43), 0xFFFFFFFFu));
    EXPECT_TRUE(NearRGB(At(pixels, 12, 44), 0xFF000000u));

    // Half size rounds toward zero: a 10-pixel advance becomes 5, a 'W' 7.
    Font->Scale = 128;
    // At half size 'A' advances 10 × 128 / 256 = 5 and 'W' 14 × 128 / 256 = 7, total 12.
    EXPECT_EQ(Font->TextWidth("AW"), 12);

    Font->Scale = 256;
    // Each glyph advances 10 + 2, so 'B' starts at 22 and "AB" measures 24.
    Font->Spacing = 2;
    EXPECT_EQ(Spans(Draw("AB")), (TSpans{{10, 18}, {22, 30}}));
    // The spacing counts after the last glyph too.
    EXPECT_EQ(Font->TextWidth("AB"), 24);
}

TEST_F(FontDrawingTest, ColourAlphaCountsOnlyWithEffectBitZero) {
    // Plain text drawing blends by the texels' alpha alone.
    auto runs = Draw("A", 0x80FFFFFFu, 0);
    ASSERT_EQ(runs.size(), 1u);
    // Effect 0: the 0x80 alpha of the colour is ignored, giving full white over black.
    EXPECT_TRUE(NearRGB(runs[0].Color, 0xFFFFFFFFu));
    runs = Draw("A", 0x80FFFFFFu, 1);
    ASSERT_EQ(runs.size(), 1u);
    // Effect bit 0 set: half-transparent white over black gives about 0x80 grey.
    EXPECT_TRUE(NearRGB(runs[0].Color, 0xFF808080u, 4));
}

TEST_F(FontDrawingTest, BoldDrawsEachGlyphLeftRightAndCentred) {
    // Half-transparent white shows how many of the three draws cover each column.
    Font->Style = TPowerFont::StyleBold;
    const auto pixels = Frame(0xFF000000u, [&] { Font->TextOutEx("A", 10, 20, 0x80FFFFFFu, 1); });
    // One half-alpha draw over black gives 0x80, two give 0xC0, three 0xE0.
    const uint32_t one = 0xFF808080u, two = 0xFFC0C0C0u, three = 0xFFE0E0E0u;
    const struct {
        int32_t X;
        uint32_t Expected;
    } columns[] = {{8, 0xFF000000u}, {9, one},  {10, two}, {11, three},
                   {16, three},      {17, two}, {18, one}, {19, 0xFF000000u}};
    for (const auto& c : columns)
        EXPECT_TRUE(NearRGB(At(pixels, c.X, 25), c.Expected, 4)) << "column " << c.X;
    // The advance is not widened by the style.
    EXPECT_EQ(Font->TextWidth("AB"), 20);
}

TEST_F(FontDrawingTest, ItalicShiftsTheTopEdgeByAQuarterOfTheWidth) {
    // The top edge shifts by 16 / 4 = 4 while the bottom row stays in place.
    Font->Scale = 512; // 16 × 24 glyphs, so the top edge moves by 4
    Font->Style = TPowerFont::StyleItalic;
    const auto pixels = Frame(0xFF000000u, [&] { Font->TextOut("A", 10, 20, 0xFFFFFFFFu); });
    // Top row: from about x = 14 to 30; bottom row: from 10 to 26.
    EXPECT_TRUE(NearRGB(At(pixels, 11, 20), 0xFF000000u));
    EXPECT_TRUE(NearRGB(At(pixels, 28, 20), 0xFFFFFFFFu));
    EXPECT_TRUE(NearRGB(At(pixels, 11, 43), 0xFFFFFFFFu));
    EXPECT_TRUE(NearRGB(At(pixels, 28, 43), 0xFF000000u));
}

// A colour code is "#$" plus eight hex digits; it is only read as a code when at least two
// characters follow it, and then it is neither drawn nor measured.
TEST_F(FontDrawingTest, ColourCodesNeedTwoCharactersAfterThem) {
    const uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, green = 0xFF00FF00u;
    const struct {
        std::string Text;
        std::vector<uint32_t> Colors; // of the glyph blocks, left to right, 10 pixels apart
    } cases[] = {
        {"#$FF0000FFAB", {red, red}},
        {"#$ff0000ffAB", {red, red}},
        {"A#$FF00FF00BC", {white, green, green}},
        // Only one character after the code: all eleven characters are glyphs.
        {"#$FF0000FFA", std::vector<uint32_t>(11, white)},
        // Not hexadecimal: the colour stays, the code is still skipped.
        {"#$FF00G0FFAB", {white, white}},
        {"#FF0000FFABC", std::vector<uint32_t>(12, white)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto runs = Draw(c.Text);
        // Every character of the test strings lies in ' '..'Z', so each one that is not part of a
        // code draws as one block 10 pixels after the previous one.
        ASSERT_EQ(runs.size(), c.Colors.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Start, 10 + 10 * static_cast<int32_t>(i));
            EXPECT_TRUE(NearRGB(runs[i].Color, c.Colors[i]));
        }
        // Measuring skips codes exactly as drawing does.
        EXPECT_EQ(Font->TextWidth(c.Text), 10 * static_cast<int32_t>(c.Colors.size()));
    }
}

TEST_F(FontDrawingTest, AnUnloadedFontDrawsNothingAndMeasuresZero) {
    EXPECT_EQ(Font->Unload(), 0);
    EXPECT_FALSE(Font->Loaded());
    EXPECT_EQ(Font->GlyphImage(), nullptr);
    // Drawing an unloaded font returns -1 and leaves the frame black.
    const auto pixels = Frame(0xFF000000u, [&] { EXPECT_EQ(Font->TextOut("AB", 10, 20, 0xFFFFFFFFu), -1); });
    EXPECT_TRUE(Runs(pixels, 21).empty());
    EXPECT_EQ(Font->TextWidth("AB"), 0);
    EXPECT_EQ(Font->TextHeight("AB"), 0);
}

// Loading needs no window: the device only has to exist.
class FontLoadingTest : public testing::Test {
protected:
    // Loading works without a window; drawing through it is a no-op that still returns 0.
    TPowerDraw Device; // never ready
    std::string ArchiveFile;

    void SetUp() override {
        const auto glyphs = TestGlyphTable();
        const auto image = TestGlyphImage();
        const auto good = TestFontBlock();
        TVTDbWriter writer;
        auto add = [&](const char* Name, int32_t Kind, const std::vector<uint8_t>& Data) {
            ASSERT_EQ(writer.AddRecord(Name, Kind, Data), 0) << Name;
        };
        add("FONT", VTDbKindFont, good);
        // The same valid font bytes stored under image and file kinds: the record kind alone must
        // cause refusal.
        add("picture", VTDbKindImage, good);
        add("file", VTDbKindFile, good);
        add("magic", VTDbKindFont, MakeFNT2("FNT1", TestGlyphCount, TestFirstChar, glyphs, image));
        // Too short even for the four-byte magic.
        add("tiny", VTDbKindFont, std::vector<uint8_t>{'F', 'N'});
        // Magic, count and first char are present but the 32-byte header is cut short.
        add("header", VTDbKindFont, std::vector<uint8_t>(good.begin(), good.begin() + 20));
        // Glyph counts the block cannot hold: every table entry would lie past its end.
        add("huge", VTDbKindFont, MakeFNT2("FNT2", 0x7FFFFFFF, TestFirstChar, glyphs, image));
        add("negative", VTDbKindFont, MakeFNT2("FNT2", -1, TestFirstChar, glyphs, image));
        // Count says 59 but the table holds one entry and no image follows.
        add("table", VTDbKindFont, MakeFNT2("FNT2", TestGlyphCount, TestFirstChar, {{10, 12}}, {}));
        // More glyphs than the 160 patterns of the image.
        std::vector<std::pair<int32_t, int32_t>> many(200, {10, 12});
        // A 128×128 image holds 16 × 10 cells of 8×12, that is 160 patterns, fewer than 200
        // glyphs.
        add("patterns", VTDbKindFont, MakeFNT2("FNT2", 200, TestFirstChar, many, image));
        auto badImage = image;
        // Breaks the glyph image's own magic while the font header stays valid.
        badImage[0] = 'X';
        add("image", VTDbKindFont, MakeFNT2("FNT2", TestGlyphCount, TestFirstChar, glyphs, badImage));
        ArchiveFile = TempPath("fonts.vtd");
        ASSERT_EQ(writer.SaveToFile(ArchiveFile), 0);
    }

    void TearDown() override { std::remove(ArchiveFile.c_str()); }

    TVTDb Archive() const {
        TVTDb archive;
        archive.FileName = ArchiveFile;
        archive.OpenMode = opReadOnly;
        return archive;
    }
};

TEST_F(FontLoadingTest, LoadsTheGlyphTableAndImageWithoutAWindow) {
    TPowerFont font(&Device);
    TVTDb archive = Archive();
    // Asking for "font" finds the record stored as "FONT".
    ASSERT_EQ(font.LoadFromArchive(archive, "font", fmtA8R8G8B8), 0);
    EXPECT_TRUE(font.Loaded());
    EXPECT_EQ(font.FirstChar(), TestFirstChar);
    EXPECT_EQ(font.GlyphCount(), TestGlyphCount);
    // The third header word, written by MakeFNT2, is kept and exposed as is.
    EXPECT_EQ(font.ExtraValue(), 0x12345678);
    ASSERT_EQ(font.GlyphWidths().size(), static_cast<size_t>(TestGlyphCount));
    EXPECT_EQ(font.GlyphWidths()['W' - TestFirstChar], 14);
    EXPECT_EQ(font.GlyphHeights()['Q' - TestFirstChar], 14);
    ASSERT_NE(font.GlyphImage(), nullptr);
    EXPECT_EQ(font.GlyphImage()->PatternWidth(), TestCellWidth);
    EXPECT_EQ(font.TextWidth("WA"), 24);
    // Headless drawing succeeds and draws nothing.
    EXPECT_EQ(font.TextOut("WA", 0, 0, 0xFFFFFFFFu), 0);

    // A second load while loaded is refused and keeps the current font.
    EXPECT_EQ(font.LoadFromArchive(archive, "font", fmtA8R8G8B8), errInvalidCall);
    EXPECT_TRUE(font.Loaded());
    font.Unload();
    // After Unload the same font can load again, here with the glyph texture in another pixel
    // format.
    EXPECT_EQ(font.LoadFromArchive(archive, "FONT", fmtA4R4G4B4), 0);
    EXPECT_EQ(font.GlyphImage()->TextureFormat(), fmtA4R4G4B4);
}

TEST_F(FontLoadingTest, ReportsWhyARecordIsNotAFont) {
    const struct {
        const char* Key;
        uint32_t Format;
        int32_t Expected;
    } cases[] = {
        {"nothing", fmtA8R8G8B8, errRecordNotFound}, {"picture", fmtA8R8G8B8, errNotFont},
        {"file", fmtA8R8G8B8, errNotFont},           {"magic", fmtA8R8G8B8, errNotFont},
        {"tiny", fmtA8R8G8B8, errNotFont},           {"header", fmtA8R8G8B8, errInvalidData},
        {"huge", fmtA8R8G8B8, errInvalidData},       {"negative", fmtA8R8G8B8, errInvalidData},
        {"table", fmtA8R8G8B8, errInvalidData},      {"patterns", fmtA8R8G8B8, errInvalidData},
        {"image", fmtA8R8G8B8, errInvalidData},      {"font", 99, errUnsupportedFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        TPowerFont font(&Device);
        TVTDb archive = Archive();
        EXPECT_EQ(font.LoadFromArchive(archive, c.Key, c.Format), c.Expected);
        // Whatever the error, the font stays empty: no image and zero width.
        EXPECT_FALSE(font.Loaded());
        EXPECT_EQ(font.GlyphImage(), nullptr);
        EXPECT_EQ(font.TextWidth("A"), 0);
    }
}

TEST_F(FontLoadingTest, NeedsADeviceAndAnArchive) {
    TPowerFont orphan;
    TVTDb archive = Archive();
    // A font built with no device refuses to load.
    EXPECT_EQ(orphan.LoadFromArchive(archive, "FONT", fmtA8R8G8B8), errInvalidCall);

    TVTDb missing;
    missing.FileName = ArchiveFile + ".missing";
    // The open code is taken from a copy so the archive handed to the font has not been opened
    // yet.
    TVTDb probe = missing;
    const int32_t openCode = probe.Open();
    ASSERT_LT(openCode, 0);
    TPowerFont font(&Device);
    // The archive's own open error is passed through unchanged.
    EXPECT_EQ(font.LoadFromArchive(missing, "FONT", fmtA8R8G8B8), openCode);
    EXPECT_FALSE(font.Loaded());
}

} // namespace
