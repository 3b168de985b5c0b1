/*
 * Checks the folder-browsing model behind the file dialog against a small folder tree that SetUp
 * builds fresh for each test in the system temp folder. Each test builds a TFileDialogModel from a
 * filter string, a save flag, a start folder and a suggested name. It then drives the model with
 * SetFilterIndex, ChangeDirectory, GoUp and Accept, setting FileName before each Accept, and reads
 * back Directory, Entries and ErrorText. The free helpers ParentDirectory and JoinPath are checked
 * on their own with plain strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/FileDialogModel.h"

namespace fs = std::filesystem;

namespace {

// Pipe-separated pairs of description and pattern: index 0 keeps *.rrp and index 1 keeps *.*. With
// only two pairs, indices 0 and 1 are the valid ones.
const char* ReplayFilter = "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*";

// A small folder tree: files of both kinds, sub-folders, a hidden file.
class FileDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name give each test its own folder, so tests and runs do not
        // share files.
        Root = fs::temp_directory_path() / ("shizuku-dialog-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run before the tree is built.
        fs::remove_all(Root);
        fs::create_directories(Root / "zeta");
        fs::create_directories(Root / "alpha");
        fs::create_directories(Root / "リプレイ");
        // .hidden.rrp matches the pattern but must never be listed, a.RRP checks that matching
        // ignores case, and notes.txt shows only under the all-files filter.
        for (const char* name : {"b.rrp", "a.RRP", "notes.txt", ".hidden.rrp", "リプレイ/雨.rrp"})
            std::ofstream(Root / name) << "x";
    }
    void TearDown() override { fs::remove_all(Root); }

    // Folders get a leading slash, so one vector comparison checks both the order and the kind of
    // every entry.
    static std::vector<std::string> Names(const TFileDialogModel& model) {
        std::vector<std::string> names;
        for (const auto& e : model.Entries())
            names.push_back((e.IsDirectory ? "/" : "") + e.Name);
        return names;
    }

    fs::path Root;
};

TEST_F(FileDialogModelTest, ListsFoldersFirstThenFilesTheFilterLetsThrough) {
    TFileDialogModel model(ReplayFilter, false, Root.string(), "");
    EXPECT_EQ(model.Directory(), Root.string());
    // Folders come first in name order, then files. The Japanese folder name sorts after the ASCII
    // ones, and files inside sub-folders are not listed.
    EXPECT_EQ(Names(model), (std::vector<std::string>{"/alpha", "/zeta", "/リプレイ", "a.RRP", "b.rrp"}));
    model.SetFilterIndex(1);
    EXPECT_EQ(Names(model),
              (std::vector<std::string>{"/alpha", "/zeta", "/リプレイ", "a.RRP", "b.rrp", "notes.txt"}));
    model.SetFilterIndex(7); // out of range: ignored
    EXPECT_EQ(model.FilterIndex(), 1);
}

TEST_F(FileDialogModelTest, WalksFolders) {
    TFileDialogModel model(ReplayFilter, false, Root.string(), "");
    // ChangeDirectory takes a name relative to the current folder and refreshes the listing. It
    // returns false for a missing name or a file and stays where it was, which is why GoUp then
    // lands back on Root.
    ASSERT_TRUE(model.ChangeDirectory("リプレイ"));
    EXPECT_EQ(model.Directory(), (Root / "リプレイ").string());
    EXPECT_EQ(Names(model), std::vector<std::string>{"雨.rrp"});
    EXPECT_FALSE(model.ChangeDirectory("missing"));
    EXPECT_FALSE(model.ChangeDirectory("雨.rrp"));
    ASSERT_TRUE(model.GoUp());
    EXPECT_EQ(model.Directory(), Root.string());
    // ParentDirectory stops at the root and ignores a trailing slash, so "/tmp/a/" gives "/tmp".
    EXPECT_EQ(ParentDirectory("/"), "/");
    EXPECT_EQ(ParentDirectory("/tmp"), "/");
    EXPECT_EQ(ParentDirectory("/tmp/a/"), "/tmp");
}

TEST_F(FileDialogModelTest, OpenAcceptsOnlyExistingFiles) {
    TFileDialogModel model(ReplayFilter, false, Root.string(), "");
    std::string chosen;
    model.FileName = "";
    // An empty name is rejected. A missing file is rejected with error text, and chosen is left
    // untouched.
    EXPECT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Rejected);
    model.FileName = "missing.rrp";
    EXPECT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Rejected);
    EXPECT_FALSE(model.ErrorText().empty());
    EXPECT_TRUE(chosen.empty());

    model.FileName = "b.rrp";
    // On success Accept writes the full path into chosen and clears the earlier error.
    ASSERT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Accepted);
    EXPECT_EQ(chosen, (Root / "b.rrp").string());
    EXPECT_TRUE(model.ErrorText().empty());

    // A typed folder name opens the folder; a relative path into it picks the file.
    model.FileName = "リプレイ";
    EXPECT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Navigated);
    EXPECT_EQ(model.Directory(), (Root / "リプレイ").string());
    EXPECT_TRUE(model.FileName.empty());
    // Relative names resolve against the folder now shown, so ".." steps from リプレイ back to Root.
    model.FileName = "../a.RRP";
    ASSERT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Accepted);
    EXPECT_EQ(chosen, (Root / "a.RRP").string());
    model.FileName = (Root / "notes.txt").string(); // absolute names stand alone
    ASSERT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Accepted);
    EXPECT_EQ(chosen, (Root / "notes.txt").string());
}

TEST_F(FileDialogModelTest, SaveAcceptsNewNamesInExistingFolders) {
    TFileDialogModel model(ReplayFilter, true, Root.string(), "");
    std::string chosen;
    // In save mode a name that does not exist yet is accepted as long as its folder exists. That
    // is why the missing sub-folder below makes the last case fail.
    model.FileName = "game"; // the caller adds the extension
    ASSERT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Accepted);
    EXPECT_EQ(chosen, (Root / "game").string());
    model.FileName = "b.rrp"; // an existing file may be replaced
    ASSERT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Accepted);
    model.FileName = "missing/game.rrp";
    EXPECT_EQ(model.Accept(chosen), TFileDialogModel::TAcceptResult::Rejected);
}

TEST_F(FileDialogModelTest, SuggestedNameChoosesTheStartingFolder) {
    // A start folder different from Root shows that the suggestion, not the start folder, decides
    // where the dialog opens.
    const std::string elsewhere = fs::temp_directory_path().string();
    // A path whose folder exists opens there, with the bare name in the field.
    TFileDialogModel inFolder(ReplayFilter, true, elsewhere, (Root / "リプレイ" / "new.rrp").string());
    EXPECT_EQ(inFolder.Directory(), (Root / "リプレイ").string());
    EXPECT_EQ(inFolder.FileName, "new.rrp");
    // A bare name opens in the start folder.
    TFileDialogModel bare(ReplayFilter, true, Root.string(), "new.rrp");
    EXPECT_EQ(bare.Directory(), Root.string());
    EXPECT_EQ(bare.FileName, "new.rrp");
    // A folder as the suggestion opens that folder with an empty name.
    TFileDialogModel folder(ReplayFilter, false, elsewhere, (Root / "alpha").string());
    EXPECT_EQ(folder.Directory(), (Root / "alpha").string());
    EXPECT_TRUE(folder.FileName.empty());
    // A start folder that is gone falls back to the current directory.
    TFileDialogModel gone(ReplayFilter, false, (Root / "gone").string(), "");
    // The expected folder is the working directory passed through lexically_normal.
    EXPECT_EQ(gone.Directory(), fs::current_path().lexically_normal().string());
}

TEST_F(FileDialogModelTest, UnreadableFolderSaysSo) {
    // Root ignores permission bits, so the locked folder would still be readable and the test
    // would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    fs::create_directories(Root / "locked");
    fs::permissions(Root / "locked", fs::perms::none);
    TFileDialogModel model(ReplayFilter, false, Root.string(), "");
    // Entering the folder still succeeds. The failure shows up as an empty listing plus error
    // text, not as a false return.
    EXPECT_TRUE(model.ChangeDirectory("locked"));
    EXPECT_TRUE(model.Entries().empty());
    EXPECT_FALSE(model.ErrorText().empty());
    // Restores access so TearDown's remove_all can delete the folder.
    fs::permissions(Root / "locked", fs::perms::owner_all);
}

TEST(FileDialogPaths, JoinPath) {
    // JoinPath avoids a doubled slash, lets an absolute second part replace the first, and returns
    // the first part unchanged when the second is empty.
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(JoinPath("/a", "/c/d"), "/c/d");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
}

} // namespace
