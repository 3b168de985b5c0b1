// The ranking scene with a scripted ranking script behind its worker: the first page and its
// buttons, the player's own entry, paging, sending a best time (and refusing a tampered one),
// giving up on a silent server, and leaving.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/BigSprite.h"
#include "engine/OrderingTable.h"
#include "ranking/RankingProtocol.h"
#include "tests/ranking/RankingSceneSupport.h"
#include "tests/ranking/TestBytes.h"
#include "tests/scenes/SceneStep.h"

namespace {

using TEnabled = std::array<bool, TRankingScene::ButtonCount>;

// The $RRGGBB values that ShownText reports for a line, with the alpha byte already dropped by
// DrawnColour.
constexpr uint32_t White = 0xFFFFFFu;
constexpr uint32_t Red = 0xFF0000u;

// "しずく" as the server sends it.
const std::string ShizukuSjis = FromHex("82B5 82B8 82AD");

// Each test builds its own scene through Make or StartOn, and one test body may build several in a
// loop. The fixture members that outlive those scenes are the globals, the timer, the modal box
// and the sound log.
class RankingSceneTest : public testing::Test {
protected:
    // Both switches start on, so the scene processes and renders. The tamper test checks that they
    // are off inside the message box and on again after it.
    void SetUp() override {
        Timer.SetMayProcess(true);
        Timer.SetMayRender(true);
    }
    // Dropping the scene here, before any fixture member is destroyed, lets its worker finish with
    // a requester that may still be waiting. Server, Modal and Timer all still exist at that
    // point.
    void TearDown() override { Scene.reset(); }

    // A fresh scene whose worker asks a fresh scripted server (or the game's own client).
    void Make(bool Scripted = true) {
        // The old scene goes before its server is replaced, because that worker's requesters hold
        // a reference to the server and bump its Done count when they are freed.
        Scene.reset();
        // A fresh server restarts request indexes at 0, so every case of a looping test answers
        // request 0 first.
        Server = std::make_unique<TScriptedServer>();
        TRankingServices services;
        services.Timer = &Timer;
        services.Modal = &Modal;
        // Without Scripted, Clients stays unset. The closed-port test relies on that to reach a
        // real socket.
        if (Scripted)
            services.Clients = Server->Clients();
        Scene = std::make_unique<TRankingScene>(services);
        // The log is emptied and the hook is bound to the new scene, so a case sees only the slots
        // its own scene played.
        Sounds.clear();
        Scene->OnSound = [this](int32_t slot) { Sounds.push_back(slot); };
    }

    // One logic step with the mouse at (X, Y) and these buttons held.
    void Step(int32_t X, int32_t Y, uint32_t Buttons) {
        // Only X and Y are remembered, so the idle Step keeps the pointer still. A held button
        // lasts a single step, and the next idle step counts as a release.
        StepWithPointer(*Scene, X, Y, Buttons);
        MouseX = X;
        MouseY = Y;
    }
    // A step with the mouse left where it is and no button held.
    void Step() { Step(MouseX, MouseY, 0); }
    // Count idle steps in a row, with the pointer left where the last step put it.
    void Steps(int32_t Count) {
        for (int32_t i = 0; i < Count; ++i)
            Step();
    }

    TPowerButton& Button(int32_t I) { return *Scene->PageButtons[static_cast<size_t>(I)]; }

    // Points at button I, presses and lets go of the left button, and gives the scene the step in
    // which it acts on the click.
    void Click(int32_t I) {
        // The point 32 right and 24 below the button's corner is the one the PowerButton test also
        // hits, (408, 424) for a button at (376, 400). The assert stops the test if the point
        // misses.
        const int32_t x = Button(I).IntX() + 32;
        const int32_t y = Button(I).IntY() + 24;
        ASSERT_TRUE(Button(I).HitTest(x, y));
        // First a step to point at the button, then a press. The next step with no button held is
        // the release that sets Clicked, as in the PowerButton test, and the scene acts on it in
        // the step after.
        Step(x, y, 0);
        Step(x, y, MouseLeft);
        Step(x, y, 0);
        Step(x, y, 0);
        // Off the buttons again.
        Step(20, 240, 0);
    }

    // Entries follow button index order, so TEnabled literals read as up 50, up 10, own page, down
    // 10, down 50, back, send, as the cases below use them.
    TEnabled Enabled() {
        TEnabled enabled{};
        for (int32_t i = 0; i < TRankingScene::ButtonCount; ++i)
            enabled[static_cast<size_t>(i)] = Button(i).Enabled;
        return enabled;
    }

    // A new scene showing the page of Reply.
    void StartOn(const std::string& Reply) {
        // Make, then one step to send the top-ten request (request 0). Answer returns only after
        // the worker has freed that client, so the next step sees the page.
        Make();
        Step();
        ASSERT_TRUE(Server->Answer(0, true, Reply));
        Step();
        // A case whose worker is not in this state stops here instead of failing in a later, less
        // clear check.
        ASSERT_EQ(Scene->Worker->State(), 6);
    }

    // Answers request Index with a page and shows it.
    void ServePage(size_t Index, const std::string& Reply) {
        // Answer blocks until the worker has stored the reply and freed its client. One step is
        // therefore enough to show the page.
        ASSERT_TRUE(Server->Answer(Index, true, Reply));
        Step();
    }

    // Steps while the scene waits, until it has waited WaitLimit steps: one more and it gives up.
    void WaitToTheLimit() {
        // Doubling the limit keeps the loop finite if WaitFrames never reaches WaitLimit, and the
        // assert then reports it. Stopping at exactly WaitLimit makes the caller's next Step the
        // one that gives up.
        for (int32_t n = 0; n < 2 * TRankingScene::WaitLimit && Scene->WaitFrames < TRankingScene::WaitLimit;
             ++n)
            Step();
        ASSERT_EQ(Scene->WaitFrames, TRankingScene::WaitLimit);
    }

    // Waits until the worker has taken up the request just made (the game's own client gives no
    // other sign of it).
    bool PickedUp() {
        // A worker that never leaves state 1 fails the test after Patience, 30 s, instead of
        // hanging it. Polling every millisecond stands in for the server's condition variable.
        const auto end = std::chrono::steady_clock::now() + TScriptedServer::Patience;
        while (Scene->Worker->State() == 1) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Call returns a copy taken under the lock, so the worker may keep adding requests meanwhile.
    THttpFields Fields(size_t Index) { return Server->Call(Index).Fields; }

    // Members are built in declaration order. The globals are installed first, then Timer reads
    // Clock and Modal reads Timer. Server and Scene stay empty until Make.
    TSceneGlobals Globals;
    TStillClock Clock;
    TPowerTimer Timer{&Clock};
    TRecordingModal Modal{&Timer};
    std::unique_ptr<TScriptedServer> Server;
    std::unique_ptr<TRankingScene> Scene;
    std::vector<int32_t> Sounds;
    // The same point Click returns to after each click, clear of every button.
    int32_t MouseX = 20;
    int32_t MouseY = 240;
};

// Both ask for ten entries, TopTen from rank 0 and OwnPage by the player's id 7 from
// TSceneGlobals.
const THttpFields TopTen = {{"mode", "recv"}, {"rank", "0"}, {"num", "10"}};
const THttpFields OwnPage = {{"mode", "recv"}, {"id", "7"}, {"num", "10"}};

// Range takes a 0-based rank. For example, Range(30) asks for the page whose first line is rank
// 31, the page the tests answer with PageReply(false, 31, ...).
THttpFields Range(int32_t Rank) {
    return {{"mode", "recv"}, {"rank", std::to_string(Rank)}, {"num", "10"}};
}

// Before any step, layer 6 holds a half-dark black fade and layer 0 is fully faded and fading in.
// The seven buttons are visible but disabled, and button i uses looks i, i+7, i+14 and i+21 of the
// picture.
TEST_F(RankingSceneTest, ComesUpDarkenedAndAsksForTheTopTen) {
    Make();
    const TOrderingTable& table = *Scene->OrderingTable;
    EXPECT_FLOAT_EQ(table.GetFadeAlpha(6), 0.5f);
    EXPECT_EQ(table.GetFadeColor(6) & 0xFFFFFFu, 0u);
    EXPECT_EQ(table.GetFadeState(0), fsFadingIn);
    EXPECT_FLOAT_EQ(table.GetFadeAlpha(0), 1.0f);
    EXPECT_EQ(Scene->Title->IntX(), 146);
    EXPECT_EQ(Scene->Title->IntY(), 16);
    for (int32_t i = 0; i < TRankingScene::ButtonCount; ++i) {
        EXPECT_TRUE(Button(i).Visible) << i;
        EXPECT_EQ(Button(i).Patterns, (std::array<int32_t, 4>{i, i + 7, i + 14, i + 21}));
    }
    EXPECT_EQ(Enabled(), (TEnabled{}));

    // The worker runs on its own thread, so the test must wait for the request to appear rather
    // than check at once.
    Step();
    ASSERT_TRUE(Server->WaitForCalls(1));
    const TScriptedServer::TCall call = Server->Call(0);
    EXPECT_TRUE(call.Post);
    EXPECT_EQ(call.Url, GlobalData->RankingUrl);
    EXPECT_EQ(call.Fields, TopTen);
    // The request is still unanswered, so this step shows only the waiting line.
    Step();
    const auto shown = ShownText(*Scene->TextBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "取得中……");
    EXPECT_EQ(shown[0].X, 175);
    EXPECT_EQ(shown[0].Y, 360);
    EXPECT_EQ(shown[0].Rgb, White);
    // Disabled buttons show their fourth look.
    for (int32_t i = 0; i < TRankingScene::ButtonCount; ++i)
        EXPECT_EQ(Button(i).PatternIndex, i + 21);
    // Visible over ten steps.
    Steps(8);
    // By now ten steps have run in all, and the layer-0 fade has ended fully clear.
    EXPECT_EQ(table.GetFadeState(0), fsNone);
    EXPECT_FLOAT_EQ(table.GetFadeAlpha(0), 0.0f);
}

// The cases show that BEGIN in a reply closes the two up buttons and END closes the two down
// buttons. TopRank is the first rank minus one.
TEST_F(RankingSceneTest, ButtonsFollowTheEndsOfTheRanking) {
    struct TCase {
        const char* Name;
        std::string Reply;
        int32_t TopRank;
        size_t Count;
        TEnabled Enabled;
    };
    // Ranks 41 to 45 followed by END, so the page is short and last.
    std::vector<TReplyEntry> five = TenEntries(41);
    five.resize(5);
    std::vector<TReplyEntry> three = TenEntries(1);
    three.resize(3);
    const TCase cases[] = {
        {"top page",
         PageReply(true, 1, TenEntries(1), false),
         0,
         10,
         {false, false, true, true, true, true, true}},
        {"middle page",
         PageReply(false, 31, TenEntries(31), false),
         30,
         10,
         {true, true, true, true, true, true, true}},
        {"last page", PageReply(false, 41, five, true), 40, 5, {true, true, true, false, false, true, true}},
        {"whole ranking",
         PageReply(true, 1, three, true),
         0,
         3,
         {false, false, true, false, false, true, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOn(c.Reply);
        EXPECT_EQ(Scene->TopRank, c.TopRank);
        EXPECT_EQ(Enabled(), c.Enabled);
        for (int32_t i = 0; i < TRankingScene::ButtonCount; ++i)
            EXPECT_EQ(Button(i).PatternIndex, c.Enabled[static_cast<size_t>(i)] ? i : i + 21) << i;
        // Rank and name, then the time, on every line.
        const auto shown = ShownText(*Scene->TextBox);
        const size_t count = c.Count;
        ASSERT_EQ(shown.size(), 2 * count);
        char rank[16];
        // %4d pads the rank to four columns. Rank 31 gives "  31." with the name right after it.
        std::snprintf(rank, sizeof rank, "%4d.", c.TopRank + 1);
        EXPECT_EQ(shown[0].Text, std::string(rank) + "player" + std::to_string(c.TopRank + 1));
        EXPECT_EQ(shown[0].X, 0);
        EXPECT_EQ(shown[0].Y, 0);
        EXPECT_EQ(shown[1].X, 340);
        // TenEntries gives rank r the time 100000 - 60r. Rank 31, for example, gets 100000 - 1860
        // = 98140.
        EXPECT_EQ(shown[1].Text, FormatRankingTime(100000 - 60 * (c.TopRank + 1)));
        EXPECT_EQ(shown[2].Y, 30);
        EXPECT_EQ(shown.back().Y, 30 * static_cast<int32_t>(count - 1));
        for (const TShownLine& line : shown)
            EXPECT_EQ(line.Rgb, White) << line.Text;
    }
}

// With 3600 as 1'00"00, 216000 is 60 × 3600 and must show as 60 minutes, not wrap. A time of 3599
// shows as 0'59"98.
TEST_F(RankingSceneTest, OwnEntryIsRedAndTimesKeepAllTheirMinutes) {
    std::vector<TReplyEntry> entries = TenEntries(21);
    entries[0].Time = 216000;
    entries[4] = {3599, 7, ShizukuSjis};
    StartOn(PageReply(false, 21, entries, false));

    const auto shown = ShownText(*Scene->TextBox);
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(shown[1].Text, " 60'00\"00");
    EXPECT_EQ(shown[8].Text, "  25.しずく");
    EXPECT_EQ(shown[9].Text, "  0'59\"98");
    EXPECT_EQ(shown[8].Y, 120);
    EXPECT_EQ(shown[9].Y, 120);
    // Each entry gives two lines, so i / 2 is the entry index and only entry 4 is red.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].Rgb, i / 2 == 4 ? Red : White) << shown[i].Text;
    // Already on the own page: nothing to jump to.
    EXPECT_EQ(Enabled(), (TEnabled{true, true, false, true, true, true, true}));
    // Text added later is white again.
    EXPECT_EQ(Scene->TextBox->SystemFont().Color() & 0xFFFFFFu, White);
}

TEST_F(RankingSceneTest, WithoutAnIdThereIsNoOwnPageAndNothingToSend) {
    // With id -1, the own-page and send buttons, indexes 2 and 6, stay closed throughout.
    Globals.Data.Id = -1;
    StartOn(PageReply(false, 31, TenEntries(31), false));
    EXPECT_FALSE(Button(TRankingScene::btnSend).Visible);
    EXPECT_EQ(Enabled(), (TEnabled{true, true, false, true, true, true, false}));
    // Where the send button would be, a click does nothing.
    Click(TRankingScene::btnSend);
    // Only the first page request has been made, and no sound was played.
    EXPECT_EQ(Server->CallCount(), 1u);
    EXPECT_TRUE(Sounds.empty());
    // Nor does giving up on a page bring the own-page button back.
    Click(TRankingScene::btnDown10);
    ASSERT_TRUE(Server->WaitForCalls(2));
    WaitToTheLimit();
    Step();
    // After giving up, the up buttons and Back open, the down buttons stay closed, and the two id
    // buttons stay closed too.
    EXPECT_EQ(Enabled(), (TEnabled{true, true, false, false, false, true, false}));
}

// Every case starts on the page of ranks 31 to 40, so TopRank is 30. Ten down asks for 40 and
// fifty down for 80. The own page leaves TopRank at 30 until its reply comes.
TEST_F(RankingSceneTest, PagingAsksForTheRightPlaces) {
    struct TCase {
        int32_t Button;
        THttpFields Fields;
        int32_t TopRank;
    };
    // From the page after 30 places: 50 up stops at the top instead of asking for -20.
    const TCase cases[] = {
        {TRankingScene::btnUp50, Range(0), 0},     {TRankingScene::btnUp10, Range(20), 20},
        {TRankingScene::btnOwnPage, OwnPage, 30},  {TRankingScene::btnDown10, Range(40), 40},
        {TRankingScene::btnDown50, Range(80), 80},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        StartOn(PageReply(false, 31, TenEntries(31), false));
        Click(c.Button);
        ASSERT_TRUE(Server->WaitForCalls(2));
        EXPECT_EQ(Fields(1), c.Fields);
        // TopRank is already set at the click, before any reply arrives.
        EXPECT_EQ(Scene->TopRank, c.TopRank);
        EXPECT_EQ(Sounds, (std::vector<int32_t>{TRankingScene::SlotButton}));
        // While it runs, only the way back is open.
        EXPECT_EQ(Enabled(), (TEnabled{false, false, false, false, false, true, false}));
        Step();
        const auto shown = ShownText(*Scene->TextBox);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().Text, "取得中……");
    }
}

// Asking by id gives no rank, so TopRank comes from the reply's first rank, 21 minus one. Ten down
// then asks for 30.
TEST_F(RankingSceneTest, TheOwnPageTellsWhereItStarts) {
    StartOn(PageReply(true, 1, TenEntries(1), false));
    Click(TRankingScene::btnOwnPage);
    std::vector<TReplyEntry> entries = TenEntries(21);
    entries[4] = {3600, 7, ShizukuSjis};
    ServePage(1, PageReply(false, 21, entries, false));
    EXPECT_EQ(Scene->TopRank, 20);
    // Ten places down from there.
    Click(TRankingScene::btnDown10);
    ASSERT_TRUE(Server->WaitForCalls(3));
    EXPECT_EQ(Fields(2), Range(30));
}

// The cases fix the winner: up 10 over down 50, down 10 over send, and the own page over send and
// down 50. Only one request and one sound follow.
TEST_F(RankingSceneTest, OnlyTheFirstClickedButtonActs) {
    struct TCase {
        std::vector<int32_t> Clicked;
        THttpFields Fields;
    };
    const TCase cases[] = {
        {{TRankingScene::btnDown50, TRankingScene::btnUp10}, Range(20)},
        {{TRankingScene::btnSend, TRankingScene::btnDown10}, Range(40)},
        {{TRankingScene::btnSend, TRankingScene::btnOwnPage, TRankingScene::btnDown50}, OwnPage},
    };
    for (const TCase& c : cases) {
        StartOn(PageReply(false, 31, TenEntries(31), false));
        // One mouse cannot click two buttons at once; the flags stand for what a step may bring.
        for (int32_t i : c.Clicked)
            Button(i).Clicked = true;
        // One step to act and one more, after which there must still be exactly two requests.
        Step();
        Step();
        ASSERT_TRUE(Server->WaitForCalls(2));
        EXPECT_EQ(Server->CallCount(), 2u);
        EXPECT_EQ(Fields(1), c.Fields);
        EXPECT_EQ(Sounds.size(), 1u);
    }
}

// The Clicked flag set by hand on up 10 stands for a click that slipped past the disabled state.
// None of the 30 steps may start a request or play a sound.
TEST_F(RankingSceneTest, NoSecondRequestWhileOneRuns) {
    StartOn(PageReply(false, 31, TenEntries(31), false));
    Click(TRankingScene::btnDown10);
    ASSERT_TRUE(Server->WaitForCalls(2));
    // The page buttons are disabled, and even a click that got through is not taken while the
    // worker is busy.
    Click(TRankingScene::btnDown50);
    Click(TRankingScene::btnSend);
    Button(TRankingScene::btnUp10).Clicked = true;
    Steps(30);
    EXPECT_EQ(Server->CallCount(), 2u);
    EXPECT_EQ(Sounds.size(), 1u);

    ServePage(1, PageReply(false, 41, TenEntries(41), false));
    EXPECT_EQ(Scene->TopRank, 40);
    EXPECT_EQ(Enabled(), (TEnabled{true, true, true, true, true, true, true}));
    Click(TRankingScene::btnDown50);
    ASSERT_TRUE(Server->WaitForCalls(3));
    // From TopRank 40, fifty down asks for 90.
    EXPECT_EQ(Fields(2), Range(90));
}

// Back works while request 1 is still unanswered, and the scene reaches phClosed within ten steps.
TEST_F(RankingSceneTest, BackLeavesOverTenStepsEvenWhileARequestRuns) {
    StartOn(PageReply(false, 31, TenEntries(31), false));
    Click(TRankingScene::btnDown10);
    ASSERT_TRUE(Server->WaitForCalls(2));
    Sounds.clear();
    Click(TRankingScene::btnBack);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{TRankingScene::SlotBack}));
    EXPECT_EQ(Scene->Phase, TRankingScene::phClosing);
    int32_t steps = 0;
    while (!Scene->Finished && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_TRUE(Scene->Finished);
    EXPECT_EQ(Scene->Phase, TRankingScene::phClosed);
    // The click's own step and one more after it started the fade.
    EXPECT_LE(steps, 10);
    EXPECT_EQ(Scene->Result, 0);
    // Leaving cuts the request short instead of waiting for it.
    Scene.reset();
}

// A page request is a POST and a send is a GET. After giving up, TopRank is 0 and only the failure
// line shows. Only the send case keeps the send button open.
TEST_F(RankingSceneTest, GivesUpAfter900StepsAndLetsThePlayerTryAgain) {
    struct TCase {
        const char* Name;
        bool Send;
        int32_t WaitX;
        const char* WaitText;
        int32_t FailX;
        const char* FailText;
        TEnabled Enabled;
    };
    const TCase cases[] = {
        {"receive",
         false,
         175,
         "取得中……",
         85,
         "ランキングの取得に失敗しました",
         {true, true, true, false, false, true, false}},
        {"send",
         true,
         121,
         "ベストタイム送信中……",
         76,
         "ベストタイムの送信に失敗しました",
         {true, true, true, false, false, true, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        size_t pending = 0;
        if (c.Send) {
            StartOn(PageReply(false, 31, TenEntries(31), false));
            Click(TRankingScene::btnSend);
            pending = 1;
        } else {
            Make();
            Step();
        }
        ASSERT_TRUE(Server->WaitForCalls(pending + 1));
        // Index pending is the request being waited on: 0 for the first page, 1 after a send.
        EXPECT_EQ(Server->Call(pending).Post, !c.Send);
        WaitToTheLimit();
        auto shown = ShownText(*Scene->TextBox);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().Text, c.WaitText);
        EXPECT_EQ(shown.back().X, c.WaitX);
        EXPECT_EQ(shown.back().Y, 360);

        Step();
        shown = ShownText(*Scene->TextBox);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, c.FailText);
        EXPECT_EQ(shown[0].X, c.FailX);
        EXPECT_EQ(shown[0].Y, 128);
        EXPECT_EQ(Enabled(), c.Enabled);
        EXPECT_EQ(Scene->TopRank, 0);
        EXPECT_EQ(Scene->Worker->State(), 6);
        EXPECT_FALSE(GlobalData->Success);

        // What the abandoned request brings after all is not taken for anything.
        ASSERT_TRUE(Server->Answer(pending, true,
                                   c.Send ? std::string("OK 3") : PageReply(true, 1, TenEntries(1), false)));
        Steps(3);
        EXPECT_EQ(ShownText(*Scene->TextBox)[0].Text, c.FailText);
        EXPECT_FALSE(GlobalData->Success);

        // Up again means from the top.
        Sounds.clear();
        // With TopRank back at 0, up 10 clamps to the top and asks for TopTen.
        Click(TRankingScene::btnUp10);
        ASSERT_TRUE(Server->WaitForCalls(pending + 2));
        EXPECT_EQ(Fields(pending + 1), TopTen);
        EXPECT_EQ(Sounds, (std::vector<int32_t>{TRankingScene::SlotButton}));
    }
}

// A send is a GET whose URL carries the id, the best time of 3600 and a pass value, and ends with
// the encoded name. The reply "OK\n12" leads to the own page, where rank 12 shows in red.
TEST_F(RankingSceneTest, SendRegistersTheBestTimeAndShowsItsPlace) {
    StartOn(PageReply(true, 1, TenEntries(1), false));
    Click(TRankingScene::btnSend);
    ASSERT_TRUE(Server->WaitForCalls(2));
    const TScriptedServer::TCall send = Server->Call(1);
    EXPECT_FALSE(send.Post);
    const std::string head = GlobalData->RankingUrl + "?mode=send&id=7&time=3600&pass=";
    EXPECT_EQ(send.Url.substr(0, head.size()), head);
    // The name field is the last part of the URL, so its length fixes where it starts.
    EXPECT_EQ(send.Url.substr(send.Url.size() - 6 - EncodeName("しずく").size()),
              "&name=" + EncodeName("しずく"));
    EXPECT_EQ(Enabled(), (TEnabled{false, false, false, false, false, true, false}));
    Step();
    auto shown = ShownText(*Scene->TextBox);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Text, "ベストタイム送信中……");
    EXPECT_EQ(shown.back().X, 121);

    ASSERT_TRUE(Server->Answer(1, true, "OK\n12"));
    Step();
    EXPECT_TRUE(GlobalData->Success);
    EXPECT_FALSE(Button(TRankingScene::btnSend).Visible);
    EXPECT_FALSE(Button(TRankingScene::btnSend).Enabled);
    // The page with the new entry follows at once.
    ASSERT_TRUE(Server->WaitForCalls(3));
    // After a successful send, the own page is asked for without a click.
    EXPECT_EQ(Fields(2), OwnPage);
    std::vector<TReplyEntry> entries = TenEntries(11);
    entries[1] = {3600, 7, ShizukuSjis};
    ServePage(2, PageReply(false, 11, entries, false));
    shown = ShownText(*Scene->TextBox);
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(shown[2].Text, "  12.しずく");
    EXPECT_EQ(shown[2].Rgb, Red);
    // Send stays closed after success, and the own-page button is closed because this is the own
    // page.
    EXPECT_EQ(Enabled(), (TEnabled{true, true, false, true, true, true, false}));
}

// A refusal, a dead connection and "OK" with no rank all end the same way. Only Back and Send stay
// open, and a new try is again a GET at index 2.
TEST_F(RankingSceneTest, AFailedSendCanBeTriedAgain) {
    struct TCase {
        const char* Name;
        bool Ok;
        std::string Reply;
    };
    const TCase cases[] = {{"refused", true, "NG"}, {"no connection", false, ""}, {"no rank", true, "OK"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOn(PageReply(false, 31, TenEntries(31), false));
        Click(TRankingScene::btnSend);
        ASSERT_TRUE(Server->Answer(1, c.Ok, c.Reply));
        Step();
        const auto shown = ShownText(*Scene->TextBox);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "ベストタイムの送信に失敗しました");
        EXPECT_EQ(shown[0].X, 76);
        EXPECT_EQ(shown[0].Y, 128);
        EXPECT_FALSE(GlobalData->Success);
        EXPECT_EQ(Enabled(), (TEnabled{false, false, false, false, false, true, true}));
        Click(TRankingScene::btnSend);
        ASSERT_TRUE(Server->WaitForCalls(3));
        EXPECT_FALSE(Server->Call(2).Post);
    }
}

// Setting BestTime directly, without SetBestTime, leaves the stored check out of step, which is
// what CheckSerial rejects.
TEST_F(RankingSceneTest, ATamperedBestTimeIsNeverSent) {
    StartOn(PageReply(false, 31, TenEntries(31), false));
    // Edited by hand in the settings file: the code no longer fits.
    Globals.Data.BestTime = 9999;
    ASSERT_FALSE(GlobalData->CheckSerial());
    Click(TRankingScene::btnSend);

    ASSERT_EQ(Modal.Shown.size(), 1u);
    EXPECT_EQ(Modal.Shown[0].Text,
              "ベストタイムまたはIDが不正に書き換えられているので、送信を中止しました。");
    // Nothing runs behind the message box, and everything runs again after it.
    EXPECT_FALSE(Modal.Shown[0].MayProcess);
    EXPECT_FALSE(Modal.Shown[0].MayRender);
    EXPECT_TRUE(Timer.MayProcess());
    EXPECT_TRUE(Timer.MayRender());
    EXPECT_EQ(Sounds, (std::vector<int32_t>{TRankingScene::SlotButton}));
    // No request is made. Success is set instead, which hides the send button.
    Steps(5);
    EXPECT_EQ(Server->CallCount(), 1u);
    EXPECT_TRUE(GlobalData->Success);
    EXPECT_FALSE(Button(TRankingScene::btnSend).Visible);
    EXPECT_EQ(Enabled(), (TEnabled{true, true, true, true, true, true, false}));

    // The button stays away for the rest of the run, and the box is not shown again.
    Click(TRankingScene::btnDown10);
    ServePage(1, PageReply(false, 41, TenEntries(41), false));
    EXPECT_FALSE(Button(TRankingScene::btnSend).Visible);
    EXPECT_FALSE(Button(TRankingScene::btnSend).Enabled);
    // Make keeps the same globals, so Success from before hides send in a new scene, and the modal
    // box is not shown again.
    Make();
    EXPECT_FALSE(Button(TRankingScene::btnSend).Visible);
    EXPECT_EQ(Modal.Shown.size(), 1u);
}

// A free loopback port with nothing listening on it.
int32_t ClosedPort() {
    // Binding to port 0 lets the system pick a free loopback port. Closing without listening
    // leaves nothing behind it. The function returns 0 if the port could not be found, and the
    // caller asserts on that.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int32_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Make(false) uses the game's own client, which reaches no scripted server. PickedUp therefore
// stands in for WaitForCalls.
TEST_F(RankingSceneTest, WithNothingListeningTheFailureShowsAndTheSceneStaysUsable) {
    const int32_t port = ClosedPort();
    ASSERT_NE(port, 0);
    Globals.Data.RankingUrl =
        "http://127.0.0.1:" + std::to_string(port) + "/ziriv/cgi-bin/drippen/ranking.cgi";
    Make(false);
    Step();
    ASSERT_TRUE(PickedUp());
    WaitToTheLimit();
    EXPECT_EQ(ShownText(*Scene->TextBox).back().Text, "取得中……");
    Step();
    auto shown = ShownText(*Scene->TextBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "ランキングの取得に失敗しました");
    EXPECT_EQ(Enabled(), (TEnabled{true, true, true, false, false, true, false}));

    // Trying again asks again, and waits again.
    Click(TRankingScene::btnUp50);
    // Up 50 from TopRank 0 clamps, and the worker is handed rank 0.
    EXPECT_EQ(Scene->Worker->TopRank(), 0);
    ASSERT_TRUE(PickedUp());
    Steps(2);
    shown = ShownText(*Scene->TextBox);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Text, "取得中……");
    EXPECT_GT(Scene->WaitFrames, 0);

    Click(TRankingScene::btnBack);
    // Ten steps are enough to close, matching the bound in the Back test.
    Steps(10);
    EXPECT_TRUE(Scene->Finished);
}

// The looks 3, 10, 17 and 24 are used when resting, pointed at, pressed and disabled. The cases
// show that only a left release over an enabled button clicks.
TEST(PowerButton, ShowsItsFourLooksAndTakesAClickOnRelease) {
    TSceneGlobals globals;
    TGlobalData& g = globals.Data;
    TPowerButton button(g.Device, g.ImageByName("rankbtn"), {3, 10, 17, 24});
    button.SetIntX(376);
    button.SetIntY(400);
    struct TCase {
        const char* Name;
        bool Enabled;
        int32_t X, Y;
        uint32_t Buttons, Released;
        int32_t Pattern;
        bool Clicked;
    };
    const TCase cases[] = {
        {"resting", true, 100, 100, 0, 0, 3, false},
        {"pointed at", true, 408, 424, 0, 0, 10, false},
        {"pressed", true, 408, 424, MouseLeft, 0, 17, false},
        {"let go over it", true, 408, 424, 0, MouseLeft, 10, true},
        {"right button let go", true, 408, 424, 0, MouseRight, 10, false},
        {"let go elsewhere", true, 100, 100, 0, MouseLeft, 3, false},
        {"pressed elsewhere", true, 100, 100, MouseLeft, 0, 3, false},
        {"disabled", false, 408, 424, 0, MouseLeft, 24, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        button.Enabled = c.Enabled;
        // Clicked is forced true before each Move, so an expected false proves that Move clears
        // it.
        button.Clicked = true;
        g.MouseX = c.X;
        g.MouseY = c.Y;
        g.Buttons = c.Buttons;
        g.Released = c.Released;
        button.Move();
        EXPECT_EQ(button.PatternIndex, c.Pattern);
        EXPECT_EQ(button.Clicked, c.Clicked);
    }
}

} // namespace
