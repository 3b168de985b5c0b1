#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/VTDbFormat.h"

// Builds a version-1.1 archive: records in the order they were added, each zlib-compressed,
// and enciphered as well when the archive is secure. The record table follows the records.
class TVTDbWriter {
public:
    uint32_t Signature = VTDbSignature;
    bool Secure = false;
    // Cipher key of a secure archive; may be empty.
    std::string Password;

    // errInvalidCall for an empty name or one longer than 31 bytes, errRecordExists when
    // a record of that name (in any case) is already there.
    int32_t AddRecord(const std::string& Name, int32_t Kind, const uint8_t* Data, size_t Size);
    int32_t AddRecord(const std::string& Name, int32_t Kind, const std::vector<uint8_t>& Data);

    int32_t RecordCount() const { return static_cast<int32_t>(Records.size()); }

    // Codes every record and writes the archive. The file is replaced only once the whole
    // archive has been written: errVTDbInit when it cannot be created, errDiskWrite when
    // writing fails, errInvalidData when the archive would outgrow 32-bit offsets.
    int32_t SaveToFile(const std::string& FileName) const;
    // The same archive as bytes.
    int32_t SaveToMemory(std::vector<uint8_t>& Archive) const;

private:
    struct TPendingRecord {
        std::string Name;
        uint32_t Kind = 0;
        std::vector<uint8_t> Data;
    };
    std::vector<TPendingRecord> Records;
};
