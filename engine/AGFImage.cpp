/*
 * Holds a picture as one or more equal-size textures, each kept twice: CPU-side pixels in the
 * chosen texture format and a device texture drawn from them. Loading runs LoadFromMemory (header
 * checks), then Initialize (geometry, allocation, transparent fill), then FillTexture per texture,
 * which converts ARGB rows into the stored format and hands them to Upload. WriteTexture reuses
 * FillTexture, while Texel, GetPixel and PatternCell read the stored copy and geometry. Initialize
 * or a load is refused while the image is initialised, so a second load needs Finalize first.
 */
#include "engine/AGFImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "platform/PowerDraw.h"

namespace {

// The header is "AGFX" then five 32-bit fields: texture width, texture height, pattern width,
// pattern height and texture count, 24 bytes in all.
constexpr size_t AGFHeaderSize = 24;

// Assembles the value byte by byte, so it reads little-endian on any host and needs no alignment.
int32_t ReadInt32(const uint8_t* Data) {
    const uint32_t v =
        uint32_t{Data[0]} | (uint32_t{Data[1]} << 8) | (uint32_t{Data[2]} << 16) | (uint32_t{Data[3]} << 24);
    return static_cast<int32_t>(v);
}

} // namespace

TAGFImage::TAGFImage(TPowerDraw* Device) : FDevice(Device) {}

TAGFImage::~TAGFImage() {
    Finalize();
}

// Every check and allocation happens before any member is touched, so a failure leaves the image
// uninitialised and the textures made so far are released with the local vector.
int32_t TAGFImage::Initialize(int32_t TextureWidth, int32_t TextureHeight, int32_t TextureCount,
                              int32_t PatternWidth, int32_t PatternHeight, uint32_t Format) {
    // Images load without a window too (tools, tests): only a missing device is refused.
    if (FInitialized || FDevice == nullptr)
        return errInvalidCall;
    if (TextureCount < 1 || TextureWidth < 1 || TextureHeight < 1)
        return errInvalidCall;
    if (PatternWidth < 0 || PatternHeight < 0 || PatternWidth > TextureWidth || PatternHeight > TextureHeight)
        return errInvalidCall;
    const uint32_t bpp = FormatBytesPerPixel(Format);
    if (bpp == 0)
        return errUnsupportedFormat;
    // A pattern size of 0 means one pattern covering the whole texture.
    const int32_t pw = PatternWidth == 0 ? TextureWidth : PatternWidth;
    const int32_t ph = PatternHeight == 0 ? TextureHeight : PatternHeight;
    // Integer division drops partial patterns at the right and bottom edges: a 64-wide texture
    // with 24-wide patterns gives 2 per row and leaves 16 columns unused.
    const int32_t perRow = TextureWidth / pw;
    const int32_t perColumn = TextureHeight / ph;
    // Widened to 64 bits because 1×1 patterns on a large texture, times the texture count, can
    // exceed int32.
    const int64_t perTexture = int64_t{perRow} * perColumn;
    const int64_t patterns = perTexture * TextureCount;
    if (perTexture > std::numeric_limits<int32_t>::max() || patterns > std::numeric_limits<int32_t>::max())
        return errInvalidCall;

    std::vector<TTexture> textures(static_cast<size_t>(TextureCount));
    for (TTexture& texture : textures) {
        texture.Device = FDevice->CreateTexture(TextureWidth, TextureHeight);
        if (!texture.Device)
            return errCreateTexture;
        // Fully transparent in every format: zero bits, with the "X" bits of the formats that
        // have them set, as a conversion would write them.
        const uint32_t clear = 0;
        // The transparent texel is found by converting a zero ARGB value with LineConv and is then
        // copied into every pixel.
        texture.Pixels.resize(static_cast<size_t>(TextureWidth) * static_cast<size_t>(TextureHeight) * bpp);
        uint8_t texel[4] = {};
        LineConv(&clear, texel, 1, Format);
        for (size_t i = 0; i < texture.Pixels.size(); i += bpp)
            std::memcpy(&texture.Pixels[i], texel, bpp);
    }

    Textures = std::move(textures);
    FTextureWidth = TextureWidth;
    FTextureHeight = TextureHeight;
    FPatternWidth = pw;
    FPatternHeight = ph;
    FPatternsPerRow = perRow;
    FPatternsPerColumn = perColumn;
    FPatternsPerTexture = static_cast<int32_t>(perTexture);
    FPatternCount = static_cast<int32_t>(patterns);
    FTextureFormat = Format;
    FInitialized = true;
    // New device textures are transparent black already; formats without alpha read as opaque.
    const uint32_t clear = 0;
    uint8_t texel[4] = {};
    LineConv(&clear, texel, 1, Format);
    // Only when that transparent texel reads back non-zero, as in a format whose X bits make it
    // read opaque, is the device copy refreshed; Upload needs the members set just above, so it
    // must come after them.
    if (FormatConv(texel, Format) != 0) {
        for (int32_t i = 0; i < TextureCount; ++i)
            Upload(i);
    }
    return errNone;
}

// Releasing the vector frees the device textures; the destructor calls this too.
int32_t TAGFImage::Finalize() {
    Textures.clear();
    FInitialized = false;
    FPatternWidth = FPatternHeight = FTextureWidth = FTextureHeight = 0;
    FPatternCount = FPatternsPerRow = FPatternsPerColumn = FPatternsPerTexture = 0;
    FTextureFormat = 0;
    return errNone;
}

// Index is not checked. Each stored texel is converted back to ARGB, so the device shows the
// format's precision, and the texture width serves as the pitch.
int32_t TAGFImage::Upload(int32_t Index) {
    TTexture& texture = Textures[static_cast<size_t>(Index)];
    const size_t count = static_cast<size_t>(FTextureWidth) * static_cast<size_t>(FTextureHeight);
    std::vector<uint32_t> argb(count);
    const uint32_t bpp = FormatBytesPerPixel(FTextureFormat);
    // The device draws what the texture format can hold, not the source pixels it came from.
    for (size_t i = 0; i < count; ++i)
        argb[i] = FormatConv(&texture.Pixels[i * bpp], FTextureFormat);
    return texture.Device->Upload(argb.data(), FTextureWidth);
}

// Source fills one ARGB row of texture width per call. A failing conversion returns before Upload,
// leaving earlier rows already overwritten in the stored copy.
template <class TRowSource> int32_t TAGFImage::FillTexture(int32_t Index, TRowSource Source) {
    TTexture& texture = Textures[static_cast<size_t>(Index)];
    const size_t width = static_cast<size_t>(FTextureWidth);
    const size_t rowBytes = width * FormatBytesPerPixel(FTextureFormat);
    std::vector<uint32_t> row(width);
    for (int32_t y = 0; y < FTextureHeight; ++y) {
        Source(y, row.data());
        if (!LineConv(row.data(), &texture.Pixels[static_cast<size_t>(y) * rowBytes], width, FTextureFormat))
            return errUnsupportedFormat;
    }
    return Upload(Index);
}

int32_t TAGFImage::LoadFromMemory(const uint8_t* Data, size_t Size, uint32_t Format) {
    if (FInitialized)
        return errInvalidCall;
    if (!FormatSupported(Format))
        return errUnsupportedFormat;
    if (Data == nullptr || Size < AGFHeaderSize || std::memcmp(Data, "AGFX", 4) != 0)
        return errInvalidData;
    const int32_t textureWidth = ReadInt32(Data + 4);
    const int32_t textureHeight = ReadInt32(Data + 8);
    const int32_t patternWidth = ReadInt32(Data + 12);
    const int32_t patternHeight = ReadInt32(Data + 16);
    const int32_t textureCount = ReadInt32(Data + 20);
    if (textureWidth < 1 || textureHeight < 1 || textureCount < 1 || patternWidth < 0 || patternHeight < 0 ||
        patternWidth > textureWidth || patternHeight > textureHeight)
        return errInvalidData;
    // The header must not announce more pixels than the block holds; compared by division so
    // that no product can overflow.
    const uint64_t available = (Size - AGFHeaderSize) / 4;
    const uint64_t perTexture = uint64_t(textureWidth) * uint64_t(textureHeight);
    if (perTexture > available / uint64_t(textureCount))
        return errInvalidData;

    int32_t result =
        Initialize(textureWidth, textureHeight, textureCount, patternWidth, patternHeight, Format);
    if (result != errNone)
        return result;
    const size_t rowBytes = static_cast<size_t>(textureWidth) * 4;
    for (int32_t t = 0; t < textureCount && result == errNone; ++t) {
        // Texture t starts after t whole textures of 4 bytes per pixel.
        const uint8_t* first = Data + AGFHeaderSize + static_cast<size_t>(t) * perTexture * 4;
        result = FillTexture(t, [&](int32_t y, uint32_t* row) {
            const uint8_t* p = first + static_cast<size_t>(y) * rowBytes;
            for (int32_t x = 0; x < textureWidth; ++x, p += 4)
                row[x] = static_cast<uint32_t>(ReadInt32(p));
        });
    }
    // Finalize after a failed fill so the image can be loaded again.
    if (result != errNone)
        Finalize();
    return result;
}

int32_t TAGFImage::LoadFromArchive(const TVTDb& Archive, const std::string& Key, uint32_t Format) {
    if (FInitialized)
        return errInvalidCall;
    std::vector<uint8_t> data;
    int32_t kind = 0;
    uint32_t size = 0;
    const int32_t result = Archive.ReadRecord(Key, data, kind, size);
    if (result != errNone)
        return result;
    // Archives before version 1.1 had no kinds, so anything may be a picture there.
    if (Archive.Version() >= VTDbVersion && kind != VTDbKindImage &&
        VTDbUpperCase(VTDbRecordKey(Key)) != "FONT")
        return errNotAGFImage;
    // The smaller of the reported size and the buffer length is passed, so a size larger than the
    // data read cannot make the parse run past it.
    return LoadFromMemory(data.data(), std::min<size_t>(size, data.size()), Format);
}

// PitchPixels is the row stride of Pixels in pixels; Pixels must hold a texture's height in rows
// of that stride.
int32_t TAGFImage::WriteTexture(int32_t TextureIndex, const uint32_t* Pixels, int32_t PitchPixels) {
    if (!FInitialized || TextureIndex < 0 || TextureIndex >= TextureCount() || Pixels == nullptr ||
        PitchPixels < FTextureWidth)
        return errInvalidCall;
    return FillTexture(TextureIndex, [&](int32_t y, uint32_t* row) {
        std::memcpy(row, Pixels + static_cast<size_t>(y) * static_cast<size_t>(PitchPixels),
                    static_cast<size_t>(FTextureWidth) * sizeof(uint32_t));
    });
}

const uint8_t* TAGFImage::Texel(int32_t X, int32_t Y, int32_t TextureIndex) const {
    if (!FInitialized || TextureIndex < 0 || TextureIndex >= TextureCount() || X < 0 || Y < 0 ||
        X >= FTextureWidth || Y >= FTextureHeight)
        return nullptr;
    // Byte offset is (Y·width + X)·bytes per pixel in the stored format.
    const size_t index = static_cast<size_t>(Y) * static_cast<size_t>(FTextureWidth) + static_cast<size_t>(X);
    return &Textures[static_cast<size_t>(TextureIndex)].Pixels[index * FormatBytesPerPixel(FTextureFormat)];
}

uint32_t TAGFImage::GetPixel(int32_t X, int32_t Y, int32_t TextureIndex) const {
    const uint8_t* texel = Texel(X, Y, TextureIndex);
    // Out-of-range positions read as 0, the same as transparent black.
    return texel != nullptr ? FormatConv(texel, FTextureFormat) : 0;
}

uint8_t TAGFImage::GetPixelAlpha(int32_t X, int32_t Y, int32_t TextureIndex) const {
    return static_cast<uint8_t>(GetPixel(X, Y, TextureIndex) >> 24);
}

bool TAGFImage::PatternCell(int32_t Pattern, TPatternCell& Cell) const {
    if (!FInitialized || FPatternCount < 1)
        return false;
    // Out-of-range patterns are clamped. Example: 64×64 textures with 32×32 patterns give 2 per
    // row and 4 per texture; pattern 5 is texture 1, column 1, row 0, rectangle {32,0,64,32}; -3
    // becomes pattern 0.
    const int32_t p = Pattern < 0 ? 0 : (Pattern >= FPatternCount ? FPatternCount - 1 : Pattern);
    const int32_t q = p % FPatternsPerTexture;
    const int32_t column = q % FPatternsPerRow;
    const int32_t row = q / FPatternsPerRow;
    Cell.TextureIndex = p / FPatternsPerTexture;
    Cell.Rect = {column * FPatternWidth, row * FPatternHeight, (column + 1) * FPatternWidth,
                 (row + 1) * FPatternHeight};
    return true;
}

// Null outside the range; the texture stays owned by the image and goes away on Finalize.
TPowerTexture* TAGFImage::Texture(int32_t Index) const {
    if (Index < 0 || Index >= TextureCount())
        return nullptr;
    return Textures[static_cast<size_t>(Index)].Device.get();
}
