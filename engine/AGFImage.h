#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/PixelFormat.h"

class TPowerDraw;
class TPowerTexture;
class TVTDb;

// Where a pattern lies: the texture that holds it and its cell in texels.
struct TPatternCell {
    int32_t TextureIndex = 0;
    TRect Rect;
};

// A picture made of one or more equal textures, each cut into a grid of equal patterns that
// are numbered across all textures. The pixels of every texture stay in memory in the
// texture's own format (for the pixel queries and for images loaded without a window);
// a device texture with an ARGB8888 copy is made whenever the device is ready.
class TAGFImage {
public:
    // The device is not owned; it may be not ready (tools, tests) but must exist to load.
    explicit TAGFImage(TPowerDraw* Device);
    ~TAGFImage();
    TAGFImage(const TAGFImage&) = delete;
    TAGFImage& operator=(const TAGFImage&) = delete;

    // Makes TextureCount textures of fully transparent texels. A pattern size of 0 means the
    // texture's. errInvalidCall when already initialised, without a device, for a texture
    // count below 1, a texture size below 1, a pattern size that is negative or larger than
    // the texture, or a size whose pixels would not fit in memory; errUnsupportedFormat for
    // an unknown format; errCreateTexture when the device cannot make a texture.
    int32_t Initialize(int32_t TextureWidth, int32_t TextureHeight, int32_t TextureCount,
                       int32_t PatternWidth, int32_t PatternHeight, uint32_t Format);
    // Releases the textures and the pixels. Always 0.
    int32_t Finalize();

    // Loads an AGF block of Size bytes: "AGFX", texture width, height, pattern width, height,
    // texture count (32-bit little-endian each), then the texels of every texture row by row as
    // 32-bit $AARRGGBB. errInvalidCall when already initialised; errUnsupportedFormat for an
    // unknown format; errInvalidData for a wrong magic or a header that announces impossible
    // sizes or more pixels than the block holds. Nothing past Size is ever read.
    int32_t LoadFromMemory(const uint8_t* Data, size_t Size, uint32_t Format);
    // Reads record Key of the archive and loads it. Archive codes are passed up; errNotAGFImage
    // when the record is not a picture (kind 1), except for the record "FONT" and in archives
    // older than version 1.1, which had no kinds.
    int32_t LoadFromArchive(const TVTDb& Archive, const std::string& Key, uint32_t Format);

    // Replaces the texels of texture TextureIndex with TextureWidth × TextureHeight pixels of
    // $AARRGGBB (rows PitchPixels apart), converted to the texture's format, and refreshes the
    // device texture. errInvalidCall when not initialised or for a bad index or pitch.
    int32_t WriteTexture(int32_t TextureIndex, const uint32_t* Pixels, int32_t PitchPixels);

    // The texel (X, Y) of texture TextureIndex as $AARRGGBB (alpha, red, green, blue from the
    // top byte down); 0 when not initialised or outside the texture.
    uint32_t GetPixel(int32_t X, int32_t Y, int32_t TextureIndex) const;
    // The alpha of that texel, 0..255; 0 when not initialised or outside the texture.
    uint8_t GetPixelAlpha(int32_t X, int32_t Y, int32_t TextureIndex) const;

    // The cell of pattern Pattern; a number below 0 is taken as 0, one past the last as the
    // last. False when the image is not initialised.
    bool PatternCell(int32_t Pattern, TPatternCell& Cell) const;
    // The device texture of texture Index; none while the device is not ready, or for an
    // index out of range.
    TPowerTexture* Texture(int32_t Index) const;

    TPowerDraw* Device() const { return FDevice; }
    bool Initialized() const { return FInitialized; }
    int32_t PatternWidth() const { return FPatternWidth; }
    int32_t PatternHeight() const { return FPatternHeight; }
    int32_t TextureWidth() const { return FTextureWidth; }
    int32_t TextureHeight() const { return FTextureHeight; }
    int32_t TextureCount() const { return static_cast<int32_t>(Textures.size()); }
    int32_t PatternCount() const { return FPatternCount; }
    int32_t PatternsPerRow() const { return FPatternsPerRow; }
    int32_t PatternsPerColumn() const { return FPatternsPerColumn; }
    int32_t PatternsPerTexture() const { return FPatternsPerTexture; }
    uint32_t TextureFormat() const { return FTextureFormat; }

private:
    struct TTexture {
        // TextureWidth × TextureHeight texels in TextureFormat, row after row.
        std::vector<uint8_t> Pixels;
        // Only while the device is ready.
        std::unique_ptr<TPowerTexture> Device;
    };

    TPowerDraw* FDevice;
    bool FInitialized = false;
    int32_t FPatternWidth = 0;
    int32_t FPatternHeight = 0;
    int32_t FTextureWidth = 0;
    int32_t FTextureHeight = 0;
    int32_t FPatternCount = 0;
    int32_t FPatternsPerRow = 0;
    int32_t FPatternsPerColumn = 0;
    int32_t FPatternsPerTexture = 0;
    uint32_t FTextureFormat = 0;
    std::vector<TTexture> Textures;

    // Converts TextureHeight rows of $AARRGGBB, each read by Source(row), into texture Index
    // and hands the result to its device texture.
    template <class TRowSource> int32_t FillTexture(int32_t Index, TRowSource Source);
    // Hands the converted-back texels of texture Index to its device texture.
    int32_t Upload(int32_t Index);
    const uint8_t* Texel(int32_t X, int32_t Y, int32_t TextureIndex) const;
};
