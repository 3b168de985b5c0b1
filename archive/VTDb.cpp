/*
 * Reads .vtd archives and creates empty ones. TArchiveFile wraps a read-only FILE with
 * bounds-checked reads, and CheckHeader and ReadTable validate the header and decode the record
 * table. TVTDb uses these helpers in Open, which keeps the table in memory, and again in
 * DoReadRecord, which rereads header and table from disk before fetching one record. A record is
 * found by name in that fresh table, and its on-disk copy of the entry must match field by field.
 * Its block is then decoded in the mode chosen by the header's version and secure flag, and
 * checked against the entry's decoded size and CRC32.
 */
#include "archive/VTDb.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "archive/Codec.h"
#include "archive/EngineErrors.h"

namespace {

// Deflate cannot expand a stream by more than this factor; a record claiming more decoded
// bytes is damaged, and believing it could mean asking for gigabytes of memory.
constexpr uint64_t MaxExpansion = 1032;

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives a null FILE.
struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// An archive file opened for reading, with every read checked against the file's end.
class TArchiveFile {
public:
    // The size comes from seeking to the end; no seek back is needed because every ReadAt seeks to
    // its own offset first.
    bool Open(const std::string& FileName) {
        File.reset(std::fopen(FileName.c_str(), "rb"));
        if (!File || std::fseek(File.get(), 0, SEEK_END) != 0) {
            return false;
        }
        long end = std::ftell(File.get());
        if (end < 0) {
            return false;
        }
        Size = static_cast<uint64_t>(end);
        return true;
    }

    uint64_t FileSize() const { return Size; }

    bool ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) {
        // Offset is tested first so that Size - Offset cannot wrap; for a 100-byte file, Offset 90
        // with Count 20 fails because 20 > 10.
        if (Offset > Size || Count > Size - Offset) {
            return false;
        }
        // An empty read succeeds without touching the file, even at Offset equal to Size.
        if (Count == 0) {
            return true;
        }
        return std::fseek(File.get(), static_cast<long>(Offset), SEEK_SET) == 0 &&
               std::fread(Buffer, 1, Count, File.get()) == Count;
    }

private:
    TFilePtr File;
    uint64_t Size = 0;
};

// Header checks shared by Open and ReadRecord.
int32_t CheckHeader(const TVTDbHeader& Header, uint32_t Signature) {
    // The signature must equal the one the TVTDb expects; after that only the minimum reader
    // version is compared, never Version, so a file newer than this code still opens if its
    // MinVersion is at most 1.11.
    if (Header.Signature != Signature) {
        return errVTDbSignature;
    }
    // Written so that a NaN version is refused too.
    if (!(Header.MinVersion <= VTDbMaxReaderVersion)) {
        return errVTDbVersion;
    }
    return errNone;
}

// Reads the whole record table. A table that would run past the end of the file is a failed
// read; a name longer than its field is a damaged entry.
int32_t ReadTable(TArchiveFile& File, const TVTDbHeader& Header, std::vector<TVTDbEntry>& Table) {
    // RecordCount is widened before the multiply, so even 2^32-1 entries of 64 bytes fit; for a
    // 1000-byte file with TableOffset 900, two entries need 128 bytes but only 100 remain, giving
    // errDiskRead.
    uint64_t tableSize = static_cast<uint64_t>(Header.RecordCount) * VTDbEntrySize;
    if (Header.TableOffset > File.FileSize() || tableSize > File.FileSize() - Header.TableOffset) {
        return errDiskRead;
    }
    std::vector<uint8_t> raw(tableSize);
    if (!File.ReadAt(Header.TableOffset, raw.data(), tableSize)) {
        return errDiskRead;
    }
    // The table is cleared again if any entry fails, so the caller never receives part of a table.
    Table.assign(Header.RecordCount, TVTDbEntry{});
    for (uint32_t i = 0; i < Header.RecordCount; ++i) {
        if (!DecodeVTDbEntry(raw.data() + static_cast<size_t>(i) * VTDbEntrySize, Table[i])) {
            Table.clear();
            return errRecordCorrupt;
        }
    }
    return errNone;
}

// A float compared with <, so 1.1f and 1.11f count as current, while the 0 that Open sets before
// reading counts as old.
bool BelowVersion11(float Version) {
    return Version < VTDbVersion;
}

} // namespace

int32_t TVTDb::Open() {
    // Resetting first is what leaves zero versions and size after any failure, since ReadDirectory
    // and CreateEmpty assign them only at their end; Secure is not reset here.
    Table.clear();
    FileVersion = 0.0f;
    MinReaderVersion = 0.0f;
    Size = 0;
    switch (OpenMode) {
    case opReadOnly:
        return ReadDirectory();
    case opOverwrite:
        return CreateEmpty();
    case opUpdate: {
        std::error_code error;
        // exists returns false when checking fails, so update mode then creates, and truncates, a
        // new archive.
        return std::filesystem::exists(FileName, error) ? ReadDirectory() : CreateEmpty();
    }
    default:
        return errVTDbInit;
    }
}

int32_t TVTDb::ReadDirectory() {
    TArchiveFile file;
    if (!file.Open(FileName)) {
        return errDiskRead;
    }
    uint8_t raw[VTDbHeaderSize];
    if (!file.ReadAt(0, raw, sizeof(raw))) {
        return errDiskRead;
    }
    TVTDbHeader header = DecodeVTDbHeader(raw);
    if (int32_t code = CheckHeader(header, Signature); code != errNone) {
        return code;
    }
    std::vector<TVTDbEntry> table;
    if (int32_t code = ReadTable(file, header, table); code != errNone) {
        return code;
    }
    // Only a fully read archive replaces what we knew.
    Table = std::move(table);
    FileVersion = header.Version;
    MinReaderVersion = header.MinVersion;
    // Secure is taken from the file header here and nowhere else in this file.
    Secure = header.Secure;
    Size = file.FileSize();
    return errNone;
}

int32_t TVTDb::CreateEmpty() {
    // Mode "wb" truncates an existing file, as both opOverwrite and a missing file under opUpdate
    // require.
    TFilePtr file(std::fopen(FileName.c_str(), "wb"));
    if (!file) {
        return errVTDbInit;
    }
    // The defaults give no records, version 1.1 and a table offset of 64, so the file holds the
    // header alone.
    TVTDbHeader header;
    header.Signature = Signature;
    header.Secure = Secure;
    uint8_t raw[VTDbHeaderSize];
    EncodeVTDbHeader(header, raw);
    bool written = std::fwrite(raw, 1, sizeof(raw), file.get()) == sizeof(raw);
    // Closing flushes; a failure there is a failed write as well.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        return errDiskWrite;
    }
    FileVersion = header.Version;
    MinReaderVersion = header.MinVersion;
    Size = VTDbHeaderSize;
    return errNone;
}

int32_t TVTDb::RecordCount() const {
    return static_cast<int32_t>(Table.size());
}

std::string TVTDb::RecordName(int32_t Index) const {
    if (Index < 0 || Index >= RecordCount()) {
        return {};
    }
    return Table[Index].Name;
}

int32_t TVTDb::RecordKind(int32_t Index) const {
    // FileVersion below 1.1 includes the 0 left before or after a failed Open, so kinds read 0
    // until a current archive is open.
    if (Index < 0 || Index >= RecordCount() || BelowVersion11(FileVersion)) {
        return 0;
    }
    return static_cast<int32_t>(Table[Index].Kind);
}

uint32_t TVTDb::RecordSize(int32_t Index) const {
    if (Index < 0 || Index >= RecordCount()) {
        return 0;
    }
    return Table[Index].DecodedSize;
}

// Compares by length and ASCII case against the key cut to 31 bytes, so a 40-byte Key finds the
// record named by its first 31 bytes.
int32_t TVTDb::FindRecord(const std::string& Key) const {
    std::string key = VTDbRecordKey(Key);
    for (size_t i = 0; i < Table.size(); ++i) {
        if (VTDbSameName(Table[i].Name, key)) {
            return static_cast<int32_t>(i);
        }
    }
    return errRecordNotFound;
}

int32_t TVTDb::ReadRecord(const std::string& Key, std::vector<uint8_t>& Data, int32_t& Kind,
                          uint32_t& Size) const {
    // On failure the buffer is emptied and its memory released, whatever DoReadRecord left in it;
    // Size always equals Data.size().
    int32_t code = DoReadRecord(Key, Data, Kind);
    if (code != errNone) {
        Data.clear();
        Data.shrink_to_fit();
        Kind = 0;
    }
    Size = static_cast<uint32_t>(Data.size());
    return code;
}

int32_t TVTDb::ReadRecord(const std::string& Key, std::vector<uint8_t>& Data, uint32_t& Size) const {
    int32_t kind = 0;
    return ReadRecord(Key, Data, kind, Size);
}

int32_t TVTDb::DoReadRecord(const std::string& Key, std::vector<uint8_t>& Data, int32_t& Kind) const {
    // Cut and upper-cased once, because both the table lookup and the record's own header are
    // compared with an upper-case name.
    const std::string key = VTDbUpperCase(VTDbRecordKey(Key));
    // The codec is linked in, so there is nothing to load (and no errLoadCodec) here.

    TArchiveFile file;
    if (!file.Open(FileName)) {
        return errDiskRead;
    }
    uint8_t rawHeader[VTDbHeaderSize];
    if (!file.ReadAt(0, rawHeader, sizeof(rawHeader))) {
        return errVTDbHeader;
    }
    TVTDbHeader header = DecodeVTDbHeader(rawHeader);
    if (int32_t code = CheckHeader(header, Signature); code != errNone) {
        return code;
    }
    // The table is reread from disk rather than taken from Table, so the record is looked up in
    // the file as it is at this call.
    std::vector<TVTDbEntry> table;
    if (int32_t code = ReadTable(file, header, table); code != errNone) {
        return code;
    }

    const TVTDbEntry* entry = nullptr;
    for (const TVTDbEntry& candidate : table) {
        if (VTDbUpperCase(candidate.Name) == key) {
            entry = &candidate;
            break;
        }
    }
    if (!entry) {
        return errRecordNotFound;
    }
    // A stored size below 64 could not hold the record's copy of its entry and would make the
    // subtraction below wrap.
    if (entry->StoredSize < VTDbEntrySize) {
        return errRecordCorrupt;
    }

    uint8_t rawRecordHeader[VTDbEntrySize];
    if (!file.ReadAt(entry->Offset, rawRecordHeader, sizeof(rawRecordHeader))) {
        return errDiskRead;
    }
    TVTDbEntry recordHeader;
    // The record's copy must repeat the table entry exactly, with the name in upper case as the
    // writer stores it; any difference means the offset does not lead to this record.
    if (!DecodeVTDbEntry(rawRecordHeader, recordHeader) || recordHeader.Name != key ||
        recordHeader.Kind != entry->Kind || recordHeader.CRC != entry->CRC ||
        recordHeader.StoredSize != entry->StoredSize || recordHeader.DecodedSize != entry->DecodedSize) {
        return errRecordCorrupt;
    }

    const uint64_t codedSize = entry->StoredSize - VTDbEntrySize;
    // codedSize is 64-bit, so the product cannot overflow; with 10 coded bytes at most 10320
    // decoded bytes are accepted, and an empty block must decode to 0 bytes.
    if (entry->DecodedSize > codedSize * MaxExpansion) {
        return errRecordCorrupt;
    }
    std::vector<uint8_t> coded(codedSize);
    if (!file.ReadAt(static_cast<uint64_t>(entry->Offset) + VTDbEntrySize, coded.data(), codedSize)) {
        return errDiskRead;
    }
    std::vector<uint8_t> decoded(entry->DecodedSize);

    const bool oldFormat = BelowVersion11(header.Version);
    uint32_t decodedSize = 0;
    if (oldFormat) {
        // Old archives keep the coding mode in the kind; they never had enciphered records.
        if ((entry->Kind & 2u) != 0) {
            // Kind 3 gives 3 & 2 = 2 and is refused, while kinds 0 and 1 go on as stored or zlib;
            // only the low byte of the kind becomes the mode.
            return errRecordCorrupt;
        }
        decodedSize = CodecDecodeBlock(coded.data(), coded.size(), decoded.data(), decoded.size(),
                                       static_cast<int32_t>(entry->Kind & 0xFFu));
    } else if (header.Secure) {
        // The password becomes a 4-to-56-byte key, set on this thread for this one decode and
        // erased from the codec and the local vector afterwards, whatever the decode returned.
        std::vector<uint8_t> cipherKey = VTDbCipherKey(Password);
        CodecSetBFishKey(cipherKey.data(), static_cast<uint16_t>(cipherKey.size()));
        decodedSize = CodecDecodeBlock(coded.data(), coded.size(), decoded.data(), decoded.size(),
                                       CodecModeZlibBlowfish);
        CodecBurnKey();
        CodecWipe(cipherKey.data(), cipherKey.size());
    } else {
        decodedSize =
            CodecDecodeBlock(coded.data(), coded.size(), decoded.data(), decoded.size(), CodecModeZlib);
    }

    // A block that decodes to fewer bytes than the table promises fails like a bad CRC:
    // handing out a partly filled buffer as the record would be worse.
    if (decodedSize != entry->DecodedSize || CodecCRC32(decoded.data(), decodedSize) != entry->CRC) {
        return errRecordCRC;
    }
    Data = std::move(decoded);
    // Old archives report kind 0, because their kind field held the coding mode rather than a
    // record kind.
    Kind = oldFormat ? 0 : static_cast<int32_t>(entry->Kind);
    return errNone;
}
