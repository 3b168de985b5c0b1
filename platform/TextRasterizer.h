#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Draws text in the system's Japanese font (the one fontconfig finds for "IPAGothic", else
// whatever it offers for Japanese sans-serif) into 32-bit bitmaps for the text box: anti-aliased
// glyphs in one colour on a fully transparent background.
//
// Without a usable font the rasteriser is not ready: every text then measures 0 × 0 and draws
// nothing; ErrorText says why.
class TTextRasterizer {
public:
    // CellHeight: pixels from the top of the tallest ascender to the bottom of the lowest
    // descender. Color: red in the low byte, then green, then blue ($00BBGGRR; the top byte is
    // ignored: glyphs are drawn at full opacity).
    TTextRasterizer(int32_t CellHeight, uint32_t Color);
    // The same with a font file of the caller's choosing.
    TTextRasterizer(const std::string& FontFile, int32_t CellHeight, uint32_t Color);
    ~TTextRasterizer();
    TTextRasterizer(const TTextRasterizer&) = delete;
    TTextRasterizer& operator=(const TTextRasterizer&) = delete;

    bool Ready() const;
    const std::string& ErrorText() const;
    // The font file in use; empty when none was found.
    const std::string& FontFile() const;

    // The cell height in effect: the font's own line height at the size chosen for the cell
    // asked for (never more than that), or the height asked for when there is no font.
    int32_t CellHeight() const;
    // Picks the largest font size whose cell fits Value pixels (at least 1).
    void SetCellHeight(int32_t Value);
    uint32_t Color() const;
    void SetColor(uint32_t Value);

    // The size of Utf8 (typically one character) as drawn: advance width and cell height.
    // 0 × 0 when not ready or for empty text.
    void Measure(const std::string& Utf8, int32_t& Width, int32_t& Height) const;
    // Width × Height pixels $AARRGGBB, row after row: fully transparent, with Utf8 drawn at
    // (0, 0) and cut off at the bitmap's edges. Transparent only when not ready.
    std::vector<uint32_t> Render(const std::string& Utf8, int32_t Width, int32_t Height) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
