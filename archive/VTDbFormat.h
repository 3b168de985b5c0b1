#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The on-disk layout of a .vtd archive, shared by the reader and the writer.
// All integers are 32-bit little-endian, versions 32-bit IEEE floats.
//
//   header   64 bytes at 0: signature, version, minimum reader version, record count,
//            table offset, secure byte (+3 zero bytes), 40 zero bytes
//   table    record count entries of 64 bytes at the table offset
//   record   a 64-byte copy of its table entry (name in upper case), then the coded block
//
// Entry: 32-byte name (length byte 0..31, then the characters), kind, record offset, CRC32 of
// the decoded bytes, stored size (64 + coded block), decoded size, 12 unused bytes.

// "VTDB" read as a little-endian integer.
constexpr uint32_t VTDbSignature = 0x42445456u;
// The version this code writes, and the newest minimum reader version it understands.
constexpr float VTDbVersion = 1.1f;
constexpr float VTDbMaxReaderVersion = 1.11f;
constexpr size_t VTDbHeaderSize = 64;
constexpr size_t VTDbEntrySize = 64;
constexpr size_t VTDbMaxNameLength = 31;

// Record kinds in archives of version 1.1 and later.
constexpr int32_t VTDbKindImage = 1;
constexpr int32_t VTDbKindFile = 2;
constexpr int32_t VTDbKindFont = 3;

struct TVTDbHeader {
    uint32_t Signature = VTDbSignature;
    float Version = VTDbVersion;
    float MinVersion = VTDbVersion;
    uint32_t RecordCount = 0;
    uint32_t TableOffset = VTDbHeaderSize;
    bool Secure = false;
};

struct TVTDbEntry {
    std::string Name;
    uint32_t Kind = 0;
    uint32_t Offset = 0;
    uint32_t CRC = 0;
    uint32_t StoredSize = 0;
    uint32_t DecodedSize = 0;
};

void EncodeVTDbHeader(const TVTDbHeader& Header, uint8_t* Out);
TVTDbHeader DecodeVTDbHeader(const uint8_t* In);

// Name must already be at most 31 bytes long.
void EncodeVTDbEntry(const TVTDbEntry& Entry, uint8_t* Out);
// False when the name's length byte claims more than the 31 bytes the field has room for.
bool DecodeVTDbEntry(const uint8_t* In, TVTDbEntry& Entry);

// A record key as lookups use it: the first 31 bytes of Name.
std::string VTDbRecordKey(const std::string& Name);
// Upper case of the ASCII letters only; other bytes (Shift_JIS included) stay as they are.
std::string VTDbUpperCase(const std::string& Text);
bool VTDbSameName(const std::string& A, const std::string& B);

// The Blowfish key for a password: its first bytes, at most 56, zero-padded to at least 4.
std::vector<uint8_t> VTDbCipherKey(const std::string& Password);
