/*
 * Draws every picture record of an archive onto one sheet. AddArchive reads the picture records
 * and hands each block to AddImage. AddImage parses the AGF header and decides how many patterns
 * to show, the zoom, the column count and the two label lines. Render then opens the label face,
 * measures every label, has Layout place each entry and size the sheet, and draws the labels and
 * patterns. Entries and Blocks are parallel vectors that only AddImage fills, so Render must
 * follow the adds, and Layout writes its positions back into the entries.
 */
#include "tools/ArchiveSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "tools/PngImage.h"

namespace {

// Lets unique_ptr release a FreeType library; TFaceDone below does the same for a face.
struct TLibraryDone {
    void operator()(FT_Library Library) const { FT_Done_FreeType(Library); }
};
struct TFaceDone {
    void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};

// Sprites smaller than this on their longer side are enlarged on the sheet, at most 4 times.
constexpr int32_t SmallSprite = 80;
// AddImage sets the zoom to SmallSprite / longer side, clamped to 1..MaxZoom: a 16-pixel sprite
// gives 5, shown as 4; a 32-pixel one gives 2; a 50-pixel one gives 1; anything longer than 80
// gives 0, raised to 1.
constexpr int32_t MaxZoom = 4;
// A block of patterns looks best about this many times wider than high.
constexpr double BlockAspect = 2.0;
// Space between the two label lines and the grid, and between rows of pictures.
constexpr int32_t LabelGap = 4;
constexpr int32_t RowGap = 14;

// Color laid over Below with the given opacity 0..255; the result is opaque.
uint32_t Over(uint32_t Below, uint32_t Color, uint32_t Alpha) {
    // Starts opaque and blends the blue, green and red bytes in turn, rounding to nearest; the
    // alpha bytes of both inputs are ignored. Example: colour 255 over 0 at opacity 128 gives
    // (32640 + 0 + 127) / 255 = 128.
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t b = (Below >> shift) & 0xFF;
        const uint32_t c = (Color >> shift) & 0xFF;
        result |= ((c * Alpha + b * (255 - Alpha) + 127) / 255) << shift;
    }
    return result;
}

// The label face: single lines of text measured and blended onto the sheet.
class TLabelFace {
public:
    // On a failure, whatever was already made stays held by Library or Face and is released with
    // the TLabelFace. The metrics are 26.6 fixed point rounded up: an ascender of 700 (10.94
    // pixels) gives (700 + 63) >> 6 = 11.
    bool Open(const std::filesystem::path& FontFile, int32_t PixelSize, std::string& Error) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            Error = "FreeType cannot start";
            return false;
        }
        Library.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Face(Library.get(), FontFile.c_str(), 0, &face) != 0) {
            Error = FontFile.string() + ": not a font FreeType can read";
            return false;
        }
        Face.reset(face);
        if (FT_Set_Pixel_Sizes(Face.get(), 0, static_cast<FT_UInt>(PixelSize)) != 0) {
            Error = FontFile.string() + ": cannot be set to " + std::to_string(PixelSize) + " pixels";
            return false;
        }
        const FT_Size_Metrics& metrics = Face->size->metrics;
        Ascent = static_cast<int32_t>((metrics.ascender + 63) >> 6);
        LineHeight = static_cast<int32_t>((metrics.height + 63) >> 6);
        return true;
    }

    int32_t Ascent = 0;
    int32_t LineHeight = 0;

    // Sums each character's advance rounded to the nearest pixel, the same rounding Draw uses for
    // its pen, so a label takes exactly the width measured here; characters FreeType cannot load
    // add nothing.
    int32_t Width(const std::string& Text) const {
        int32_t pen = 0;
        for (unsigned char c : Text) {
            if (FT_Load_Char(Face.get(), c, FT_LOAD_DEFAULT) == 0) {
                pen += static_cast<int32_t>((Face->glyph->advance.x + 32) >> 6);
            }
        }
        return pen;
    }

    // Writes Text with the top of its line at (X, Y).
    void Draw(TPngImage& Sheet, int32_t X, int32_t Y, const std::string& Text, uint32_t Color) const {
        int32_t pen = X;
        // FreeType's bitmap_top counts upwards from the baseline, so a glyph row lies at baseline
        // - bitmap_top + row.
        const int32_t baseline = Y + Ascent;
        for (unsigned char c : Text) {
            if (FT_Load_Char(Face.get(), c, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot slot = Face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // Only 8-bit gray bitmaps are blended; a glyph in another pixel mode draws nothing but
            // still moves the pen.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
                    const uint8_t* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                    for (int32_t col = 0; col < static_cast<int32_t>(bitmap.width); ++col) {
                        Blend(Sheet, pen + slot->bitmap_left + col, baseline - slot->bitmap_top + row, Color,
                              line[col]);
                    }
                }
            }
            pen += static_cast<int32_t>((slot->advance.x + 32) >> 6);
        }
    }

private:
    // Declared before Face, so that, members being destroyed in reverse order, the face is
    // released before its library.
    std::unique_ptr<FT_LibraryRec_, TLibraryDone> Library;
    std::unique_ptr<FT_FaceRec_, TFaceDone> Face;

    static void Blend(TPngImage& Sheet, int32_t X, int32_t Y, uint32_t Color, uint32_t Coverage) {
        // Pixels off the sheet are dropped, which clips text at the edges; zero coverage leaves
        // the pixel as it is.
        if (X < 0 || Y < 0 || X >= Sheet.Width || Y >= Sheet.Height || Coverage == 0) {
            return;
        }
        uint32_t& pixel =
            Sheet.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Sheet.Width) + static_cast<size_t>(X)];
        pixel = Over(pixel, Color, Coverage);
    }
};

// How many columns suit Count patterns of W × H pixels. Otherwise a block somewhat wider than
// high that fits a row of the sheet, preferring a number that leaves no half-empty last row (so
// that a 5 × 2 room comes out as the picture it is cut from).
int32_t ChooseColumns(int32_t Count, int32_t W, int32_t H) {
    // A few patterns that fit in half a row stay in one line: lettering cut into two halves
    // reads as it will on the screen, and a container's fill levels follow each other.
    if (static_cast<int64_t>(Count) * (W + 1) + 1 <= TArchiveSheet::MaxRowWidth / 2) {
        // Example with MaxRowWidth 1310, half being 655: four 100-pixel patterns need 4 × 101 + 1
        // = 405 pixels, so they stay one row of four. The product is taken in 64 bits so a large
        // Count cannot overflow.
        return Count;
    }
    // Columns that fit a row, counting a 1-pixel line between and around the cells: 100-pixel
    // cells give 1309 / 101 = 12. At least 1, even when one cell is wider than the row.
    const int32_t fit = std::max(1, (TArchiveSheet::MaxRowWidth - 1) / (W + 1));
    // c columns make a block c·W wide and Count/c·H high; setting that ratio to BlockAspect gives
    // c = √(2·Count·H/W). Example: 10 patterns of 320 × 200 give √12.5 ≈ 3.54 and fit = 4.
    const double ideal = std::sqrt(static_cast<double>(Count) * H / W * BlockAspect);
    int32_t best = 1;
    double bestScore = 1e300;
    for (int32_t c = 1; c <= std::min(Count, fit); ++c) {
        // Distance from the ideal on a log scale, plus 0.7 for a part-filled last row. In the
        // example, c = 2 scores 0.57, c = 3 scores 0.87 and c = 4 scores 0.82, so 2 wins. With <=,
        // a tie goes to the larger count.
        const double score = std::fabs(std::log(c / ideal)) + (Count % c != 0 ? 0.7 : 0.0);
        if (score <= bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

// Whether any texel of pattern P has some alpha.
bool PatternVisible(const TAGFInfo& Info, const uint8_t* Data, int32_t P, int32_t W, int32_t H) {
    // Pattern P is cell q of texture P / PatternsPerTexture, counted row by row. With 4 per row, q
    // = 6 is column 2, row 1, at (2W, H). The scan returns at the first texel with non-zero alpha.
    const int32_t texture = P / Info.PatternsPerTexture;
    const int32_t q = P % Info.PatternsPerTexture;
    const int32_t left = q % Info.PatternsPerRow * W;
    const int32_t top = q / Info.PatternsPerRow * H;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if ((Info.Pixel(Data, texture, left + x, top + y) >> 24) != 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Only image records are taken, so an entry's Index counts picture records alone. The first
// failure stops the loop; entries added before it stay.
int32_t TArchiveSheet::AddArchive(const TVTDb& Archive) {
    for (int32_t i = 0; i < Archive.RecordCount(); ++i) {
        if (Archive.RecordKind(i) != VTDbKindImage) {
            continue;
        }
        const std::string name = Archive.RecordName(i);
        std::vector<uint8_t> data;
        int32_t kind = 0;
        uint32_t size = 0;
        if (int32_t code = Archive.ReadRecord(name, data, kind, size); code != errNone) {
            Error = name;
            return code;
        }
        // The buffer is cut to the size ReadRecord reports before it is parsed.
        data.resize(size);
        if (int32_t code = AddImage(name, data); code != errNone) {
            return code;
        }
    }
    return errNone;
}

int32_t TArchiveSheet::AddImage(const std::string& Name, const std::vector<uint8_t>& Block) {
    TSheetEntry entry;
    // Nothing is added when the header fails, so Entries and Blocks stay the same length.
    if (entry.Info.Parse(Block.data(), Block.size()) != errNone) {
        Error = Name;
        return errInvalidData;
    }
    entry.Index = static_cast<int32_t>(Entries.size());
    entry.Name = Name;
    const TAGFInfo& info = entry.Info;
    // A stored 0 means the pattern is the whole texture.
    entry.PatternWidth = info.PatternWidth == 0 ? info.TextureWidth : info.PatternWidth;
    entry.PatternHeight = info.PatternHeight == 0 ? info.TextureHeight : info.PatternHeight;
    // Scans back from the last considered pattern to the last one with ink. Pattern 0 is never
    // tested, so a wholly transparent picture still shows one cell. Example: 12 considered, last
    // ink in pattern 8, gives Shown 9.
    const int32_t considered = std::min(info.PatternCount, MaxPatternsShown);
    entry.Shown = 1;
    for (int32_t p = considered - 1; p > 0; --p) {
        if (PatternVisible(info, Block.data(), p, entry.PatternWidth, entry.PatternHeight)) {
            entry.Shown = p + 1;
            break;
        }
    }
    const int32_t longer = std::max(entry.PatternWidth, entry.PatternHeight);
    entry.Zoom = std::clamp(SmallSprite / longer, 1, MaxZoom);
    // The columns are chosen from the zoomed cell size, because that is what occupies the sheet.
    entry.Columns = ChooseColumns(entry.Shown, entry.CellWidth(), entry.CellHeight());

    entry.Title = std::to_string(entry.Index) + "  " + Name;
    entry.Details = std::to_string(entry.PatternWidth) + "x" + std::to_string(entry.PatternHeight) + ", " +
                    std::to_string(entry.Shown) + (entry.Shown == 1 ? " pattern" : " patterns");
    // Hidden patterns, whether trailing empty ones or those past MaxPatternsShown, show as "of"
    // the full count.
    if (entry.Shown < info.PatternCount) {
        entry.Details += " of " + std::to_string(info.PatternCount);
    }
    if (info.PatternsPerTexture == 1 && info.TextureCount > 1) {
        entry.Details += ", one per texture";
    } else {
        entry.Details += ", " + std::to_string(info.TextureCount) + " x " +
                         std::to_string(info.TextureWidth) + "x" + std::to_string(info.TextureHeight) +
                         (info.TextureCount == 1 ? " texture" : " textures");
    }
    if (entry.Zoom > 1) {
        entry.Details += ", shown x" + std::to_string(entry.Zoom);
    }
    Entries.push_back(std::move(entry));
    // Kept at the entry's index; DrawPatterns reads the texels from it, since Info holds only the
    // header.
    Blocks.push_back(Block);
    return errNone;
}

// LabelWidths needs one value per entry, in entry order.
void TArchiveSheet::Layout(const std::vector<int32_t>& LabelWidths, int32_t LineHeight, int32_t& SheetWidth,
                           int32_t& SheetHeight) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowHeight = 0;
    int32_t widest = 0;
    for (size_t i = 0; i < Entries.size(); ++i) {
        TSheetEntry& entry = Entries[i];
        // Cells with 1-pixel lines between and around them: 3 columns of 32-pixel cells take 3 ×
        // 33 + 1 = 100 pixels.
        const int32_t gridWidth = entry.Columns * (entry.CellWidth() + 1) + 1;
        const int32_t gridHeight = entry.Rows() * (entry.CellHeight() + 1) + 1;
        entry.Width = std::max(gridWidth, LabelWidths[i]);
        entry.Height = 2 * LineHeight + LabelGap + gridHeight;
        // A block that would pass MaxRowWidth starts a new row, unless it is first in its row, so
        // a block wider than a row stands alone.
        if (x > 0 && x + entry.Width > MaxRowWidth) {
            x = 0;
            y += rowHeight + RowGap;
            rowHeight = 0;
        }
        entry.X = Margin + x;
        entry.Y = Margin + y;
        entry.GridX = entry.X;
        entry.GridY = entry.Y + 2 * LineHeight + LabelGap;
        x += entry.Width + Gap;
        rowHeight = std::max(rowHeight, entry.Height);
        // Measured without the Gap that follows the last block of a row.
        widest = std::max(widest, x - Gap);
    }
    SheetWidth = 2 * Margin + widest;
    SheetHeight = 2 * Margin + y + rowHeight;
}

void TArchiveSheet::DrawPatterns(const TSheetEntry& Entry, const std::vector<uint8_t>& Block,
                                 TPngImage& Sheet) const {
    const TAGFInfo& info = Entry.Info;
    // Writes with no bounds test; Layout sized the sheet to hold each cell and its frame.
    auto put = [&Sheet](int32_t X, int32_t Y, uint32_t Color) {
        Sheet.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Sheet.Width) + static_cast<size_t>(X)] =
            Color;
    };
    const int32_t cw = Entry.CellWidth();
    const int32_t ch = Entry.CellHeight();
    for (int32_t p = 0; p < Entry.Shown; ++p) {
        const int32_t cx = Entry.CellX(p);
        const int32_t cy = Entry.CellY(p);
        // The cell's frame; neighbouring cells share their lines.
        for (int32_t x = cx - 1; x <= cx + cw; ++x) {
            // Runs from cx - 1 to cx + cw, so the top and bottom lines also fill the corners.
            put(x, cy - 1, GridColor);
            put(x, cy + ch, GridColor);
        }
        for (int32_t y = cy; y < cy + ch; ++y) {
            put(cx - 1, y, GridColor);
            put(cx + cw, y, GridColor);
        }
        // Same texture and cell arithmetic as PatternVisible, with the pattern size already
        // resolved from a stored 0.
        const int32_t texture = p / info.PatternsPerTexture;
        const int32_t q = p % info.PatternsPerTexture;
        const int32_t left = q % info.PatternsPerRow * Entry.PatternWidth;
        const int32_t top = q / info.PatternsPerRow * Entry.PatternHeight;
        for (int32_t y = 0; y < ch; ++y) {
            for (int32_t x = 0; x < cw; ++x) {
                // Each texel covers Zoom × Zoom sheet pixels: with Zoom 2, cell columns 0 and 1
                // both read texel 0.
                const uint32_t texel =
                    info.Pixel(Block.data(), texture, left + x / Entry.Zoom, top + y / Entry.Zoom);
                const int32_t sx = cx + x;
                const int32_t sy = cy + y;
                // The texel is laid over the checkerboard by its own alpha, so transparent parts
                // show the checkers and the sheet stays opaque.
                put(sx, sy, Over(Checker(sx, sy), texel, texel >> 24));
            }
        }
    }
}

bool TArchiveSheet::Render(TPngImage& Sheet) {
    // Error is cleared on each call, so a later success leaves no stale message.
    Error.clear();
    if (Entries.empty()) {
        Error = "the archive holds no picture";
        return false;
    }
    TLabelFace face;
    if (!face.Open(FontFile, FontPixelSize, Error)) {
        return false;
    }
    std::vector<int32_t> labelWidths;
    for (const TSheetEntry& entry : Entries) {
        // A block must be as wide as the wider of its two label lines.
        labelWidths.push_back(std::max(face.Width(entry.Title), face.Width(entry.Details)));
    }
    int32_t width = 0;
    int32_t height = 0;
    Layout(labelWidths, face.LineHeight, width, height);
    // Checked before any pixels are allocated.
    if (width > TPngImage::MaxSide || height > TPngImage::MaxSide) {
        Error = "a sheet of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large";
        return false;
    }
    Sheet.Width = width;
    Sheet.Height = height;
    Sheet.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Background);
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TSheetEntry& entry = Entries[i];
        face.Draw(Sheet, entry.X, entry.Y, entry.Title, TitleColor);
        face.Draw(Sheet, entry.X, entry.Y + face.LineHeight, entry.Details, DetailsColor);
        // Blocks[i] belongs to Entries[i], since AddImage adds both together.
        DrawPatterns(entry, Blocks[i], Sheet);
    }
    return true;
}
