// The real title in the shell: the entries it leads to, and the menu played again after the
// player cancelled the choice of a replay file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "app/Form1.h"
#include "app/GameSceneFactory.h"
#include "engine/PowerTimer.h"
#include "platform/Clock.h"
#include "platform/ModalServices.h"
#include "room/RainObjects.h"
#include "scenes/DrippenMain.h"
#include "scenes/ReplayFile.h"
#include "scenes/TitleScene.h"
#include "tests/scenes/TitleTestSupport.h"

namespace {

constexpr int32_t LeakX = 506;

// Answers a file choice with OpenFile, or with Cancel while that is empty, and every message with
// OK; notes whether the game was stopped while each was open.
struct TScriptedModal : TModalServices {
    TPowerTimer* Timer = nullptr;
    std::string OpenFile;
    int32_t FileChoices = 0;
    std::vector<std::string> Messages;
    std::vector<bool> MayProcessWhileOpen;

    int32_t MessageBox(const std::string& text, const std::string&, TMessageButtons, TMessageLook) override {
        Messages.push_back(text);
        MayProcessWhileOpen.push_back(Timer->MayProcess());
        return mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileDialog(const std::string&, std::string& fileName) override {
        ++FileChoices;
        MayProcessWhileOpen.push_back(Timer->MayProcess());
        if (OpenFile.empty())
            return false;
        fileName = OpenFile;
        return true;
    }
    bool SaveFileDialog(const std::string&, std::string&) override { return false; }
};

struct TStillClock : TClock {
    bool HasPerformanceCounter() const override { return true; }
    int64_t PerformanceFrequency() const override { return 1000000; }
    int64_t PerformanceCounter() const override { return 0; }
    uint32_t TickCount() const override { return 0; }
};

class TitleShellTest : public ::testing::Test {
protected:
    void SetUp() override { MakeShell(std::make_unique<TGameSceneFactory>()); }
    void MakeShell(std::unique_ptr<TGameSceneFactory> factory) {
        Form.reset();
        TShellServices services;
        services.Clock = &Clock;
        services.Modal = &Modal;
        TGameSceneFactory* scenes = factory.get();
        Form = std::make_unique<TForm1>(std::move(factory), services);
        Modal.Timer = Form->PowerTimer1.get();
        scenes->Services.Timer = Form->PowerTimer1.get();
        scenes->Services.Modal = &Modal;
        Form->PowerTimer1->SetMayProcess(true);
        Form->CreateFirstScene();
    }
    void TearDown() override { Form.reset(); }

    TTitleScene* Title() const { return dynamic_cast<TTitleScene*>(Form->CurrentScene); }

    // One process tick of the shell with the mouse at (x, y) and these buttons held.
    void Tick(int32_t x, int32_t y, uint32_t buttons) {
        GlobalData->RawX = x;
        GlobalData->RawY = y;
        GlobalData->RawButtons = buttons;
        Form->PowerTimer1Process();
        MouseX = x;
        MouseY = y;
    }

    // Takes entry i's container (the button stays down).
    void Take(int32_t i) {
        const auto grab = GrabPoint(*Title()->MenuItems[i]);
        ASSERT_TRUE(grab.has_value());
        Tick(grab->first, grab->second, 0);
        Tick(grab->first, grab->second, MouseLeft);
        ASSERT_EQ(Title()->Held, Title()->MenuItems[i]);
    }

    // Carries entry i's container onto the floor under the leak and lets it go.
    void PutUnderTheLeak(int32_t i) {
        Take(i);
        const TRainObject& item = *Title()->MenuItems[i];
        const int32_t x = LeakX - Title()->GrabX;
        Tick(x, 420, MouseLeft);
        Tick(x, 420, 0);
        ASSERT_EQ(item.State, csOnFloor);
        ASSERT_EQ(item.IntX(), LeakX);
    }

    // Ticks with the mouse as it is until done() holds; false if it did not within limit ticks.
    template <class TDone> bool TickUntil(TDone done, int32_t limit, uint32_t buttons = 0) {
        for (int32_t n = 0; n < limit && !done(); ++n)
            Tick(MouseX, MouseY, buttons);
        return done();
    }

    TTitleGlobals Globals;
    TScriptedModal Modal;
    TStillClock Clock;
    std::unique_ptr<TForm1> Form;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
};

TEST_F(TitleShellTest, StartsWithTheTitle) {
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(Form->CurrentScene, Form->TitleScreen.get());
    EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdTitle);
}

TEST_F(TitleShellTest, CancelledReplayChoiceLetsTheMenuBePlayedAgain) {
    TTitleScene* title = Title();
    ASSERT_NE(title, nullptr);
    PutUnderTheLeak(TitleReplay);
    // The can is in the hand when the pot catches its drop, and stays there through the dialog.
    Take(TitleRanking);
    ASSERT_TRUE(TickUntil([this] { return Modal.FileChoices > 0; }, 600, MouseLeft));

    // The same title runs on, with every entry home, empty and plain, and nothing in the hand.
    EXPECT_EQ(Form->CurrentScene, title);
    EXPECT_EQ(Form->TitleScreen.get(), title);
    EXPECT_FALSE(title->Finished);
    EXPECT_EQ(title->Phase, TTitleScene::phRunning);
    EXPECT_EQ(title->Held, nullptr);
    EXPECT_EQ(Modal.MayProcessWhileOpen, std::vector<bool>{false});
    EXPECT_TRUE(Form->PowerTimer1->MayProcess());
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRainObject& item = *title->MenuItems[i];
        EXPECT_EQ(item.IntX(), TTitleScene::HomeX(i));
        EXPECT_EQ(item.IntY(), TTitleScene::HomeY(i));
        EXPECT_EQ(item.State, csOnFloor);
        EXPECT_EQ(item.Water, 0);
        EXPECT_EQ(item.PatternIndex, 0);
        EXPECT_EQ(title->MenuLabels[i]->PatternIndex, 2 * i);
    }

    // Letting the button go now moves nothing: the can stays at home.
    Tick(MouseX + 40, MouseY + 40, MouseLeft);
    Tick(MouseX, MouseY, 0);
    const TRainObject& can = *title->MenuItems[TitleRanking];
    EXPECT_EQ(can.IntX(), TTitleScene::HomeX(TitleRanking));
    EXPECT_EQ(can.IntY(), TTitleScene::HomeY(TitleRanking));
    EXPECT_EQ(can.State, csOnFloor);

    // Nothing is chosen again until a container is put under the leak anew.
    EXPECT_FALSE(TickUntil([this] { return Modal.FileChoices > 1 || Form->CloseRequested; }, 600));
    EXPECT_EQ(Form->CurrentScene, title);

    // The menu works as before: the washtub quits.
    PutUnderTheLeak(TitleQuit);
    ASSERT_TRUE(TickUntil([this] { return Form->CloseRequested; }, 600));
    EXPECT_EQ(Modal.FileChoices, 1);
    EXPECT_FALSE(Form->PowerTimer1->MayProcess());
}

TEST_F(TitleShellTest, EntryWhoseScreenCannotBeMadeLeadsBackToAFreshTitle) {
    // A game without its ranking screen: the entry must not leave the window empty.
    struct TNoRanking : TGameSceneFactory {
        std::unique_ptr<TGameScene> CreateRanking() override { return nullptr; }
    };
    MakeShell(std::make_unique<TNoRanking>());
    PutUnderTheLeak(TitleRanking);
    ASSERT_TRUE(TickUntil([this] { return Title()->Phase == TTitleScene::phLeaving; }, 600));
    for (int32_t n = 1; n < TTitleScene::LeavingSteps; ++n)
        Tick(MouseX, MouseY, 0);
    ASSERT_EQ(Title()->Phase, TTitleScene::phLeaving);
    Tick(MouseX, MouseY, 0);
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(Form->CurrentScene, Form->TitleScreen.get());
    EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdTitle);
    EXPECT_EQ(Form->RankingScreen, nullptr);
    EXPECT_EQ(Form->MainGame, nullptr);
    // Made and processed in the same tick, with all entries at home.
    EXPECT_EQ(Title()->Ticks, 1);
    EXPECT_EQ(Title()->Phase, TTitleScene::phRunning);
    EXPECT_EQ(Title()->MenuItems[TitleRanking]->IntX(), TTitleScene::HomeX(TitleRanking));
}

TEST_F(TitleShellTest, StartEntryBeginsALiveGame) {
    PutUnderTheLeak(TitleStartGame);
    ASSERT_TRUE(TickUntil([this] { return Form->MainGame != nullptr; }, 600));
    EXPECT_EQ(Form->CurrentScene, Form->MainGame.get());
    EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdMainGame);
    EXPECT_EQ(Form->TitleScreen, nullptr);
    auto* game = dynamic_cast<TDrippenMain*>(Form->MainGame.get());
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->Playback);
    EXPECT_FALSE(GlobalData->ReplayMode);
    EXPECT_EQ(game->State, gsPlaying);
    EXPECT_EQ(Modal.FileChoices, 0);
}

TEST_F(TitleShellTest, ReplayEntryPlaysAChosenFileOrSaysWhyNot) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "shizuku-title-replays";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "a-folder.rrp");
    const auto writeBytes = [](const std::filesystem::path& path, const std::string& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    TReplayData replay;
    replay.Seed = 1234;
    replay.Runs = {TRainRecord{320, 240, 0, 99}};
    ASSERT_TRUE(WriteReplayFile((dir / "good.rrp").string(), replay));
    writeBytes(dir / "not-a-replay.rrp", std::string("RIAN0001\x01\x02\x03\x04", 12));
    writeBytes(dir / "other-version.rrp", std::string("RAIN0002\x01\x02\x03\x04", 12));

    struct TCase {
        std::string File;
        // Empty: the replay plays.
        std::string Message;
    };
    const TCase cases[] = {
        {"good.rrp", ""},
        {"not-a-replay.rrp", "リプレイデータが不正です。"},
        {"other-version.rrp", "リプレイデータのバージョンが違います。"},
        {"a-folder.rrp", "リプレイデータを読み込めませんでした。"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TearDown();
        Modal.Messages.clear();
        Modal.MayProcessWhileOpen.clear();
        Modal.FileChoices = 0;
        GlobalData->ReplayMode = false;
        SetUp();
        Modal.OpenFile = (dir / c.File).string();
        PutUnderTheLeak(TitleReplay);
        ASSERT_TRUE(TickUntil([this] { return Modal.FileChoices > 0; }, 600));
        EXPECT_TRUE(Form->PowerTimer1->MayProcess());
        EXPECT_EQ(Modal.MayProcessWhileOpen.front(), false);
        if (c.Message.empty()) {
            ASSERT_NE(Form->MainGame, nullptr);
            EXPECT_EQ(Form->CurrentScene, Form->MainGame.get());
            EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdMainGame);
            EXPECT_EQ(Form->TitleScreen, nullptr);
            auto* game = dynamic_cast<TDrippenMain*>(Form->MainGame.get());
            ASSERT_NE(game, nullptr);
            EXPECT_TRUE(game->Playback);
            EXPECT_EQ(game->GameSeed, 1234u);
            EXPECT_TRUE(GlobalData->ReplayMode);
            EXPECT_TRUE(Modal.Messages.empty());
        } else {
            EXPECT_EQ(Modal.Messages, std::vector<std::string>{c.Message});
            EXPECT_EQ(Modal.MayProcessWhileOpen, (std::vector<bool>{false, false}));
            EXPECT_EQ(Form->MainGame, nullptr);
            ASSERT_NE(Title(), nullptr);
            EXPECT_EQ(Form->CurrentScene, Form->TitleScreen.get());
            EXPECT_EQ(Form->CurrentScene->SceneId, SceneIdTitle);
            EXPECT_FALSE(GlobalData->ReplayMode);
            // A new title, which runs from the next tick and can be played.
            EXPECT_EQ(Title()->Ticks, 0);
            Modal.OpenFile.clear();
            Tick(MouseX, MouseY, 0);
            EXPECT_EQ(Title()->Ticks, 1);
            PutUnderTheLeak(TitleQuit);
            ASSERT_TRUE(TickUntil([this] { return Form->CloseRequested; }, 600));
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
