#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenes/GameScene.h"
#include "scenes/ReplayFile.h"

class TBigSprite;
class TEaseInOutInterpolation;
class THttpRequester;
class TModalServices;
class TNetRankDialog;
class TOrderingTable;
class TPowerInput;
class TPowerPrimitive;
class TPowerSprite;
class TPowerText;
class TPowerTimer;
class TRainFactory;
class TRainObject;
class TRainRoom;
class TRainTimer;

// What the main game borrows from the shell. Each may be none: without a timer nothing is
// switched around the modal windows, without an input device there is no fast-forward, without
// modal services every question counts as answered "no" (and a message is not shown), without the
// dialog a new best time is stored but not offered for registration, without an HTTP client every
// ranking request fails.
struct TDrippenServices {
    TPowerTimer* Timer = nullptr;
    TPowerInput* Input = nullptr;
    TModalServices* Modal = nullptr;
    TNetRankDialog* NetRankDlg = nullptr;
    THttpRequester* Http = nullptr;
};

// What the scene is doing.
constexpr uint8_t gsBuilding = 0;
constexpr uint8_t gsPlaying = 1;
constexpr uint8_t gsGameOver = 2;
constexpr uint8_t gsHint = 3;

// Scan codes of the Shift keys, which fast-forward a replay.
constexpr int32_t KeyLeftShift = 42;
constexpr int32_t KeyRightShift = 54;

// Sound slots the scene itself plays.
constexpr int32_t SlotTake = 8;       // toru_se
constexpr int32_t SlotPopup = 13;     // popup_se
constexpr int32_t SlotLastVoice = 19; // korosu_v

// The scene in which a game is played, live or from a replay file. It builds the room with its
// containers, leaks, cockroach and clock, turns the mouse into the player's actions (take, carry,
// turn over to empty, put down), steps the simulation once per tick (five times while a replay is
// fast-forwarded), shows a new player two hints, and when the room is lost runs the game-over
// sequence. A live game then offers to save its replay, keeps a new best time and offers to
// register it; then the scene finishes and the shell returns to the title.
//
// Every live step's mouse state is recorded; a replay feeds the recorded states back in place of
// the window's, after seeding the shared generator with the recorded seed, and so plays the same
// game step for step.
class TDrippenMain : public TPowerDrawScene {
public:
    // An empty file name starts a live game, seeded from the clock unless Seed is given (tools
    // and tests play chosen games). A file name plays that replay; when the file cannot be used
    // LoadError says why and the scene stays disabled. A file that does not exist is reported and
    // a live game starts instead.
    TDrippenMain(const std::string& ReplayFileName, const TDrippenServices& Services,
                 std::optional<uint32_t> Seed = std::nullopt);
    ~TDrippenMain() override;

    std::unique_ptr<TOrderingTable> OrderingTable;
    std::unique_ptr<TRainRoom> Room;
    std::unique_ptr<TRainFactory> Factory;
    // The container the player carries; the room's.
    TRainObject* Held = nullptr;
    // Offset from the mouse to the held container's position.
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    // Steps until the game-over voice; -1 once it has played.
    int32_t VoiceDelay = 0;
    std::unique_ptr<TRainTimer> Clock;

    // Recording: the run being recorded (none after saving and during playback), the game's seed
    // and the closed runs in order. Playback: the runs read from the file, consumed as they play,
    // and the one that gives the next step's input.
    std::unique_ptr<TRainRecord> CurrentRun;
    uint32_t GameSeed = 0;
    std::vector<TRainRecord> Runs;
    bool Playback = false;
    size_t Cursor = 0;

    // The game-over pictures, made when the game is lost.
    std::unique_ptr<TBigSprite> Complaint;
    std::unique_ptr<TBigSprite> GameOverSign;
    std::unique_ptr<TBigSprite> PressSign;
    uint8_t State = gsBuilding;
    // Game over: 0 complaint slides up, 1 pause, 2 lettering drops in, 3 waits for a click,
    // 4 replay question, 5 best time.
    int32_t OverStep = 0;
    int32_t OverWait = 0;
    std::unique_ptr<TPowerText> ResultText;
    std::unique_ptr<TBigSprite> Help;
    std::unique_ptr<TPowerSprite> MouseIcon;
    // Half-dark rectangles around a spotlight.
    std::array<std::unique_ptr<TPowerPrimitive>, 4> Shades;
    bool NoGrabYet = true;
    bool NoPourYet = true;
    // Ticks since the hint opened.
    int32_t HelpFrames = 0;
    std::unique_ptr<TEaseInOutInterpolation> Ease;
    int32_t LoadError = leNone;
    std::unique_ptr<TPowerSprite> Hand;

    TDrippenServices Services;

    // Darkens everything outside the rectangle from (L, T) to (R, B).
    void Spotlight(int32_t L, int32_t T, int32_t R, int32_t B);

    // Adds this live step's mouse state to the recording.
    void RecordStep();
    // Writes the recording to the file. Returns whether that failed: a played-back game is not
    // saved again, and a file that could not be written completely is a failure too.
    bool SaveReplay(const std::string& FileName);
    // Loads a replay file and starts its playback (see the constructor).
    void LoadReplay(const std::string& FileName);
    // The recording as a file would hold it (what SaveReplay writes).
    TReplayData Recording() const;

    // Asks the ranking server for a new id and stores it in Id, or leaves Id at -1.
    void RequestNewId();
    // Registers a time under the id and name: the rank, or -1.
    int32_t SendBestTime(int32_t Id, const std::string& Name, int32_t Time);

protected:
    void DoProcess() override;
    void DoRender() override;

private:
    // Buttons of the last simulated step, which a replay sees as the previous step's.
    uint32_t LastStepButtons = 0;
    bool Stepped = false;

    void PlaySteps();
    // One simulated step; true when the tick is to end after it (game over or a hint).
    bool PlayStep();
    void StepInput();
    void PlaybackInput();
    void ArrangeRoom();
    bool OpenHint();
    void GameOverTransition();
    void GameOverTick();
    void HintTick();
    // The end of a live game: the replay question, then the best time.
    void AskToSaveReplay();
    void CheckBestTime();

    void TimerOff();
    void TimerOn();
    void ShowMessage(const std::string& Text, bool Error);
};

// The first Count characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(const std::string& Text, size_t Count);
