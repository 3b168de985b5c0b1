/*
 * Builds archive files by hand so that tests control every byte. THandArchive works out all
 * offsets from the record list: RecordAt sums header, table and earlier records. Assemble then
 * fills a zeroed buffer of exactly the final size. Each record's table entry and its own header
 * get the same fields, except that the header holds the name in upper case. TArchiveFixture gives
 * each test a fresh temporary folder. WriteFile and ReadFile move the bytes between that folder
 * and memory.
 */
#pragma once

// A temporary folder per test, and archives assembled byte by byte from the file layout
// (header, then the table, then the records: a different order from the one our writer
// uses), so that the reader is checked against files it did not write itself.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/archive/HandCoding.h"

// Offsets inside a 64-byte table entry or record header.
constexpr size_t NameField = 0;
// Each field is a little-endian 32-bit value at this offset from the start of an entry or record
// header. The name at offset 0 is one length byte followed by the name bytes.
constexpr size_t KindField = 32;
constexpr size_t OffsetField = 36;
constexpr size_t CrcField = 40;
constexpr size_t StoredField = 44;
constexpr size_t DecodedField = 48;

// Writes least significant byte first, so 0x01020304 becomes 04 03 02 01 at At to At+3. The vector
// is not grown, so At+3 must already be inside it.
inline void PutU32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
    for (int i = 0; i < 4; ++i) {
        Bytes[At + i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

// Reads the four bytes from the highest address down, shifting each in, so it returns exactly what
// PutU32 wrote at that position.
inline uint32_t GetU32(const std::vector<uint8_t>& Bytes, size_t At) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | Bytes[At + i];
    }
    return value;
}

// Stores the float's raw IEEE bit pattern through PutU32, so a version such as 1.1f lands in the
// file bit for bit.
inline void PutF32(std::vector<uint8_t>& Bytes, size_t At, float Value) {
    uint32_t bits;
    std::memcpy(&bits, &Value, 4);
    PutU32(Bytes, At, bits);
}

struct THandRecord {
    std::string Name;
    uint32_t Kind = 2;
    std::vector<uint8_t> Plain;
    // The coded block as it goes into the file.
    std::vector<uint8_t> Block;
};

inline THandRecord ZlibRecord(const std::string& Name, uint32_t Kind, const std::vector<uint8_t>& Plain) {
    return {Name, Kind, Plain, ZlibCompress(Plain)};
}

struct THandArchive {
    float Version = 1.1f;
    float MinVersion = 1.1f;
    bool Secure = false;
    std::vector<THandRecord> Records;

    static size_t EntryAt(size_t Index) { return 64 + 64 * Index; }
    // Records begin after the 64-byte header and one 64-byte entry per record. Each record takes
    // 64 plus its block size. For blocks of 10 and 20 bytes: record 0 at 192, record 1 at 266, and
    // RecordAt(2) = 350 is the file size.
    size_t RecordAt(size_t Index) const {
        size_t at = EntryAt(Records.size());
        for (size_t i = 0; i < Index; ++i) {
            at += 64 + Records[i].Block.size();
        }
        return at;
    }

    std::vector<uint8_t> Assemble() const {
        std::vector<uint8_t> bytes(RecordAt(Records.size()), 0);
        std::memcpy(bytes.data(), "VTDB", 4);
        PutF32(bytes, 4, Version);
        PutF32(bytes, 8, MinVersion);
        PutU32(bytes, 12, static_cast<uint32_t>(Records.size()));
        PutU32(bytes, 16, 64);
        // Byte 20 is the only field outside the four numeric ones; it is 1 when Secure, else 0.
        bytes[20] = Secure ? 1 : 0;
        for (size_t i = 0; i < Records.size(); ++i) {
            const THandRecord& record = Records[i];
            std::string upper = record.Name;
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // Both copies get the same fields; only the name's case differs. The length goes in
            // one byte and the name must fit before KindField, so at most 31 bytes.
            for (auto [at, name] : {std::pair{EntryAt(i), record.Name}, std::pair{RecordAt(i), upper}}) {
                bytes[at] = static_cast<uint8_t>(name.size());
                std::memcpy(&bytes[at + 1], name.data(), name.size());
                PutU32(bytes, at + KindField, record.Kind);
                // Both the entry and the record header point at the record header. The stored size
                // counts that 64-byte header plus the block.
                PutU32(bytes, at + OffsetField, static_cast<uint32_t>(RecordAt(i)));
                // The CRC is taken over the plain bytes, not the coded block.
                PutU32(bytes, at + CrcField, Crc32Of(record.Plain));
                PutU32(bytes, at + StoredField, static_cast<uint32_t>(64 + record.Block.size()));
                PutU32(bytes, at + DecodedField, static_cast<uint32_t>(record.Plain.size()));
            }
            std::copy(record.Block.begin(), record.Block.end(), bytes.begin() + RecordAt(i) + 64);
        }
        return bytes;
    }
};

class TArchiveFixture : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "shizuku-archive-XXXXXX").string();
        // mkdtemp replaces the X's in place with a unique folder name; on failure the ASSERT ends
        // the test before Dir is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // The error_code overload reports failure instead of throwing from TearDown.
        std::filesystem::remove_all(Dir, error);
    }

    // Any earlier file of that name is replaced. Write errors are not checked; the returned path
    // is what the reader under test receives.
    std::string WriteFile(const std::vector<uint8_t>& Bytes, const std::string& Name = "data.vtd") const {
        std::filesystem::path path = Dir / Name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        return path.string();
    }

    static std::vector<uint8_t> ReadFile(const std::filesystem::path& Path) {
        std::ifstream file(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};
