/*
 * Loads a bitmap font from an FNT2 record and draws or measures single-byte strings with it.
 * Loading checks the header and glyph table, loads the embedded glyph image into a local, and
 * stores the font's state only after every check has passed, so a failed load leaves the object
 * unloaded. TextOutEx, TextWidth and TextHeight all walk the string through ForEachGlyph, so
 * drawing and measuring agree on which characters count and how colour codes are skipped.
 */
#include "engine/PowerFont.h"

#include <algorithm>
#include <cstring>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "engine/AGFImage.h"
#include "engine/DeviceOps.h"
#include "engine/EngineTypes.h"
#include "platform/PowerDraw.h"

namespace {

constexpr size_t FontHeaderSize = 32;
constexpr size_t GlyphEntrySize = 8;
// "#$" and eight hex digits.
constexpr size_t ColorCodeLength = 10;
// No glyph is wider or taller than the largest texture the device makes. A record claiming more
// (or a negative size) is damaged, and summing such advances would overflow.
constexpr int32_t MaxGlyphSize = 16384;

int32_t ReadInt32(const uint8_t* Data) {
    const uint32_t v =
        uint32_t{Data[0]} | (uint32_t{Data[1]} << 8) | (uint32_t{Data[2]} << 16) | (uint32_t{Data[3]} << 24);
    return static_cast<int32_t>(v);
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// The eight hex digits at Digits; false (Color untouched) if any of them is not one.
bool ParseColor(const char* Digits, uint32_t& Color) {
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        const int d = HexDigit(Digits[i]);
        if (d < 0)
            return false;
        // Digits are read most significant first, so "#$FF0000FF" yields 0xFF0000FF.
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    Color = value;
    return true;
}

} // namespace

TPowerFont::TPowerFont(TPowerDraw* PowerDraw) : PowerDraw(PowerDraw) {}

TPowerFont::~TPowerFont() = default;

int32_t TPowerFont::Scaled(int32_t Value) const {
    // Widened to 64 bits so a large value times Scale cannot overflow before the division; with
    // Scale 384, a value of 10 becomes 15.
    return static_cast<int32_t>(int64_t{Value} * Scale / 256);
}

int32_t TPowerFont::LoadFromArchive(TVTDb& Archive, const std::string& Key, uint32_t TexFormat) {
    // Loading again is refused rather than replacing the current glyphs; Unload must come first.
    if (FLoaded || PowerDraw == nullptr)
        return errInvalidCall;
    int32_t result = Archive.Open();
    if (result != errNone)
        return result;
    std::vector<uint8_t> data;
    int32_t kind = 0;
    uint32_t size = 0;
    result = Archive.ReadRecord(Key, data, kind, size);
    if (result != errNone)
        return result;
    if (kind != VTDbKindFont)
        return errNotFont;
    // The record size is capped at the buffer's length, so a size field larger than what was
    // actually read cannot make the parser run past the end.
    return LoadFromMemory(data.data(), std::min<size_t>(size, data.size()), TexFormat);
}

int32_t TPowerFont::LoadFromMemory(const uint8_t* Data, size_t Size, uint32_t TexFormat) {
    if (FLoaded || PowerDraw == nullptr)
        return errInvalidCall;
    // The magic is checked before the size needed for the full header, so a short block that is
    // not a font reports errNotFont rather than errInvalidData.
    if (Data == nullptr || Size < 4 || std::memcmp(Data, "FNT2", 4) != 0)
        return errNotFont;
    if (Size < FontHeaderSize)
        return errInvalidData;
    const int32_t count = ReadInt32(Data + 4);
    // Compared by division so that a huge count cannot overflow the table size.
    if (count < 0 || static_cast<size_t>(count) > (Size - FontHeaderSize) / GlyphEntrySize)
        return errInvalidData;
    // With a 100-byte block at most (100 − 32) / 8 = 8 glyphs pass; with a count of 3 the table
    // ends at 56 and the image gets the remaining 44 bytes.
    const size_t tableEnd = FontHeaderSize + static_cast<size_t>(count) * GlyphEntrySize;

    std::vector<int32_t> widths(static_cast<size_t>(count));
    std::vector<int32_t> heights(static_cast<size_t>(count));
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = ReadInt32(Data + FontHeaderSize + i * GlyphEntrySize);
        heights[i] = ReadInt32(Data + FontHeaderSize + i * GlyphEntrySize + 4);
        if (widths[i] < 0 || widths[i] > MaxGlyphSize || heights[i] < 0 || heights[i] > MaxGlyphSize)
            return errInvalidData;
    }

    auto image = std::make_unique<TAGFImage>(PowerDraw);
    // The image reads only the bytes after the glyph table, in the texture format the caller asked
    // for.
    const int32_t result = image->LoadFromMemory(Data + tableEnd, Size - tableEnd, TexFormat);
    if (result != errNone)
        return result;
    // Glyph i is pattern i: a table longer than the image would draw some other glyph instead.
    if (image->PatternCount() < count)
        return errInvalidData;

    FImage = std::move(image);
    FFirstChar = ReadInt32(Data + 8);
    FExtraValue = ReadInt32(Data + 12);
    FGlyphCount = count;
    FGlyphWidths = std::move(widths);
    FGlyphHeights = std::move(heights);
    FLoaded = true;
    return errNone;
}

int32_t TPowerFont::Unload() {
    FImage.reset();
    FGlyphWidths.clear();
    FGlyphHeights.clear();
    FFirstChar = 0;
    FGlyphCount = 0;
    FExtraValue = 0;
    FLoaded = false;
    return errNone;
}

template <class TGlyphFn>
void TPowerFont::ForEachGlyph(const std::string& Text, uint32_t Color, TGlyphFn Glyph) const {
    const size_t length = Text.size();
    for (size_t i = 0; i < length; ++i) {
        // A code counts only with at least two characters after it, so that a string that
        // merely ends in something like a code is drawn as it is written.
        if (Text[i] == '#' && i + ColorCodeLength + 2 <= length && Text[i + 1] == '$') {
            // If a digit is not hex, Color is left as it was, yet the ten code characters are
            // still skipped and not drawn.
            ParseColor(Text.data() + i + 2, Color);
            // i now points at the character just after the code, which is handled straight away
            // and is never read as the start of another code.
            i += ColorCodeLength;
        }
        // Taken as unsigned so bytes above 127 can index the font, and done in 64 bits so
        // FirstChar cannot overflow the subtraction; with FirstChar 32, a space is glyph 0 and 'A'
        // is glyph 33.
        const int64_t g = int64_t{static_cast<unsigned char>(Text[i])} - FFirstChar;
        if (g < 0 || g >= FGlyphCount)
            continue;
        Glyph(static_cast<int32_t>(g), Color);
    }
}

int32_t TPowerFont::TextOut(const std::string& Text, int32_t X, int32_t Y, uint32_t Color) {
    return TextOutEx(Text, X, Y, Color, 0);
}

int32_t TPowerFont::TextOutEx(const std::string& Text, int32_t X, int32_t Y, uint32_t Color, int32_t Effect) {
    if (!FLoaded)
        return errInvalidCall;
    const int32_t effect = Effect | TPowerDraw::EffectTexelAlpha;
    const int32_t w = Scaled(FImage->PatternWidth());
    const int32_t h = Scaled(FImage->PatternHeight());
    // The italic lean, a quarter of the scaled pattern width: 6 pixels for a 24-pixel pattern.
    const int32_t k = w / 4;
    const bool bold = (Style & StyleBold) != 0;
    const bool italic = (Style & StyleItalic) != 0;
    int32_t penX = X;
    ForEachGlyph(Text, Color, [&](int32_t g, uint32_t colour) {
        const TColor4 colours = Color4(colour);
        auto draw = [&](int32_t x) {
            TPoint4 quad = QuadFromBounds(x, Y, w, h);
            if (italic) {
                // The top edge leans right by a quarter of the glyph's width.
                quad[0].X += k;
                quad[1].X += k;
            }
            DrawQuad(PowerDraw, FImage.get(), quad, colours, g, effect);
        };
        // Bold is made by drawing the glyph one pixel to each side and then in place; the advance
        // stays the same, so bold text measures as plain.
        if (bold) {
            draw(penX - 1);
            draw(penX + 1);
        }
        draw(penX);
        // g comes from ForEachGlyph, which keeps it below FGlyphCount, the length of FGlyphWidths.
        penX += Scaled(FGlyphWidths[static_cast<size_t>(g)]) + Spacing;
    });
    return errNone;
}

int32_t TPowerFont::TextWidth(const std::string& Text) const {
    if (!FLoaded)
        return 0;
    int32_t width = 0;
    ForEachGlyph(Text, 0, [&](int32_t g, uint32_t) {
        width += Scaled(FGlyphWidths[static_cast<size_t>(g)]) + Spacing;
    });
    return width;
}

int32_t TPowerFont::TextHeight(const std::string& Text) const {
    if (!FLoaded)
        return 0;
    int32_t height = 0;
    ForEachGlyph(Text, 0, [&](int32_t g, uint32_t) {
        height = std::max(height, Scaled(FGlyphHeights[static_cast<size_t>(g)]));
    });
    return height;
}
