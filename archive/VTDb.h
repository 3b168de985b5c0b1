#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/VTDbFormat.h"

// How Open treats the archive file.
enum TOpenModes : int32_t {
    // Read the archive if the file exists, otherwise create an empty one.
    opUpdate = 0,
    // Always create a new, empty archive.
    opOverwrite = 1,
    // Read the archive; never write.
    opReadOnly = 2,
};

// The game's data archive: a table of named records, each coded (compressed, and enciphered
// in secure archives) and guarded by the CRC32 of its decoded bytes. Record names are at
// most 31 bytes and compare without regard to the case of ASCII letters.
class TVTDb {
public:
    std::string FileName;
    TOpenModes OpenMode = opReadOnly;
    // Expected value of the header's first field.
    uint32_t Signature = VTDbSignature;
    // Taken from the file's header by Open; written into archives that Open creates.
    bool Secure = false;
    // Cipher key of secure archives.
    std::string Password;

    // Reads the header and record table, or creates an empty archive, as OpenMode says.
    // A failed open leaves the record table empty.
    int32_t Open();

    // These work on the record table kept by the last Open.
    int32_t RecordCount() const;
    // The name as stored in the table; empty for an index out of range.
    std::string RecordName(int32_t Index) const;
    // 0 for an index out of range and in archives older than version 1.1 (they had no kinds).
    int32_t RecordKind(int32_t Index) const;
    // Decoded size of record Index; 0 for an index out of range.
    uint32_t RecordSize(int32_t Index) const;
    // Index of the first record named Key (cut to 31 bytes, any case), or errRecordNotFound.
    int32_t FindRecord(const std::string& Key) const;

    float Version() const { return FileVersion; }
    float MinVersion() const { return MinReaderVersion; }
    uint64_t FileSize() const { return Size; }

    // Reads and decodes record Key from the file as it is now (not from the table kept by
    // Open). On success Data holds Size decoded bytes and Kind the record's kind; on failure
    // Data is empty and Size 0.
    int32_t ReadRecord(const std::string& Key, std::vector<uint8_t>& Data, int32_t& Kind,
                       uint32_t& Size) const;
    int32_t ReadRecord(const std::string& Key, std::vector<uint8_t>& Data, uint32_t& Size) const;

private:
    std::vector<TVTDbEntry> Table;
    float FileVersion = 0.0f;
    float MinReaderVersion = 0.0f;
    uint64_t Size = 0;

    int32_t ReadDirectory();
    int32_t CreateEmpty();
    int32_t DoReadRecord(const std::string& Key, std::vector<uint8_t>& Data, int32_t& Kind) const;
};
