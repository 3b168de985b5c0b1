#pragma once

#include <cstddef>
#include <cstdint>

// Texture pixel formats, numbered as the Direct3D 9 formats the archive's pictures were made for.
// Multi-byte texels are stored little-endian, as those formats lay them out in memory.
constexpr uint32_t fmtA8R8G8B8 = 21;
constexpr uint32_t fmtX8R8G8B8 = 22;
constexpr uint32_t fmtR5G6B5 = 23;
constexpr uint32_t fmtX1R5G5B5 = 24;
constexpr uint32_t fmtA1R5G5B5 = 25;
constexpr uint32_t fmtA4R4G4B4 = 26;
constexpr uint32_t fmtR3G3B2 = 27;
constexpr uint32_t fmtA8R3G3B2 = 29;
constexpr uint32_t fmtX4R4G4B4 = 30;

// Bytes per texel of Format; 0 for a format the engine does not take.
uint32_t FormatBytesPerPixel(uint32_t Format);

inline bool FormatSupported(uint32_t Format) {
    return FormatBytesPerPixel(Format) != 0;
}

// Converts Count pixels of $AARRGGBB into Format at Dest (Count × bytes per pixel bytes).
// Channels are narrowed by keeping their high bits; "X" bits are written as ones.
// False (and nothing written) for an unsupported format.
bool LineConv(const uint32_t* Source, uint8_t* Dest, size_t Count, uint32_t Format);

// One texel of Format at Source back to $AARRGGBB. Narrow channels are widened by repeating
// their bits, so full intensity stays 255 and zero stays 0; formats without alpha read as
// opaque. 0 for an unsupported format.
uint32_t FormatConv(const uint8_t* Source, uint32_t Format);
