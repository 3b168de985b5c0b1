/*
 * Parses manifest text with TManifest and checks the entries it yields, the file-and-line messages
 * it gives for malformed lines, and LoadFromFile's report of a missing file.
 */
#include <gtest/gtest.h>

#include "archive/VTDbFormat.h"
#include "tools/Manifest.h"

namespace {

TEST(ManifestTest, ReadsEveryKindOfLine) {
    // Covers comment and blank lines, a CRLF ending, tab separators, an absolute source and a last
    // line without a newline; four lines make entries.
    const std::string text = "# the records of the test archive\n"
                             "\n"
                             "room    image  pictures/room.png  0 0 shared\r\n"
                             "  # indented comment\n"
                             "drop\timage\tpictures/drop.png\t32\t48\town\n"
                             "FONT    font   /abs/font.fnt\n"
                             "cup_se  file   sounds/cup.wav";
    TManifest manifest;
    // The second argument is the directory relative sources are joined to, the third the name used
    // in messages.
    ASSERT_TRUE(manifest.Parse(text, "/data/assets", "manifest")) << manifest.Error;
    ASSERT_EQ(manifest.Entries.size(), 4u);

    const TManifestEntry& room = manifest.Entries[0];
    EXPECT_EQ(room.Name, "room");
    EXPECT_EQ(room.Kind, VTDbKindImage);
    EXPECT_EQ(room.SourcePath, std::filesystem::path("/data/assets/pictures/room.png"));
    EXPECT_EQ(room.PatternWidth, 0);
    EXPECT_FALSE(room.OwnTextures);
    EXPECT_EQ(room.Line, 3);

    const TManifestEntry& drop = manifest.Entries[1];
    EXPECT_EQ(drop.PatternWidth, 32);
    EXPECT_EQ(drop.PatternHeight, 48);
    EXPECT_TRUE(drop.OwnTextures);

    EXPECT_EQ(manifest.Entries[2].Kind, VTDbKindFont);
    EXPECT_EQ(manifest.Entries[2].SourcePath, std::filesystem::path("/abs/font.fnt"));
    EXPECT_EQ(manifest.Entries[3].Kind, VTDbKindFile);
    // Source keeps the text as written, while SourcePath holds the joined path.
    EXPECT_EQ(manifest.Entries[3].Source, "sounds/cup.wav");
}

struct TBadManifestCase {
    std::string Line;
    std::string Message;
};

TEST(ManifestTest, ReportsTheLineAndWhatIsWrong) {
    const TBadManifestCase cases[] = {
        {"rain", "kind must be"},
        {"rain sound rain.wav", "kind must be"},
        {"rain file", "a file line is"},
        {"rain file a.wav extra", "a file line is"},
        {"room image room.png 0 0", "an image line is"},
        {"room image room.png -1 0 own", "whole numbers"},
        {"room image room.png 16 x own", "whole numbers"},
        {"room image room.png 16 16 yes", "own or shared"},
        {std::string(32, 'n') + " file a.wav", "1 to 31 printable"},
        {"Cup_SE file other.wav", "already on line 1"},
    };
    for (const TBadManifestCase& c : cases) {
        TManifest manifest;
        // Each bad line follows one good line, so its message must begin with "assets/manifest:2:
        // ".
        EXPECT_FALSE(manifest.Parse("cup_se file cup.wav\n" + c.Line + "\n", "", "assets/manifest"))
            << c.Line;
        EXPECT_EQ(manifest.Error.rfind("assets/manifest:2: ", 0), 0u) << manifest.Error;
        EXPECT_NE(manifest.Error.find(c.Message), std::string::npos) << manifest.Error;
        // A failed parse keeps no entries, not even the good first line.
        EXPECT_TRUE(manifest.Entries.empty());
    }
}

TEST(ManifestTest, AMissingManifestIsAnError) {
    TManifest manifest;
    EXPECT_FALSE(manifest.LoadFromFile("/nonexistent/manifest"));
    EXPECT_NE(manifest.Error.find("/nonexistent/manifest"), std::string::npos);
    EXPECT_TRUE(manifest.ReadFailed);
}

} // namespace
