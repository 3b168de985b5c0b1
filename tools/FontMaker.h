#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/AGFBuilder.h"

// What a bitmap font is made of.
struct TFontOptions {
    // Size of the em square in pixels.
    int32_t PixelSize = 0;
    // The byte range the font covers, inclusive; bytes 0x20..0x7E are the ASCII characters,
    // all others get an empty glyph that neither draws nor advances.
    int32_t FirstChar = 0x20;
    int32_t LastChar = 0x7E;
    // Thickens the outlines, for faces without a bold cut.
    bool Bold = false;
    // Size of every glyph cell; 0 fits the cell to the face's line height and widest glyph.
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
};

// Renders a range of characters of a TrueType/OpenType face into the game's bitmap font
// block ("FNT2"): magic, glyph count, first character code, the pixel size (kept for
// reference, the game ignores it), 16 zero bytes, then each glyph's advance width and height
// (the cell height), then an AGF picture with glyph i as pattern i. Every glyph is white with
// its anti-aliased coverage in the alpha channel, placed in its cell as the pen would put it:
// the cell's left edge is the pen position and all glyphs share one baseline.
class TFontMaker {
public:
    static constexpr int32_t MaxPixelSize = 512;

    bool Make(const std::filesystem::path& FontFile, const TFontOptions& Options,
              std::vector<uint8_t>& Block);
    // After a failure: what went wrong.
    std::string Error;
};

// The parts of a bitmap font block, for checking and reading blocks back.
struct TFontInfo {
    static constexpr size_t HeaderSize = 32;

    int32_t GlyphCount = 0;
    int32_t FirstChar = 0;
    uint32_t PixelSize = 0;
    std::vector<int32_t> Widths;
    std::vector<int32_t> Heights;
    // Where the glyph picture starts in the block, and its header.
    size_t ImageOffset = 0;
    TAGFInfo Image;

    // Reads and checks a block of Size bytes: errNotFont for a wrong magic, a glyph table
    // that does not fit, negative counts or sizes; errInvalidData for a damaged glyph picture
    // or one with fewer patterns than glyphs.
    int32_t Parse(const uint8_t* Data, size_t Size);
};
