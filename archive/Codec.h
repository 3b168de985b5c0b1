#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Block coding of archive records. The reader picks the mode from the archive header
// (or, in old archives, from the record's kind); the writer uses the matching encoders.
constexpr int32_t CodecModeStored = 0;
// zlib stream (RFC 1950).
constexpr int32_t CodecModeZlib = 1;
// zlib stream, zero-padded to whole 8-byte blocks, then Blowfish-CBC with a zero IV
// under the key set with CodecSetBFishKey.
constexpr int32_t CodecModeZlibBlowfish = 3;

// Blowfish takes keys of 4 to 56 bytes; the archive pads or cuts passwords to that range.
constexpr uint16_t CodecMinKeyLength = 4;
constexpr uint16_t CodecMaxKeyLength = 56;

// Decodes Source into Dest (room for DestSize bytes) and returns the number of bytes decoded.
// A block that does not decode completely within DestSize, or an unknown mode, decodes
// nothing (0): callers find out through the CRC of the result, never through this value.
uint32_t CodecDecodeBlock(const uint8_t* Source, size_t SourceSize, uint8_t* Dest, size_t DestSize,
                          int32_t Mode);

// Encodes Size bytes of Source in Mode. Returns false (and leaves Coded empty) for a mode
// it cannot write or, in mode 3, when no key is set.
bool CodecEncodeBlock(const uint8_t* Source, size_t Size, int32_t Mode, std::vector<uint8_t>& Coded);

// The standard CRC-32 (the one zip and PNG use).
uint32_t CodecCRC32(const uint8_t* Data, size_t Size);

// Sets the cipher key for mode 3 on the calling thread. A length of 0 clears it.
void CodecSetBFishKey(const uint8_t* Key, uint16_t Length);

// Erases the cipher key of the calling thread.
void CodecBurnKey();

// Overwrites key material in a way the compiler may not leave out.
void CodecWipe(void* Data, size_t Size);
