// The shell's frame loop: scene replacement by id and result, the replay branch, mouse input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/SceneFactory.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "platform/Clock.h"
#include "platform/GameDialogs.h"
#include "platform/HttpClient.h"
#include "platform/MenuItem.h"
#include "platform/ModalServices.h"
#include "scenes/GameScene.h"

namespace {

// What happened to which scene, in order: "title#1 process", "title#1 free", ...
using TLog = std::vector<std::string>;

// A scene that logs each process step, each render and its own destruction under its name. It
// finishes itself on a chosen step, so the shell's order of work can be read from the log alone.
class TTestScene : public TGameScene {
public:
    TTestScene(TLog* log, std::string name) : Log(log), FName(std::move(name)) {
        ProcessEnabled = true;
        RenderEnabled = true;
    }
    // The "free" entry shows exactly when the shell destroyed this scene relative to the other
    // logged steps.
    ~TTestScene() override { Log->push_back(FName + " free"); }

    // Result to report, and the step (1-based) in which to finish; 0 never.
    int32_t FinishWith = 0;
    int32_t FinishAtStep = 0;
    int32_t Steps = 0;

protected:
    // Each call counts one step. Finishing needs Steps to equal FinishAtStep exactly, so
    // FinishAtStep 0 never finishes. Likewise, a title whose Finished was cleared again keeps
    // running past that step without finishing a second time.
    void DoProcess() override {
        ++Steps;
        Log->push_back(FName + " process");
        if (FinishAtStep != 0 && Steps == FinishAtStep) {
            Result = FinishWith;
            Finished = true;
        }
    }
    void DoRender() override { Log->push_back(FName + " render"); }

public:
    const std::string& Name() const { return FName; }

private:
    // The log is not owned; the fixture's vector must outlive every scene.
    TLog* Log;
    std::string FName;
};

// Makes logged test scenes numbered per kind (title#1, title#2, ...). It records the arguments the
// shell passes, so tests can steer each scene's finish and check what was requested.
struct TTestFactory : TSceneFactory {
    TLog* Log = nullptr;
    int32_t Titles = 0;
    int32_t Games = 0;
    int32_t Rankings = 0;
    // How the next titles and games behave.
    std::vector<std::pair<int32_t, int32_t>> TitlePlan; // (result, finish step) per title made
    int32_t GameFinishAtStep = 0;
    int32_t NextLoadError = 0;
    std::string LastReplayName;
    TTestScene* LastResumed = nullptr;

    std::unique_ptr<TGameScene> CreateTitle() override {
        // Titles is incremented before use, so the nth title reads TitlePlan[n-1]. With plan
        // {{7,1}}, title#1 finishes at step 1 with result 7; title#2 is past the plan and never
        // finishes.
        auto scene = std::make_unique<TTestScene>(Log, "title#" + std::to_string(++Titles));
        if (static_cast<size_t>(Titles) <= TitlePlan.size()) {
            scene->FinishWith = TitlePlan[Titles - 1].first;
            scene->FinishAtStep = TitlePlan[Titles - 1].second;
        }
        Log->push_back(scene->Name() + " create");
        return scene;
    }
    std::unique_ptr<TGameScene> CreateMainGame(const std::string& replayFileName,
                                               int32_t& loadError) override {
        LastReplayName = replayFileName;
        // An error is reported only for a non-empty replay name. A game started with an empty name
        // loads whatever NextLoadError holds.
        loadError = replayFileName.empty() ? 0 : NextLoadError;
        auto scene = std::make_unique<TTestScene>(Log, "game#" + std::to_string(++Games));
        scene->FinishAtStep = GameFinishAtStep;
        if (loadError != 0) {
            // A game whose replay could not be used is never run.
            scene->ProcessEnabled = false;
            scene->RenderEnabled = false;
        }
        Log->push_back(scene->Name() + " create");
        return scene;
    }
    std::unique_ptr<TGameScene> CreateRanking() override {
        auto scene = std::make_unique<TTestScene>(Log, "ranking#" + std::to_string(++Rankings));
        // Rankings use the same finish step as games.
        scene->FinishAtStep = GameFinishAtStep;
        Log->push_back(scene->Name() + " create");
        return scene;
    }
    // Makes no new scene: it clears the title's Finished flag so the shell can go on running the
    // same title.
    void ResumeMenu(TGameScene* title) override {
        Log->push_back("resume menu");
        title->Finished = false;
    }
};

// Answers the dialogs as scripted and notes the timer's state while each is open.
struct TScriptedModal : TModalServices {
    // Every answer below reads this timer, so it must be set before any dialog opens; SetUp does
    // this once the form exists.
    TPowerTimer* Timer = nullptr;
    bool OpenAnswer = false;
    std::string OpenFile;
    std::vector<std::string> Messages;
    // One entry per dialog of any kind, in order: whether the timer allowed processing while it
    // was open.
    std::vector<bool> MayProcessDuringDialog;

    // Always answers mrOk, whatever buttons or look are asked for.
    int32_t MessageBox(const std::string& text, const std::string&, TMessageButtons, TMessageLook) override {
        Messages.push_back(text);
        MayProcessDuringDialog.push_back(Timer->MayProcess());
        return mrOk;
    }
    bool InputAnswer = false;
    std::string InputText;
    std::vector<std::string> InputPrefills;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
        EXPECT_EQ(caption, "名前変更");
        EXPECT_EQ(prompt, "変更する名前を入力してください");
        // The prefilled value is recorded before being replaced. On cancel the caller's value is
        // left as it was and false is returned.
        InputPrefills.push_back(value);
        MayProcessDuringDialog.push_back(Timer->MayProcess());
        if (InputAnswer)
            value = InputText;
        return InputAnswer;
    }
    bool OpenFileDialog(const std::string& filter, std::string& fileName) override {
        EXPECT_EQ(filter, "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*");
        MayProcessDuringDialog.push_back(Timer->MayProcess());
        if (OpenAnswer)
            fileName = OpenFile;
        return OpenAnswer;
    }
    // Saving is always cancelled.
    bool SaveFileDialog(const std::string&, std::string&) override { return false; }
};

struct TRecordingAbout : TAboutDialog {
    TPowerTimer* Timer = nullptr;
    std::vector<bool> MayProcessWhileOpen;
    void ShowModal() override { MayProcessWhileOpen.push_back(Timer->MayProcess()); }
};

// Answers every ranking request with one fixed reply, and counts them.
struct TScriptedServer {
    std::string Reply;
    bool Reachable = true;
    int Requests = 0;
    std::string LastUrl;

    struct TClient : THttpRequester {
        TScriptedServer* Server;
        explicit TClient(TScriptedServer* server) : Server(server) {}
        // Every request is counted and gets Reply as its body, even when unreachable. Only the
        // return value tells the caller it failed.
        bool Get(const std::string& url, std::string& body) override {
            ++Server->Requests;
            Server->LastUrl = url;
            body = Server->Reply;
            return Server->Reachable;
        }
        // Posts go through Get, so Requests counts both kinds alike.
        bool Post(const std::string& url, const THttpFields&, std::string& body) override {
            return Get(url, body);
        }
    };
    // The returned maker ignores its atomic flag and gives each caller a fresh client bound to
    // this server. The server must therefore outlive the form's use of it.
    auto Factory() {
        return [this](const std::atomic<bool>&) -> std::unique_ptr<THttpRequester> {
            return std::make_unique<TClient>(this);
        };
    }
};

// A frequency of 1000000 makes Counter a count of microseconds. TickCount derives milliseconds, so
// Counter 16667 gives 16. Time moves only when a test changes Counter.
struct TManualClock : TClock {
    int64_t Counter = 0;
    bool HasPerformanceCounter() const override { return true; }
    int64_t PerformanceFrequency() const override { return 1000000; }
    int64_t PerformanceCounter() const override { return Counter; }
    uint32_t TickCount() const override { return static_cast<uint32_t>(Counter / 1000); }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each form reads the global data, so GlobalData points at Data before the form is built.
        GlobalData = &Data;
        auto factory = std::make_unique<TTestFactory>();
        // The raw pointer is taken before ownership moves into the form and stays valid while the
        // form lives.
        Factory = factory.get();
        Factory->Log = &Log;
        TShellServices services;
        services.Clock = &Clock;
        services.Modal = &Modal;
        services.AboutBox = &About;
        Form = std::make_unique<TForm1>(std::move(factory), services);
        // The timer belongs to the form, so the dialog doubles can only be wired after
        // construction. Processing is switched on last so that ticks run scenes.
        Modal.Timer = Form->PowerTimer1.get();
        About.Timer = Form->PowerTimer1.get();
        Form->PowerTimer1->SetMayProcess(true);
    }
    void TearDown() override {
        // The form is destroyed while GlobalData still points at Data. Its scenes add their "free"
        // lines to a Log that still exists.
        Form.reset();
        GlobalData = nullptr;
    }

    // n process ticks of the shell.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Form->PowerTimer1Process();
    }
    // Entries logged from index mark onward; mark must not exceed Log.size().
    std::vector<std::string> Since(size_t mark) const { return {Log.begin() + mark, Log.end()}; }

    TGlobalData Data;
    TLog Log;
    TTestFactory* Factory = nullptr;
    TScriptedModal Modal;
    TRecordingAbout About;
    TManualClock Clock;
    std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(ShellTest, FinishedTitleIsFreedInTheSameTickAndItsSuccessorProcessedAtOnce) {
    struct TCase {
        int32_t Result;
        std::vector<std::string> Expected;
        int32_t SceneId;
    };
    const TCase cases[] = {
        {0, {"title#1 process", "title#1 free", "game#1 create", "game#1 process"}, SceneIdMainGame},
        {1, {"title#1 process", "title#1 free", "ranking#1 create", "ranking#1 process"}, SceneIdRanking},
        {7, {"title#1 process", "title#1 free", "title#2 create", "title#2 process"}, SceneIdTitle},
        {-1, {"title#1 process", "title#1 free", "title#2 create", "title#2 process"}, SceneIdTitle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Result);
        // Rebuilds the fixture for each case: SetUp makes a new form and factory, but Log, Modal
        // and About keep their contents unless cleared.
        TearDown();
        Log.clear();
        SetUp();
        // title#1 finishes on its first step with this result. Result 0 leads to the main game, 1
        // to the ranking, and any other value here (7, -1) to a new title.
        Factory->TitlePlan = {{c.Result, 1}};
        Form->CreateFirstScene();
        ASSERT_EQ(Form->CurrentScene->SceneId, SceneIdTitle);
        // The mark is taken after the create lines, so only the tick's own work is compared.
        size_t mark = Log.size();
        Ticks(1);
        EXPECT_EQ(Since(mark), c.Expected);
        ASSERT_NE(Form->CurrentScene, nullptr);
        EXPECT_EQ(Form->CurrentScene->SceneId, c.SceneId);
        // Exactly one scene exists, and it is the current one.
        int owned =
            (Form->MainGame != nullptr) + (Form->TitleScreen != nullptr) + (Form->RankingScreen != nullptr);
        EXPECT_EQ(owned, 1);
    }
}

TEST_F(ShellTest, GameAndRankingAlwaysReturnToAFreshTitle) {
    for (int32_t titleResult : {0, 1}) {
        SCOPED_TRACE(titleResult);
        TearDown();
        Log.clear();
        SetUp();
        Factory->TitlePlan = {{titleResult, 1}};
        Factory->GameFinishAtStep = 3;
        Form->CreateFirstScene();
        Ticks(3); // title finishes (successor step 1), then steps 2 and 3 of the successor
        const std::string successor = titleResult == 0 ? "game#1" : "ranking#1";
        // In the last four entries, the successor's third step finishes it. In that same tick it
        // is freed, and title#2 is made and processed.
        EXPECT_EQ(Since(Log.size() - 4),
                  (std::vector<std::string>{successor + " process", successor + " free", "title#2 create",
                                            "title#2 process"}));
        EXPECT_EQ(Form->CurrentScene, Form->TitleScreen.get());
        EXPECT_EQ(Form->MainGame, nullptr);
        EXPECT_EQ(Form->RankingScreen, nullptr);
    }
}

TEST_F(ShellTest, AFinishedSceneIsNeverDrawnAndItsSuccessorIsProcessedBeforeItsFirstFrame) {
    Factory->TitlePlan = {{0, 2}};
    Form->CreateFirstScene();
    Form->PowerTimer1->SetMayRender(true);
    // One owed step per pass at 60 passes a second.
    for (int pass = 0; pass < 4; ++pass) {
        // 1000000 / 60 + 1 = 16667 microseconds, just over one sixtieth of a second (16666.67).
        // Each pass therefore owes exactly one process step, and rounding cannot leave a pass with
        // none.
        Clock.Counter += 1000000 / 60 + 1;
        Form->PowerTimer1->Tick();
    }
    // Each pass logs a render and then a process. On pass 2 the title's second step finishes it,
    // and in that pass it is freed and game#1 is made and processed. The finished title is not
    // drawn again, and game#1's first render follows a process step.
    const std::vector<std::string> expected = {"title#1 create", "title#1 render",  "title#1 process",
                                               "title#1 render", "title#1 process", "title#1 free",
                                               "game#1 create",  "game#1 process",  "game#1 render",
                                               "game#1 process", "game#1 render",   "game#1 process"};
    EXPECT_EQ(Log, expected);
}

TEST_F(ShellTest, ReplayChoiceCancelledResumesTheTitleMenu) {
    // Result 2 opens the replay file dialog; OpenAnswer false cancels it.
    Factory->TitlePlan = {{2, 1}};
    Modal.OpenAnswer = false;
    Form->CreateFirstScene();
    TGameScene* title = Form->CurrentScene;
    Ticks(1);
    EXPECT_EQ(Form->CurrentScene, title);
    EXPECT_FALSE(title->Finished);
    EXPECT_EQ(Log.back(), "resume menu");
    // The single false shows processing was off while the file dialog was open. The next check
    // shows it is back on afterwards.
    EXPECT_EQ(Modal.MayProcessDuringDialog, std::vector<bool>{false});
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
    EXPECT_EQ(Factory->Games, 0);
}

TEST_F(ShellTest, UsableReplayStartsThePlayback) {
    Factory->TitlePlan = {{2, 1}};
    Modal.OpenAnswer = true;
    // The path is only handed to the factory; no file is read.
    Modal.OpenFile = "/tmp/some.rrp";
    Form->CreateFirstScene();
    Ticks(1);
    EXPECT_EQ(Factory->LastReplayName, "/tmp/some.rrp");
    ASSERT_EQ(Form->CurrentScene, Form->MainGame.get());
    EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdMainGame);
    // The replay game is processed in the same tick as the title finishing, as any successor is.
    EXPECT_EQ(Log.back(), "game#1 process");
    EXPECT_EQ(Form->TitleScreen, nullptr);
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
    EXPECT_TRUE(Modal.Messages.empty());
}

TEST_F(ShellTest, UnusableReplayReturnsToANewTitleWithItsMessage) {
    struct TCase {
        int32_t LoadError;
        std::string Message;
    };
    const TCase cases[] = {{1, "リプレイデータが不正です。"}, {2, "リプレイデータのバージョンが違います。"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.LoadError);
        TearDown();
        Log.clear();
        // Modal is not rebuilt by SetUp, so the previous case's recordings are cleared here.
        Modal.Messages.clear();
        Modal.MayProcessDuringDialog.clear();
        SetUp();
        Factory->TitlePlan = {{2, 1}};
        Factory->NextLoadError = c.LoadError;
        Modal.OpenAnswer = true;
        Modal.OpenFile = "broken.rrp";
        Form->CreateFirstScene();
        Ticks(1);
        EXPECT_EQ(Modal.Messages, std::vector<std::string>{c.Message});
        // Timer off for the file dialog and for the message.
        EXPECT_EQ(Modal.MayProcessDuringDialog, (std::vector<bool>{false, false}));
        EXPECT_TRUE(Form->PowerTimer1->MayProcess());
        EXPECT_EQ(Form->MainGame, nullptr);
        ASSERT_EQ(Form->CurrentScene, Form->TitleScreen.get());
        EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdTitle);
        // The failed game is freed and never run; the new title first runs in the next tick.
        EXPECT_EQ(Since(Log.size() - 4), (std::vector<std::string>{"title#1 free", "game#1 create",
                                                                   "game#1 free", "title#2 create"}));
        // Unlike an ordinary replacement, the new title was not processed in the failing tick; its
        // first step comes now.
        Ticks(1);
        EXPECT_EQ(Log.back(), "title#2 process");
    }
}

TEST_F(ShellTest, QuitFromTheTitleClosesTheWindowAndStopsProcessing) {
    // Result 3 asks to quit.
    Factory->TitlePlan = {{3, 1}};
    Form->CreateFirstScene();
    Ticks(1);
    EXPECT_TRUE(Form->CloseRequested);
    // Processing stays off after the quit request, so later ticks run no scene.
    EXPECT_FALSE(Form->PowerTimer1->MayProcess());
}

TEST_F(ShellTest, MouseEventsWriteTheRawStateUnlessAReplayPlays) {
    TVScreen* screen = Form->VScreen1.get();
    screen->MouseMove(0, 320, 240);
    EXPECT_EQ(Data.RawX, 320);
    EXPECT_EQ(Data.RawY, 240);
    // Presses and releases set and clear only their own bit. The middle button leaves RawButtons
    // unchanged.
    screen->MouseDown(TMouseButton::Left, 0, 320, 240);
    EXPECT_EQ(Data.RawButtons, MouseLeft);
    screen->MouseDown(TMouseButton::Right, 0, 320, 240);
    EXPECT_EQ(Data.RawButtons, MouseLeft | MouseRight);
    screen->MouseDown(TMouseButton::Middle, 0, 320, 240);
    screen->MouseUp(TMouseButton::Middle, 0, 320, 240);
    EXPECT_EQ(Data.RawButtons, MouseLeft | MouseRight);
    screen->MouseUp(TMouseButton::Left, 0, 320, 240);
    EXPECT_EQ(Data.RawButtons, MouseRight);

    // With ReplayMode set, none of the events below changes the stored raw values: the position
    // stays 320,240 and MouseRight stays held.
    Data.ReplayMode = true;
    screen->MouseMove(0, 10, 20);
    screen->MouseUp(TMouseButton::Right, 0, 10, 20);
    screen->MouseDown(TMouseButton::Left, 0, 10, 20);
    EXPECT_EQ(Data.RawX, 320);
    EXPECT_EQ(Data.RawY, 240);
    EXPECT_EQ(Data.RawButtons, MouseRight);
}

TEST_F(ShellTest, MenuHoldsOnlyWorkingCommandsAndQuitIsCtrlQ) {
    EXPECT_EQ(Form->N1->ShortCut, "Ctrl+Q");
    EXPECT_TRUE(Form->File1->Visible);
    EXPECT_TRUE(Form->N1->Visible);
    EXPECT_TRUE(Form->ool1->Visible);
    EXPECT_FALSE(Form->F1->Visible);
    EXPECT_FALSE(Form->N2->Visible);
    EXPECT_TRUE(Form->Help1->Visible);
    EXPECT_TRUE(Form->A1->Visible);
    Form->N1->OnClick();
    EXPECT_TRUE(Form->CloseRequested);
}

TEST_F(ShellTest, AboutBoxStopsTheGameWhileOpenAndRestoresWhatWasThere) {
    // Both starting values are tried. The dialog must see processing off either way, and
    // afterwards the earlier value returns, not a fixed true.
    for (bool mayProcess : {true, false}) {
        SCOPED_TRACE(mayProcess);
        About.MayProcessWhileOpen.clear();
        Form->PowerTimer1->SetMayProcess(mayProcess);
        Form->A1->OnClick();
        EXPECT_EQ(About.MayProcessWhileOpen, std::vector<bool>{false});
        EXPECT_EQ(Form->PowerTimer1->MayProcess(), mayProcess);
    }
}

class MenuCommandTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Ranking requests go to the scripted server instead of the network.
        Form->RankingClients = Server.Factory();
        Data.Id = 42;
        Data.Name = "しずく";
        // The best time is set through SetBestTime; a later direct write to BestTime makes the
        // stored values disagree.
        Data.SetBestTime(12345);
        Data.Success = false;
        // The menu states are applied after Data is filled, so they reflect these values.
        Form->ApplyMenuStates();
        Form->PowerTimer1->SetMayRender(true);
        Form->PowerTimer1->SetMayProcess(true);
    }
    TScriptedServer Server;
};

TEST_F(MenuCommandTest, StartUpStatesFollowRegistrationAndId) {
    struct TCase {
        bool Success;
        int32_t Id;
        bool RegisterEnabled;
        bool RenameEnabled;
    };
    for (const TCase& c : {TCase{true, -1, false, false}, TCase{false, -1, true, false},
                           TCase{true, 7, false, true}, TCase{false, 7, true, true}}) {
        Data.Success = c.Success;
        Data.Id = c.Id;
        Form->ApplyMenuStates();
        EXPECT_EQ(Form->T1->Enabled, c.RegisterEnabled);
        EXPECT_EQ(Form->Rename1->Enabled, c.RenameEnabled);
    }
}

TEST_F(MenuCommandTest, RegistrationReportsTheRankAndDisablesItself) {
    // "OK" and then a line holding 3; that 3 is the rank the message below must show.
    Server.Reply = "OK\n3";
    Form->T1->OnClick();
    EXPECT_EQ(Server.Requests, 1);
    EXPECT_EQ(Modal.Messages, std::vector<std::string>{"あなたは現在、世界で3番目のしずく名人です。"});
    // Processing is off only while the message is shown; both timer flags are back on afterwards.
    EXPECT_EQ(Modal.MayProcessDuringDialog, std::vector<bool>{false});
    EXPECT_TRUE(Data.Success);
    EXPECT_FALSE(Form->T1->Enabled);
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
    EXPECT_TRUE(Form->PowerTimer1->MayRender());
}

TEST_F(MenuCommandTest, FailedRegistrationLeavesEverythingAsItWas) {
    // An unreachable server and an "NG" reply end the same way: one failure message and no change
    // to Success or the register item.
    for (bool reachable : {false, true}) {
        SCOPED_TRACE(reachable);
        Modal.Messages.clear();
        Server.Reachable = reachable;
        Server.Reply = "NG";
        Form->T1->OnClick();
        EXPECT_EQ(Modal.Messages, std::vector<std::string>{"登録できませんでした。"});
        EXPECT_FALSE(Data.Success);
        EXPECT_TRUE(Form->T1->Enabled);
    }
}

TEST_F(MenuCommandTest, TamperedSettingsSendNothing) {
    Data.BestTime = 99999; // edited by hand: the code no longer matches
    Form->T1->OnClick();
    Form->Rename1->OnClick();
    EXPECT_EQ(Server.Requests, 0);
    const std::string refusal = "ベストタイムまたはIDが不正に書き換えられているので、送信を中止しました。";
    // Both commands refuse with the same message before any prompt or request: no name prompt
    // appears and nothing is sent.
    EXPECT_EQ(Modal.Messages, (std::vector<std::string>{refusal, refusal}));
    EXPECT_TRUE(Modal.InputPrefills.empty());
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
}

TEST_F(MenuCommandTest, CancelledRenameSendsNothingAndKeepsTheName) {
    Modal.InputAnswer = false;
    Form->Rename1->OnClick();
    // The prompt is prefilled with the current name.
    EXPECT_EQ(Modal.InputPrefills, std::vector<std::string>{"しずく"});
    EXPECT_EQ(Server.Requests, 0);
    EXPECT_EQ(Data.Name, "しずく");
    EXPECT_TRUE(Modal.Messages.empty());
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
}

TEST_F(MenuCommandTest, RenameKeepsSixteenCharactersAndTheNameEvenWhenSendingFails) {
    Modal.InputAnswer = true;
    Modal.InputText = "あいうえおかきくけこさしすせそたちつてと"; // 20 characters
    // Each of these characters takes three bytes in UTF-8, so the 20 typed are 60 bytes and the 16
    // kept are 48 bytes. The cut is by character, not by byte.
    const std::string sixteen = "あいうえおかきくけこさしすせそた";
    Server.Reply = "OK\n8";
    Form->Rename1->OnClick();
    EXPECT_EQ(Data.Name, sixteen);
    EXPECT_EQ(Modal.Messages, std::vector<std::string>{"名前を「" + sixteen + "」に変更しました"});
    // A successful rename also marks the player registered and disables the register item.
    EXPECT_TRUE(Data.Success);
    EXPECT_FALSE(Form->T1->Enabled);

    Modal.Messages.clear();
    Modal.InputText = "新しい名前";
    // With the server unreachable, the new name is still stored; only the message reports failure.
    Server.Reachable = false;
    Form->Rename1->OnClick();
    EXPECT_EQ(Data.Name, "新しい名前");
    EXPECT_EQ(Modal.Messages, std::vector<std::string>{"名前の変更に失敗しました。"});
}

TEST_F(MenuCommandTest, FullScreenOnlyChangesTheStoredChoice) {
    EXPECT_FALSE(Form->F1->Visible);
    // The click handler is invoked directly even though the item is not visible.
    Form->F1->OnClick();
    EXPECT_TRUE(Data.FullScreen);
    EXPECT_TRUE(Form->F1->Checked);
    EXPECT_EQ(Modal.Messages, std::vector<std::string>{"この設定は次回起動時に有効です。"});
    Form->F1->OnClick();
    EXPECT_FALSE(Data.FullScreen);
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
    EXPECT_TRUE(Form->PowerTimer1->MayRender());
}
