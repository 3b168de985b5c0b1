/*
 * Runs the application shell. The constructor wires the drawing device, archive, image list,
 * fonts, frame timer, input and virtual screen to the shell's own handlers. FormCreate then loads
 * settings, opens the window, starts the device and registers its pictures and fonts in
 * GlobalData. It then makes the title scene and loads the sounds, and only after that lets the
 * timer run. Each tick updates input and the current scene, and a scene that reports Finished is
 * swapped for its successor in that same tick. Menu commands switch the timer off around their
 * modal windows and restore its earlier flags afterwards.
 */
#include "app/Form1.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

#include "app/SceneFactory.h"
#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/PowerFont.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "global/PowerSound.h"
#include "global/Settings.h"
#include "platform/GameDialogs.h"
#include "platform/MainWindow.h"
#include "platform/MenuItem.h"
#include "platform/ModalServices.h"
#include "platform/PowerDraw.h"
#include "platform/PowerInput.h"
#include "ranking/RankingThread.h"
#include "scenes/DrippenMain.h"
#include "scenes/GameScene.h"
#include "scenes/ReplayFile.h"

const char* const ReplayFilter = "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*";
const char* const ApplicationTitle = "しずく屋敷";

namespace {

// Opaque, very dark brown ($AABBGGRR).
constexpr uint32_t ClearColor = 0xFF011030;

// Sample slots and the archive names of their sounds, in loading order.
struct TSoundSlot {
    int32_t Slot;
    const char* Name;
};
constexpr TSoundSlot SoundSlots[] = {
    {0, "suteru_se"}, {1, "cup_se"},     {2, "akikan_se"},   {3, "nabe_se"},    {4, "tarai_se"},
    {5, "max_se"},    {6, "tatami_se"},  {16, "tatami2_se"}, {7, "goki_se"},    {8, "toru_se"},
    {9, "oku_se"},    {10, "monku1_se"}, {11, "monku2_se"},  {12, "monku3_se"}, {13, "popup_se"},
    {14, "ranc1_se"}, {15, "ranc2_se"},  {17, "tume_v"},     {18, "baka_v"},    {19, "korosu_v"},
};

} // namespace

// Uses plain string concatenation, so exePath must already end in a separator. The installed path
// is returned only when the archive beside the executable is missing and the installed one exists;
// when neither exists, the beside path is returned.
std::string FindDataFile(const std::string& exePath) {
    const std::string beside = exePath + "data.vtd";
    const std::string installed = exePath + "../share/shizuku/data.vtd";
    // With an error code passed in, exists reports false on a failed check instead of throwing, so
    // a path that cannot be checked counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
        return installed;
    return beside;
}

TForm1::TForm1(std::unique_ptr<TSceneFactory> factory, const TShellServices& services)
    : Factory(std::move(factory)), Modal(services.Modal), Window(services.Window), Clock(services.Clock),
      NetRankDlg(services.NetRankDlg), AboutBox(services.AboutBox) {
    // The device is built first because the image list and both fonts take it at construction.
    PowerDraw1 = std::make_unique<TPowerDraw>(Window);
    PowerDraw1->Width = 640;
    PowerDraw1->Height = 480;
    PowerDraw1->Hardware = true;
    PowerDraw1->Windowed = true;
    PowerDraw1->VSync = true;
    PowerDraw1->OnInitDevice = [this](TPowerDraw* sender, int32_t& exitCode) {
        PowerDraw1InitDevice(sender, exitCode);
    };

    VTDb1 = std::make_unique<TVTDb>();
    // Reads GlobalData->ExePath, so GlobalData must be set before the shell is constructed.
    VTDb1->FileName = FindDataFile(GlobalData->ExePath);
    VTDb1->OpenMode = opReadOnly;
    VTDb1->Signature = 1111774294; // "VTDB"
    VTDb1->Secure = false;

    ImageList1 = std::make_unique<TAGFImageList>(PowerDraw1.get());
    ImageList1->OnLoad = [this](TAGFImageList* sender, const std::string& key, int32_t index, bool& accept,
                                uint32_t& texFormat) {
        ImageList1Load(sender, key, index, accept, texFormat);
    };

    // Both fonts at their natural size, no style, no extra spacing.
    PowerFont1 = std::make_unique<TPowerFont>(PowerDraw1.get());
    SujiFont = std::make_unique<TPowerFont>(PowerDraw1.get());
    for (TPowerFont* font : {PowerFont1.get(), SujiFont.get()}) {
        font->Scale = 256;
        font->Spacing = 0;
        font->TextTags = false;
    }

    // OnProcess advances the current scene and OnRender draws it; neither runs until FormCreate
    // switches the timer's flags on.
    PowerTimer1 = std::make_unique<TPowerTimer>(Clock);
    PowerTimer1->SetFPS(60);
    PowerTimer1->OnProcess = [this](TPowerTimer*) { PowerTimer1Process(); };
    PowerTimer1->OnRender = [this](TPowerTimer*) { PowerTimer1Render(); };

    PowerInput1 = std::make_unique<TPowerInput>();

    // Bounds and view both span the same 640 by 480 area as the device, with the view origin at
    // 0,0.
    VScreen1 = std::make_unique<TVScreen>();
    VScreen1->SetBounds(0, 0, 640, 480);
    VScreen1->SetViewRestricted(true);
    VScreen1->SetViewLeft(0);
    VScreen1->SetViewTop(0);
    VScreen1->SetViewRight(640);
    VScreen1->SetViewBottom(480);
    VScreen1->SetXview(0);
    VScreen1->SetYview(0);
    VScreen1->SetFrameVisible(false);
    VScreen1->OnMouseMove = [this](TVScreen* s, TShiftState sh, int32_t xw, int32_t yw, int32_t xs,
                                   int32_t ys) { VScreen1MouseMove(s, sh, xw, yw, xs, ys); };
    VScreen1->OnMouseDown = [this](TVScreen* s, TMouseButton b, TShiftState sh, int32_t xw, int32_t yw,
                                   int32_t xs, int32_t ys) { VScreen1MouseDown(s, b, sh, xw, yw, xs, ys); };
    VScreen1->OnMouseUp = [this](TVScreen* s, TMouseButton b, TShiftState sh, int32_t xw, int32_t yw,
                                 int32_t xs, int32_t ys) { VScreen1MouseUp(s, b, sh, xw, yw, xs, ys); };

    // Runs last because BuildMenu reads Window, which the initializer list has already set.
    BuildMenu();
}

// Fonts, images and input are released, then the scenes, and the device is finalized last.
// CurrentScene is cleared once the scenes it may point to are gone.
TForm1::~TForm1() {
    SujiFont->Unload();
    PowerFont1->Unload();
    ImageList1->Clear();
    PowerInput1->Finalize();
    MainGame.reset();
    TitleScreen.reset();
    RankingScreen.reset();
    CurrentScene = nullptr;
    PowerDraw1->Finalize();
}

void TForm1::BuildMenu() {
    // The window shows its own menu tree; without a window the shell keeps one of its own.
    if (Window) {
        MainMenu1 = &Window->Menu();
    } else {
        OwnMenu = std::make_unique<TMenuItem>();
        MainMenu1 = OwnMenu.get();
    }
    File1 = MainMenu1->Add("ファイル(&F)");
    N1 = File1->Add(
        "終了(&X)", [this] { N1Click(); }, "Ctrl+Q");

    ool1 = MainMenu1->Add("オプション(&O)");
    // Full screen is chosen in the settings file; the command stays out of sight.
    F1 = ool1->Add("フルスクリーン(&F)", [this] { F1Click(); });
    F1->Visible = false;
    // The separator is hidden together with the full-screen command it would set apart.
    N2 = ool1->Add("-");
    N2->Visible = false;
    T1 = ool1->Add("ベストタイムの登録(&T)", [this] { T1Click(); });
    Rename1 = ool1->Add("名前の変更(&N)", [this] { Rename1Click(); });
    Help1 = MainMenu1->Add("ヘルプ(&H)");
    A1 = Help1->Add("しずく屋敷について(&A)", [this] { A1Click(); });
}

// The order matters. Settings decide windowed mode before the window opens and the device starts.
// Images must be indexed in GlobalData before SetWindowIcon looks up "icon" and before the title
// is created. The timer is switched on only at the very end. A false return means an error box has
// already been shown.
bool TForm1::FormCreate() {
    TGlobalData& data = *GlobalData;

    // (The device's support library is part of the program here; there is nothing to locate.)
    LoadSettings(data);
    F1->Checked = data.FullScreen;
    PowerDraw1->Windowed = !data.FullScreen;

    if (Window) {
        if (data.FullScreen)
            PowerDraw1->VSync = true;
        // Window mouse events go through the virtual screen with an empty shift state, and its
        // handlers below store them as raw input.
        Window->OnMouseMove = [this](int32_t x, int32_t y) { VScreen1->MouseMove(0, x, y); };
        Window->OnMouseDown = [this](int32_t button, int32_t x, int32_t y) {
            VScreen1->MouseDown(static_cast<TMouseButton>(button), 0, x, y);
        };
        Window->OnMouseUp = [this](int32_t button, int32_t x, int32_t y) {
            VScreen1->MouseUp(static_cast<TMouseButton>(button), 0, x, y);
        };
        Window->OnActivate = [this] { PowerTimer1->AppActivate(); };
        Window->OnDeactivate = [this] { PowerTimer1->AppDeactivate(); };
        // Closing is never refused; OnClose then writes the settings.
        Window->OnCloseQuery = [] { return true; };
        Window->OnClose = [this] { FormClose(); };
        // A window that cannot be made leaves the device without one, and its start fails below;
        // the system's own reason goes to standard error beside that message.
        if (!Window->Open(data.FullScreen))
            std::cerr << ApplicationTitle << ": " << Window->ErrorText() << std::endl;
    }

    // An Initialize failure returns at once, while an InitDevice failure first finalizes the
    // device before reporting.
    int32_t r = PowerDraw1->Initialize();
    if (r != 0) {
        ShowFatalError(ApplicationTitle, "PowerDraw error: " + EngineErrorText(r));
        return false;
    }
    r = PowerDraw1->InitDevice();
    if (r != 0) {
        PowerDraw1->Finalize();
        ShowFatalError(ApplicationTitle, "Initialization error: " + EngineErrorText(r));
        return false;
    }

    // Scenes reach the device, images and fonts through GlobalData (CreateTitle passes
    // GlobalData->Device and ImageList), so this must happen before CreateFirstScene. The fonts
    // are added in this order, SujiFont first.
    data.SetDevice(PowerDraw1.get());
    data.SetImageList(ImageList1.get());
    data.IndexImages(ImageList1.get());
    data.AddFont(SujiFont.get());
    data.AddFont(PowerFont1.get());
    SetWindowIcon();

    r = PowerInput1->Initialize();
    if (r != 0) {
        ShowFatalError(ApplicationTitle, "PowerInput error: " + EngineErrorText(r));
        return false;
    }

    // Runs after LoadSettings, because the menu states come from the loaded Success and Id.
    ApplyMenuStates();

    CreateFirstScene();

    data.CreateSoundBank(VTDb1.get());
    for (const TSoundSlot& sound : SoundSlots)
        data.SoundBank->LoadSample(sound.Slot, sound.Name);
    // The same "bgm" stream is loaded into streams 0 and 1. Stream 0 starts now, and BgmSlot
    // records 1 as the slot that KeepMusicLooping receives on each tick.
    data.SoundBank->LoadStream(0, "bgm");
    data.SoundBank->LoadStream(1, "bgm");
    data.SoundBank->PlayStream(0, false);
    BgmSlot = 1;

    PowerTimer1->SetMayRender(true);
    PowerTimer1->SetMayProcess(true);
    return true;
}

// Copies texture 0 into a row-major vector at index y*width+x; for a 32-pixel-wide texture, pixel
// (3,2) lands at 2*32+3 = 67. The size is multiplied in size_t so a large texture does not
// overflow int32_t.
std::vector<uint32_t> TexturePixels(const TAGFImage& image) {
    const int32_t width = image.TextureWidth();
    const int32_t height = image.TextureHeight();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = image.GetPixel(x, y, 0);
    return pixels;
}

// Returns without effect when there is no window or no non-null "icon" entry in ImageMap.
void TForm1::SetWindowIcon() {
    auto found = GlobalData->ImageMap.find("icon");
    if (!Window || found == GlobalData->ImageMap.end() || !found->second)
        return;
    const TAGFImage& icon = *found->second;
    Window->SetIcon(TexturePixels(icon), icon.TextureWidth(), icon.TextureHeight());
}

// An Id of -1 means there is no id yet, so renaming stays disabled.
void TForm1::ApplyMenuStates() {
    T1->Enabled = !GlobalData->Success;
    Rename1->Enabled = GlobalData->Id != -1;
}

// The factory may return no title; CurrentScene is then null, and ticks only update input while
// renders only clear the screen.
void TForm1::CreateFirstScene() {
    MainGame.reset();
    RankingScreen.reset();
    TitleScreen = Factory->CreateTitle();
    if (TitleScreen)
        TitleScreen->SceneId = SceneIdTitle;
    CurrentScene = TitleScreen.get();
}

void TForm1::FormClose() {
    SaveSettings(*GlobalData);
}

// Stops at the first nonzero code, so exitCode holds the error of the first loader that failed, in
// the order images, FONT, SUJIFONT.
void TForm1::PowerDraw1InitDevice(TPowerDraw*, int32_t& exitCode) {
    exitCode = ImageList1->LoadFromArchive(*VTDb1);
    if (exitCode == 0)
        exitCode = PowerFont1->LoadFromArchive(*VTDb1, "FONT", DefaultTextureFormat);
    if (exitCode == 0)
        exitCode = SujiFont->LoadFromArchive(*VTDb1, "SUJIFONT", DefaultTextureFormat);
}

// Names are stored cut to 31 characters: a 40-character key keeps its first 31, and a shorter key
// stays whole. accept and texFormat are left as they came.
void TForm1::ImageList1Load(TAGFImageList*, const std::string& key, int32_t index, bool&, uint32_t&) {
    GlobalData->AddImageName(key.substr(0, 31), index);
}

// Music upkeep and input update run even with no current scene. Input is updated before Process,
// so the scene sees this tick's state.
void TForm1::PowerTimer1Process() {
    if (GlobalData->SoundBank)
        KeepMusicLooping(*GlobalData->SoundBank, BgmSlot);
    PowerInput1->Update();
    if (!CurrentScene)
        return;
    CurrentScene->Process();
    if (CurrentScene->Finished)
        ReplaceFinishedScene();
}

// A finished game or ranking always leads back to a fresh, already processed title. CurrentScene
// is cleared before each reset so it never points at a freed scene. An unknown SceneId leaves the
// finished scene current.
void TForm1::ReplaceFinishedScene() {
    switch (CurrentScene->SceneId) {
    case SceneIdTitle:
        ReplaceFinishedTitle();
        break;
    case SceneIdMainGame:
        CurrentScene = nullptr;
        MainGame.reset();
        MakeTitleCurrent(true);
        break;
    case SceneIdRanking:
        CurrentScene = nullptr;
        RankingScreen.reset();
        MakeTitleCurrent(true);
        break;
    default:
        break;
    }
}

// TitleQuit keeps the title current, while Close stops processing. Any unrecognised result
// rebuilds the title.
void TForm1::ReplaceFinishedTitle() {
    switch (CurrentScene->Result) {
    case TitleStartGame: {
        CurrentScene = nullptr;
        TitleScreen.reset();
        int32_t loadError = 0;
        // An empty file name makes a live game, so the load error is not consulted here.
        MainGame = Factory->CreateMainGame(std::string(), loadError);
        MakeCurrent(MainGame.get(), SceneIdMainGame);
        break;
    }
    case TitleRanking:
        CurrentScene = nullptr;
        TitleScreen.reset();
        RankingScreen = Factory->CreateRanking();
        MakeCurrent(RankingScreen.get(), SceneIdRanking);
        break;
    case TitleReplay:
        PlayReplayFromTitle();
        break;
    case TitleQuit:
        Close();
        break;
    default:
        CurrentScene = nullptr;
        TitleScreen.reset();
        MakeTitleCurrent(true);
        break;
    }
}

void TForm1::PlayReplayFromTitle() {
    // Only processing stops during the file dialog; the MayRender flag is left as it was.
    PowerTimer1->SetMayProcess(false);
    std::string fileName;
    if (!Modal->OpenFileDialog(ReplayFilter, fileName)) {
        // On cancel, the same title stays current and the factory lets its menu be chosen again.
        Factory->ResumeMenu(TitleScreen.get());
        PowerTimer1->SetMayProcess(true);
        return;
    }

    CurrentScene = nullptr;
    TitleScreen.reset();
    int32_t loadError = 0;
    MainGame = Factory->CreateMainGame(fileName, loadError);
    // Both a zero error and a non-null game are needed. A game object that reports a load error is
    // discarded below.
    if (loadError == 0 && MainGame) {
        MakeCurrent(MainGame.get(), SceneIdMainGame);
        PowerTimer1->SetMayProcess(true);
        return;
    }

    // The title that replaces the failed game first runs in the next tick.
    MainGame.reset();
    // The title is current before the message box opens, so anything drawn while the box is up
    // shows the title rather than the discarded game.
    MakeTitleCurrent(false);
    // A game that could not be made at all counts as one whose file is not a replay.
    Modal->MessageBox(ReplayLoadErrorText(loadError != leNone ? loadError : leInvalidData), ApplicationTitle,
                      TMessageButtons::Ok, TMessageLook::Error);
    PowerTimer1->SetMayProcess(true);
}

void TForm1::MakeTitleCurrent(bool processNow) {
    TitleScreen = Factory->CreateTitle();
    if (processNow) {
        MakeCurrent(TitleScreen.get(), SceneIdTitle);
    } else {
        CurrentScene = TitleScreen.get();
        if (CurrentScene)
            CurrentScene->SceneId = SceneIdTitle;
    }
}

// A null title ends the chain without recursing. For example, if CreateRanking returns null,
// MakeTitleCurrent(true) runs; if that title is also null, MakeCurrent stops at the title id and
// CurrentScene stays null.
void TForm1::MakeCurrent(TGameScene* scene, int32_t sceneId) {
    CurrentScene = scene;
    if (!scene) {
        // A screen the game cannot make yet leads back to the title rather than to an empty
        // window that nothing could ever leave.
        if (sceneId != SceneIdTitle)
            MakeTitleCurrent(true);
        return;
    }
    scene->SceneId = sceneId;
    // The new scene takes its first step in the same tick its predecessor finished, so the render
    // that follows already sees it processed.
    scene->Process();
}

void TForm1::PowerTimer1Render() {
    // The clear comes before BeginScene, so a frame with no scene still shows the clear colour.
    PowerDraw1->Clear(ClearColor);
    PowerDraw1->BeginScene();
    if (CurrentScene)
        CurrentScene->Render();
    PowerDraw1->EndScene();
    PowerDraw1->Present();
}

void TForm1::VScreen1MouseMove(TVScreen*, TShiftState, int32_t xwnd, int32_t ywnd, int32_t, int32_t) {
    // While ReplayMode is set, live mouse movement leaves RawX and RawY untouched.
    if (GlobalData->ReplayMode)
        return;
    GlobalData->RawX = xwnd;
    GlobalData->RawY = ywnd;
}

void TForm1::VScreen1MouseDown(TVScreen*, TMouseButton button, TShiftState, int32_t, int32_t, int32_t,
                               int32_t) {
    if (GlobalData->ReplayMode)
        return;
    // Buttons are kept as separate bits: holding both gives MouseLeft|MouseRight, and releasing
    // one clears only its own bit. Other buttons are ignored.
    if (button == TMouseButton::Left)
        GlobalData->RawButtons |= MouseLeft;
    else if (button == TMouseButton::Right)
        GlobalData->RawButtons |= MouseRight;
}

void TForm1::VScreen1MouseUp(TVScreen*, TMouseButton button, TShiftState, int32_t, int32_t, int32_t,
                             int32_t) {
    if (GlobalData->ReplayMode)
        return;
    if (button == TMouseButton::Left)
        GlobalData->RawButtons &= ~MouseLeft;
    else if (button == TMouseButton::Right)
        GlobalData->RawButtons &= ~MouseRight;
}

void TForm1::N1Click() {
    Close();
}

// Returns the earlier flags rather than assuming they were on, so ResumeTimer puts back exactly
// what was there, even if the timer was already off.
TForm1::TTimerState TForm1::PauseTimer() {
    const TTimerState state{PowerTimer1->MayProcess(), PowerTimer1->MayRender()};
    PowerTimer1->SetMayRender(false);
    PowerTimer1->SetMayProcess(false);
    return state;
}

void TForm1::ResumeTimer(const TTimerState& state) {
    PowerTimer1->SetMayRender(state.MayRender);
    PowerTimer1->SetMayProcess(state.MayProcess);
}

namespace {

const char* const TamperedText = "ベストタイムまたはIDが不正に書き換えられているので、送信を中止しました。";

} // namespace

void TForm1::F1Click() {
    // The choice is only stored in GlobalData. FormCreate reads FullScreen at start and FormClose
    // saves it, so the change takes effect on the next start.
    F1->Checked = !F1->Checked;
    GlobalData->FullScreen = F1->Checked;
    const bool mayProcess = PowerTimer1->MayProcess();
    const bool mayRender = PowerTimer1->MayRender();
    PowerTimer1->SetMayProcess(false);
    Modal->MessageBox("この設定は次回起動時に有効です。", ApplicationTitle, TMessageButtons::Ok,
                      TMessageLook::Information);
    PowerTimer1->SetMayRender(mayRender);
    PowerTimer1->SetMayProcess(mayProcess);
}

int32_t TForm1::SendOnWorker() {
    // The worker reads GlobalData and takes RankingClients, which may be empty.
    TRankingThread worker(GlobalData, RankingClients);
    worker.SetSend();
    worker.Request();
    // Only the window's messages are handled meanwhile; the game itself stands still.
    while (worker.State() != 5) {
        if (Window)
            Window->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return worker.SendResult();
}

// The timer is restored on every path. A successful send sets Success and disables the command for
// the rest of the session, matching what ApplyMenuStates does at the next start.
void TForm1::T1Click() {
    const TTimerState timer = PauseTimer();
    if (!GlobalData->CheckSerial()) {
        Modal->MessageBox(TamperedText, ApplicationTitle, TMessageButtons::Ok, TMessageLook::Error);
    } else {
        const int32_t rank = SendOnWorker();
        if (rank != -1) {
            GlobalData->Success = true;
            Modal->MessageBox("あなたは現在、世界で" + std::to_string(rank) + "番目のしずく名人です。",
                              ApplicationTitle, TMessageButtons::Ok, TMessageLook::Information);
            T1->Enabled = false;
        } else {
            Modal->MessageBox("登録できませんでした。", ApplicationTitle, TMessageButtons::Ok,
                              TMessageLook::Error);
        }
    }
    ResumeTimer(timer);
}

void TForm1::Rename1Click() {
    const TTimerState timer = PauseTimer();
    std::string name = GlobalData->Name;
    // The same serial check as the best-time command runs before anything is asked or sent.
    if (!GlobalData->CheckSerial()) {
        Modal->MessageBox(TamperedText, ApplicationTitle, TMessageButtons::Ok, TMessageLook::Error);
    } else if (Modal->InputQuery("名前変更", "変更する名前を入力してください", name)) {
        // The new name, cut to its first 16 characters, is stored before sending because the
        // worker reads GlobalData. It stays stored even when sending fails.
        GlobalData->Name = FirstCharacters(name, 16);
        const int32_t rank = SendOnWorker();
        if (rank != -1) {
            GlobalData->Success = true;
            Modal->MessageBox("名前を「" + GlobalData->Name + "」に変更しました", ApplicationTitle,
                              TMessageButtons::Ok, TMessageLook::Information);
            // A rename sends the best time too, so success disables the best-time command as well.
            T1->Enabled = false;
        } else {
            Modal->MessageBox("名前の変更に失敗しました。", ApplicationTitle, TMessageButtons::Ok,
                              TMessageLook::Error);
        }
    }
    ResumeTimer(timer);
}

void TForm1::A1Click() {
    // Without an about box, the command does nothing and the timer is left alone.
    if (!AboutBox)
        return;
    const bool mayProcess = PowerTimer1->MayProcess();
    PowerTimer1->SetMayProcess(false);
    AboutBox->ShowModal();
    PowerTimer1->SetMayProcess(mayProcess);
}

void TForm1::Close() {
    // Nothing more is to run once the program is on its way out.
    PowerTimer1->SetMayProcess(false);
    // Without a window, CloseRequested is the only sign a caller can check.
    CloseRequested = true;
    if (Window)
        Window->Close();
}
