/*
 * Checks TPowerTextBox. It decodes UTF-8 text into TPowerTextChar objects held by TPowerLine rows,
 * wrapping at the box width and growing a line to fit its tallest character. Each character gets
 * its own power-of-two texture. Move reveals hidden characters at an interval, and scrolls the
 * lines up first when the next one lies below the bottom. Layout tests run on a TPowerDraw that is
 * never initialised, because the box's system font measures and rasterises without a window. The
 * drawing test uses the SDL-backed fixture and reads the back buffer.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AGFImage.h"
#include "engine/PowerTextBox.h"
#include "platform/PowerDraw.h"
#include "platform/TextRasterizer.h"
#include "tests/engine/SpriteTestSupport.h"

namespace {

// Concatenates Count copies; a Count of 0 or less gives an empty string.
std::string Repeat(const std::string& Text, int Count) {
    std::string s;
    for (int i = 0; i < Count; ++i)
        s += Text;
    return s;
}

// Reveal progress is measured by counting visible characters over every line.
int32_t VisibleCount(const TPowerTextBox& Box) {
    int32_t n = 0;
    for (const auto& line : Box.Lines())
        for (int32_t i = 0; i < line->CharCount(); ++i)
            n += line->CharAt(i)->Visible ? 1 : 0;
    return n;
}

// Expected layouts come from the system font's own measure rather than fixed numbers, so the tests
// do not depend on the exact font metrics; the height is discarded.
int32_t CharWidth(const TPowerTextBox& Box, const std::string& Char) {
    int32_t w = 0, h = 0;
    Box.SystemFont().Measure(Char, w, h);
    return w;
}

// Layout and revealing need the real font but no window.
class TextBoxTest : public testing::Test {
protected:
    // Never initialised; no window is opened for these tests.
    TPowerDraw Device; // never ready

    // Every box sits at (100, 96) in white. EXPECT rather than ASSERT, since the helper returns a
    // value.
    std::unique_ptr<TPowerTextBox> Box(int32_t Width, int32_t Height, int32_t FontHeight = 24) {
        auto box = std::make_unique<TPowerTextBox>(&Device, 100, 96, Width, Height, FontHeight, 0xFFFFFF);
        EXPECT_TRUE(box->SystemFont().Ready()) << box->SystemFont().ErrorText();
        return box;
    }
};

TEST_F(TextBoxTest, StartsWithOneEmptyHiddenLine) {
    auto box = Box(540, 480);
    // BoundsRect spans the size from the origin, while X and Y hold the position.
    EXPECT_EQ(box->BoundsRect, (TRect{0, 0, 540, 480}));
    EXPECT_EQ(box->X, 100.0f);
    EXPECT_EQ(box->Y, 96.0f);
    ASSERT_EQ(box->Lines().size(), 1u);
    const TPowerLine* line = box->CurrentLine();
    EXPECT_EQ(line, box->Lines()[0].get());
    EXPECT_EQ(line->Parent, box.get());
    EXPECT_EQ(line->CharCount(), 0);
    // Before any character is added, an empty line is as tall as the font's cell.
    EXPECT_EQ(line->LineHeight(), box->SystemFont().CellHeight());
    // Without a call to SetRevealInterval(0), characters are added hidden and appear only through
    // Move.
    EXPECT_FALSE(line->NewCharsVisible());
    EXPECT_EQ(box->RevealLine(), line);
    EXPECT_EQ(box->GetKind(), 0);
}

TEST_F(TextBoxTest, WrapsBeforeTheCharacterThatWouldPassTheWidth) {
    auto box = Box(540, 480);
    box->SetRevealInterval(0);
    for (const std::string ch : {"A", "あ"}) {
        SCOPED_TRACE(ch);
        box->Clear();
        // Clear makes a new first line, so the interval is set again before that line takes
        // characters.
        box->SetRevealInterval(0);
        const int32_t w = CharWidth(*box, ch);
        ASSERT_GT(w, 0);
        const int32_t perLine = 540 / w; // for IPAGothic at 24 pixels: 45 and 22
        box->AddText(Repeat(ch, perLine + 3));
        ASSERT_EQ(box->Lines().size(), 2u);
        const TPowerLine& first = *box->Lines()[0];
        const TPowerLine& second = *box->Lines()[1];
        ASSERT_EQ(first.CharCount(), perLine);
        // PenX is where the next character would start: perLine characters of width w.
        EXPECT_EQ(first.PenX(), perLine * w);
        EXPECT_EQ(first.CharAt(perLine - 1)->IntX(), (perLine - 1) * w);
        ASSERT_EQ(second.CharCount(), 3);
        EXPECT_EQ(second.IntX(), 0);
        // The wrapped line starts one line height below the first.
        EXPECT_EQ(second.IntY(), first.LineHeight());
        EXPECT_EQ(box->CurrentLine(), &second);
        EXPECT_EQ(box->CursorY(), first.LineHeight());
        EXPECT_EQ(second.CharAt(0)->Parent, &second);
        EXPECT_TRUE(second.CharAt(0)->Visible);
    }
}

TEST_F(TextBoxTest, ACharacterWiderThanTheBoxStillGetsALine) {
    auto box = Box(10, 480);
    // Each "あ" is wider than 10 pixels, yet each still takes a line of its own rather than leaving
    // an empty one.
    box->AddText("あい");
    ASSERT_EQ(box->Lines().size(), 2u);
    EXPECT_EQ(box->Lines()[0]->CharCount(), 1);
    EXPECT_EQ(box->Lines()[1]->CharCount(), 1);
}

TEST_F(TextBoxTest, ATallerCharacterGrowsTheLineAndRealignsItsCharacters) {
    const struct {
        uint8_t Alignment;
        const char* Name;
    } cases[] = {{TPowerLine::AlignBottom, "bottom"},
                 {TPowerLine::AlignCentre, "centre"},
                 {TPowerLine::AlignTop, "top"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto box = Box(540, 480, 18);
        box->LineAlignment = c.Alignment;
        box->Locate(0, 0); // a new line takes the alignment
        box->AddText("ab");
        const TPowerLine& line = *box->CurrentLine();
        const int32_t small = line.CharAt(0)->CharHeight();
        ASSERT_EQ(line.LineHeight(), small);
        box->SetFontHeight(30);
        box->AddText("C");
        const int32_t tall = line.CharAt(2)->CharHeight();
        ASSERT_GT(tall, small);
        EXPECT_EQ(line.LineHeight(), tall);
        int32_t expectSmall = 0;
        int32_t expectTall = 0;
        // The offset is bottom: tall − small; centre: tall / 2 − small / 2 with integer halves;
        // top: 0. For example, tall 31 and small 19 give 15 − 9 = 6 under centre alignment.
        if (c.Alignment == TPowerLine::AlignBottom) {
            expectSmall = tall - small;
        } else if (c.Alignment == TPowerLine::AlignCentre) {
            expectSmall = tall / 2 - small / 2;
            expectTall = tall / 2 - tall / 2;
        }
        EXPECT_EQ(line.CharAt(0)->IntY(), expectSmall);
        EXPECT_EQ(line.CharAt(1)->IntY(), expectSmall);
        EXPECT_EQ(line.CharAt(2)->IntY(), expectTall);
        // The next line starts below the grown one.
        box->SetFontHeight(18);
        // Forty 18-pixel characters pass the 540-pixel width, so a new line starts at y = tall.
        box->AddText(Repeat("あ", 40));
        EXPECT_EQ(box->Lines().back()->IntY(), tall);
    }
}

TEST_F(TextBoxTest, TextIsDecodedIntoWholeCharacters) {
    // Each byte of an invalid sequence becomes its own U+FFFD. The stray 0xFF and the cut-off 0xC3
    // give two, the overlong pair gives two before 'x', and the surrogate's three bytes give
    // three.
    const struct {
        std::string Text;
        std::u32string Codes;
    } cases[] = {
        {"aあ", U"aあ"},
        {"a\xF0\x9F\x98\x80"
         "b",
         U"a\U0001F600b"},             // outside the basic plane: one character
        {"\xFF\xC3", U"\uFFFD\uFFFD"}, // a stray byte and a cut-off sequence
        {"\xC0\xAF"
         "x",
         U"\uFFFD\uFFFDx"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate half
    };
    for (const auto& c : cases) {
        auto box = Box(540, 480);
        box->AddText(c.Text);
        const TPowerLine& line = *box->CurrentLine();
        // ASSERT first, because the loop below indexes by the expected count.
        ASSERT_EQ(line.CharCount(), static_cast<int32_t>(c.Codes.size())) << c.Text;
        for (int32_t i = 0; i < line.CharCount(); ++i)
            EXPECT_EQ(line.CharAt(i)->Code(), c.Codes[static_cast<size_t>(i)]) << c.Text << " at " << i;
    }
}

TEST_F(TextBoxTest, EachCharacterHasAPowerOfTwoTextureLargerThanItself) {
    for (int32_t height : {15, 16, 24}) {
        auto box = Box(540, 480, height);
        box->AddText("Aあ\xE2\x80\x8B"); // the last one, a zero-width space, has no size
        const TPowerLine& line = *box->CurrentLine();
        ASSERT_EQ(line.CharCount(), 3);
        for (int32_t i = 0; i < 2; ++i) {
            const TPowerTextChar& ch = *line.CharAt(i);
            const TAGFImage* image = ch.Image();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->TextureCount(), 1);
            EXPECT_EQ(image->PatternWidth(), ch.CharWidth());
            EXPECT_EQ(image->PatternHeight(), ch.CharHeight());
            for (int32_t side : {image->TextureWidth(), image->TextureHeight()}) {
                const int32_t measure = side == image->TextureWidth() ? ch.CharWidth() : ch.CharHeight();
                // A side is a power of two exactly when clearing its lowest set bit leaves 0.
                EXPECT_EQ(side & (side - 1), 0) << side;
                EXPECT_GE(side, 16);
                EXPECT_GT(side, measure);
                // The side is the smallest power of two that is at least 16 and strictly larger
                // than the character. A width of 24 gets 32, and a width of 16 also gets 32.
                EXPECT_TRUE(side == 16 || side / 2 <= measure) << side << " for " << measure;
            }
        }
        // The zero-width space has no image and no width, so PenX sums only the first two
        // characters.
        EXPECT_EQ(line.CharAt(2)->Image(), nullptr);
        EXPECT_EQ(line.CharAt(2)->CharWidth(), 0);
        EXPECT_EQ(line.PenX(), line.CharAt(0)->CharWidth() + line.CharAt(1)->CharWidth());
    }
    // A 16-pixel character needs a 32-pixel texture.
    auto box = Box(540, 480, 16);
    box->AddText("あ");
    const TPowerTextChar& ch = *box->CurrentLine()->CharAt(0);
    ASSERT_EQ(ch.CharWidth(), 16);
    EXPECT_EQ(ch.Image()->TextureWidth(), 32);

    // The pixels are the font's colour, fully transparent where the glyph is not.
    auto red = std::make_unique<TPowerTextBox>(&Device, 0, 0, 540, 480, 24, 0x0000FF);
    red->AddText("あ");
    const TAGFImage& image = *red->CurrentLine()->CharAt(0)->Image();
    bool sawGlyph = false;
    for (int32_t y = 0; y < image.TextureHeight(); ++y) {
        for (int32_t x = 0; x < image.TextureWidth(); ++x) {
            const uint32_t p = image.GetPixel(x, y, 0);
            // Only fully opaque texels are checked for colour; texels with partial alpha are
            // skipped.
            if (p >> 24 == 255) {
                EXPECT_EQ(p, 0xFFFF0000u);
                sawGlyph = true;
            }
            // The texture area beyond the pattern is fully transparent black.
            if (x >= image.PatternWidth() || y >= image.PatternHeight()) {
                EXPECT_EQ(p, 0u) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(sawGlyph);
}

TEST_F(TextBoxTest, RevealsOneCharacterEveryIntervalFrames) {
    auto box = Box(540, 480);
    // With interval 3, frame / 3 gives 0, 0, 1, 1, 1, 2 and so on, reaching all 4 characters at
    // frame 12.
    box->SetRevealInterval(3);
    box->AddText("あいうえ");
    EXPECT_EQ(VisibleCount(*box), 0);
    EXPECT_EQ(box->RevealLine(), box->Lines()[0].get());
    for (int32_t frame = 1; frame <= 12; ++frame) {
        box->Move();
        EXPECT_EQ(VisibleCount(*box), frame / 3) << "frame " << frame;
    }
    // RevealLine becomes null once nothing is left hidden.
    EXPECT_EQ(box->RevealLine(), nullptr);

    // More text later continues from the first hidden character.
    box->AddText("お");
    EXPECT_EQ(box->RevealLine(), box->CurrentLine());
    // Revealing resumes at index 4, where "お" was appended to the same line.
    EXPECT_EQ(box->RevealIndex(), 4);

    // Interval 0 shows what is added at once.
    auto immediate = Box(540, 480);
    immediate->SetRevealInterval(0);
    immediate->AddText("あいう");
    EXPECT_EQ(VisibleCount(*immediate), 3);
    EXPECT_EQ(immediate->RevealLine(), nullptr);
}

TEST_F(TextBoxTest, ScrollsFourPixelsAFrameBeforeRevealingALineBelowTheBottom) {
    auto box = Box(48, 60); // two full-width characters a line
    ASSERT_EQ(CharWidth(*box, "あ"), 24);
    box->SetRevealInterval(1);
    box->AddText("あいうえおか");
    ASSERT_EQ(box->Lines().size(), 3u);
    const int32_t h = box->Lines()[0]->LineHeight();
    // Two lines fit within 60 pixels but three do not.
    ASSERT_GT(3 * h, 60);
    ASSERT_LE(2 * h, 60);
    // One character per Move reveals the four characters of the first two lines.
    for (int frame = 0; frame < 4; ++frame)
        box->Move();
    EXPECT_EQ(VisibleCount(*box), 4);
    // The third line lies below the bottom: this frame only starts the scroll.
    box->Move();
    EXPECT_EQ(VisibleCount(*box), 4);
    const int32_t excess = 3 * h - 60;
    EXPECT_EQ(box->ScrollRemaining(), excess);
    int32_t moved = 0;
    // Each Move lifts every line and the cursor by 4 pixels. Whole steps of 4 round the excess up,
    // so an excess of 10 scrolls 12.
    while (box->ScrollRemaining() >= 1) {
        box->Move();
        moved += 4;
        EXPECT_EQ(box->Lines()[0]->IntY(), -moved);
        EXPECT_EQ(box->Lines()[2]->IntY(), 2 * h - moved);
        EXPECT_EQ(box->CursorY(), 2 * h - moved);
        EXPECT_EQ(VisibleCount(*box), 4);
    }
    EXPECT_EQ(moved, (excess + 3) / 4 * 4);
    // Once the scroll is done, the next Move reveals the waiting character.
    box->Move();
    EXPECT_EQ(VisibleCount(*box), 5);
    EXPECT_TRUE(box->Lines()[2]->CharAt(0)->Visible);
}

TEST_F(TextBoxTest, LinesScrolledAboveTheTopAreRemoved) {
    auto box = Box(48, 60);
    ASSERT_EQ(CharWidth(*box, "あ"), 24);
    box->SetRevealInterval(1);
    box->AddText(Repeat("あ", 12)); // six lines
    ASSERT_EQ(box->Lines().size(), 6u);
    int32_t frames = 0;
    // The frame cap stops the loop if revealing never finishes.
    while (box->RevealLine() != nullptr && frames < 500) {
        box->Move();
        ++frames;
    }
    ASSERT_LT(frames, 500);
    // Lines pushed wholly above the top by scrolling are deleted, so fewer than six remain.
    ASSERT_LT(box->Lines().size(), 6u);
    for (const auto& line : box->Lines()) {
        EXPECT_GE(line->Bottom(), 0);
        EXPECT_LE(line->Bottom(), 60);
        for (int32_t i = 0; i < line->CharCount(); ++i)
            EXPECT_TRUE(line->CharAt(i)->Visible);
    }
    EXPECT_EQ(box->CurrentLine(), box->Lines().back().get());
    EXPECT_EQ(box->CurrentLine()->CharCount(), 2);
}

TEST_F(TextBoxTest, ALineThatGrowsBelowTheBottomWhileRevealedJumpsUpAtOnce) {
    auto box = Box(540, 30, 24);
    box->SetRevealInterval(1);
    box->AddText("ab");
    // The first Move reveals only "a".
    box->Move();
    EXPECT_EQ(VisibleCount(*box), 1);
    // The 40-pixel "C" makes the line taller than the 30-pixel box while it is still being
    // revealed.
    box->SetFontHeight(40);
    box->AddText("C");
    const TPowerLine& line = *box->Lines()[0];
    const int32_t excess = line.LineHeight() - 30;
    ASSERT_GT(excess, 0);
    // This Move lifts the line by the whole excess at once, with no 4-pixel scroll, and still
    // reveals "b".
    box->Move();
    EXPECT_EQ(box->ScrollRemaining(), 0);
    EXPECT_EQ(line.IntY(), -excess);
    EXPECT_EQ(box->CursorY(), -excess);
    EXPECT_EQ(VisibleCount(*box), 2);
}

TEST_F(TextBoxTest, LocateAndClear) {
    auto box = Box(540, 480);
    box->SetRevealInterval(0);
    box->AddText("abc");
    // Locate after written text starts a new line at (100, 50). Its characters are visible because
    // the interval is 0.
    box->Locate(100, 50);
    ASSERT_EQ(box->Lines().size(), 2u);
    EXPECT_EQ(box->CursorX(), 100);
    EXPECT_EQ(box->CursorY(), 50);
    EXPECT_EQ(box->CurrentLine()->IntX(), 100);
    EXPECT_EQ(box->CurrentLine()->IntY(), 50);
    EXPECT_TRUE(box->CurrentLine()->NewCharsVisible());
    // Locating again without writing replaces the empty line.
    box->Locate(10, 200);
    ASSERT_EQ(box->Lines().size(), 2u);
    EXPECT_EQ(box->CurrentLine()->IntY(), 200);
    box->AddText("d");
    EXPECT_TRUE(box->CurrentLine()->CharAt(0)->Visible);
    // A line wholly above the box goes at the next Locate, even the one just written.
    box->Locate(0, -40);
    box->AddText("x");
    // The "x" line at y = −40 lies wholly above the box, so this Locate removes it. That leaves
    // the "abc" line, the "d" line and the new line.
    box->Locate(0, 300);
    ASSERT_EQ(box->Lines().size(), 3u);
    for (const auto& line : box->Lines())
        EXPECT_GE(line->Bottom(), 0);

    // With interval 2 and no Move, "hidden" stays hidden and revealing waits on the current line.
    box->SetRevealInterval(2);
    box->Locate(0, 330);
    box->AddText("hidden");
    EXPECT_EQ(box->RevealLine(), box->CurrentLine());
    // Clear leaves one empty line at the origin, a zero cursor, no scroll, and revealing from
    // index 0.
    box->Clear();
    ASSERT_EQ(box->Lines().size(), 1u);
    EXPECT_EQ(box->CurrentLine(), box->Lines()[0].get());
    EXPECT_EQ(box->CurrentLine()->IntX(), 0);
    EXPECT_EQ(box->CurrentLine()->IntY(), 0);
    EXPECT_EQ(box->CurrentLine()->CharCount(), 0);
    EXPECT_FALSE(box->CurrentLine()->NewCharsVisible());
    EXPECT_EQ(box->CursorX(), 0);
    EXPECT_EQ(box->CursorY(), 0);
    EXPECT_EQ(box->ScrollRemaining(), 0);
    EXPECT_EQ(box->RevealLine(), box->CurrentLine());
    EXPECT_EQ(box->RevealIndex(), 0);
}

class TextBoxDrawingTest : public TDrawingFixture {};

TEST_F(TextBoxDrawingTest, DrawsRevealedCharactersClippedToTheBoxAndRestoresTheClip) {
    // The box covers x 20 to 67 and y 20 to 49; lines are 24-pixel text.
    TPowerTextBox box(Device.get(), 20, 20, 48, 30, 24, 0xFFFFFF);
    ASSERT_TRUE(box.SystemFont().Ready());
    box.SetRevealInterval(0);
    box.AddText("■■■■"); // two lines of two solid squares; the second is cut at y = 50
    ASSERT_EQ(box.Lines().size(), 2u);
    // The box sets its own clip while drawing and must restore this one afterwards.
    const TClipRect before{5, 6, 600, 400};
    Device->SetClipRect(before);
    const auto pixels = Frame(0xFF000000u, [&] {
        box.Render();
        // Drawing after the box is clipped as before, not to the box.
        Device->FillRect(300, 300, 10, 10, 0xFF0000FFu, 5);
    });
    const TClipRect after = Device->ClipRect();
    EXPECT_EQ(after.Left, before.Left);
    EXPECT_EQ(after.Top, before.Top);
    EXPECT_EQ(after.Right, before.Right);
    EXPECT_EQ(after.Bottom, before.Bottom);
    EXPECT_TRUE(NearRGB(At(pixels, 305, 305), 0xFFFF0000u));

    int32_t inside = 0;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            // A pixel counts as drawn when any colour channel is non-zero.
            const bool lit = (At(pixels, x, y) & 0x00FFFFFFu) != 0;
            if (!lit)
                continue;
            EXPECT_TRUE(x >= 20 && x < 68 && y >= 20 && y < 50)
                << "drawn outside the box at " << x << "," << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 200);
    // The middle of the first square and the visible top of the second line are white.
    EXPECT_TRUE(NearRGB(At(pixels, 32, 32), 0xFFFFFFFFu, 8));
    // y 48 lies in the part of the second line above the box's bottom edge at 50.
    EXPECT_TRUE(NearRGB(At(pixels, 32, 48), 0xFFFFFFFFu, 8));

    // Hidden characters draw nothing.
    TPowerTextBox hidden(Device.get(), 20, 20, 48, 30, 24, 0xFFFFFF);
    // With interval 5 and no Move, both squares stay hidden.
    hidden.SetRevealInterval(5);
    hidden.AddText("■■");
    const auto none = Frame(0xFF000000u, [&] { hidden.Render(); });
    EXPECT_TRUE(NearRGB(At(none, 32, 32), 0xFF000000u));
}

} // namespace
