#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/AGFBuilder.h"

class TPngImage;
class TVTDb;

// One picture of the archive as it stands on the sheet.
struct TSheetEntry {
    // The number the game's image list gives the picture: its place among the picture records.
    int32_t Index = 0;
    std::string Name;
    TAGFInfo Info;
    // The size of one pattern (a stored 0 already replaced by the texture's size).
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    // Patterns drawn: every pattern up to the last one with a visible pixel, so that the empty
    // cells a shared texture has left over do not clutter the sheet. At least one.
    int32_t Shown = 0;
    // Each texel becomes Zoom × Zoom sheet pixels; small sprites are enlarged to be seen.
    int32_t Zoom = 1;
    int32_t Columns = 1;
    // The block on the sheet: two label lines, then the grid of patterns.
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // The top-left grid line; pattern cells start one pixel inside it.
    int32_t GridX = 0;
    int32_t GridY = 0;
    std::string Title;
    std::string Details;

    int32_t CellWidth() const { return PatternWidth * Zoom; }
    int32_t CellHeight() const { return PatternHeight * Zoom; }
    int32_t Rows() const { return (Shown + Columns - 1) / Columns; }
    // The sheet pixel where texel (0, 0) of pattern P is drawn.
    int32_t CellX(int32_t P) const { return GridX + 1 + (P % Columns) * (CellWidth() + 1); }
    int32_t CellY(int32_t P) const { return GridY + 1 + (P / Columns) * (CellHeight() + 1); }
};

// Draws every picture of an archive on one PNG sheet, for checking the art as the game will cut
// it: each picture's patterns in a grid of thin lines in pattern order (left to right, top to
// bottom), its index and name above it, on a checkerboard that shows where the picture is
// transparent. Pictures follow each other in archive order, row after row.
class TArchiveSheet {
public:
    static constexpr uint32_t Background = 0xFF23262Bu;
    static constexpr uint32_t GridColor = 0xFFFF48C8u;
    static constexpr uint32_t TitleColor = 0xFFFFFFFFu;
    static constexpr uint32_t DetailsColor = 0xFFA9B0BAu;
    static constexpr int32_t CheckerSize = 8;
    // No pattern is drawn beyond this many per picture; a damaged header can announce millions.
    static constexpr int32_t MaxPatternsShown = 1024;
    // Rows of pictures are at most this wide (two full-screen pictures side by side).
    static constexpr int32_t MaxRowWidth = 1310;
    static constexpr int32_t Margin = 12;
    static constexpr int32_t Gap = 16;

    // The checkerboard under the patterns, by sheet position.
    static uint32_t Checker(int32_t X, int32_t Y) {
        return ((X / CheckerSize + Y / CheckerSize) & 1) != 0 ? 0xFF6C6C6Cu : 0xFF8E8E8Eu;
    }

    // The face the labels are written in (any face FreeType reads) and its size in pixels.
    std::filesystem::path FontFile;
    int32_t FontPixelSize = 13;

    // Reads every picture record of an opened archive. An engine result code: the archive's
    // own when a record cannot be read, errInvalidData for a damaged picture; Error then holds
    // the record's name.
    int32_t AddArchive(const TVTDb& Archive);
    // Adds one picture from its AGF block. errInvalidData, with Error = Name, when the block is
    // damaged.
    int32_t AddImage(const std::string& Name, const std::vector<uint8_t>& Block);

    // Lays the pictures out and draws the sheet. False, with Error set, when there is no
    // picture, the face cannot be read or the sheet would be too large for a PNG.
    bool Render(TPngImage& Sheet);

    // One per picture, in archive order; their places are set by Render.
    std::vector<TSheetEntry> Entries;
    std::string Error;

private:
    // The AGF block of each entry.
    std::vector<std::vector<uint8_t>> Blocks;

    // Places the blocks row by row; LabelWidths are the widths of the entries' labels.
    void Layout(const std::vector<int32_t>& LabelWidths, int32_t LineHeight, int32_t& SheetWidth,
                int32_t& SheetHeight);
    void DrawPatterns(const TSheetEntry& Entry, const std::vector<uint8_t>& Block, TPngImage& Sheet) const;
};
