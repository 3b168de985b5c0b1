// Feeds arbitrary bytes to the pattern-image loader as an AGF block. The last byte picks the
// texture format (unsupported ones included), so every pixel conversion gets its share. A block
// that loads must describe a consistent pattern grid and answer pixel queries within its textures.

#include <array>
#include <cstddef>
#include <cstdint>

#include "archive/EngineErrors.h"
#include "engine/AGFImage.h"
#include "engine/PixelFormat.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The nine formats the engine takes, and two it refuses.
constexpr std::array<uint32_t, 11> Formats = {fmtA8R8G8B8, fmtX8R8G8B8, fmtR5G6B5,  fmtX1R5G5B5,
                                              fmtA1R5G5B5, fmtA4R4G4B4, fmtR3G3B2,  fmtA8R3G3B2,
                                              fmtX4R4G4B4, 28,          0xFFFFFFFFu};

void CheckPattern(const TAGFImage& Image, int32_t Pattern) {
    TPatternCell cell;
    FUZZ_CHECK(Image.PatternCell(Pattern, cell));
    FUZZ_CHECK(cell.TextureIndex >= 0 && cell.TextureIndex < Image.TextureCount());
    FUZZ_CHECK(cell.Rect.Left >= 0 && cell.Rect.Top >= 0);
    FUZZ_CHECK(cell.Rect.Right <= Image.TextureWidth() && cell.Rect.Bottom <= Image.TextureHeight());
    FUZZ_CHECK(cell.Rect.Right - cell.Rect.Left == Image.PatternWidth());
    FUZZ_CHECK(cell.Rect.Bottom - cell.Rect.Top == Image.PatternHeight());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const uint32_t format = Size > 0 ? Formats[Data[Size - 1] % Formats.size()] : fmtA8R8G8B8;
    TAGFImage image(&FuzzHeadlessDevice());
    const int32_t code = image.LoadFromMemory(Data, Size, format);
    FUZZ_CHECK(code <= 0);
    if (code != errNone) {
        FUZZ_CHECK(!image.Initialized() && image.TextureCount() == 0 && image.PatternCount() == 0);
        return 0;
    }
    FUZZ_CHECK(image.Initialized() && FormatSupported(format) && image.TextureFormat() == format);
    FUZZ_CHECK(image.PatternWidth() >= 1 && image.PatternHeight() >= 1);
    FUZZ_CHECK(image.PatternsPerRow() == image.TextureWidth() / image.PatternWidth());
    FUZZ_CHECK(image.PatternsPerColumn() == image.TextureHeight() / image.PatternHeight());
    FUZZ_CHECK(image.PatternsPerTexture() == image.PatternsPerRow() * image.PatternsPerColumn());
    FUZZ_CHECK(image.PatternCount() == image.PatternsPerTexture() * image.TextureCount());
    for (int32_t pattern : {-1, 0, image.PatternCount() - 1, image.PatternCount(), 0x7FFFFFFF})
        CheckPattern(image, pattern);

    const int32_t last = image.TextureCount() - 1;
    const int32_t right = image.TextureWidth() - 1;
    const int32_t bottom = image.TextureHeight() - 1;
    // Reads at the corners of the first and last texture, and just outside them.
    for (int32_t texture : {0, last})
        for (int32_t y : {0, bottom})
            for (int32_t x : {0, right})
                FUZZ_CHECK(image.GetPixelAlpha(x, y, texture) == image.GetPixel(x, y, texture) >> 24);
    FUZZ_CHECK(image.GetPixel(right + 1, 0, 0) == 0 && image.GetPixel(0, bottom + 1, 0) == 0);
    FUZZ_CHECK(image.GetPixel(0, 0, last + 1) == 0 && image.GetPixel(-1, -1, -1) == 0);

    // A loaded image refuses a second load and keeps what it has.
    FUZZ_CHECK(image.LoadFromMemory(Data, Size, format) == errInvalidCall && image.Initialized());
    return 0;
}
