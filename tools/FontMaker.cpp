/*
 * Renders a range of character codes from a font file into a "FNT2" block and reads such blocks
 * back. Make checks the options, renders the printable ASCII glyphs of the range to coverage
 * bitmaps and finds the union of their ink. From that it chooses one cell size and baseline for
 * every glyph. Each glyph is drawn white, with its coverage as alpha, into a cell and handed in
 * code order to TAGFBuilder. The block is a header (magic, glyph count, first code, pixel size), 8
 * bytes per glyph, then the AGF picture; TFontInfo::Parse reads it back in that order.
 */
#include "tools/FontMaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "archive/EngineErrors.h"
#include "tools/LittleEndian.h"

namespace {

// Lets unique_ptr release a FreeType library; TFaceDone does the same for a face.
struct TLibraryDone {
    void operator()(FT_Library Library) const { FT_Done_FreeType(Library); }
};
struct TFaceDone {
    void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};

// One rendered character: its coverage bitmap and where it sits relative to the pen.
struct TGlyph {
    // Advance is the pen step in whole pixels; Left and Top place the bitmap's top-left corner
    // relative to the pen on the baseline, with Top counting upwards as FreeType gives it.
    int32_t Advance = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Rows = 0;
    std::vector<uint8_t> Coverage;
};

std::string Hex(int32_t Code) {
    static const char digits[] = "0123456789ABCDEF";
    // Only the low byte is written, which covers every code Make allows (0..255): 65 gives "0x41".
    return std::string("0x") + digits[(Code >> 4) & 15] + digits[Code & 15];
}

// 26.6 fixed point to whole pixels, rounded up.
int32_t CeilPixels(FT_Pos Value) {
    // Example: 640 (exactly 10 pixels) gives 10, and 641 gives 11.
    return static_cast<int32_t>((Value + 63) >> 6);
}

// Copies the slot's bitmap as 0..255 coverage; false for a pixel mode we cannot use.
bool TakeBitmap(const FT_Bitmap& Bitmap, TGlyph& Glyph) {
    Glyph.Width = static_cast<int32_t>(Bitmap.width);
    Glyph.Rows = static_cast<int32_t>(Bitmap.rows);
    // Zeroed first, so a failure part way leaves no stale coverage.
    Glyph.Coverage.assign(static_cast<size_t>(Glyph.Width) * static_cast<size_t>(Glyph.Rows), 0);
    for (int32_t y = 0; y < Glyph.Rows; ++y) {
        const unsigned char* row = Bitmap.buffer + static_cast<ptrdiff_t>(y) * Bitmap.pitch;
        uint8_t* out = &Glyph.Coverage[static_cast<size_t>(y) * static_cast<size_t>(Glyph.Width)];
        for (int32_t x = 0; x < Glyph.Width; ++x) {
            if (Bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Gray levels are scaled to 0..255: with 256 levels a byte passes unchanged, and
                // with num_grays of 0 or 1 the divisor is 255.
                const unsigned levels = Bitmap.num_grays > 1 ? Bitmap.num_grays - 1 : 255;
                out[x] = static_cast<uint8_t>(std::min(255u, row[x] * 255u / levels));
            } else if (Bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Mono rows hold 8 pixels per byte, most significant bit first; a set bit is full
                // coverage.
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            } else {
                // The mode is tested per pixel, so a bitmap with no pixels is accepted whatever
                // its mode.
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool TFontMaker::Make(const std::filesystem::path& FontFile, const TFontOptions& Options,
                      std::vector<uint8_t>& Block) {
    Block.clear();
    Error.clear();
    // Cell sizes of 0 mean fit to the ink; the other checks keep codes within one byte and cells
    // within one texture.
    if (Options.PixelSize < 1 || Options.PixelSize > MaxPixelSize) {
        Error = "the pixel size must be 1 to " + std::to_string(MaxPixelSize);
        return false;
    }
    if (Options.FirstChar < 0 || Options.LastChar > 255 || Options.FirstChar > Options.LastChar) {
        Error = "the characters must be a range within 0..255, first to last";
        return false;
    }
    if (Options.CellWidth < 0 || Options.CellHeight < 0 || Options.CellWidth > TAGFBuilder::MaxTextureSize ||
        Options.CellHeight > TAGFBuilder::MaxTextureSize) {
        Error = "the cell size must be 0 (fit) or at most " + std::to_string(TAGFBuilder::MaxTextureSize);
        return false;
    }
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code exists;
    if (!std::filesystem::is_regular_file(FontFile, exists)) {
        Error = FontFile.string() + ": no such font file";
        return false;
    }

    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        Error = "FreeType cannot be initialised";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, TLibraryDone> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_Error error = FT_New_Face(library.get(), FontFile.c_str(), 0, &rawFace); error != 0) {
        Error = FontFile.string() + ": not a font FreeType can read (error " + std::to_string(error) + ")";
        return false;
    }
    // Declared after library, so it is destroyed first.
    std::unique_ptr<FT_FaceRec_, TFaceDone> face(rawFace);
    if (FT_Error error = FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(Options.PixelSize));
        error != 0) {
        Error = FontFile.string() + ": cannot be set to " + std::to_string(Options.PixelSize) +
                " pixels (error " + std::to_string(error) + ")";
        return false;
    }

    const int32_t count = Options.LastChar - Options.FirstChar + 1;
    // One entry per code in the range.
    std::vector<TGlyph> glyphs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = Options.FirstChar + i;
        // Codes outside 0x20..0x7E keep an empty glyph with advance 0, yet still get a pattern and
        // a table entry, so pattern g stays glyph g.
        if (code < 0x20 || code > 0x7E) {
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
        // Index 0 is the face's missing-glyph slot, so a printable character the face lacks fails
        // the whole Make.
        if (index == 0) {
            Error = FontFile.string() + ": has no glyph for character " + Hex(code);
            return false;
        }
        FT_Error error = FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT);
        // Emboldened between load and render, so the bitmap comes from the thickened outline.
        if (error == 0 && Options.Bold) {
            FT_GlyphSlot_Embolden(face->glyph);
        }
        if (error == 0) {
            error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        }
        TGlyph& glyph = glyphs[static_cast<size_t>(i)];
        if (error != 0 || !TakeBitmap(face->glyph->bitmap, glyph)) {
            Error = FontFile.string() + ": character " + Hex(code) + " cannot be rendered (error " +
                    std::to_string(error) + ")";
            return false;
        }
        glyph.Left = face->glyph->bitmap_left;
        glyph.Top = face->glyph->bitmap_top;
        // Rounded to the nearest pixel.
        glyph.Advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    }

    // The ink of all glyphs relative to the pen position on the baseline.
    int32_t inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0, widest = 0;
    // The extents start at 0, so the pen point is always inside them; widest also counts glyphs
    // with advance but no ink, such as a space.
    for (const TGlyph& glyph : glyphs) {
        widest = std::max(widest, glyph.Advance);
        if (glyph.Width > 0 && glyph.Rows > 0) {
            inkLeft = std::min(inkLeft, glyph.Left);
            inkRight = std::max(inkRight, glyph.Left + glyph.Width);
            inkTop = std::max(inkTop, glyph.Top);
            inkBottom = std::max(inkBottom, glyph.Rows - glyph.Top);
        }
    }
    // A glyph that reaches left of the pen is shifted right with all the others, so that no
    // ink is cut off; text then stands that many pixels further right than the pen.
    const int32_t originX = -inkLeft;
    // Example: ink from -1 to 9 gives originX 1 and inkWidth 10.
    const int32_t inkWidth = originX + inkRight;
    // The face's own line height keeps the baseline where its designer put it.
    const FT_Size_Metrics& metrics = face->size->metrics;
    // The baseline lies at the larger of the face's ascender and the highest ink, and the depth
    // below it likewise, so that no glyph is cut off.
    int32_t baseline = std::max(CeilPixels(metrics.ascender), inkTop);
    int32_t cellHeight = baseline + std::max(CeilPixels(-metrics.descender), inkBottom);
    int32_t cellWidth = std::max(inkWidth, widest);
    if (Options.CellHeight > 0) {
        // Example: natural height 16 with baseline 12, ink 10 above and 3 below. A request of 12
        // fails (13 needed); 14 moves the baseline to 10; 20 keeps it at 12 with spare rows below.
        if (Options.CellHeight < inkTop + inkBottom) {
            Error = "the glyphs need cells at least " + std::to_string(inkTop + inkBottom) + " pixels high";
            return false;
        }
        // Without room for the face's line height, the cell hugs the ink.
        if (Options.CellHeight < cellHeight) {
            baseline = inkTop;
        }
        cellHeight = Options.CellHeight;
    }
    if (Options.CellWidth > 0) {
        if (Options.CellWidth < inkWidth) {
            Error = "the glyphs need cells at least " + std::to_string(inkWidth) + " pixels wide";
            return false;
        }
        cellWidth = Options.CellWidth;
    }
    // At least 1, so a range holding only unprintable codes still gives 1 × 1 cells.
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);

    // False lets the cells share textures.
    TAGFBuilder image(cellWidth, cellHeight, false);
    // Transparent white, so that filtering at the glyph edges never pulls in a dark colour.
    std::vector<uint32_t> cell(static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight));
    for (const TGlyph& glyph : glyphs) {
        // Cleared for each glyph, so no ink carries over from the previous one.
        std::fill(cell.begin(), cell.end(), 0x00FFFFFFu);
        for (int32_t y = 0; y < glyph.Rows; ++y) {
            for (int32_t x = 0; x < glyph.Width; ++x) {
                const int32_t cellX = originX + glyph.Left + x;
                const int32_t cellY = baseline - glyph.Top + y;
                const uint8_t coverage =
                    glyph.Coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.Width) +
                                   static_cast<size_t>(x)];
                // Zero coverage leaves the transparent white; the bounds test drops anything
                // outside the cell.
                if (coverage != 0 && cellX >= 0 && cellX < cellWidth && cellY >= 0 && cellY < cellHeight) {
                    // Coverage becomes alpha over white: coverage 128 gives 0x80FFFFFF.
                    cell[static_cast<size_t>(cellY) * static_cast<size_t>(cellWidth) +
                         static_cast<size_t>(cellX)] = static_cast<uint32_t>(coverage) << 24 | 0x00FFFFFFu;
                }
            }
        }
        // Added in code order, so pattern i belongs to code FirstChar + i.
        image.AddPattern(cell.data(), cellWidth);
    }
    std::vector<uint8_t> picture;
    if (!image.Build(picture)) {
        Error = image.Error;
        return false;
    }

    // The header and an 8-byte record per glyph; header bytes written by nothing below stay zero.
    const size_t table = TFontInfo::HeaderSize + 8 * static_cast<size_t>(count);
    Block.assign(table, 0);
    std::memcpy(Block.data(), "FNT2", 4);
    PutLittleEndian32(Block, 4, static_cast<uint32_t>(count));
    PutLittleEndian32(Block, 8, static_cast<uint32_t>(Options.FirstChar));
    PutLittleEndian32(Block, 12, static_cast<uint32_t>(Options.PixelSize));
    for (int32_t i = 0; i < count; ++i) {
        PutLittleEndian32(Block, TFontInfo::HeaderSize + 8 * static_cast<size_t>(i),
                          static_cast<uint32_t>(glyphs[static_cast<size_t>(i)].Advance));
        // Every glyph records the advance as its width and the shared cell height as its height.
        PutLittleEndian32(Block, TFontInfo::HeaderSize + 8 * static_cast<size_t>(i) + 4,
                          static_cast<uint32_t>(cellHeight));
    }
    // The picture follows the table directly, at the offset where Parse looks for it.
    Block.insert(Block.end(), picture.begin(), picture.end());
    return true;
}

int32_t TFontInfo::Parse(const uint8_t* Data, size_t Size) {
    *this = TFontInfo();
    // Resetting first means a failed parse leaves no values from an earlier one.
    if (Size < HeaderSize || std::memcmp(Data, "FNT2", 4) != 0) {
        return errNotFont;
    }
    const uint32_t count = LittleEndian32(Data + 4);
    // Dividing the remaining bytes by 8, instead of multiplying the count, cannot overflow: 40
    // bytes past the header hold at most 5 records.
    if (count > INT32_MAX || (Size - HeaderSize) / 8 < count) {
        return errNotFont;
    }
    GlyphCount = static_cast<int32_t>(count);
    FirstChar = static_cast<int32_t>(LittleEndian32(Data + 8));
    PixelSize = LittleEndian32(Data + 12);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t width = LittleEndian32(Data + HeaderSize + 8 * i);
        const uint32_t height = LittleEndian32(Data + HeaderSize + 8 * i + 4);
        // Values above INT32_MAX are refused so that they fit the int32 vectors.
        if (width > INT32_MAX || height > INT32_MAX) {
            return errNotFont;
        }
        Widths.push_back(static_cast<int32_t>(width));
        Heights.push_back(static_cast<int32_t>(height));
    }
    ImageOffset = HeaderSize + 8 * static_cast<size_t>(count);
    // A picture error is passed on with its own code.
    if (int32_t code = Image.Parse(Data + ImageOffset, Size - ImageOffset); code != errNone) {
        return code;
    }
    // The game draws glyph g with pattern g; a missing pattern would show another glyph.
    if (Image.PatternCount < GlyphCount) {
        return errInvalidData;
    }
    // More patterns than glyphs are accepted.
    return errNone;
}
