/*
 * Converts pixels between the engine's 32-bit $AARRGGBB colours and the packed texel layouts of
 * the supported formats. LineConv narrows a row of colours into a byte buffer, FormatConv widens
 * one stored texel back, and FormatBytesPerPixel gives the stride both rely on and decides which
 * formats count as supported. The file-local helpers do the little-endian 16-bit reads and writes,
 * the ARGB packing and the bit repetition used when widening.
 */
#include "engine/PixelFormat.h"

namespace {

// Widens a Bits-bit channel value to 8 bits by repeating its bit pattern.
uint32_t Widen(uint32_t Value, int Bits) {
    uint32_t result = 0;
    int shift = 8 - Bits;
    // Place the value at the top, then fill the remaining low bits with copies of it.
    while (shift > -Bits) {
        // Example with 5 bits and Value 16: shift 3 gives 0x80, shift −2 adds 16 >> 2 = 0x04, and
        // shift −7 ends the loop, so 0x84; a Value of 31 gives 0xF8 | 0x07 = 0xFF.
        result |= shift >= 0 ? Value << shift : Value >> -shift;
        shift -= Bits;
    }
    return result & 0xFFu;
}

// Low byte first, matching the little-endian texel layout.
void Put16(uint8_t* Dest, uint32_t Value) {
    Dest[0] = static_cast<uint8_t>(Value);
    Dest[1] = static_cast<uint8_t>(Value >> 8);
}

uint32_t Get16(const uint8_t* Source) {
    return uint32_t{Source[0]} | (uint32_t{Source[1]} << 8);
}

uint32_t Pack(uint32_t A, uint32_t R, uint32_t G, uint32_t B) {
    return (A << 24) | (R << 16) | (G << 8) | B;
}

} // namespace

uint32_t FormatBytesPerPixel(uint32_t Format) {
    switch (Format) {
    case fmtA8R8G8B8:
    case fmtX8R8G8B8:
        return 4;
    case fmtR5G6B5:
    case fmtX1R5G5B5:
    case fmtA1R5G5B5:
    case fmtA4R4G4B4:
    case fmtA8R3G3B2:
    case fmtX4R4G4B4:
        return 2;
    case fmtR3G3B2:
        return 1;
    default:
        return 0;
    }
}

bool LineConv(const uint32_t* Source, uint8_t* Dest, size_t Count, uint32_t Format) {
    // Checked once before the loop, so an unsupported format returns false with nothing written;
    // every format that passes has its own case below, so the default branch is not reached for
    // it.
    const uint32_t bpp = FormatBytesPerPixel(Format);
    if (bpp == 0)
        return false;
    for (size_t i = 0; i < Count; ++i) {
        const uint32_t c = Source[i];
        const uint32_t a = c >> 24, r = (c >> 16) & 0xFFu, g = (c >> 8) & 0xFFu, b = c & 0xFFu;
        uint8_t* d = Dest + i * bpp;
        switch (Format) {
        case fmtA8R8G8B8:
        case fmtX8R8G8B8: {
            // For X8R8G8B8 the alpha byte is forced to 0xFF; the four bytes go out lowest first.
            const uint32_t v = Format == fmtA8R8G8B8 ? c : (c | 0xFF000000u);
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
            d[2] = static_cast<uint8_t>(v >> 16);
            d[3] = static_cast<uint8_t>(v >> 24);
            break;
        }
        // Each channel keeps its top bits: 0xFF804020 becomes (0x10 << 11) | (0x10 << 5) | 0x04 =
        // 0x8204, stored as 0x04 then 0x82.
        case fmtR5G6B5:
            Put16(d, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            break;
        case fmtX1R5G5B5:
            Put16(d, 0x8000u | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        case fmtA1R5G5B5:
            Put16(d, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        case fmtA4R4G4B4:
            Put16(d, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
            break;
        case fmtX4R4G4B4:
            Put16(d, 0xF000u | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
            break;
        case fmtR3G3B2:
            d[0] = static_cast<uint8_t>(((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6));
            break;
        case fmtA8R3G3B2:
            // Alpha keeps all eight bits in the high byte; the low byte is packed as in R3G3B2.
            Put16(d, (a << 8) | ((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6));
            break;
        default:
            return false;
        }
    }
    return true;
}

uint32_t FormatConv(const uint8_t* Source, uint32_t Format) {
    switch (Format) {
    case fmtA8R8G8B8:
    case fmtX8R8G8B8: {
        const uint32_t v = uint32_t{Source[0]} | (uint32_t{Source[1]} << 8) | (uint32_t{Source[2]} << 16) |
                           (uint32_t{Source[3]} << 24);
        return Format == fmtA8R8G8B8 ? v : (v | 0xFF000000u);
    }
    case fmtR5G6B5: {
        const uint32_t v = Get16(Source);
        return Pack(0xFF, Widen(v >> 11, 5), Widen((v >> 5) & 0x3F, 6), Widen(v & 0x1F, 5));
    }
    case fmtX1R5G5B5:
    case fmtA1R5G5B5: {
        const uint32_t v = Get16(Source);
        // The top bit of X1R5G5B5 is ignored and reads as opaque; in A1R5G5B5 the single alpha bit
        // chooses 0xFF or 0.
        const uint32_t a = Format == fmtX1R5G5B5 || (v & 0x8000u) != 0 ? 0xFF : 0;
        return Pack(a, Widen((v >> 10) & 0x1F, 5), Widen((v >> 5) & 0x1F, 5), Widen(v & 0x1F, 5));
    }
    case fmtA4R4G4B4:
    case fmtX4R4G4B4: {
        const uint32_t v = Get16(Source);
        const uint32_t a = Format == fmtX4R4G4B4 ? 0xFF : Widen(v >> 12, 4);
        return Pack(a, Widen((v >> 8) & 0xF, 4), Widen((v >> 4) & 0xF, 4), Widen(v & 0xF, 4));
    }
    case fmtR3G3B2: {
        const uint32_t v = Source[0];
        // Blue has only two bits, so it is widened with Bits 2: 3 becomes 0xFF and 1 becomes 0x55.
        return Pack(0xFF, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    case fmtA8R3G3B2: {
        const uint32_t v = Get16(Source);
        return Pack(v >> 8, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    default:
        return 0;
    }
}
