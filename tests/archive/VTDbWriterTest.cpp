/*
 * Writes archives with TVTDbWriter and reads them back with TVTDb, record by record, both plain
 * and secure. It also checks the enciphered block by hand with the zlib and Blowfish helpers, the
 * names the writer refuses, and what a failed save leaves on disk.
 */
#include <gtest/gtest.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "tests/archive/ArchiveFixture.h"

namespace {

class TVTDbWriterTest : public TArchiveFixture {};

struct TWrittenRecord {
    std::string Name;
    int32_t Kind;
    std::vector<uint8_t> Data;
};

TEST_F(TVTDbWriterTest, WrittenArchivesReadBackRecordForRecord) {
    // A byte pattern that zlib cannot shrink much, so the record takes many cipher blocks.
    std::vector<uint8_t> noise(20000);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    }
    const std::vector<TWrittenRecord> records = {
        {"room", 1, Bytes("AGFX....")},
        {"cup_se", 2, noise},
        {"empty", 2, {}},
        {"FONT", 3, Bytes("FNT2")},
        {std::string(31, 'x'), 7, Bytes("kinds we do not know are kept as they are")},
    };
    // Plain, secure with a three-character password, and secure with an empty one, which gives a
    // key of four zero bytes.
    for (const auto& [secure, password] :
         {std::pair{false, ""}, std::pair{true, "abc"}, std::pair{true, ""}}) {
        TVTDbWriter writer;
        writer.Secure = secure;
        writer.Password = password;
        for (const TWrittenRecord& record : records) {
            ASSERT_EQ(writer.AddRecord(record.Name, record.Kind, record.Data), errNone);
        }
        const std::string file = (Dir / "out.vtd").string();
        ASSERT_EQ(writer.SaveToFile(file), errNone);
        // SaveToFile leaves no .tmp file behind once it succeeds.
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

        TVTDb archive;
        archive.FileName = file;
        archive.Password = password;
        ASSERT_EQ(archive.Open(), errNone);
        EXPECT_EQ(archive.Secure, secure);
        ASSERT_EQ(archive.RecordCount(), static_cast<int32_t>(records.size()));
        for (int32_t i = 0; i < archive.RecordCount(); ++i) {
            const TWrittenRecord& record = records[i];
            EXPECT_EQ(archive.RecordName(i), record.Name);
            EXPECT_EQ(archive.RecordKind(i), record.Kind);
            std::vector<uint8_t> data;
            int32_t kind = 0;
            uint32_t size = 0;
            ASSERT_EQ(archive.ReadRecord(record.Name, data, kind, size), errNone) << record.Name;
            EXPECT_EQ(data, record.Data) << record.Name;
            EXPECT_EQ(kind, record.Kind);
        }
    }
}

TEST_F(TVTDbWriterTest, SecureArchivesAreReallyEnciphered) {
    const std::vector<uint8_t> plain = Bytes("nobody should find this text in the file");
    TVTDbWriter writer;
    writer.Secure = true;
    writer.Password = "abc";
    ASSERT_EQ(writer.AddRecord("secret", 2, plain), errNone);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(writer.SaveToMemory(bytes), errNone);
    EXPECT_EQ(bytes[20], 1);

    // The block is the zlib stream of the data under Blowfish-CBC, nothing else.
    const size_t stored = GetU32(bytes, 64 + StoredField);
    std::vector<uint8_t> block(bytes.begin() + 128, bytes.begin() + 64 + static_cast<std::ptrdiff_t>(stored));
    // "abc" padded with a zero is the key the password should give. ZlibInflate gets the plain
    // size as the room it may fill.
    EXPECT_EQ(ZlibInflate(BlowfishCbc(block, {'a', 'b', 'c', 0}, false), plain.size()), plain);
}

TEST_F(TVTDbWriterTest, RefusesNamesItCannotStoreFaithfully) {
    TVTDbWriter writer;
    EXPECT_EQ(writer.AddRecord("rain", 2, Bytes("1")), errNone);
    // Names clash without regard to case.
    EXPECT_EQ(writer.AddRecord("RAIN", 2, Bytes("2")), errRecordExists);
    EXPECT_EQ(writer.AddRecord("", 2, Bytes("3")), errInvalidCall);
    EXPECT_EQ(writer.AddRecord(std::string(32, 'a'), 2, Bytes("4")), errInvalidCall);
    // A null pointer with a nonzero length is refused, and none of the refused records is counted.
    EXPECT_EQ(writer.AddRecord("null", 2, nullptr, 4), errInvalidCall);
    EXPECT_EQ(writer.RecordCount(), 1);
}

TEST_F(TVTDbWriterTest, AFailedSaveLeavesTheOldFileAlone) {
    TVTDbWriter writer;
    ASSERT_EQ(writer.AddRecord("rain", 2, Bytes("drops")), errNone);
    EXPECT_EQ(writer.SaveToFile((Dir / "missing" / "out.vtd").string()), errVTDbInit);

    // A folder in the way of the rename: the write fails and nothing is left behind.
    std::filesystem::create_directories(Dir / "busy.vtd" / "inside");
    EXPECT_EQ(writer.SaveToFile((Dir / "busy.vtd").string()), errDiskWrite);
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "busy.vtd" / "inside"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "busy.vtd.tmp"));
}

} // namespace
