/*
 * Checks TVTDb, the read side of the archive, against files put together byte by byte by the
 * fixture's THandArchive, so the reader is never tested by its own writer. Each test builds or
 * damages a file, opens it through a TVTDb set up by Archive, and reads through Read, which
 * records the code, data, kind and size ReadRecord hands out. Open fills the record table and the
 * Secure flag from the header. ReadRecord is also called on archives never opened, and then it
 * reads the file on disk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "tests/archive/ArchiveFixture.h"

namespace {

// Each default differs from what a read is expected to set, so a test sees whether ReadRecord
// wrote the field: a code of 1, kind -1 and size 12345.
struct TReadResult {
    int32_t Code = 1;
    std::vector<uint8_t> Data;
    int32_t Kind = -1;
    uint32_t Size = 12345;
};

class TVTDbTest : public TArchiveFixture {
protected:
    // Only sets the archive up and does not open it, so a test can call Open itself or read
    // straight away.
    TVTDb Archive(const std::string& FileName, const std::string& Password = "") const {
        TVTDb archive;
        archive.FileName = FileName;
        archive.OpenMode = opReadOnly;
        archive.Password = Password;
        return archive;
    }

    static TReadResult Read(const TVTDb& Archive, const std::string& Key) {
        TReadResult result;
        // Starts with three stale bytes, so ExpectNoData can prove that a failed read empties the
        // buffer rather than leaving what was there.
        result.Data = {9, 9, 9};
        result.Code = Archive.ReadRecord(Key, result.Data, result.Kind, result.Size);
        return result;
    }

    // A failed read hands out nothing.
    static void ExpectNoData(const TReadResult& Result, const std::string& What) {
        EXPECT_TRUE(Result.Data.empty()) << What;
        EXPECT_EQ(Result.Size, 0u) << What;
    }

    // A 20-byte text, 5000 bytes of 0x7F that zlib packs far below their size, and an empty
    // record, with kinds 1, 2 and 3.
    static THandArchive ThreeRecords() {
        THandArchive hand;
        hand.Records = {
            ZlibRecord("room", 1, Bytes("AGFX and some pixels")),
            ZlibRecord("cup_se", 2, std::vector<uint8_t>(5000, 0x7F)),
            ZlibRecord("FONT", 3, {}),
        };
        return hand;
    }
};

TEST_F(TVTDbTest, ReadsAnArchiveAssembledByHand) {
    THandArchive hand = ThreeRecords();
    TVTDb archive = Archive(WriteFile(hand.Assemble()));
    // Set before Open to show that Open takes the flag from the header, whose secure byte is clear
    // here.
    archive.Secure = true;
    ASSERT_EQ(archive.Open(), errNone);
    EXPECT_FALSE(archive.Secure);
    EXPECT_FLOAT_EQ(archive.Version(), 1.1f);
    ASSERT_EQ(archive.RecordCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const THandRecord& record = hand.Records[i];
        EXPECT_EQ(archive.RecordName(i), record.Name);
        EXPECT_EQ(archive.RecordKind(i), static_cast<int32_t>(record.Kind));
        EXPECT_EQ(archive.RecordSize(i), record.Plain.size());
        TReadResult read = Read(archive, record.Name);
        ASSERT_EQ(read.Code, errNone) << record.Name;
        EXPECT_EQ(read.Data, record.Plain) << record.Name;
        EXPECT_EQ(read.Kind, static_cast<int32_t>(record.Kind)) << record.Name;
        EXPECT_EQ(read.Size, record.Plain.size()) << record.Name;
    }
    std::vector<uint8_t> data;
    uint32_t size = 0;
    // The overload without a kind still reports the decoded size.
    EXPECT_EQ(archive.ReadRecord("cup_se", data, size), errNone);
    EXPECT_EQ(size, 5000u);
}

TEST_F(TVTDbTest, LooksNamesUpWithoutCaseAndByTheirFirst31Characters) {
    const std::string longName(31, 'n');
    THandArchive hand;
    hand.Records = {
        ZlibRecord("font", 3, Bytes("first")),
        ZlibRecord(longName, 2, Bytes("long")),
        ZlibRecord("FONT", 3, Bytes("second of the same name")),
    };
    // Two records differ only in case, so the lookups show which one a case-blind search finds.
    TVTDb archive = Archive(WriteFile(hand.Assemble()));
    ASSERT_EQ(archive.Open(), errNone);

    EXPECT_EQ(archive.FindRecord("font"), 0);
    EXPECT_EQ(archive.FindRecord("FoNt"), 0);
    // The 31 n's plus nine more characters still find index 1, because only the first 31 count.
    // The 30-character prefix falls short of them and is not found.
    EXPECT_EQ(archive.FindRecord(longName + "123456789"), 1);
    EXPECT_EQ(archive.FindRecord(longName.substr(0, 30)), errRecordNotFound);
    EXPECT_EQ(archive.FindRecord("fonts"), errRecordNotFound);
    EXPECT_EQ(archive.FindRecord(""), errRecordNotFound);

    // The first of the two same-named records is the one read, whatever case is asked for.
    EXPECT_EQ(Read(archive, "FONT").Data, Bytes("first"));
    EXPECT_EQ(Read(archive, "Font").Data, Bytes("first"));
    EXPECT_EQ(Read(archive, longName + "123456789").Data, Bytes("long"));
    TReadResult missing = Read(archive, "fon");
    EXPECT_EQ(missing.Code, errRecordNotFound);
    ExpectNoData(missing, "missing");

    // Indices below zero, just past the end and at the largest int32 give an empty name, kind 0
    // and size 0.
    for (int32_t index : {-1, 3, std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(archive.RecordName(index), "") << index;
        EXPECT_EQ(archive.RecordKind(index), 0) << index;
        EXPECT_EQ(archive.RecordSize(index), 0u) << index;
    }
}

struct TSecureCase {
    const char* What;
    std::string Password;
    std::vector<uint8_t> Key;
};

TEST_F(TVTDbTest, SecureArchivesDecodeUnderTheKeyMadeFromThePassword) {
    // Sixty characters, four more than the 56 that reach the key.
    const std::string long60 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    const TSecureCase cases[] = {
        {"three characters padded with a zero", "abc", {'a', 'b', 'c', 0}},
        {"empty password: four zero bytes", "", {0, 0, 0, 0}},
        {"ten characters as they are", "0123456789", Bytes("0123456789")},
        {"only the first 56 bytes count", long60, Bytes(long60.substr(0, 56))},
    };
    const std::vector<uint8_t> plain = Bytes("drip drop drip drop, a record long enough for several blocks");
    for (const TSecureCase& c : cases) {
        THandArchive hand;
        hand.Secure = true;
        // The block is enciphered by hand under the key the password is expected to turn into, so
        // the reader must build that exact key.
        hand.Records = {{"secret", 2, plain, SecureBlock(plain, c.Key)}};
        const std::string file = WriteFile(hand.Assemble());

        TVTDb archive = Archive(file, c.Password);
        ASSERT_EQ(archive.Open(), errNone) << c.What;
        EXPECT_TRUE(archive.Secure) << c.What;
        TReadResult read = Read(archive, "secret");
        EXPECT_EQ(read.Code, errNone) << c.What;
        EXPECT_EQ(read.Data, plain) << c.What;

        // Never opened: ReadRecord works from the file itself. Adding "x" changes the key unless
        // the password already fills all 56 bytes.
        TVTDb wrong = Archive(file, c.Password + "x");
        if (c.Password.size() >= 56) {
            // Bytes past the 56th never reach the key.
            EXPECT_EQ(Read(wrong, "secret").Code, errNone) << c.What;
        } else {
            // A wrong key deciphers to garbage, which shows up as a CRC mismatch rather than as a
            // corrupt record.
            TReadResult failed = Read(wrong, "secret");
            EXPECT_EQ(failed.Code, errRecordCRC) << c.What;
            ExpectNoData(failed, c.What);
        }
    }
}

// Two codes, because a missing or short header gives errDiskRead from Open but errVTDbHeader from
// ReadRecord.
struct THeaderCase {
    const char* What;
    std::function<void(std::vector<uint8_t>&)> Damage;
    int32_t OpenCode;
    int32_t ReadCode;
};

// Open and ReadRecord check the header and the table the same way, except that ReadRecord
// reports a header it cannot read as a header error rather than a disk error.
TEST_F(TVTDbTest, HeaderAndTableChecks) {
    // The offsets used set the signature at 0, the file version at 4, the minimum reader version
    // at 8, the record count at 12 and the table offset at 16, and a 64-byte header. A file
    // version of 5 is accepted when its minimum is 1.1. An entry name length of 32 or more is
    // refused.
    const THeaderCase cases[] = {
        {"signature is not VTDB", [](auto& b) { b[3] = 'C'; }, errVTDbSignature, errVTDbSignature},
        {"minimum reader version 1.2", [](auto& b) { PutF32(b, 8, 1.2f); }, errVTDbVersion, errVTDbVersion},
        {"minimum reader version 1.11", [](auto& b) { PutF32(b, 8, 1.11f); }, errNone, errNone},
        {"minimum reader version NaN", [](auto& b) { PutF32(b, 8, std::nanf("")); }, errVTDbVersion,
         errVTDbVersion},
        {"file version 5 with minimum 1.1", [](auto& b) { PutF32(b, 4, 5.0f); }, errNone, errNone},
        {"empty file", [](auto& b) { b.clear(); }, errDiskRead, errVTDbHeader},
        {"header cut short", [](auto& b) { b.resize(63); }, errDiskRead, errVTDbHeader},
        {"table offset past the end", [](auto& b) { PutU32(b, 16, static_cast<uint32_t>(b.size()) + 1); },
         errDiskRead, errDiskRead},
        {"table running past the end", [](auto& b) { PutU32(b, 16, static_cast<uint32_t>(b.size()) - 100); },
         errDiskRead, errDiskRead},
        {"record count far too big", [](auto& b) { PutU32(b, 12, 0xFFFFFFFFu); }, errDiskRead, errDiskRead},
        {"entry name length byte 32", [](auto& b) { b[THandArchive::EntryAt(1)] = 32; }, errRecordCorrupt,
         errRecordCorrupt},
        {"entry name length byte 255", [](auto& b) { b[THandArchive::EntryAt(2)] = 255; }, errRecordCorrupt,
         errRecordCorrupt},
    };
    for (const THeaderCase& c : cases) {
        std::vector<uint8_t> bytes = ThreeRecords().Assemble();
        c.Damage(bytes);
        TVTDb archive = Archive(WriteFile(bytes));
        EXPECT_EQ(archive.Open(), c.OpenCode) << c.What;
        if (c.OpenCode != errNone) {
            // A failed Open leaves no records behind.
            EXPECT_EQ(archive.RecordCount(), 0) << c.What;
        }
        TReadResult read = Read(archive, "cup_se");
        EXPECT_EQ(read.Code, c.ReadCode) << c.What;
        if (c.ReadCode != errNone) {
            ExpectNoData(read, c.What);
        }
    }

    // A file that does not exist is a disk error for both calls.
    TVTDb missing = Archive((Dir / "none.vtd").string());
    EXPECT_EQ(missing.Open(), errDiskRead);
    EXPECT_EQ(Read(missing, "cup_se").Code, errDiskRead);
}

TEST_F(TVTDbTest, TheSignatureToExpectCanBeChanged) {
    std::vector<uint8_t> bytes = ThreeRecords().Assemble();
    std::memcpy(bytes.data(), "RAIN", 4);
    TVTDb archive = Archive(WriteFile(bytes));
    EXPECT_EQ(archive.Open(), errVTDbSignature);
    // GetU32 reads "RAIN" back in the same byte order the reader compares in, so setting Signature
    // to it makes the file acceptable.
    archive.Signature = GetU32(bytes, 0);
    EXPECT_EQ(archive.Open(), errNone);
    EXPECT_EQ(Read(archive, "room").Code, errNone);
}

struct TRecordCase {
    const char* What;
    // Damages the record "cup_se" (index 1): its table entry at Entry, its header at Record.
    std::function<void(std::vector<uint8_t>& Bytes, size_t Entry, size_t Record)> Damage;
    int32_t Code;
};

// Cases that change only the record header fail because the header no longer matches the table
// entry. Cases that change both alike get past that check and fail later, on the size bounds, the
// read or the CRC.
TEST_F(TVTDbTest, RecordChecks) {
    const TRecordCase cases[] = {
        {"header kind differs", [](auto& b, size_t, size_t r) { PutU32(b, r + KindField, 1); },
         errRecordCorrupt},
        {"header CRC differs", [](auto& b, size_t, size_t r) { b[r + CrcField] ^= 1; }, errRecordCorrupt},
        {"header stored size differs", [](auto& b, size_t, size_t r) { b[r + StoredField] ^= 1; },
         errRecordCorrupt},
        {"header decoded size differs", [](auto& b, size_t, size_t r) { b[r + DecodedField] ^= 1; },
         errRecordCorrupt},
        {"header name in lower case", [](auto& b, size_t, size_t r) { b[r + 1] = 'c'; }, errRecordCorrupt},
        {"header name one longer", [](auto& b, size_t, size_t r) { b[r] = 7; }, errRecordCorrupt},
        {"header name length byte 200", [](auto& b, size_t, size_t r) { b[r] = 200; }, errRecordCorrupt},
        {"stored size below 64 in both",
         [](auto& b, size_t e, size_t r) {
             // The stored size counts the 64-byte record header as well as the block, so 10 cannot
             // even hold the header.
             PutU32(b, e + StoredField, 10);
             PutU32(b, r + StoredField, 10);
         },
         errRecordCorrupt},
        {"decoded size beyond what the block can hold",
         [](auto& b, size_t e, size_t r) {
             PutU32(b, e + DecodedField, 0xFFFFFF00u);
             PutU32(b, r + DecodedField, 0xFFFFFF00u);
         },
         errRecordCorrupt},
        {"record offset past the end",
         [](auto& b, size_t e, size_t) { PutU32(b, e + OffsetField, static_cast<uint32_t>(b.size()) - 10); },
         errDiskRead},
        {"block cut off by the end of the file", [](auto& b, size_t, size_t) { b.resize(b.size() - 1); },
         errDiskRead},
        {"wrong CRC in both",
         [](auto& b, size_t e, size_t r) {
             b[e + CrcField] ^= 0x80;
             b[r + CrcField] ^= 0x80;
         },
         errRecordCRC},
        {"block damaged", [](auto& b, size_t, size_t r) { b[r + 64 + 5] ^= 0xFF; }, errRecordCRC},
        {"decoded size one short in both",
         [](auto& b, size_t e, size_t r) {
             // The decoded size must be exact: one byte short or one byte over both fail on the
             // CRC.
             PutU32(b, e + DecodedField, 4999);
             PutU32(b, r + DecodedField, 4999);
         },
         errRecordCRC},
        {"decoded size one more in both",
         [](auto& b, size_t e, size_t r) {
             PutU32(b, e + DecodedField, 5001);
             PutU32(b, r + DecodedField, 5001);
         },
         errRecordCRC},
    };
    for (const TRecordCase& c : cases) {
        THandArchive hand = ThreeRecords();
        // The last record, so that cutting the file cuts its block.
        std::swap(hand.Records[1], hand.Records[2]);
        std::vector<uint8_t> bytes = hand.Assemble();
        c.Damage(bytes, THandArchive::EntryAt(2), hand.RecordAt(2));
        TVTDb archive = Archive(WriteFile(bytes));
        ASSERT_EQ(archive.Open(), errNone) << c.What;
        TReadResult read = Read(archive, "cup_se");
        EXPECT_EQ(read.Code, c.Code) << c.What;
        ExpectNoData(read, c.What);
        // Damage to one record leaves the others readable.
        EXPECT_EQ(Read(archive, "room").Code, errNone) << c.What;
    }
}

TEST_F(TVTDbTest, ReadRecordReadsTheFileAsItIsNow) {
    TVTDb archive = Archive(WriteFile(ThreeRecords().Assemble()));
    ASSERT_EQ(archive.Open(), errNone);
    THandArchive other;
    // The second WriteFile is expected to replace the file the archive already opened.
    other.Records = {ZlibRecord("cup_se", 2, Bytes("replaced"))};
    WriteFile(other.Assemble());
    // The table from Open is kept, but ReadRecord looks the name up in the file as it is now, so
    // room is no longer found.
    EXPECT_EQ(archive.RecordCount(), 3);
    EXPECT_EQ(Read(archive, "cup_se").Data, Bytes("replaced"));
    EXPECT_EQ(Read(archive, "room").Code, errRecordNotFound);
}

struct TOldRecordCase {
    uint32_t Kind;
    bool Zlib;
    int32_t Code;
};

// Before version 1.1 the kind field held the block's coding mode.
TEST_F(TVTDbTest, OldArchivesCodeEachRecordByItsKind) {
    const std::vector<uint8_t> plain = Bytes("an old sound of rain on the roof");
    // The low byte of the kind is the mode. 0 is stored, 1 is zlib, a set bit 1 makes the record
    // corrupt, and 4 decodes nothing, so it fails on the CRC.
    const TOldRecordCase cases[] = {
        {0, false, errNone},         // stored
        {1, true, errNone},          // zlib
        {0x101, true, errNone},      // only the low byte is the mode
        {2, true, errRecordCorrupt}, // bit 1: enciphered, which old archives never were
        {3, true, errRecordCorrupt}, {4, true, errRecordCRC}, // a mode nobody knows decodes nothing
    };
    for (const TOldRecordCase& c : cases) {
        THandArchive hand;
        hand.Version = 1.0f;
        hand.MinVersion = 1.0f;
        hand.Records = {{"old", c.Kind, plain, c.Zlib ? ZlibCompress(plain) : plain}};
        TVTDb archive = Archive(WriteFile(hand.Assemble()));
        ASSERT_EQ(archive.Open(), errNone) << c.Kind;
        // For old archives the kind is reported as 0, both by RecordKind and by ReadRecord.
        EXPECT_EQ(archive.RecordKind(0), 0) << c.Kind;
        TReadResult read = Read(archive, "OLD");
        EXPECT_EQ(read.Code, c.Code) << c.Kind;
        if (c.Code == errNone) {
            EXPECT_EQ(read.Data, plain) << c.Kind;
            EXPECT_EQ(read.Kind, 0) << c.Kind;
        }
    }
}

TEST_F(TVTDbTest, UpdateCreatesAnEmptyArchiveOnlyWhenThereIsNone) {
    const std::string file = (Dir / "new.vtd").string();
    TVTDb archive;
    archive.FileName = file;
    archive.OpenMode = opUpdate;
    archive.Secure = true;
    ASSERT_EQ(archive.Open(), errNone);
    EXPECT_EQ(archive.RecordCount(), 0);
    EXPECT_FLOAT_EQ(archive.Version(), 1.1f);

    // The expected empty archive is a bare 64-byte header: the signature, version 1.1 twice, zero
    // records, a table at 64, and the secure byte set because Secure was true.
    std::vector<uint8_t> expected(64, 0);
    std::memcpy(expected.data(), "VTDB", 4);
    PutF32(expected, 4, 1.1f);
    PutF32(expected, 8, 1.1f);
    PutU32(expected, 16, 64);
    expected[20] = 1;
    EXPECT_EQ(ReadFile(file), expected);

    // A second open reads what is there instead of starting over.
    const std::vector<uint8_t> full = ThreeRecords().Assemble();
    WriteFile(full, "new.vtd");
    archive.Secure = true;
    // Secure is set again to show that the existing file's clear flag wins and that the file is
    // not rewritten.
    ASSERT_EQ(archive.Open(), errNone);
    EXPECT_EQ(archive.RecordCount(), 3);
    EXPECT_FALSE(archive.Secure);
    EXPECT_EQ(ReadFile(file), full);
}

TEST_F(TVTDbTest, OverwriteAlwaysStartsAnEmptyArchive) {
    const std::string file = WriteFile(ThreeRecords().Assemble());
    TVTDb archive;
    archive.FileName = file;
    archive.OpenMode = opOverwrite;
    // opOverwrite replaces the three-record file with a 64-byte empty archive.
    ASSERT_EQ(archive.Open(), errNone);
    EXPECT_EQ(archive.RecordCount(), 0);
    EXPECT_EQ(ReadFile(file).size(), 64u);
    EXPECT_EQ(Read(archive, "room").Code, errRecordNotFound);

    archive.OpenMode = opReadOnly;
    EXPECT_EQ(archive.Open(), errNone);
    EXPECT_EQ(archive.RecordCount(), 0);
}

TEST_F(TVTDbTest, OpenFailuresOfTheModes) {
    TVTDb archive;
    archive.FileName = WriteFile(ThreeRecords().Assemble());
    archive.OpenMode = opReadOnly;
    ASSERT_EQ(archive.Open(), errNone);
    // Three is not one of the modes, so Open fails with errVTDbInit and drops the records the
    // earlier Open loaded.
    archive.OpenMode = static_cast<TOpenModes>(3);
    EXPECT_EQ(archive.Open(), errVTDbInit);
    EXPECT_EQ(archive.RecordCount(), 0);

    for (TOpenModes mode : {opOverwrite, opUpdate}) {
        archive.OpenMode = mode;
        // A folder that does not exist cannot take a new file in either writing mode.
        archive.FileName = (Dir / "no-such-folder" / "data.vtd").string();
        EXPECT_EQ(archive.Open(), errVTDbInit) << mode;
    }
}

} // namespace
