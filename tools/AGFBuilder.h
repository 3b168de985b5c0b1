#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Makes the game's pattern-image blocks ("AGFX"): a 24-byte header (magic, texture width and
// height, pattern width and height, texture count; 32-bit little-endian), then the pixels of
// every texture, row by row from the top, 4 bytes each in the order blue, green, red, alpha.
//
// Patterns are added in pattern-number order. With OwnTextures every pattern becomes a
// texture of exactly its size; otherwise the patterns are laid into as few power-of-two
// textures of at most MaxTextureSize as possible, of the least area that allows, cell by cell,
// row by row, and texture after texture — the order in which the game numbers them.
class TAGFBuilder {
public:
    static constexpr int32_t MaxTextureSize = 2048;

    TAGFBuilder(int32_t PatternWidth, int32_t PatternHeight, bool OwnTextures);

    int32_t PatternWidth() const { return FPatternWidth; }
    int32_t PatternHeight() const { return FPatternHeight; }
    int32_t PatternCount() const { return static_cast<int32_t>(Patterns.size()); }

    // Appends one pattern of PatternWidth × PatternHeight pixels ($AARRGGBB) whose rows are
    // Pitch pixels apart.
    void AddPattern(const uint32_t* Pixels, int32_t Pitch);
    // Cuts a whole picture into patterns in reading order (left to right, then top to
    // bottom) and appends them. A picture that is not a whole number of patterns wide or high
    // is padded on the right and at the bottom with fully transparent pixels; the number of
    // padding columns and rows is returned through PadX and PadY.
    void AddPicture(const uint32_t* Pixels, int32_t Width, int32_t Height, int32_t& PadX, int32_t& PadY);

    // The block, or false with Error set when there is nothing to build or the patterns do
    // not fit into textures of the largest size.
    bool Build(std::vector<uint8_t>& Block);
    std::string Error;

    // Texture size and count chosen for Count shared patterns of Width × Height; false when
    // a pattern is larger than the largest texture.
    static bool ChooseTextures(int32_t Width, int32_t Height, int32_t Count, int32_t& TextureWidth,
                               int32_t& TextureHeight, int32_t& TextureCount);

private:
    int32_t FPatternWidth;
    int32_t FPatternHeight;
    bool FOwnTextures;
    // Each pattern's pixels, PatternWidth × PatternHeight, rows packed.
    std::vector<std::vector<uint32_t>> Patterns;
};

// The header of an AGF block and where its pixels are, for checking and reading blocks back.
struct TAGFInfo {
    static constexpr size_t HeaderSize = 24;

    int32_t TextureWidth = 0;
    int32_t TextureHeight = 0;
    // As stored; 0 means the texture's.
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    int32_t TextureCount = 0;
    // Derived as the game derives them.
    int32_t PatternsPerRow = 0;
    int32_t PatternsPerTexture = 0;
    int32_t PatternCount = 0;

    // Reads the header of Size bytes at Data and checks that the block is sound: the magic,
    // positive sizes, patterns no larger than the texture and every announced pixel present.
    // errInvalidData otherwise.
    int32_t Parse(const uint8_t* Data, size_t Size);
    // The pixel (X, Y) of texture Texture as $AARRGGBB; the block must have passed Parse.
    uint32_t Pixel(const uint8_t* Data, int32_t Texture, int32_t X, int32_t Y) const;
};
