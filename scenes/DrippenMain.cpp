#include "scenes/DrippenMain.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/AGFImage.h"
#include "engine/BigSprite.h"
#include "engine/OrderingTable.h"
#include "engine/PowerPrimitive.h"
#include "engine/PowerSprite.h"
#include "engine/PowerText.h"
#include "engine/PowerTimer.h"
#include "global/EaseInOutInterpolation.h"
#include "global/GlobalData.h"
#include "platform/GameDialogs.h"
#include "platform/ModalServices.h"
#include "platform/PowerInput.h"
#include "ranking/RankingProtocol.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"

namespace {

const char* const MessageCaption = "しずく屋敷";

// Where the containers of a game start: five cups, four cans, three pots, three washtubs, all of
// one kind on one point at the top left of the room, falling onto the shelf.
struct TContainerStart {
    int32_t Count;
    int32_t X;
};
constexpr TContainerStart ContainerStarts[ContainerKinds] = {{5, 40}, {4, 78}, {3, 130}, {3, 202}};
constexpr int32_t ContainerStartY = 183;

// A hint can be clicked away only after two seconds; the mouse picture shows from then on.
constexpr int32_t HintClickAfter = 120;
// Nameless players register under this name unless they type another.
const char* const DefaultPlayerName = "名無し";
constexpr size_t MaxNameCharacters = 16;

} // namespace

std::string FirstCharacters(const std::string& Text, size_t Count) {
    size_t characters = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(Text[i]) & 0xC0u) != 0x80u) {
            if (characters == Count)
                return Text.substr(0, i);
            ++characters;
        }
    }
    return Text;
}

TDrippenMain::TDrippenMain(const std::string& ReplayFileName, const TDrippenServices& Services,
                           std::optional<uint32_t> Seed)
    : TPowerDrawScene(GlobalData->Device, GlobalData->ImageList), Services(Services) {
    TGlobalData& g = *GlobalData;
    State = gsBuilding;

    // The seed goes into the generator before anything of the game draws from it; a replay
    // replaces it with its own before the room is set up.
    GameSeed = Seed ? *Seed : SeedFromDayCount(LocalDayCount());
    g.Random->Seed(GameSeed);

    CurrentRun = std::make_unique<TRainRecord>();
    Runs.clear();
    LoadError = leNone;
    if (!ReplayFileName.empty())
        LoadReplay(ReplayFileName);

    OrderingTable = std::make_unique<TOrderingTable>(Device, 10);

    Hand = std::make_unique<TPowerSprite>(Device, g.ImageByName("hand"));
    Hand->SetIntX(100);
    Hand->SetIntY(150);
    Hand->SetIntOffsetX(-32);
    Hand->SetIntOffsetY(-32);
    Hand->Visible = true;

    // The first draw of a game is the cockroach's first wait.
    Room = std::make_unique<TRainRoom>(Device, ImageList, g.ImageIndexByName("room"), OrderingTable.get(), 6,
                                       100);
    Room->LoadMap(g.ImageByName("roommap"));
    for (uint8_t kind = 0; kind < ContainerKinds; ++kind)
        for (int32_t i = 0; i < ContainerStarts[kind].Count; ++i)
            Room->AddContainer(ContainerStarts[kind].X, ContainerStartY, kind);
    Room->InitCockroach(g.ImageByName("goki"), g.ImageByName("gokimap"), TRect{0, 98, 640, 287});

    Held = nullptr;

    Factory = std::make_unique<TRainFactory>(Device, ImageList, OrderingTable.get(), Room.get());
    Factory->Active = true;

    Clock = std::make_unique<TRainTimer>(Device, g.ImageByName("clock"), g.FontAt(0));
    Clock->Start();
    Clock->SetIntX(442);
    Clock->SetIntY(100);
    // The clock shakes with the room.
    Clock->Parent = Room.get();

    Ease = std::make_unique<TEaseInOutInterpolation>();
    ResultText = std::make_unique<TPowerText>(Device, g.FontAt(1));

    Help = std::make_unique<TBigSprite>(Device, g.ImageByName("help"), 2, 1, 320, 200);
    Help->SetIntX(10);
    Help->SetIntY(10);
    Help->PatternIndex = 0;

    MouseIcon = std::make_unique<TPowerSprite>(Device, g.ImageByName("mouse"));
    MouseIcon->SetIntX(632 - MouseIcon->Image->PatternWidth());
    MouseIcon->SetIntY(472 - MouseIcon->Image->PatternHeight());
    MouseIcon->PatternIndex = 0;

    for (int32_t i = 0; i < 4; ++i) {
        Shades[i] = std::make_unique<TPowerPrimitive>(Device, 0);
        Shades[i]->Color = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};
        Shades[i]->SetIntX(64 * i);
        Shades[i]->SetIntX2(64 * i + 48);
    }
    Spotlight(100, 100, 150, 150);

    HelpFrames = 0;
    NoGrabYet = true;
    NoPourYet = true;
    State = gsPlaying;

    if (LoadError == leNone) {
        RenderEnabled = true;
        ProcessEnabled = true;
    }
}

TDrippenMain::~TDrippenMain() {
    // A replay that ends some other way than by its game over must not leave the window's mouse
    // shut out of the next scene.
    if (Playback && GlobalData != nullptr)
        GlobalData->ReplayMode = false;
    CurrentRun.reset();
    ResultText.reset();
    for (auto& shade : Shades)
        shade.reset();
    MouseIcon.reset();
    Help.reset();
    Ease.reset();
    Complaint.reset();
    GameOverSign.reset();
    PressSign.reset();
    Runs.clear();
    Clock.reset();
    Factory.reset();
    Room.reset();
    Hand.reset();
    OrderingTable.reset();
}

void TDrippenMain::Spotlight(int32_t L, int32_t T, int32_t R, int32_t B) {
    const int32_t rects[4][4] = {{0, 0, 640, T}, {0, T, L, B}, {R, T, 640, B}, {0, B, 640, 480}};
    for (int32_t i = 0; i < 4; ++i) {
        Shades[i]->SetIntX(rects[i][0]);
        Shades[i]->SetIntY(rects[i][1]);
        Shades[i]->SetIntX2(rects[i][2]);
        Shades[i]->SetIntY2(rects[i][3]);
    }
}

void TDrippenMain::DoProcess() {
    switch (State) {
    case gsGameOver:
        GameOverTick();
        break;
    case gsHint:
        HintTick();
        break;
    default:
        PlaySteps();
        break;
    }
}

void TDrippenMain::DoRender() {
    OrderingTable->Render();
}

void TDrippenMain::PlaySteps() {
    int32_t n = 1;
    if (Playback && Services.Input != nullptr &&
        (Services.Input->KeyDown(KeyLeftShift) || Services.Input->KeyDown(KeyRightShift)))
        n = 5;
    for (int32_t i = 0; i < n; ++i)
        if (PlayStep())
            return;
}

void TDrippenMain::StepInput() {
    TGlobalData& g = *GlobalData;
    if (Playback)
        PlaybackInput();
    // A replay knows only the recorded steps: their button edges must come from the step before,
    // not from whatever the title or a hint screen last read. The first step of a game therefore
    // starts without edges, and the step after a hint sees the buttons of the step before it.
    g.PrevButtons = Stepped ? LastStepButtons : g.RawButtons;
    g.UpdateInput();
    if (!Playback)
        RecordStep();
    LastStepButtons = g.Buttons;
    Stepped = true;
}

bool TDrippenMain::PlayStep() {
    TGlobalData& g = *GlobalData;
    StepInput();
    const int32_t mx = g.MouseX;
    const int32_t my = g.MouseY;

    // Take.
    if ((g.Pressed & MouseLeft) != 0) {
        int32_t dx = 0, dy = 0;
        if (TRainObject* c = Room->PickAt(mx, my, dx, dy)) {
            Room->PlaySoundAt(SlotTake, mx);
            NoGrabYet = false;
            Held = c;
            GrabX = dx;
            GrabY = dy;
        }
    }
    // Turn over: it is lifted a little and emptied, once.
    if ((g.Pressed & MouseRight) != 0 && Held != nullptr && Held->ScaleY() >= 0.0f) {
        Held->SetScaleY(-1.0f * Held->ScaleY());
        GrabY -= 32;
        Room->MoveHeld(mx + GrabX, my + GrabY, Held);
        Room->Pour(Held);
        NoPourYet = false;
    }
    // Turn back on any release.
    if (g.Released != 0 && Held != nullptr && Held->ScaleY() < 0.0f) {
        Held->SetScaleY(-1.0f * Held->ScaleY());
        GrabY += 32;
        Room->MoveHeld(mx + GrabX, my + GrabY, Held);
    }
    // Put down.
    if ((g.Released & MouseLeft) != 0 && Held != nullptr) {
        Room->ReleaseHeld(mx + GrabX, my + GrabY, Held);
        Held = nullptr;
    }
    // Carry.
    if (Held != nullptr)
        Room->MoveHeld(mx + GrabX, my + GrabY, Held);

    Factory->Update();

    Hand->PatternIndex = (g.Buttons & MouseRight) != 0 ? 2 : ((g.Buttons & MouseLeft) != 0 ? 1 : 0);
    Hand->SetIntX(mx);
    Hand->SetIntY(my);

    ArrangeRoom();
    OrderingTable->AddObject(0, Hand.get());
    // Every object of the table gets its step: room, containers, drops, cockroach, clock.
    OrderingTable->Move();

    if (Room->GameOver) {
        GameOverTransition();
        return true;
    }
    if (!Playback && OpenHint())
        return true;
    return false;
}

void TDrippenMain::ArrangeRoom() {
    OrderingTable->Clear();
    OrderingTable->AddObject(8, Room.get());
    Room->Arrange();
    Factory->Arrange();
    OrderingTable->AddObject(7, Clock.get());
}

bool TDrippenMain::OpenHint() {
    TGlobalData& g = *GlobalData;
    // How to take a container: for a player who has taken none by second 7 of a minute.
    if (g.Tutorial == 0 && (Clock->Frames / 60) % 60 >= 7 && NoGrabYet) {
        Room->PlaySound(SlotPopup);
        HelpFrames = 0;
        State = gsHint;
        return true;
    }
    // How to empty a container: at the first full one, lit up.
    if (g.Tutorial <= 1 && NoPourYet) {
        for (const auto& c : Room->Containers) {
            if (c->Water < c->Capacity)
                continue;
            const int32_t x = c->IntX();
            const int32_t y = c->IntY();
            const int32_t w = c->Image->PatternWidth();
            const int32_t h = c->Image->PatternHeight();
            Spotlight(x - w / 2 - 8, y - h, x + w / 2 + 8, y + 12);
            Room->PlaySound(SlotPopup);
            HelpFrames = 0;
            g.Tutorial = 1;
            State = gsHint;
            return true;
        }
    }
    return false;
}

void TDrippenMain::HintTick() {
    TGlobalData& g = *GlobalData;
    g.UpdateInput();
    const bool clicked = (g.Pressed & MouseLeft) != 0 && HelpFrames > HintClickAfter;
    switch (g.Tutorial) {
    case 0:
        Help->SetIntX(0);
        Help->SetIntY(26);
        Help->PatternIndex = 0;
        Spotlight(20, 120, 240, 200);
        if (clicked) {
            State = gsPlaying;
            g.Tutorial = 1;
        }
        break;
    case 1:
        // The spotlight stays on the full container.
        Help->SetIntX(180);
        Help->SetIntY(226);
        Help->PatternIndex = 2;
        if (clicked) {
            State = gsPlaying;
            g.Tutorial = 3;
        }
        break;
    default:
        break;
    }
    MouseIcon->PatternIndex = HelpFrames % 120 < 60 ? 0 : 1;
    ++HelpFrames;
    Hand->SetIntX(g.MouseX);
    Hand->SetIntY(g.MouseY);

    ArrangeRoom();
    for (const auto& shade : Shades)
        OrderingTable->AddObject(0, shade.get());
    OrderingTable->AddObject(0, Help.get());
    if (HelpFrames > HintClickAfter)
        OrderingTable->AddObject(0, MouseIcon.get());
}

void TDrippenMain::GameOverTransition() {
    TGlobalData& g = *GlobalData;
    State = gsGameOver;
    Clock->Stop();
    VoiceDelay = Room->ComplaintCooldown;

    ResultText->SetText(TRainTimer::TimeString(Clock->Frames));
    ResultText->SetIntX(192);
    ResultText->SetIntY(280);
    ResultText->Visible = false;
    OverStep = 0;

    Complaint = std::make_unique<TBigSprite>(Device, g.ImageByName("monku"), 5, 2, 640, 480);
    GameOverSign = std::make_unique<TBigSprite>(Device, g.ImageByName("gameover"), 2, 1, 356, 134);
    GameOverSign->SetIntX(320 - GameOverSign->Width / 2);
    GameOverSign->SetIntY(-GameOverSign->Height);
    PressSign = std::make_unique<TBigSprite>(Device, g.ImageByName("press"), 2, 1, 315, 23);
    PressSign->SetIntX(320 - PressSign->Width / 2);
    PressSign->SetIntY(-PressSign->Height);

    // The complaint slides up from below the screen.
    Ease->StartEase(30.0f, 0.0f, 640.0f);
    Complaint->Y = Ease->CurrentValue();
    // The window's mouse reaches the game again, also after a replay.
    g.ReplayMode = false;
}

void TDrippenMain::GameOverTick() {
    TGlobalData& g = *GlobalData;
    g.UpdateInput();

    // The last voice waits until the neighbour's cool-down has run out.
    if (VoiceDelay == 0) {
        VoiceDelay = -1;
        Room->PlaySound(SlotLastVoice);
    } else if (VoiceDelay > 0) {
        --VoiceDelay;
    }

    OrderingTable->Clear();
    OrderingTable->AddObject(0, Hand.get());

    switch (OverStep) {
    case 0:
        Complaint->Y = Ease->CurrentValue();
        if (Ease->StepEase(1.0f)) {
            // The lettering drops in from above.
            Ease->StartEase(16.0f, 96.0f, static_cast<float>(-GameOverSign->Height));
            OverStep = 1;
            OverWait = 30;
        }
        break;
    case 1:
        if (--OverWait < 0)
            OverStep = 2;
        break;
    case 2:
        GameOverSign->Y = Ease->CurrentValue();
        if (Ease->StepEase(1.0f)) {
            PressSign->SetIntY(400);
            OverStep = 3;
        }
        break;
    case 3:
        ResultText->Visible = true;
        if ((g.Pressed & MouseLeft) != 0)
            OverStep = 4;
        break;
    default:
        break;
    }

    // Everything stands still: the table is not moved (the wet spots still age in Arrange).
    OrderingTable->AddObject(8, Room.get());
    Room->Arrange();
    Factory->Arrange();
    OrderingTable->AddObject(7, Clock.get());
    OrderingTable->AddObject(0, Complaint.get());
    OrderingTable->AddObject(0, GameOverSign.get());
    OrderingTable->AddObject(0, ResultText.get());
    OrderingTable->AddObject(0, PressSign.get());

    if (Playback) {
        if (OverStep == 4)
            Finished = true;
        return;
    }
    if (OverStep == 4)
        AskToSaveReplay();
    else if (OverStep == 5)
        CheckBestTime();
}

void TDrippenMain::AskToSaveReplay() {
    TimerOff();
    const int32_t answer =
        Services.Modal != nullptr
            ? Services.Modal->MessageBox("今のプレイを保存しますか？", MessageCaption, TMessageButtons::YesNo,
                                         TMessageLook::Confirmation)
            : mrNo;
    if (answer != mrYes) {
        OverStep = 5;
        TimerOn();
        return;
    }
    std::string fileName;
    if (!Services.Modal->SaveFileDialog(ReplayFileFilter, fileName)) {
        // Asked again in the next tick.
        TimerOn();
        return;
    }
    fileName = WithReplayExtension(fileName);
    if (SaveReplay(fileName)) {
        ShowMessage("セーブできませんでした。", true);
        TimerOn();
        return;
    }
    OverStep = 5;
    TimerOn();
}

void TDrippenMain::CheckBestTime() {
    TGlobalData& g = *GlobalData;
    const uint32_t time = Clock->Frames;
    const int32_t best = g.BestTime;
    // An equal time is not a new best.
    if (best >= 0 && static_cast<int64_t>(best) >= static_cast<int64_t>(time)) {
        Finished = true;
        return;
    }
    const auto newBest = static_cast<int32_t>(
        std::min<uint32_t>(time, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));

    TimerOff();
    if (Services.NetRankDlg != nullptr)
        Services.NetRankDlg->SetTimes(time, best);
    g.SetBestTime(newBest);
    // Not registered yet.
    g.Success = false;
    const int32_t answer = Services.NetRankDlg != nullptr ? Services.NetRankDlg->ShowModal() : mrNo;
    if (answer != mrYes) {
        TimerOn();
        Finished = true;
        return;
    }

    if (g.Id == -1) {
        // A first registration: a name, then an id. Either failing leaves this step to run again
        // next tick, which then finds the time no longer new and ends the scene.
        std::string text = DefaultPlayerName;
        if (Services.Modal == nullptr ||
            !Services.Modal->InputQuery("名前登録", "あなたの名前を入力してください", text)) {
            TimerOn();
            return;
        }
        g.Name = FirstCharacters(text, MaxNameCharacters);
        RequestNewId();
        if (g.Id == -1) {
            ShowMessage("接続エラー！通信可能な状態になってから再度登録してください。", true);
            TimerOn();
            return;
        }
    }

    const int32_t rank = SendBestTime(g.Id, g.Name, newBest);
    if (rank >= 0) {
        g.Success = true;
        ShowMessage("あなたは現在、世界で" + std::to_string(rank) + "番目のしずく名人です。", false);
    } else {
        ShowMessage("登録時にエラーが発生しました。通信可能な状態になってから再度登録してください。", true);
    }
    TimerOn();
    Finished = true;
}

void TDrippenMain::RequestNewId() {
    TGlobalData& g = *GlobalData;
    g.Id = Services.Http != nullptr ? ::RequestNewId(*Services.Http, g.RankingUrl) : -1;
}

int32_t TDrippenMain::SendBestTime(int32_t Id, const std::string& Name, int32_t Time) {
    if (Services.Http == nullptr)
        return -1;
    return ::SendBestTime(*Services.Http, GlobalData->RankingUrl, Id, Name, Time);
}

void TDrippenMain::RecordStep() {
    const TGlobalData& g = *GlobalData;
    TRainRecord& run = *CurrentRun;
    const bool same = run.X == g.MouseX && run.Y == g.MouseY && run.Buttons == g.Buttons;
    if (same && run.Count < std::numeric_limits<int32_t>::max()) {
        ++run.Count;
        return;
    }
    // A run that holds no step yet is reused.
    if (run.Count >= 0) {
        Runs.push_back(run);
        run = TRainRecord();
    }
    run.X = static_cast<int16_t>(g.MouseX);
    run.Y = static_cast<int16_t>(g.MouseY);
    run.Buttons = static_cast<uint16_t>(g.Buttons);
    run.Count = 0;
}

TReplayData TDrippenMain::Recording() const {
    TReplayData replay;
    replay.Seed = GameSeed;
    replay.Runs = Runs;
    if (CurrentRun)
        replay.Runs.push_back(*CurrentRun);
    return replay;
}

bool TDrippenMain::SaveReplay(const std::string& FileName) {
    // A played-back game is not saved again.
    if (Playback)
        return true;
    if (CurrentRun) {
        Runs.push_back(*CurrentRun);
        CurrentRun.reset();
    }
    return !WriteReplayFile(FileName, Recording());
}

void TDrippenMain::LoadReplay(const std::string& FileName) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(FileName, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (Services.Timer != nullptr)
            Services.Timer->SetMayProcess(false);
        ShowMessage("ファイル" + FileName + "が存在しません。", true);
        if (Services.Timer != nullptr)
            Services.Timer->SetMayProcess(true);
        return;
    }

    Runs.clear();
    CurrentRun.reset();
    TReplayData replay;
    LoadError = ReadReplayFile(FileName, replay);
    if (LoadError != leNone)
        return;
    GameSeed = replay.Seed;
    GlobalData->Random->Seed(GameSeed);
    Runs = std::move(replay.Runs);
    Cursor = 0;
    Playback = true;
    GlobalData->ReplayMode = true;
}

void TDrippenMain::PlaybackInput() {
    // Past the last run the raw state keeps the last recorded values.
    if (Cursor >= Runs.size())
        return;
    TGlobalData& g = *GlobalData;
    TRainRecord& run = Runs[Cursor];
    g.RawX = run.X;
    g.RawY = run.Y;
    g.RawButtons = run.Buttons;
    // A run stands for Count + 1 steps; a negative count (only a broken file has one) for one.
    if (run.Count <= 0) {
        run.Count = -1;
        ++Cursor;
    } else {
        --run.Count;
    }
}

void TDrippenMain::TimerOff() {
    if (Services.Timer == nullptr)
        return;
    Services.Timer->SetMayProcess(false);
    Services.Timer->SetMayRender(false);
}

void TDrippenMain::TimerOn() {
    if (Services.Timer == nullptr)
        return;
    Services.Timer->SetMayProcess(true);
    Services.Timer->SetMayRender(true);
}

void TDrippenMain::ShowMessage(const std::string& Text, bool Error) {
    if (Services.Modal == nullptr)
        return;
    Services.Modal->MessageBox(Text, MessageCaption, TMessageButtons::Ok,
                               Error ? TMessageLook::Error : TMessageLook::Information);
}
