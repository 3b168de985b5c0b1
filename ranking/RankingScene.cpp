#include "ranking/RankingScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/BigSprite.h"
#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "engine/PowerTextBox.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "global/PowerSound.h"
#include "platform/ModalServices.h"
#include "ranking/PowerButton.h"
#include "ranking/RankingProtocol.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"

const char* const TRankingScene::ReceivingText = "取得中……";
const char* const TRankingScene::ReceiveFailedText = "ランキングの取得に失敗しました";
const char* const TRankingScene::SendingText = "ベストタイム送信中……";
const char* const TRankingScene::SendFailedText = "ベストタイムの送信に失敗しました";
const char* const TRankingScene::TamperedText =
    "ベストタイムまたはIDが不正に書き換えられているので、送信を中止しました。";

namespace {

// Layers of the scene's table (0 is drawn on top).
constexpr int32_t TopLayer = 0; // heading, text, hand; its veil fades the whole scene
constexpr int32_t ButtonLayer = 1;
constexpr int32_t VeilLayer = 6; // a half black veil over the room and its clock
constexpr int32_t ClockLayer = 7;
constexpr int32_t RoomLayer = 8;

constexpr float FadeSpeed = 0.1f;

// Where each button stands; the send button sits in the top right corner, away from the rest.
constexpr int32_t ButtonX[TRankingScene::ButtonCount] = {160, 232, 304, 376, 448, 576, 576};
constexpr int32_t ButtonY[TRankingScene::ButtonCount] = {400, 400, 400, 400, 400, 416, 16};

// Where the texts go inside the box: each is centred on the screen.
constexpr int32_t ReceivingX = 175;
constexpr int32_t SendingX = 121;
constexpr int32_t WaitingY = 360;
constexpr int32_t ReceiveFailedX = 85;
constexpr int32_t SendFailedX = 76;
constexpr int32_t FailedY = 128;
// The time column of the page.
constexpr int32_t TimeColumn = 340;

const char* const MessageCaption = "しずく屋敷";

} // namespace

TRankingScene::TRankingScene(const TRankingServices& Services)
    : TPowerDrawScene(GlobalData->Device, GlobalData->ImageList), Services(Services) {
    TGlobalData& g = *GlobalData;

    OrderingTable = std::make_unique<TOrderingTable>(Device, 10);
    Room = std::make_unique<TRainRoom>(Device, ImageList, g.ImageIndexByName("room"), OrderingTable.get(), 1,
                                       -1);
    Room->LoadMap(g.ImageByName("roommap"));

    Title = std::make_unique<TBigSprite>(Device, g.ImageByName("ranking"), 2, 1, 348, 64);
    Title->SetIntX(320 - 348 / 2);
    Title->SetIntY(16);

    TAGFImage* buttons = g.ImageByName("rankbtn");
    for (int32_t i = 0; i < ButtonCount; ++i) {
        auto& button = PageButtons[static_cast<size_t>(i)];
        button =
            std::make_unique<TPowerButton>(Device, buttons, std::array<int32_t, 4>{i, i + 7, i + 14, i + 21});
        button->SetIntX(ButtonX[i]);
        button->SetIntY(ButtonY[i]);
        button->Visible = true;
        button->Enabled = false;
    }
    // Only a best time that is not registered yet, under an id, can be sent.
    PageButtons[btnSend]->Visible = !g.Success && g.Id != -1;

    TextBox = std::make_unique<TPowerTextBox>(Device, 100, 96, 540, 480, 24, EntryColor);
    TextBox->SetRevealInterval(0);
    TextBox->SetFontHeight(18);

    Hand = std::make_unique<TPowerSprite>(Device, g.ImageByName("hand"));
    Hand->SetIntX(100);
    Hand->SetIntY(150);
    // The arrow's tip.
    Hand->SetIntOffsetX(-14);
    Hand->SetIntOffsetY(-11);
    Hand->PatternIndex = 3;
    Hand->Visible = true;

    Clock = std::make_unique<TRainTimer>(Device, g.ImageByName("clock"), g.FontAt(0));
    Clock->SetIntX(442);
    Clock->SetIntY(100);
    Clock->Parent = Room.get();

    TopRank = 0;
    Worker = std::make_unique<TRankingThread>(nullptr, this->Services.Clients);
    Worker->SetRange(0, PageSize);

    OrderingTable->SetFadeColor(VeilLayer, 0x000000u);
    OrderingTable->SetFadeAlpha(VeilLayer, 0.5f);
    // The scene comes up out of black over ten steps.
    OrderingTable->SetFadeSpeed(TopLayer, FadeSpeed);
    OrderingTable->SetFadeAlpha(TopLayer, 1.0f);
    OrderingTable->FadeIn(TopLayer);

    RenderEnabled = true;
    ProcessEnabled = true;
}

TRankingScene::~TRankingScene() {
    Clock.reset();
    Room.reset();
    TextBox.reset();
    Hand.reset();
    Title.reset();
    for (auto& button : PageButtons)
        button.reset();
    OrderingTable.reset();
    // A request still under way is cut short: leaving the scene never waits for the network.
    if (Worker)
        Worker->Terminate();
    Worker.reset();
}

void TRankingScene::DoRender() {
    OrderingTable->Render();
}

void TRankingScene::DoProcess() {
    const TGlobalData& g = *GlobalData;
    // The pointer shows what the previous step latched.
    Hand->PatternIndex = (g.Buttons & MouseLeft) != 0 ? 4 : 3;
    Hand->SetIntX(g.MouseX);
    Hand->SetIntY(g.MouseY);

    switch (Phase) {
    case phStart:
        // The first page was prepared by the constructor.
        WaitFrames = 0;
        Worker->Request();
        Phase = phRunning;
        RunningStep();
        break;
    case phRunning:
        RunningStep();
        break;
    case phClosing:
        if (OrderingTable->GetFadeAlpha(TopLayer) >= 1.0f) {
            Finished = true;
            Phase = phClosed;
        }
        Arrange();
        OrderingTable->Move();
        break;
    default:
        Arrange();
        break;
    }
}

void TRankingScene::RunningStep() {
    GlobalData->UpdateInput();

    TakeWorkerResult();
    if (Worker->State() == 6)
        ActOnButtons();

    if (PageButtons[btnBack]->Clicked) {
        PlaySound(SlotBack);
        Phase = phClosing;
        OrderingTable->SetFadeSpeed(TopLayer, FadeSpeed);
        OrderingTable->FadeOut(TopLayer);
    }

    Arrange();
    OrderingTable->Move();
}

void TRankingScene::TakeWorkerResult() {
    switch (Worker->State()) {
    case 2:
        Wait(ReceivingX, ReceivingText, ReceiveFailedX, ReceiveFailedText, false);
        break;
    case 3:
        Wait(SendingX, SendingText, SendFailedX, SendFailedText, true);
        break;
    case 4:
        ShowPage();
        break;
    case 5:
        if (Worker->SendResult() == -1) {
            ShowFailure(SendFailedX, SendFailedText);
            PageButtons[btnBack]->Enabled = true;
            PageButtons[btnSend]->Enabled = PageButtons[btnSend]->Visible;
            break;
        }
        RetireSendButton();
        // The page with the new entry follows at once.
        WaitFrames = 0;
        TextBox->Clear();
        TextBox->SetRevealInterval(0);
        Worker->Acknowledge();
        Worker->SetAroundId();
        Worker->Request();
        break;
    default:
        break;
    }
}

void TRankingScene::Wait(int32_t TextX, const char* WaitText, int32_t FailX, const char* FailText,
                         bool AfterSend) {
    if (WaitFrames == 0) {
        TextBox->Locate(TextX, WaitingY);
        TextBox->AddText(WaitText);
    }
    WaitFrames += 1;
    if (WaitFrames <= WaitLimit)
        return;
    // Whatever the request still brings is dropped by the worker.
    ShowFailure(FailX, FailText);
    TopRank = 0;
    // From the top again, or the own page; without an id there is no own page to ask for.
    PageButtons[btnUp50]->Enabled = true;
    PageButtons[btnUp10]->Enabled = true;
    PageButtons[btnOwnPage]->Enabled = GlobalData->Id != -1;
    PageButtons[btnBack]->Enabled = true;
    if (AfterSend)
        PageButtons[btnSend]->Enabled = PageButtons[btnSend]->Visible;
}

void TRankingScene::ShowFailure(int32_t X, const char* Text) {
    Worker->Acknowledge();
    TextBox->Clear();
    TextBox->SetRevealInterval(0);
    TextBox->Locate(X, FailedY);
    TextBox->AddText(Text);
}

void TRankingScene::ShowPage() {
    const int32_t ownId = GlobalData->Id;
    WaitFrames = 0;
    TextBox->Clear();
    TextBox->SetRevealInterval(0);
    Worker->Acknowledge();
    TopRank = Worker->TopRank();
    PageButtons[btnSend]->Enabled = PageButtons[btnSend]->Visible;

    bool ownShown = false;
    const int32_t count = Worker->Count();
    for (int32_t i = 0; i < count; ++i) {
        char rank[16];
        std::snprintf(rank, sizeof rank, "%4d.", TopRank + 1 + i);
        const bool own = ownId != -1 && Worker->IdAt(i) == ownId;
        ownShown = ownShown || own;
        TextBox->SetFontColor(own ? OwnEntryColor : EntryColor);
        TextBox->Locate(0, LineSpacing * i);
        TextBox->AddText(rank + Worker->Name(i));
        TextBox->Locate(TimeColumn, LineSpacing * i);
        TextBox->AddText(FormatRankingTime(Worker->Time(i)));
    }
    TextBox->SetFontColor(EntryColor);

    PageButtons[btnUp50]->Enabled = !Worker->AtTop();
    PageButtons[btnUp10]->Enabled = !Worker->AtTop();
    PageButtons[btnOwnPage]->Enabled = ownId != -1 && !ownShown;
    PageButtons[btnDown10]->Enabled = !Worker->AtBottom();
    PageButtons[btnDown50]->Enabled = !Worker->AtBottom();
    PageButtons[btnBack]->Enabled = true;
}

void TRankingScene::ActOnButtons() {
    static constexpr int32_t order[] = {btnUp50, btnUp10, btnOwnPage, btnDown10, btnDown50, btnSend};
    int32_t chosen = -1;
    for (int32_t i : order) {
        if (PageButtons[static_cast<size_t>(i)]->Clicked) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return;

    PlaySound(SlotButton);
    bool prepared = true;
    switch (chosen) {
    case btnUp50:
        TopRank = std::max(TopRank - 50, 0);
        Worker->SetRange(TopRank, PageSize);
        break;
    case btnUp10:
        TopRank = std::max(TopRank - 10, 0);
        Worker->SetRange(TopRank, PageSize);
        break;
    case btnOwnPage:
        Worker->SetAroundId();
        break;
    case btnDown10:
        TopRank += 10;
        Worker->SetRange(TopRank, PageSize);
        break;
    case btnDown50:
        TopRank += 50;
        Worker->SetRange(TopRank, PageSize);
        break;
    default:
        SendBestTime(prepared);
        break;
    }
    if (!prepared)
        return;

    for (int32_t i : {btnUp50, btnUp10, btnOwnPage, btnDown10, btnDown50, btnSend})
        PageButtons[static_cast<size_t>(i)]->Enabled = false;
    WaitFrames = 0;
    Worker->Request();
}

void TRankingScene::SendBestTime(bool& Prepared) {
    if (GlobalData->CheckSerial()) {
        Worker->SetSend();
        Prepared = true;
        return;
    }
    // A best time or id edited by hand is never sent. The player is told once; after that the
    // time counts as registered, so the button does not come back (not even after a restart,
    // since the settings file keeps that).
    Prepared = false;
    if (Services.Modal != nullptr) {
        const bool mayProcess = Services.Timer != nullptr && Services.Timer->MayProcess();
        const bool mayRender = Services.Timer != nullptr && Services.Timer->MayRender();
        if (Services.Timer != nullptr) {
            Services.Timer->SetMayProcess(false);
            Services.Timer->SetMayRender(false);
        }
        Services.Modal->MessageBox(TamperedText, MessageCaption, TMessageButtons::Ok, TMessageLook::Error);
        if (Services.Timer != nullptr) {
            Services.Timer->SetMayProcess(mayProcess);
            Services.Timer->SetMayRender(mayRender);
        }
    }
    RetireSendButton();
}

void TRankingScene::RetireSendButton() {
    GlobalData->Success = true;
    PageButtons[btnSend]->Visible = false;
    PageButtons[btnSend]->Enabled = false;
}

void TRankingScene::Arrange() {
    OrderingTable->Clear();
    for (const auto& button : PageButtons)
        OrderingTable->AddObject(ButtonLayer, button.get());
    OrderingTable->AddObject(ClockLayer, Clock.get());
    OrderingTable->AddObject(TopLayer, TextBox.get());
    OrderingTable->AddObject(RoomLayer, Room.get());
    Room->Arrange();
    OrderingTable->AddObject(TopLayer, Title.get());
    // Last, so that the pointer lies on top of everything.
    OrderingTable->AddObject(TopLayer, Hand.get());
}

void TRankingScene::PlaySound(int32_t Slot) {
    if (GlobalData->SoundBank)
        GlobalData->SoundBank->Play(Slot);
    if (OnSound)
        OnSound(Slot);
}
