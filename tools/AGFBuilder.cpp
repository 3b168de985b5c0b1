/*
 * Lays fixed-size pixel patterns out on one or more textures, writes them as an AGFX block, and
 * reads such a block's header back. TAGFBuilder collects patterns, either one at a time with
 * AddPattern or by cutting a picture into cells with AddPicture. Build, called after the patterns
 * are added, picks the texture layout, fills a zeroed block and places the patterns in reading
 * order across the textures. TAGFInfo::Parse checks a block's header against its size and derives
 * the cell grid; Pixel then reads single texels from a block Parse accepted.
 */
#include "tools/AGFBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "archive/EngineErrors.h"
#include "tools/LittleEndian.h"

namespace {

// Doubles from 1 until reaching AtLeast: 5 gives 8, 8 gives 8, and any value below 2 gives 1.
int32_t SmallestPowerOfTwo(int32_t AtLeast) {
    int32_t size = 1;
    while (size < AtLeast) {
        size *= 2;
    }
    return size;
}

// Blocks must stay well inside the archive's 32-bit sizes.
constexpr uint64_t MaxBlockSize = uint64_t{1} << 30;

// Formats a size for error messages, e.g. 4x3.
std::string SizeText(int32_t Width, int32_t Height) {
    return std::to_string(Width) + "x" + std::to_string(Height);
}

} // namespace

// Patterns are kept in the order they are added; that order is each pattern's index in the built
// block.
TAGFBuilder::TAGFBuilder(int32_t PatternWidth, int32_t PatternHeight, bool OwnTextures)
    : FPatternWidth(PatternWidth), FPatternHeight(PatternHeight), FOwnTextures(OwnTextures) {}

// Copies one FPatternWidth × FPatternHeight pattern whose rows start Pitch pixels apart, so a
// pattern can be cut from inside a wider picture; Pixels must hold (FPatternHeight − 1) * Pitch +
// FPatternWidth pixels.
void TAGFBuilder::AddPattern(const uint32_t* Pixels, int32_t Pitch) {
    std::vector<uint32_t> pattern(static_cast<size_t>(FPatternWidth) * static_cast<size_t>(FPatternHeight));
    for (int32_t y = 0; y < FPatternHeight; ++y) {
        std::memcpy(&pattern[static_cast<size_t>(y) * static_cast<size_t>(FPatternWidth)],
                    Pixels + static_cast<ptrdiff_t>(y) * Pitch, static_cast<size_t>(FPatternWidth) * 4);
    }
    Patterns.push_back(std::move(pattern));
}

// Cuts a Width × Height picture into patterns row by row, left to right, filling the right and
// bottom edges with transparent pixels, and reports that padding. Example: 10×3 with 4×3 patterns
// gives 3 columns, PadX = 2 and PadY = 0.
void TAGFBuilder::AddPicture(const uint32_t* Pixels, int32_t Width, int32_t Height, int32_t& PadX,
                             int32_t& PadY) {
    const int32_t columns = (Width + FPatternWidth - 1) / FPatternWidth;
    const int32_t rows = (Height + FPatternHeight - 1) / FPatternHeight;
    PadX = columns * FPatternWidth - Width;
    PadY = rows * FPatternHeight - Height;
    std::vector<uint32_t> cell(static_cast<size_t>(FPatternWidth) * static_cast<size_t>(FPatternHeight));
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            // Copy what the picture has of this cell; the rest stays transparent.
            std::fill(cell.begin(), cell.end(), 0u);
            for (int32_t y = 0; y < FPatternHeight; ++y) {
                const int32_t pictureY = row * FPatternHeight + y;
                // The pictureY test skips whole cell rows below the picture, leaving them zero.
                for (int32_t x = 0; x < FPatternWidth && pictureY < Height; ++x) {
                    const int32_t pictureX = column * FPatternWidth + x;
                    if (pictureX < Width) {
                        cell[static_cast<size_t>(y) * static_cast<size_t>(FPatternWidth) +
                             static_cast<size_t>(x)] =
                            Pixels[static_cast<size_t>(pictureY) * static_cast<size_t>(Width) +
                                   static_cast<size_t>(pictureX)];
                    }
                }
            }
            // The cell buffer is packed, so its pitch is the pattern width.
            AddPattern(cell.data(), FPatternWidth);
        }
    }
}

// Tries every pair of power-of-two sides, from the smallest that holds one pattern up to
// MaxTextureSize, and keeps the best by the order below; on invalid input it returns false and
// leaves the outputs unchanged.
bool TAGFBuilder::ChooseTextures(int32_t Width, int32_t Height, int32_t Count, int32_t& TextureWidth,
                                 int32_t& TextureHeight, int32_t& TextureCount) {
    if (Width < 1 || Height < 1 || Width > MaxTextureSize || Height > MaxTextureSize || Count < 1) {
        return false;
    }
    uint64_t bestArea = 0;
    int32_t bestSide = 0;
    TextureCount = 0;
    // As few textures as possible (each is a separate draw batch), then the least texture
    // area (what the game keeps in memory), then the squarer, then the narrower texture.
    for (int32_t w = SmallestPowerOfTwo(Width); w <= MaxTextureSize; w *= 2) {
        for (int32_t h = SmallestPowerOfTwo(Height); h <= MaxTextureSize; h *= 2) {
            // Sides start at a power of two no smaller than the pattern, so at least one whole
            // pattern fits and the division below never divides by zero.
            const int32_t perTexture = (w / Width) * (h / Height);
            // Rounds up, e.g. 6 patterns at 5 per texture need 2 textures.
            const int32_t count = (Count + perTexture - 1) / perTexture;
            const uint64_t area =
                static_cast<uint64_t>(count) * static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
            const int32_t side = std::max(w, h);
            const bool better =
                TextureCount == 0 || count < TextureCount ||
                (count == TextureCount && (area < bestArea || (area == bestArea && side < bestSide)));
            if (better) {
                bestArea = area;
                bestSide = side;
                TextureWidth = w;
                TextureHeight = h;
                TextureCount = count;
            }
        }
    }
    return true;
}

// Needs at least one pattern added first; on failure Block is empty and Error holds the reason.
bool TAGFBuilder::Build(std::vector<uint8_t>& Block) {
    Block.clear();
    Error.clear();
    const std::string pattern = SizeText(FPatternWidth, FPatternHeight);
    if (FPatternWidth < 1 || FPatternHeight < 1 || Patterns.empty()) {
        Error = "no " + pattern + " patterns to make a picture of";
        return false;
    }
    // These defaults are the own-texture layout: one texture per pattern, each exactly the
    // pattern's size.
    int32_t textureWidth = FPatternWidth;
    int32_t textureHeight = FPatternHeight;
    int32_t textureCount = PatternCount();
    if (FPatternWidth > MaxTextureSize || FPatternHeight > MaxTextureSize) {
        Error = "patterns of " + pattern + " are larger than the largest texture (" +
                SizeText(MaxTextureSize, MaxTextureSize) + ")";
        return false;
    }
    // For shared textures the chosen layout replaces the defaults; the size check above guarantees
    // that a candidate exists.
    if (!FOwnTextures) {
        ChooseTextures(FPatternWidth, FPatternHeight, PatternCount(), textureWidth, textureHeight,
                       textureCount);
    }
    const uint64_t texturePixels = static_cast<uint64_t>(textureWidth) * static_cast<uint64_t>(textureHeight);
    // Computed in 64 bits so that a huge layout is caught here instead of wrapping; e.g. one 8×16
    // texture gives 24 + 128 * 4 = 536 bytes.
    const uint64_t size = TAGFInfo::HeaderSize + texturePixels * 4 * static_cast<uint64_t>(textureCount);
    if (size > MaxBlockSize) {
        Error = std::to_string(PatternCount()) + " patterns of " + pattern + " make too large a picture";
        return false;
    }
    // Pixels outside every cell stay fully transparent.
    Block.assign(static_cast<size_t>(size), 0);
    // Header fields: signature, texture width and height, pattern width and height, and texture
    // count, each 32-bit little-endian; this is the layout TAGFInfo::Parse reads.
    std::memcpy(Block.data(), "AGFX", 4);
    PutLittleEndian32(Block, 4, static_cast<uint32_t>(textureWidth));
    PutLittleEndian32(Block, 8, static_cast<uint32_t>(textureHeight));
    PutLittleEndian32(Block, 12, static_cast<uint32_t>(FPatternWidth));
    PutLittleEndian32(Block, 16, static_cast<uint32_t>(FPatternHeight));
    PutLittleEndian32(Block, 20, static_cast<uint32_t>(textureCount));

    const int32_t perRow = textureWidth / FPatternWidth;
    const int32_t perTexture = perRow * (textureHeight / FPatternHeight);
    for (int32_t p = 0; p < PatternCount(); ++p) {
        // Pattern p goes to texture p div perTexture and cell p mod perTexture, counted row by
        // row; e.g. with perRow 2, p = 3 gets left = one pattern width and top = one pattern
        // height.
        const int32_t texture = p / perTexture;
        const int32_t q = p % perTexture;
        const int32_t left = q % perRow * FPatternWidth;
        const int32_t top = q / perRow * FPatternHeight;
        const std::vector<uint32_t>& pixels = Patterns[static_cast<size_t>(p)];
        for (int32_t y = 0; y < FPatternHeight; ++y) {
            // Byte offset of this pattern row's first texel; textures are stored one after
            // another, each textureHeight rows of textureWidth texels.
            size_t at = TAGFInfo::HeaderSize +
                        ((static_cast<uint64_t>(texture) * static_cast<uint64_t>(textureHeight) +
                          static_cast<uint64_t>(top + y)) *
                             static_cast<uint64_t>(textureWidth) +
                         static_cast<uint64_t>(left)) *
                            4;
            for (int32_t x = 0; x < FPatternWidth; ++x, at += 4) {
                PutLittleEndian32(Block, at,
                                  pixels[static_cast<size_t>(y) * static_cast<size_t>(FPatternWidth) +
                                         static_cast<size_t>(x)]);
            }
        }
    }
    return true;
}

// Resets every field first, so a rejected block leaves the object at its defaults.
int32_t TAGFInfo::Parse(const uint8_t* Data, size_t Size) {
    *this = TAGFInfo();
    if (Size < HeaderSize || std::memcmp(Data, "AGFX", 4) != 0) {
        return errInvalidData;
    }
    const uint32_t width = LittleEndian32(Data + 4);
    const uint32_t height = LittleEndian32(Data + 8);
    const uint32_t patternWidth = LittleEndian32(Data + 12);
    const uint32_t patternHeight = LittleEndian32(Data + 16);
    const uint32_t count = LittleEndian32(Data + 20);
    // Sizes are signed 32-bit values in the game; a "negative" one is as bad as a zero.
    if (width < 1 || height < 1 || count < 1 || width > INT32_MAX || height > INT32_MAX ||
        count > INT32_MAX || patternWidth > width || patternHeight > height) {
        return errInvalidData;
    }
    const uint64_t texturePixels = static_cast<uint64_t>(width) * height;
    // Divides rather than multiplies so that large header values cannot overflow: one 2×2 texture
    // needs (Size − HeaderSize) / 4 / 4 ≥ 1, that is, at least 16 texel bytes.
    if ((Size - HeaderSize) / 4 / texturePixels < count) {
        return errInvalidData;
    }
    TextureWidth = static_cast<int32_t>(width);
    TextureHeight = static_cast<int32_t>(height);
    PatternWidth = static_cast<int32_t>(patternWidth);
    PatternHeight = static_cast<int32_t>(patternHeight);
    TextureCount = static_cast<int32_t>(count);
    const int32_t cellWidth = PatternWidth == 0 ? TextureWidth : PatternWidth;
    const int32_t cellHeight = PatternHeight == 0 ? TextureHeight : PatternHeight;
    PatternsPerRow = TextureWidth / cellWidth;
    PatternsPerTexture = PatternsPerRow * (TextureHeight / cellHeight);
    const int64_t patterns = static_cast<int64_t>(PatternsPerTexture) * TextureCount;
    // Clamped because PatternsPerTexture times TextureCount can exceed the int32_t range.
    PatternCount = patterns > INT32_MAX ? INT32_MAX : static_cast<int32_t>(patterns);
    return errNone;
}

// Returns one texel as a little-endian value; Texture, X and Y must lie within the sizes Parse
// accepted, because nothing is checked here.
uint32_t TAGFInfo::Pixel(const uint8_t* Data, int32_t Texture, int32_t X, int32_t Y) const {
    const uint64_t at =
        HeaderSize +
        ((static_cast<uint64_t>(Texture) * static_cast<uint64_t>(TextureHeight) + static_cast<uint64_t>(Y)) *
             static_cast<uint64_t>(TextureWidth) +
         static_cast<uint64_t>(X)) *
            4;
    return LittleEndian32(Data + at);
}
