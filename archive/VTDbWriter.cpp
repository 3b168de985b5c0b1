/*
 * Collects records in memory and builds a complete archive from them. AddRecord validates and
 * copies each record, and SaveToMemory codes the records in order and lays out header space,
 * record blocks and then the table. SaveToFile writes that image through a temporary file. The
 * header is encoded last, once the table offset is known, and every record uses the one mode that
 * Secure selects.
 */
#include "archive/VTDbWriter.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "archive/Codec.h"
#include "archive/EngineErrors.h"

int32_t TVTDbWriter::AddRecord(const std::string& Name, int32_t Kind, const uint8_t* Data, size_t Size) {
    // Names are never cut here: two long names that differ only past 31 bytes would
    // silently become one record.
    if (Name.empty() || Name.size() > VTDbMaxNameLength || (Size > 0 && Data == nullptr)) {
        return errInvalidCall;
    }
    // Duplicates are found without regard to ASCII case, so "Logo" is refused once "LOGO" is
    // pending.
    for (const TPendingRecord& record : Records) {
        if (VTDbSameName(record.Name, Name)) {
            return errRecordExists;
        }
    }
    TPendingRecord record;
    record.Name = Name;
    record.Kind = static_cast<uint32_t>(Kind);
    // Data is copied, so the caller's buffer may go away after the call; a null Data with Size 0
    // stays an empty record.
    if (Size > 0) {
        record.Data.assign(Data, Data + Size);
    }
    Records.push_back(std::move(record));
    return errNone;
}

int32_t TVTDbWriter::AddRecord(const std::string& Name, int32_t Kind, const std::vector<uint8_t>& Data) {
    return AddRecord(Name, Kind, Data.data(), Data.size());
}

int32_t TVTDbWriter::SaveToMemory(std::vector<uint8_t>& Archive) const {
    Archive.assign(VTDbHeaderSize, 0);
    std::vector<TVTDbEntry> table;
    table.reserve(Records.size());

    // The key is set once for all records; the local copy is wiped right after it is handed over,
    // and the codec's key is burned after the loop on every path out of it.
    const int32_t mode = Secure ? CodecModeZlibBlowfish : CodecModeZlib;
    if (Secure) {
        std::vector<uint8_t> key = VTDbCipherKey(Password);
        CodecSetBFishKey(key.data(), static_cast<uint16_t>(key.size()));
        CodecWipe(key.data(), key.size());
    }
    int32_t result = errNone;
    for (const TPendingRecord& record : Records) {
        std::vector<uint8_t> coded;
        if (record.Data.size() > UINT32_MAX ||
            !CodecEncodeBlock(record.Data.data(), record.Data.size(), mode, coded)) {
            result = errInvalidData;
            break;
        }
        TVTDbEntry entry;
        entry.Name = record.Name;
        entry.Kind = record.Kind;
        // For one 10-byte record coded to 18 bytes, the offset is 64 and the stored size 82; the
        // table then starts at 146 and the archive ends at 210.
        entry.Offset = static_cast<uint32_t>(Archive.size());
        entry.CRC = CodecCRC32(record.Data.data(), record.Data.size());
        entry.StoredSize = static_cast<uint32_t>(VTDbEntrySize + coded.size());
        entry.DecodedSize = static_cast<uint32_t>(record.Data.size());
        // Checked before anything is appended, because offsets and sizes on disk are 32-bit.
        if (Archive.size() + VTDbEntrySize + coded.size() > UINT32_MAX) {
            result = errInvalidData;
            break;
        }
        // The record's own header repeats its entry, with the name in upper case.
        TVTDbEntry recordHeader = entry;
        recordHeader.Name = VTDbUpperCase(entry.Name);
        size_t at = Archive.size();
        Archive.resize(at + VTDbEntrySize);
        EncodeVTDbEntry(recordHeader, Archive.data() + at);
        Archive.insert(Archive.end(), coded.begin(), coded.end());
        table.push_back(entry);
    }
    if (Secure) {
        CodecBurnKey();
    }
    // The table must fit under the same 32-bit limit, since the file's end lies past the table
    // offset in the header.
    if (result != errNone || Archive.size() + table.size() * VTDbEntrySize > UINT32_MAX) {
        Archive.clear();
        return result != errNone ? result : errInvalidData;
    }

    TVTDbHeader header;
    header.Signature = Signature;
    header.RecordCount = static_cast<uint32_t>(table.size());
    header.TableOffset = static_cast<uint32_t>(Archive.size());
    header.Secure = Secure;
    for (const TVTDbEntry& entry : table) {
        size_t at = Archive.size();
        Archive.resize(at + VTDbEntrySize);
        EncodeVTDbEntry(entry, Archive.data() + at);
    }
    // Overwrites the 64 zero bytes reserved at the start.
    EncodeVTDbHeader(header, Archive.data());
    return errNone;
}

int32_t TVTDbWriter::SaveToFile(const std::string& FileName) const {
    std::vector<uint8_t> archive;
    if (int32_t code = SaveToMemory(archive); code != errNone) {
        return code;
    }
    // Write beside the target and rename over it, so that a failed build never leaves
    // half an archive where the game looks for one.
    const std::string temporary = FileName + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return errVTDbInit;
    }
    bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written) {
        // The rename replaces any archive already at FileName.
        std::filesystem::rename(temporary, FileName, error);
    }
    if (!written || error) {
        // The temporary file is removed on any failure; the result of the removal is not checked,
        // and errDiskWrite is returned either way.
        std::filesystem::remove(temporary, error);
        return errDiskWrite;
    }
    return errNone;
}
