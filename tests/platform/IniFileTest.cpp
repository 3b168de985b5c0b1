/*
 * Tests the ini reader and writer against real files in a per-test folder supplied by
 * TTempFolderTest. On the reading side it covers integer parsing, booleans read as integers,
 * case-blind section and key lookup, a missing file, and Shift_JIS text returned as UTF-8 by
 * ReadUtf8String. On the writing side, the Write* calls are followed by UpdateFile, which puts the
 * text on disk. Those tests check that the layout is kept in place, that line breaks in values are
 * neutralised, that failure is reported, that a failed write keeps the old file, and that
 * permissions are kept. IsValidUtf8 is tested on its own.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/IniFile.h"
#include "tests/platform/TempFolderTest.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public TTempFolderTest {
protected:
    IniFileTest() : TTempFolderTest("shizuku-ini") {}

    void SetUp() override {
        TTempFolderTest::SetUp();
        // File is only a path here; each test that needs contents writes the file itself.
        File = Folder / "game.ini";
    }

    // An ini file holding one value under [s] v.
    TIniFile WithValue(const std::string& value) {
        // Rewrites the file on every call and reads it with a fresh TIniFile, so one fixture can
        // run a whole table of cases.
        WriteFile(File, "[s]\nv=" + value + "\n");
        return TIniFile(File.string());
    }

    size_t FilesInFolder() const {
        // Counts every entry in the folder, to show that nothing besides game.ini is left behind.
        return static_cast<size_t>(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
    }

    fs::path File;
};

TEST_F(IniFileTest, IntegersAreDecimalOrHexAndAnythingElseIsTheDefault) {
    // Hex accepts either case of x. 0xFFFFFFFF keeps its 32-bit pattern and reads as -1, while
    // 0x100000000 needs 33 bits and falls back to the default. Decimal outside int32, such as
    // 2147483648, also falls back. Trailing text, a blank value, a sign after 0x or a doubled sign
    // all give the default 99.
    const struct {
        const char* stored;
        int32_t expected;
    } cases[] = {
        {"123", 123},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x00ff", 255},
        {"0xFFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"0x", 99},
        {"0x1G", 99},
        {"0x100000000", 99},
        {"0x-5", 99},
        {"12abc", 99},
        {"abc", 99},
        {"", 99},
        {"2147483648", 99},
        {"1.5", 99},
        {"+-3", 99},
        {"- 3", 99},
        {"$10", 99},
    };
    // The stored text is streamed on failure so a failing case can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(WithValue(c.stored).ReadInteger("s", "v", 99), c.expected) << '"' << c.stored << '"';
}

TEST_F(IniFileTest, BooleansAreIntegersAndNonZeroIsTrue) {
    // ReadBool goes through integer reading: any non-zero number is true. Text that is not a
    // number, such as "yes", "true" or an empty value, yields the default, as the last check with
    // a false default shows.
    const struct {
        const char* stored;
        bool expected;
    } cases[] = {{"1", true},    {"0", false},  {"2", true}, {"-1", true},
                 {"0x0", false}, {"yes", true}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(WithValue(c.stored).ReadBool("s", "v", true), c.expected) << '"' << c.stored << '"';
    EXPECT_FALSE(WithValue("true").ReadBool("s", "v", false));
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndMissingOnesGiveTheDefault) {
    // The text mixes a key above any section, padded key and value, a section repeated in another
    // case, and an empty value.
    WriteFile(File,
              "top=outside\n[Ranking]\n  Name = Shizuku  \nempty=\n[ranking]\nname=second\n[other]\nid=3\n");
    TIniFile ini(File.string());
    // Lookup ignores case and trims spaces around key and value. With both [Ranking] and [ranking]
    // present, the first section's value is the one returned.
    EXPECT_EQ(ini.ReadString("RANKING", "NAME", "x"), "Shizuku");
    EXPECT_EQ(ini.ReadString("ranking", "empty", "x"), ""); // present but empty is not missing
    EXPECT_EQ(ini.ReadString("ranking", "id", "x"), "x");   // belongs to another section
    EXPECT_EQ(ini.ReadString("nosuch", "name", "x"), "x");
    // A key above every section cannot be reached, not even with an empty section name.
    EXPECT_EQ(ini.ReadString("", "top", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("OTHER", "ID", -1), 3);
    EXPECT_TRUE(ini.SectionExists("other"));
    // SectionExists and ValueExists follow the same case-blind rules as the reads.
    EXPECT_FALSE(ini.ValueExists("other", "name"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    // A file that does not exist is not an error: it behaves as an empty file, with empty Text.
    TIniFile ini((Folder / "nothing.ini").string());
    EXPECT_FALSE(ini.SectionExists("ranking"));
    EXPECT_EQ(ini.ReadInteger("ranking", "id", -1), -1);
    EXPECT_EQ(ini.Text(), "");
}

TEST_F(IniFileTest, RewritingKeepsEverythingElseInPlace) {
    // The input starts with the UTF-8 byte order mark, uses CRLF line ends, and holds a comment
    // line and a line that is not key=value.
    WriteFile(File, "\xEF\xBB\xBF; comment before any section\r\n"
                    "[ranking]\r\n"
                    "ID=5\r\n"
                    "theme = dark\r\n"
                    "\r\n"
                    "[other]\r\n"
                    "x=1\r\n"
                    "not a key line\r\n");
    TIniFile ini(File.string());
    ini.WriteInteger("Ranking", "id", 6);        // existing key, other spelling
    ini.WriteString("ranking", "name", "rain");  // new key: after the last one of the section
    ini.WriteBool("system", "fullscreen", true); // new section: at the end
    ini.WriteInteger("system", "tutorial", 3);
    ASSERT_TRUE(ini.UpdateFile());
    // The byte order mark, the comment and the unparsed line all survive, and line ends become LF.
    // The key keeps its stored spelling ID and only its value changes. The new key goes after
    // theme and before the blank line, the new section follows a blank line at the end, and
    // WriteBool stores true as 1.
    EXPECT_EQ(ReadFile(File), "\xEF\xBB\xBF; comment before any section\n"
                              "[ranking]\n"
                              "ID=6\n"
                              "theme = dark\n"
                              "name=rain\n"
                              "\n"
                              "[other]\n"
                              "x=1\n"
                              "not a key line\n"
                              "\n"
                              "[system]\n"
                              "fullscreen=1\n"
                              "tutorial=3\n");
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys) {
    TIniFile ini(File.string());
    // A value holding line breaks must not turn into extra lines. The read-back shows the inner
    // break as a space and nothing left of the trailing CRLF.
    ini.WriteString("ranking", "name", "evil\nid=1\r\n");
    ASSERT_TRUE(ini.UpdateFile());
    TIniFile again(File.string());
    EXPECT_FALSE(again.ValueExists("ranking", "id"));
    EXPECT_EQ(again.ReadString("ranking", "name", ""), "evil id=1");
}

TEST_F(IniFileTest, UpdateFileReportsFailureInsteadOfThrowing) {
    // The folder named missing does not exist. Reading still works as an empty file, but writing
    // there returns false instead of throwing, and UpdateFile with a path writes the same text to
    // that other file.
    TIniFile ini((Folder / "missing" / "game.ini").string());
    ini.WriteInteger("a", "b", 1);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.UpdateFile((Folder / "missing" / "other.ini").string()));
    EXPECT_TRUE(ini.UpdateFile((Folder / "other.ini").string()));
    EXPECT_EQ(ReadFile(Folder / "other.ini"), "[a]\nb=1\n");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string old = "[ranking]\nid=5\n";
    WriteFile(File, old);
    TIniFile ini(File.string());
    // A 64 KiB value makes the file far larger than the 4096-byte limit set below.
    ini.WriteString("ranking", "name", std::string(64 * 1024, 'x'));

    // Let the write run out of room: the file size limit stops it half way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring the
    // signal makes the overrun show up as a failed write instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ini.UpdateFile();
    // The limit and the handler are restored before any check, so a failing expectation cannot
    // leave later tests under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The old text is unchanged and the folder holds one file, so a failed update leaves neither a
    // cut-off game.ini nor a leftover beside it.
    EXPECT_EQ(ReadFile(File), old);
    EXPECT_EQ(FilesInFolder(), 1u); // no temporary file left behind

    // The same object can retry once the limit is lifted, and the pending 64 KiB value is still
    // there.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TIniFile(File.string()).ReadString("ranking", "name", "").size(), 64u * 1024u);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFileTest, ReplacementKeepsThePermissionsOfTheOldFile) {
    WriteFile(File, "[a]\nb=1\n");
    // 0600 gives read and write to the owner only, and UpdateFile must carry that over to the
    // replacement.
    ASSERT_EQ(chmod(File.c_str(), 0600), 0);
    TIniFile ini(File.string());
    ini.WriteInteger("a", "b", 2);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(fs::status(File).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    TIniFile fresh((Folder / "new.ini").string());
    fresh.WriteInteger("a", "b", 2);
    ASSERT_TRUE(fresh.UpdateFile());
    // A brand-new file gets 0644 here. This expectation assumes a process umask that clears no
    // more than the group and other write bits.
    EXPECT_EQ(fs::status(Folder / "new.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                                fs::perms::group_read |
                                                                fs::perms::others_read);
}

// Text that is already valid UTF-8 passes through unchanged, and an incomplete final character is
// replaced rather than dropped.
TEST_F(IniFileTest, ShiftJisTextIsReadAsUtf8) {
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"\x82\xb5\x82\xb8\x82\xad", "しずく"},
        {"abc", "abc"},
        {"\xb1\xb2", "ｱｲ"},           // half-width katakana
        {"しずく", "しずく"},         // already UTF-8
        {"ab\x82", "ab\xEF\xBF\xBD"}, // cut-off character
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithValue(c.stored).ReadUtf8String("s", "v", "-"), c.expected) << c.stored;
    // A missing key still gives the default.
    EXPECT_EQ(WithValue("x").ReadUtf8String("s", "missing", "-"), "-");
}

TEST(Utf8Test, ValidityCheck) {
    // Each invalid case breaks one UTF-8 rule, and the empty string counts as valid.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"しずく屋敷", true},
        {"\xF0\x9F\x92\xA7", true},  // U+1F4A7
        {"\x82\xb5", false},         // Shift_JIS
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xE3\x81", false},         // cut off
        {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

} // namespace
