/*
 * Tests how the game's settings file is loaded and saved. Each fixture test gets a program folder
 * and a fallback folder under a fresh temporary folder. Tests may change the Location fields
 * before calling LoadSettings and SaveSettings. The cases cover defaults on first start, round
 * trips, hand-edited values, the serial that guards the best time, unknown sections and keys kept
 * in place, Shift JIS names, and the switch to the fallback folder. The last two tests check how
 * the file name and the fallback folder are derived from the executable and the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/GlobalData.h"
#include "global/Settings.h"
#include "tests/platform/TempFolderTest.h"

namespace fs = std::filesystem;

namespace {

// A program folder and a fallback folder (not created yet) under a fresh temporary folder.
class SettingsTest : public TTempFolderTest {
protected:
    SettingsTest() : TTempFolderTest("shizuku-settings") {}

    void SetUp() override {
        TTempFolderTest::SetUp();
        // If the base SetUp failed, Folder may not exist, so nothing more is built beneath it.
        if (HasFatalFailure())
            return;
        fs::create_directories(Folder / "bin");
        // Both folders are kept as strings ending in a slash. Only bin is created, so the fallback
        // folder stays absent unless a save has to use it.
        Location = {(Folder / "bin").string() + "/", (Folder / "config" / "shizuku").string() + "/",
                    "shizuku.ini"};
    }

    // fs::path joins the slash-terminated folder and the file name without doubling the separator.
    fs::path ProgramFile() const { return fs::path(Location.ProgramFolder) / Location.FileName; }
    fs::path FallbackFile() const { return fs::path(Location.FallbackFolder) / Location.FileName; }

    TSettingsLocation Location;
};

// With no file in either folder, every field keeps its default. The first save writes only the
// program folder copy.
TEST_F(SettingsTest, FirstStartTakesEveryDefaultAndWritesAllSevenKeysInOrder) {
    TGlobalData data;
    LoadSettings(data, Location);
    EXPECT_EQ(data.Id, -1);
    EXPECT_EQ(data.Name, "");
    EXPECT_EQ(data.BestTime, 0);
    EXPECT_EQ(data.Serial.size(), 13u);
    EXPECT_TRUE(data.CheckSerial());
    EXPECT_TRUE(data.Success);
    EXPECT_FALSE(data.FullScreen);
    EXPECT_EQ(data.Tutorial, 0);

    ASSERT_TRUE(SaveSettings(data, Location));
    // Keys come out in a fixed order, with a blank line between the ranking and system sections.
    EXPECT_EQ(ReadFile(ProgramFile()), "[ranking]\nid=-1\nname=\nbesttime=0\nserial=" + data.Serial +
                                           "\nsuccess=1\n\n[system]\nfullscreen=0\ntutorial=0\n");
    EXPECT_FALSE(fs::exists(FallbackFile()));
}

TEST_F(SettingsTest, SavedSettingsComeBack) {
    TGlobalData data;
    data.Id = 4711;
    data.Name = "しずく太郎";
    // SetBestTime is used instead of assigning BestTime, so the serial written beside the time
    // still passes CheckSerial after the reload.
    data.SetBestTime(98765);
    data.Success = false;
    data.FullScreen = true;
    data.Tutorial = 3;
    ASSERT_TRUE(SaveSettings(data, Location));

    TGlobalData again;
    LoadSettings(again, Location);
    EXPECT_EQ(again.Id, 4711);
    EXPECT_EQ(again.Name, "しずく太郎");
    EXPECT_EQ(again.BestTime, 98765);
    EXPECT_EQ(again.Serial, data.Serial);
    EXPECT_TRUE(again.CheckSerial());
    EXPECT_FALSE(again.Success);
    EXPECT_TRUE(again.FullScreen);
    EXPECT_EQ(again.Tutorial, 3);
}

TEST_F(SettingsTest, HandEditedValuesReadAsTheFormatSays) {
    // Section names and keys match regardless of case. CRLF line ends and spaces around the equals
    // sign are accepted, and 0x or 0X marks a hexadecimal number.
    WriteFile(ProgramFile(), "[Ranking]\r\n"
                             "ID = 0x1F\r\n"
                             "besttime=12ab\r\n"
                             "success=0\r\n"
                             "[SYSTEM]\r\n"
                             "fullscreen=2\r\n"
                             "tutorial=0X3\r\n");
    TGlobalData data;
    LoadSettings(data, Location);
    // 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(data.Id, 31);
    EXPECT_EQ(data.BestTime, 0); // not a number: the default
    EXPECT_FALSE(data.Success);
    EXPECT_TRUE(data.FullScreen); // any non-zero value
    EXPECT_EQ(data.Tutorial, 3);
}

TEST_F(SettingsTest, MissingSerialGetsACodeThatPasses) {
    // With no serial key, loading makes one that passes for the best time that was read, 123456
    // here.
    WriteFile(ProgramFile(), "[ranking]\nid=12\nbesttime=123456\n");
    TGlobalData data;
    LoadSettings(data, Location);
    EXPECT_EQ(data.BestTime, 123456);
    EXPECT_EQ(data.Serial.size(), 13u);
    EXPECT_TRUE(data.CheckSerial());
}

TEST_F(SettingsTest, EditedBestTimeFailsTheStoredCode) {
    TGlobalData data;
    data.Id = -1;
    data.SetBestTime(3000);
    ASSERT_TRUE(SaveSettings(data, Location));
    std::string text = ReadFile(ProgramFile());
    // "besttime=3000" is 13 characters: 8 for the key, 1 for the equals sign and 4 for the digits.
    // Only the time changes, and the serial line stays as saved.
    text.replace(text.find("besttime=3000"), 13, "besttime=9000");
    WriteFile(ProgramFile(), text);

    TGlobalData edited;
    LoadSettings(edited, Location);
    EXPECT_EQ(edited.BestTime, 9000);
    EXPECT_EQ(edited.Serial, data.Serial);
    // The edited time and the old serial both load, but they no longer match, so the check fails.
    EXPECT_FALSE(edited.CheckSerial());
}

TEST_F(SettingsTest, UnknownSectionsAndKeysSurviveASave) {
    WriteFile(ProgramFile(), "; written by hand\n"
                             "[ranking]\n"
                             "color=blue\n"
                             "id=5\n"
                             "\n"
                             "[sound]\n"
                             "volume=80\n");
    TGlobalData data;
    LoadSettings(data, Location);
    data.Tutorial = 1;
    ASSERT_TRUE(SaveSettings(data, Location));
    // The comment line, the unknown key and the unknown section stay where they were. Missing
    // ranking keys are added after the existing ones, and the absent system section is added at
    // the end after a blank line.
    EXPECT_EQ(ReadFile(ProgramFile()), "; written by hand\n"
                                       "[ranking]\n"
                                       "color=blue\n"
                                       "id=5\n"
                                       "name=\n"
                                       "besttime=0\n"
                                       "serial=" +
                                           data.Serial +
                                           "\n"
                                           "success=1\n"
                                           "\n"
                                           "[sound]\n"
                                           "volume=80\n"
                                           "\n"
                                           "[system]\n"
                                           "fullscreen=0\n"
                                           "tutorial=1\n");
}

TEST_F(SettingsTest, NameStoredAsShiftJisIsReadAsUtf8) {
    // The name's bytes are in Shift JIS. Loading turns them into UTF-8, and saving writes the
    // UTF-8 form.
    WriteFile(ProgramFile(), "[ranking]\nname=\x82\xb5\x82\xb8\x82\xad\n");
    TGlobalData data;
    LoadSettings(data, Location);
    EXPECT_EQ(data.Name, "しずく");
    ASSERT_TRUE(SaveSettings(data, Location));
    EXPECT_NE(ReadFile(ProgramFile()).find("name=しずく\n"), std::string::npos);
}

TEST_F(SettingsTest, UnwritableProgramFolderFallsBackAndIsReadFromThereLater) {
    // A plain file where the folder should be: no one, not even root, can write beneath it.
    WriteFile(Folder / "notafolder", "");
    // Creating the program folder path fails because a plain file already holds that name.
    Location.ProgramFolder = (Folder / "notafolder").string() + "/";

    TGlobalData data;
    LoadSettings(data, Location);
    data.Id = 77;
    ASSERT_TRUE(SaveSettings(data, Location));
    // The failed save goes to the fallback folder instead, and SaveSettings still reports success.
    ASSERT_TRUE(fs::exists(FallbackFile()));

    // Later starts read the fallback copy first, and keep writing it, even once the program
    // folder can be written.
    Location.ProgramFolder = (Folder / "bin").string() + "/";
    WriteFile(ProgramFile(), "[ranking]\nid=1\n");
    // Once the fallback file exists, it is preferred for reading, even though the program folder
    // now holds its own file with id=1.
    EXPECT_EQ(SettingsReadPath(Location), FallbackFile().string());
    TGlobalData later;
    LoadSettings(later, Location);
    EXPECT_EQ(later.Id, 77);
    later.Id = 78;
    ASSERT_TRUE(SaveSettings(later, Location));
    // The program folder's file is left exactly as it was written by hand.
    EXPECT_EQ(ReadFile(ProgramFile()), "[ranking]\nid=1\n");
    TGlobalData third;
    LoadSettings(third, Location);
    EXPECT_EQ(third.Id, 78);
}

TEST_F(SettingsTest, SaveReportsFailureWhenNothingCanBeWritten) {
    WriteFile(Folder / "notafolder", "");
    Location.ProgramFolder = (Folder / "notafolder").string() + "/";
    // The fallback folder sits beneath the same plain file, so it cannot be created either.
    Location.FallbackFolder = (Folder / "notafolder" / "shizuku").string() + "/";
    TGlobalData data;
    LoadSettings(data, Location);
    EXPECT_FALSE(SaveSettings(data, Location));

    // An empty fallback folder leaves nowhere else to try.
    Location.FallbackFolder.clear();
    EXPECT_FALSE(SaveSettings(data, Location));
}

TEST(SettingsLocationTest, FileIsNamedAfterTheExecutable) {
    const struct {
        const char* exe;
        const char* ini;
    } cases[] = {{"shizuku", "shizuku.ini"}, {"game.exe", "game.ini"}, {"a.b.c", "a.b.ini"}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFileName(c.exe), c.ini);

    TGlobalData data;
    const TSettingsLocation location = DefaultSettingsLocation(data);
    EXPECT_EQ(location.ProgramFolder, data.ExePath);
    EXPECT_EQ(location.FileName, SettingsFileName(data.ExeName));
}

TEST(SettingsLocationTest, FallbackFolderFollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied now because a later setenv may invalidate the pointers returned by
    // getenv.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
    EXPECT_EQ(SettingsFallbackFolder(), "/xdg/conf/shizuku/");
    setenv("XDG_CONFIG_HOME", "relative/conf", 1); // not a valid base folder
    // A relative XDG_CONFIG_HOME is ignored, and the folder is built from HOME plus .config.
    EXPECT_EQ(SettingsFallbackFolder(), "/home/player/.config/shizuku/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFallbackFolder(), "/home/player/.config/shizuku/");

    // XDG_CONFIG_HOME needs no else branch, since it was unset just above.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
