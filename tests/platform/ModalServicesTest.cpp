/*
 * Tests the modal message box, the text query and the file dialogs, each of which runs its own
 * nested loop until it is answered. TScriptedWindowTest supplies the window, a drawing Device, the
 * Passes counter and Script, a table of actions keyed by pass number. Press queues a key for a
 * given pass, and NextScript starts the script over so one test can run several dialogs in turn.
 * Here the services' idle handler plays one script pass and, when GameDraws is set, presents a
 * frame as the game itself would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

#include "PlatformTestEvents.h"
#include "platform/ImGuiModalServices.h"
#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"
#include "tests/platform/ScriptedWindowTest.h"

using namespace test_events;
namespace fs = std::filesystem;

namespace {

// Replay files first, all files second.
const char* ReplayFilter = "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*";

// The modal services' nested loops, played from the idle pass.
class ModalServicesTest : public TScriptedWindowTest {
protected:
    void SetUp() override {
        TScriptedWindowTest::SetUp();
        // A fatal failure in the base SetUp leaves no usable window, so the services are not
        // built.
        if (HasFatalFailure())
            return;
        Modal = std::make_unique<TImGuiModalServices>(&Window);
        // The nested loops call this handler once per pass, and it is the only place script steps
        // run while a dialog is open.
        Modal->SetIdleHandler([this] {
            PlayPass();
            if (GameDraws)
                Device->Present();
        });
    }
    void TearDown() override {
        // The services hold a pointer to Window, so they are destroyed before the base class tears
        // the window down.
        Modal.reset();
        TScriptedWindowTest::TearDown();
    }

    std::unique_ptr<TImGuiModalServices> Modal;
    bool GameDraws = false;
};

TEST_F(ModalServicesTest, MessageBoxAnswersFromTheKeyboard) {
    struct TCase {
        TMessageButtons Buttons;
        SDL_Scancode Key;
        int32_t Expected;
    };
    // Return and keypad Enter choose the first button, Escape cancels either kind of box, and Y or
    // N answer a yes/no box.
    const TCase cases[] = {
        {TMessageButtons::Ok, SDL_SCANCODE_RETURN, mrOk},
        {TMessageButtons::Ok, SDL_SCANCODE_ESCAPE, mrCancel},
        {TMessageButtons::YesNo, SDL_SCANCODE_RETURN, mrYes},
        {TMessageButtons::YesNo, SDL_SCANCODE_Y, mrYes},
        {TMessageButtons::YesNo, SDL_SCANCODE_N, mrNo},
        {TMessageButtons::YesNo, SDL_SCANCODE_ESCAPE, mrCancel},
        {TMessageButtons::YesNo, SDL_SCANCODE_KP_ENTER, mrYes},
    };
    for (const auto& c : cases) {
        Press(3, c.Key);
        const int32_t result = Modal->MessageBox("今のプレイを保存しますか？", "しずく屋敷", c.Buttons,
                                                 TMessageLook::Confirmation);
        EXPECT_EQ(result, c.Expected) << "key " << SDL_GetScancodeName(c.Key);
        // Passes reaching 4 shows the box returned on the pass after the key.
        EXPECT_EQ(Passes, 4);
        NextScript();
    }
}

TEST_F(ModalServicesTest, TheLoopRunsTheIdlePassAndAlwaysShowsTheWindow) {
    // Drawing switched off: the modal loop presents the picture itself, once per pass.
    Press(6, SDL_SCANCODE_RETURN);
    // PresentCount counts the frames shown on the window. Seven passes must give exactly seven
    // presents, whether or not the game draws.
    uint64_t before = Window.Impl().PresentCount;
    EXPECT_EQ(
        Modal->MessageBox("登録できませんでした。", "しずく屋敷", TMessageButtons::Ok, TMessageLook::Error),
        mrOk);
    EXPECT_EQ(Passes, 7);
    EXPECT_EQ(Window.Impl().PresentCount - before, 7u);
    NextScript();

    // The game draws in its idle pass: no second present on top of it.
    GameDraws = true;
    Press(6, SDL_SCANCODE_RETURN);
    before = Window.Impl().PresentCount;
    EXPECT_EQ(Modal->MessageBox("この設定は次回起動時に有効です。", "しずく屋敷", TMessageButtons::Ok,
                                TMessageLook::Information),
              mrOk);
    // With the game presenting in its idle pass, the count is still one per pass, so the loop adds
    // no present of its own.
    EXPECT_EQ(Window.Impl().PresentCount - before, 7u);
}

TEST_F(ModalServicesTest, AKeyHeldWhenTheBoxOpensIsNoAnswer) {
    Key(Window, true, SDL_SCANCODE_RETURN); // still down from before
    // Return is released on pass 4, and only a fresh press after that can answer: the N on pass 7.
    Script[4] = [this] { Key(Window, false, SDL_SCANCODE_RETURN); };
    Press(7, SDL_SCANCODE_N);
    EXPECT_EQ(Modal->MessageBox("?", "しずく屋敷", TMessageButtons::YesNo, TMessageLook::Confirmation), mrNo);
}

TEST_F(ModalServicesTest, InputQueryTakesTypedText) {
    std::string name = "しずく";
    // The text arrives as two text-input events on separate passes and is joined.
    Script[4] = [this] { Text(Window, "雨漏り"); };
    Script[5] = [this] { Text(Window, "名人"); };
    Press(7, SDL_SCANCODE_RETURN);
    // Text input is off before the query, on while it is open (captured on pass 6), and off again
    // afterwards.
    EXPECT_TRUE(SDL_IsTextInputActive() == SDL_FALSE);
    bool textInputWhileOpen = false;
    Script[6] = [&] { textInputWhileOpen = SDL_IsTextInputActive() == SDL_TRUE; };
    ASSERT_TRUE(Modal->InputQuery("名前変更", "変更する名前を入力してください", name));
    // The pre-filled name is selected, so typing replaces it.
    EXPECT_EQ(name, "雨漏り名人");
    EXPECT_TRUE(textInputWhileOpen);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(ModalServicesTest, InputQueryCancelKeepsTheValue) {
    std::string name = "しずく";
    Script[4] = [this] { Text(Window, "別名"); };
    // Escape after typing returns false and leaves name as it was.
    Press(6, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Modal->InputQuery("名前変更", "変更する名前を入力してください", name));
    EXPECT_EQ(name, "しずく");
}

TEST_F(ModalServicesTest, ClosingTheWindowCancelsTheModalWindowThenCloses) {
    // A quit request inside the dialog only cancels the dialog; the window stays open.
    Script[3] = [] { Quit(); };
    std::string name = "しずく";
    EXPECT_FALSE(Modal->InputQuery("名前変更", "変更する名前を入力してください", name));
    EXPECT_EQ(name, "しずく");
    EXPECT_FALSE(Window.Closed());
    int closes = 0;
    Window.OnClose = [&] { ++closes; };
    int passes = 0;
    // The pending quit closes the window as Run starts, before any pass, so passes stays 0 and
    // OnClose runs once.
    Window.Run([&] {
        if (++passes > 20)
            Window.Close();
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(passes, 0);
}

TEST_F(ModalServicesTest, AButtonReleasedOverADialogStillReachesTheGame) {
    std::vector<std::string> seen;
    Window.OnMouseDown = [&](int32_t b, int32_t, int32_t) { seen.push_back("down" + std::to_string(b)); };
    Window.OnMouseUp = [&](int32_t b, int32_t, int32_t) { seen.push_back("up" + std::to_string(b)); };
    Window.OnMouseMove = [&](int32_t, int32_t) { seen.push_back("move"); };
    const int menu = Window.MenuBarHeight();
    // The left button goes down over the game before the box opens, so its release is still owed
    // to the game.
    MouseButton(Window, true, SDL_BUTTON_LEFT, 100, menu + 100);
    Window.ProcessMessages();
    // While the box is open there is a move, the left release and a new right press. Only the
    // release gets through; the move and the right press stay with the dialog.
    Script[2] = [&] {
        MouseMove(Window, 110, menu + 110);
        MouseButton(Window, false, SDL_BUTTON_LEFT, 110, menu + 110);
        MouseButton(Window, true, SDL_BUTTON_RIGHT, 110, menu + 110);
    };
    Press(4, SDL_SCANCODE_RETURN);
    Modal->MessageBox("セーブできませんでした。", "しずく屋敷", TMessageButtons::Ok, TMessageLook::Error);
    EXPECT_EQ(seen, (std::vector<std::string>{"down0", "up0"}));
}

class FileDialogTest : public ModalServicesTest {
protected:
    void SetUp() override {
        ModalServicesTest::SetUp();
        // Each test rebuilds Root with one sub-folder and one existing replay file.
        Root = fs::temp_directory_path() / ("shizuku-modal-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "sub");
        std::ofstream(Root / "old.rrp") << "RAIN";
    }
    void TearDown() override {
        fs::remove_all(Root);
        ModalServicesTest::TearDown();
    }
    fs::path Root;
};

TEST_F(FileDialogTest, SaveReturnsTheTypedNameInTheFolderShown) {
    // The suggested full path sets the folder shown, and Return accepts the name in the field
    // unchanged.
    std::string fileName = (Root / "game").string();
    Press(4, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Modal->SaveFileDialog(ReplayFilter, fileName));
    EXPECT_EQ(fileName, (Root / "game").string());
    // LastDirectory keeps the folder of the accepted dialog.
    EXPECT_EQ(Modal->LastDirectory(), Root.string());
    NextScript();

    // The next dialog opens in the same folder; typing replaces the suggested name.
    fileName = "ignored";
    // "ignored" is a bare name, so the folder comes from LastDirectory and the typed name replaces
    // the pre-selected text.
    Script[4] = [this] { Text(Window, "雨.rrp"); };
    Press(6, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Modal->SaveFileDialog(ReplayFilter, fileName));
    EXPECT_EQ(fileName, (Root / "雨.rrp").string());
}

TEST_F(FileDialogTest, OpenInsistsOnAnExistingFile) {
    std::string fileName = (Root / "missing.rrp").string();
    Press(4, SDL_SCANCODE_RETURN);  // refused: the dialog stays
    Press(10, SDL_SCANCODE_ESCAPE); // then cancelled
    EXPECT_FALSE(Modal->OpenFileDialog(ReplayFilter, fileName));
    EXPECT_EQ(fileName, (Root / "missing.rrp").string());
    // At least ten passes: the refused Return on pass 4 did not end the loop.
    EXPECT_GE(Passes, 10);
    NextScript();

    fileName = (Root / "old.rrp").string();
    Press(4, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Modal->OpenFileDialog(ReplayFilter, fileName));
    EXPECT_EQ(fileName, (Root / "old.rrp").string());
}

TEST_F(FileDialogTest, TypingAFolderNameEntersIt) {
    std::string fileName = (Root / "x").string();
    // Typing sub and pressing Return enters the folder and empties the field. The second name is
    // then taken inside that folder.
    Script[4] = [this] { Text(Window, "sub"); };
    Press(6, SDL_SCANCODE_RETURN);
    Script[10] = [this] { Text(Window, "new"); };
    Press(12, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Modal->SaveFileDialog(ReplayFilter, fileName));
    EXPECT_EQ(fileName, (Root / "sub" / "new").string());
}

TEST(ModalServicesHeadless, WithoutAWindowNothingIsShown) {
    TMainWindow window;
    // The modal services run on a window that was never opened.
    TImGuiModalServices modal(&window);
    int idle = 0;
    modal.SetIdleHandler([&] { ++idle; });
    ::testing::internal::CaptureStderr();
    // Without a window the message box answers mrCancel at once and writes its text to standard
    // error. The other calls return false, the query leaves value unchanged, and none of them
    // calls the idle handler.
    EXPECT_EQ(modal.MessageBox("本文", "題", TMessageButtons::Ok, TMessageLook::Error), mrCancel);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("本文"), std::string::npos);
    std::string value = "x";
    EXPECT_FALSE(modal.InputQuery("a", "b", value));
    EXPECT_EQ(value, "x");
    EXPECT_FALSE(modal.OpenFileDialog(ReplayFilter, value));
    EXPECT_FALSE(modal.SaveFileDialog(ReplayFilter, value));
    EXPECT_EQ(idle, 0);
}

} // namespace
