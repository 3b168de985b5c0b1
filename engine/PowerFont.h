#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAGFImage;
class TPowerDraw;
class TVTDb;

// A bitmap font: one glyph per pattern of a pattern image, for strings of single-byte
// characters. Byte c is glyph c − FirstChar; bytes outside the font are skipped entirely (no
// drawing, no advance). Strings may carry colour codes: "#$" and 8 hex digits ($AABBGGRR) set
// the colour of the glyphs that follow, provided at least two characters follow the code;
// otherwise "#" and "$" are ordinary characters.
//
// Record layout ("FNT2", integers 32-bit little-endian): magic, glyph count n, first character
// code, one further value that is kept but not used, 16 reserved bytes, then n pairs of glyph
// width (the advance) and height, then the AGF block of the glyph image.
class TPowerFont {
public:
    static constexpr uint8_t StyleBold = 1;
    static constexpr uint8_t StyleItalic = 2;

    // The device is not owned. It need not be ready: fonts load without a window (tools, tests)
    // just as images do.
    explicit TPowerFont(TPowerDraw* PowerDraw = nullptr);
    ~TPowerFont();
    TPowerFont(const TPowerFont&) = delete;
    TPowerFont& operator=(const TPowerFont&) = delete;

    TPowerDraw* PowerDraw;
    // Fixed point, 256 = 1.0: scales the glyph quads and the advance.
    int32_t Scale = 256;
    // StyleBold and/or StyleItalic.
    uint8_t Style = 0;
    // Pixels added after every glyph's advance (the last one included).
    int32_t Spacing = 0;
    // Kept for the owner; colour codes are honoured whatever it says.
    bool TextTags = false;

    // Opens the archive, reads record Key and loads it with the glyph image in TexFormat.
    // errInvalidCall when already loaded or without a device; the archive's code when the
    // record cannot be read; errNotFont when the record is not of the font kind or not "FNT2";
    // errInvalidData when the glyph table does not fit the record, holds a glyph width or height
    // outside 0..16384, or announces more glyphs than the image has patterns; the image's code
    // when its block does not load.
    int32_t LoadFromArchive(TVTDb& Archive, const std::string& Key, uint32_t TexFormat);
    // The same for an FNT2 block in memory; nothing past Size is read.
    int32_t LoadFromMemory(const uint8_t* Data, size_t Size, uint32_t TexFormat);
    // Frees the glyph image; always 0.
    int32_t Unload();

    // TextOutEx with effect 0.
    int32_t TextOut(const std::string& Text, int32_t X, int32_t Y, uint32_t Color);
    // Draws Text with its top-left corner at (X, Y) in Color ($AABBGGRR) until a colour code
    // changes it. Alpha blending by the texels' alpha is always on; the colour's own alpha
    // counts only when the caller sets bit 0 of Effect. errInvalidCall when not loaded.
    int32_t TextOutEx(const std::string& Text, int32_t X, int32_t Y, uint32_t Color, int32_t Effect);
    // Sum of the scaled advances plus Spacing per drawable character; 0 when not loaded.
    int32_t TextWidth(const std::string& Text) const;
    // The tallest scaled glyph height among the drawable characters; 0 for none or when not
    // loaded.
    int32_t TextHeight(const std::string& Text) const;

    bool Loaded() const { return FLoaded; }
    int32_t FirstChar() const { return FFirstChar; }
    int32_t GlyphCount() const { return FGlyphCount; }
    // The value after the first character code in the record; nothing uses it.
    int32_t ExtraValue() const { return FExtraValue; }
    const std::vector<int32_t>& GlyphWidths() const { return FGlyphWidths; }
    const std::vector<int32_t>& GlyphHeights() const { return FGlyphHeights; }
    TAGFImage* GlyphImage() const { return FImage.get(); }

private:
    std::unique_ptr<TAGFImage> FImage;
    int32_t FFirstChar = 0;
    int32_t FGlyphCount = 0;
    int32_t FExtraValue = 0;
    std::vector<int32_t> FGlyphWidths;
    std::vector<int32_t> FGlyphHeights;
    bool FLoaded = false;

    // v × Scale / 256, toward zero.
    int32_t Scaled(int32_t Value) const;
    // Calls Glyph(glyph index, colour) for every drawable character of Text in order, with the
    // colour codes applied to Color on the way.
    template <class TGlyphFn>
    void ForEachGlyph(const std::string& Text, uint32_t Color, TGlyphFn Glyph) const;
};
