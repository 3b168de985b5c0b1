/*
 * Takes a lost game through its end-of-game sequence, with the fixture's scripted modal windows,
 * ranking dialog and HTTP replies, and checks what the player is asked, what is saved and what is
 * sent. The sequence moves on OverStep: at step 4 the replay save question and file dialog, at
 * step 5 the best-time check with an optional ranking registration, and then Finished. Every modal
 * window must see the timer off and leave it on again, which ExpectTimerOffWhileOpen checks. A
 * final test covers FirstCharacters, which shortens a UTF-8 string by characters.
 */
#include <gtest/gtest.h>

#include "ranking/RankingProtocol.h"
#include "tests/scenes/MainGameFixture.h"

namespace {

using EndOfGameTest = TMainGameTest;

// The tests compare these exact texts against the messages the scripted modal recorded.
const char* const SaveQuestion = "今のプレイを保存しますか？";
const char* const SaveFailed = "セーブできませんでした。";
const char* const NoConnection = "接続エラー！通信可能な状態になってから再度登録してください。";
const char* const SendFailed =
    "登録時にエラーが発生しました。通信可能な状態になってから再度登録してください。";

// Every modal window opened so far saw the timer off, and it is on again now.
void ExpectTimerOffWhileOpen(const TScriptedModal& Modal, const TPowerTimer& Timer) {
    for (const TModalCall& c : Modal.Calls) {
        // Each call holds a snapshot of the timer flags taken when that window opened.
        EXPECT_FALSE(c.Timer.MayProcess) << c.Kind << " " << c.Text;
        EXPECT_FALSE(c.Timer.MayRender) << c.Kind << " " << c.Text;
    }
    EXPECT_TRUE(Timer.MayProcess());
    EXPECT_TRUE(Timer.MayRender());
}

TEST_F(EndOfGameTest, SavingTheReplayAsksAgainAfterACancelOrAFailureAndAddsTheExtension) {
    Data.BestTime = 1000000; // no new best: the scene ends after the replay question
    Modal.Answers = {mrYes, mrYes, mrYes};
    // An empty name acts as a cancel, a path in a folder that does not exist fails, and the third
    // name succeeds.
    Modal.SaveNames = {"", (Folder / "none" / "game").string(), (Folder / "game").string()};
    auto game = LostGame(30);

    // Cancelled: asked again in the next tick.
    ASSERT_EQ(Modal.Calls.size(), 2u);
    EXPECT_EQ(Modal.Calls[0].Text, SaveQuestion);
    EXPECT_EQ(Modal.Calls[1].Kind, "save");
    EXPECT_EQ(game->OverStep, 4);
    Tick(*game, 600, 460, 0);
    // The file could not be made: told so, and asked again.
    EXPECT_EQ(Modal.Messages(), (std::vector<std::string>{SaveQuestion, SaveQuestion, SaveFailed}));
    EXPECT_EQ(game->OverStep, 4);
    Tick(*game, 600, 460, 0);
    EXPECT_EQ(game->OverStep, 5);
    EXPECT_FALSE(game->Finished);
    Tick(*game, 600, 460, 0);
    EXPECT_TRUE(game->Finished);
    ExpectTimerOffWhileOpen(Modal, Timer);
    EXPECT_EQ(NetRankDlg.Shown, 0);

    // "game" was saved as game.rrp, with every step of the game in it.
    TReplayData replay;
    ASSERT_EQ(ReadReplayFile((Folder / "game.rrp").string(), replay), leNone);
    EXPECT_EQ(replay.Seed, game->GameSeed);
    int64_t steps = 0;
    for (const TRainRecord& run : replay.Runs)
        steps += run.Count + 1;
    EXPECT_EQ(steps, 30);
}

TEST_F(EndOfGameTest, AnsweringNoGoesOnToTheBestTime) {
    Data.BestTime = 1000000;
    Modal.Answers = {mrNo};
    auto game = LostGame();
    EXPECT_EQ(game->OverStep, 5);
    Tick(*game, 600, 460, 0);
    EXPECT_TRUE(game->Finished);
    EXPECT_EQ(Modal.Calls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Folder / "game.rrp"));
}

TEST_F(EndOfGameTest, BestTimeRules) {
    const struct {
        const char* what;
        int32_t best;
        uint32_t played;
        bool newBest;
    } cases[] = {
        {"no best time yet", 0, 30, true},      {"a better time", 29, 30, true},
        {"an equal time", 30, 30, false},       {"a worse time", 31, 30, false},
        {"a broken stored time", -5, 30, true},
    };
    for (const auto& c : cases) {
        Data.BestTime = c.best;
        Data.Success = true;
        Data.Serial = "untouched";
        NetRankDlg.Shown = 0;
        // mrNo declines the registration offered by the ranking dialog.
        NetRankDlg.Result = mrNo;
        auto game = LostGame(c.played);
        Tick(*game, 600, 460, 0);
        EXPECT_TRUE(game->Finished) << c.what;
        EXPECT_EQ(NetRankDlg.Shown, c.newBest ? 1 : 0) << c.what;
        if (c.newBest) {
            // Declined: the new best is kept all the same, with its code, and not registered.
            EXPECT_EQ(NetRankDlg.Current, c.played) << c.what;
            EXPECT_EQ(NetRankDlg.Best, c.best) << c.what;
            EXPECT_FALSE(NetRankDlg.Seen.MayProcess) << c.what;
            EXPECT_FALSE(NetRankDlg.Seen.MayRender) << c.what;
            EXPECT_EQ(Data.BestTime, static_cast<int32_t>(c.played)) << c.what;
            // CheckSerial passes only after the serial is rewritten to match the new best time.
            EXPECT_TRUE(Data.CheckSerial()) << c.what;
            EXPECT_FALSE(Data.Success) << c.what;
        } else {
            EXPECT_EQ(Data.BestTime, c.best) << c.what;
            EXPECT_EQ(Data.Serial, "untouched") << c.what;
            EXPECT_TRUE(Data.Success) << c.what;
        }
        EXPECT_TRUE(Timer.MayProcess());
        EXPECT_TRUE(Timer.MayRender());
    }
    EXPECT_TRUE(Http.Calls.empty());
}

TEST_F(EndOfGameTest, AFirstRegistrationAsksForANameAndSendsItsFirstSixteenCharacters) {
    NetRankDlg.Result = mrYes;
    // Twenty characters of three bytes each in UTF-8; the name kept and sent is the first sixteen
    // characters, not the first sixteen bytes.
    const std::string twenty = "あいうえおかきくけこさしすせそたちつてと";
    const std::string sixteen = "あいうえおかきくけこさしすせそた";
    Modal.Inputs = {twenty};
    // The first reply gives the new id 42, and the second gives OK with rank 7 on the next line.
    Http.Replies = {"42", "OK\n7"};
    auto game = LostGame(30);
    Tick(*game, 600, 460, 0);

    EXPECT_TRUE(game->Finished);
    EXPECT_EQ(Modal.InputShown, "名無し");
    EXPECT_EQ(Data.Name, sixteen);
    EXPECT_EQ(Data.Id, 42);
    EXPECT_TRUE(Data.Success);
    ASSERT_EQ(Http.Calls.size(), 2u);
    EXPECT_TRUE(Http.Calls[0].Post);
    EXPECT_EQ(Http.Calls[0].Fields.at(0), (std::pair<std::string, std::string>{"mode", "newid"}));
    EXPECT_FALSE(Http.Calls[1].Post);
    const std::string& url = Http.Calls[1].Url;
    // The send is a GET that starts with mode, id, time and pass, in that order, and ends with the
    // name as EncodeName writes it.
    EXPECT_EQ(url.rfind(Data.RankingUrl + "?mode=send&id=42&time=30&pass=", 0), 0u) << url;
    EXPECT_EQ(url.substr(url.find("&name=") + 6), EncodeName(sixteen));
    EXPECT_EQ(Modal.Messages().back(), "あなたは現在、世界で7番目のしずく名人です。");
    ExpectTimerOffWhileOpen(Modal, Timer);
}

TEST_F(EndOfGameTest, APlayerWithAnIdIsNotAskedForANameAndAFailedSendIsReported) {
    NetRankDlg.Result = mrYes;
    Data.Id = 5;
    Data.Name = "しずく";
    // An NG reply counts as a failed send: Success is false, but the best time stays at 30.
    Http.Replies = {"NG"};
    auto game = LostGame(30);
    Tick(*game, 600, 460, 0);
    EXPECT_TRUE(game->Finished);
    ASSERT_EQ(Http.Calls.size(), 1u);
    EXPECT_NE(Http.Calls[0].Url.find("&id=5&"), std::string::npos);
    EXPECT_EQ(Http.Calls[0].Url.substr(Http.Calls[0].Url.find("&name=") + 6), EncodeName("しずく"));
    EXPECT_FALSE(Data.Success);
    EXPECT_EQ(Data.BestTime, 30);
    EXPECT_EQ(Modal.Messages().back(), SendFailed);
    for (const TModalCall& c : Modal.Calls)
        EXPECT_NE(c.Kind, "input");
    ExpectTimerOffWhileOpen(Modal, Timer);
}

TEST_F(EndOfGameTest, NoIdOrNoNameEndsTheGameAtTheNextTickWithTheBestTimeKept) {
    const struct {
        const char* what;
        bool typesName;
        const char* message; // the last message, or none
    } cases[] = {
        {"name entry cancelled", false, SaveQuestion},
        {"no connection for a new id", true, NoConnection},
    };
    for (const auto& c : cases) {
        Modal.Calls.clear();
        Modal.Inputs.clear();
        if (c.typesName)
            Modal.Inputs = {"ぼく"};
        NetRankDlg.Result = mrYes;
        NetRankDlg.Shown = 0;
        Data.BestTime = 0;
        // Id -1 is a player with no id yet, so a name is asked for before any send.
        Data.Id = -1;
        Data.Success = true;
        auto game = LostGame(30);
        Tick(*game, 600, 460, 0);
        EXPECT_FALSE(game->Finished) << c.what;
        EXPECT_EQ(game->OverStep, 5) << c.what;
        EXPECT_EQ(Modal.Messages().back(), c.message) << c.what;
        ExpectTimerOffWhileOpen(Modal, Timer);
        // Next tick the time is no longer new: straight back to the title.
        Tick(*game, 600, 460, 0);
        EXPECT_TRUE(game->Finished) << c.what;
        EXPECT_EQ(NetRankDlg.Shown, 1) << c.what;
        EXPECT_EQ(Data.BestTime, 30) << c.what;
        EXPECT_EQ(Data.Id, -1) << c.what;
        EXPECT_FALSE(Data.Success) << c.what;
    }
}

TEST_F(EndOfGameTest, WithoutTheShellsWindowsTheGameStillEnds) {
    // No timer, no modal windows, no dialog, no network (a tool playing the game).
    auto game = std::make_unique<TDrippenMain>(std::string(), TDrippenServices{}, 3);
    Tick(*game, 600, 460, 0);
    LoseNow(*game);
    SlideIn(*game);
    Tick(*game, 600, 460, MouseLeft);
    EXPECT_EQ(game->OverStep, 5);
    Tick(*game, 600, 460, 0);
    EXPECT_TRUE(game->Finished);
    EXPECT_EQ(Data.BestTime, 2);
}

TEST(FirstCharactersTest, CountsCharactersNotBytes) {
    const struct {
        const char* text;
        size_t count;
        const char* expected;
    } cases[] = {
        {"abc", 2, "ab"}, {"abc", 3, "abc"},           {"abc", 16, "abc"},
        {"", 16, ""},     {"名無しさん", 3, "名無し"}, {"aあbい", 3, "aあb"},
        {"😀😀😀", 2, "😀😀"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstCharacters(c.text, c.count), c.expected) << c.text;
}

} // namespace
