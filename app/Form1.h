#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/VScreen.h"

class TAboutDialog;
class TAGFImage;
class TAGFImageList;
class TVTDb;
class TClock;
class TGameScene;
class THttpRequester;
class TMainWindow;
class TMenuItem;
class TModalServices;
class TNetRankDialog;
class TPowerDraw;
class TPowerFont;
class TPowerInput;
class TPowerTimer;
class TSceneFactory;

// The filter of both replay file dialogs: replay files, then all files.
extern const char* const ReplayFilter;
extern const char* const ApplicationTitle;

// The archive beside the executable, or, for an installed game, in ../share/shizuku/ next to it.
std::string FindDataFile(const std::string& exePath);

// What the shell takes from the program: the SDL window (none in tests), the clock, and the modal
// windows. All of them outlive the shell.
struct TShellServices {
    TMainWindow* Window = nullptr;
    TClock* Clock = nullptr;
    TModalServices* Modal = nullptr;
    TNetRankDialog* NetRankDlg = nullptr;
    TAboutDialog* AboutBox = nullptr;
};

// $AARRGGBB pixels of a picture's first texture, row by row, for the window system's own use
// (icon, about box).
std::vector<uint32_t> TexturePixels(const TAGFImage& image);

// The main window and the whole application shell: it owns the drawing device, the frame timer,
// the input device and the virtual screen, brings them up at start, hands the timer's ticks to the
// current scene and replaces a scene by its successor in the tick in which it finishes.
//
// Tests make a shell without a window (the device is then never ready) and drive its ticks
// themselves.
class TForm1 {
public:
    TForm1(std::unique_ptr<TSceneFactory> factory, const TShellServices& services);
    ~TForm1(); // FormDestroy
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Start-up. False when it failed: the error has been shown and the program is to end.
    bool FormCreate();
    // Writes the settings; runs when the window closes.
    void FormClose();

    // Device initialisation: loads the pictures and fonts.
    void PowerDraw1InitDevice(TPowerDraw* sender, int32_t& exitCode);
    void ImageList1Load(TAGFImageList* sender, const std::string& key, int32_t index, bool& accept,
                        uint32_t& texFormat);
    void PowerTimer1Process();
    void PowerTimer1Render();
    void VScreen1MouseMove(TVScreen* sender, TShiftState shift, int32_t xwnd, int32_t ywnd, int32_t xspace,
                           int32_t yspace);
    void VScreen1MouseDown(TVScreen* sender, TMouseButton button, TShiftState shift, int32_t xwnd,
                           int32_t ywnd, int32_t xspace, int32_t yspace);
    void VScreen1MouseUp(TVScreen* sender, TMouseButton button, TShiftState shift, int32_t xwnd, int32_t ywnd,
                         int32_t xspace, int32_t yspace);
    void N1Click();
    void F1Click();
    void T1Click();
    void Rename1Click();
    void A1Click();

    // Makes the HTTP client of each ranking request the menu commands send; none means the
    // game's own libcurl client (tests put in a scripted one).
    std::function<std::unique_ptr<THttpRequester>(const std::atomic<bool>& abort)> RankingClients;

    // Start-up step 10: registration only for an unregistered best time, renaming only with an id.
    void ApplyMenuStates();
    // Start-up step 11: no game, no ranking; a fresh title is the current scene.
    void CreateFirstScene();
    // Closes the main window; without a window only CloseRequested is set.
    void Close();

    std::unique_ptr<TPowerDraw> PowerDraw1;
    std::unique_ptr<TVTDb> VTDb1;
    std::unique_ptr<TAGFImageList> ImageList1;
    std::unique_ptr<TPowerFont> PowerFont1;
    std::unique_ptr<TPowerFont> SujiFont;
    std::unique_ptr<TPowerTimer> PowerTimer1;
    std::unique_ptr<TPowerInput> PowerInput1;
    std::unique_ptr<TVScreen> VScreen1;

    // The menu (built by the constructor; the window shows it in windowed mode).
    TMenuItem* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* ool1 = nullptr;
    TMenuItem* F1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* T1 = nullptr;
    TMenuItem* Rename1 = nullptr;
    TMenuItem* Help1 = nullptr;
    TMenuItem* A1 = nullptr;

    TGameScene* CurrentScene = nullptr;
    std::unique_ptr<TGameScene> MainGame;
    std::unique_ptr<TGameScene> TitleScreen;
    std::unique_ptr<TGameScene> RankingScreen;
    int32_t BgmSlot = 0;

    bool CloseRequested = false;

private:
    void ReplaceFinishedScene();
    void ReplaceFinishedTitle();
    void PlayReplayFromTitle();
    // Makes a fresh title current; process it at once when asked to.
    void MakeTitleCurrent(bool processNow);
    // Makes a freshly created scene current and gives it its first step at once.
    void MakeCurrent(TGameScene* scene, int32_t sceneId);
    void BuildMenu();
    // Timer switched off around a modal window, and back as it was.
    struct TTimerState {
        bool MayProcess;
        bool MayRender;
    };
    TTimerState PauseTimer();
    void ResumeTimer(const TTimerState& state);
    // Sends the stored best time under the stored id and name on a worker thread and waits for the
    // answer with the window kept alive. The rank, or -1.
    int32_t SendOnWorker();
    // The window takes its icon from the archive's "icon" picture.
    void SetWindowIcon();

    std::unique_ptr<TMenuItem> OwnMenu;
    std::unique_ptr<TSceneFactory> Factory;
    TModalServices* Modal;
    TMainWindow* Window;
    TClock* Clock;

public:
    TNetRankDialog* NetRankDlg;
    TAboutDialog* AboutBox;
};
