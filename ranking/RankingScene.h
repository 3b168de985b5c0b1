#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ranking/RankingThread.h"
#include "scenes/GameScene.h"

class TBigSprite;
class TModalServices;
class TOrderingTable;
class TPowerButton;
class TPowerSprite;
class TPowerTextBox;
class TPowerTimer;
class TRainRoom;
class TRainTimer;

// What the ranking scene borrows from the shell. Without a timer nothing is switched off around
// the message box; without modal services the refusal of a tampered best time is not shown (it
// is still refused); without a client factory the worker uses the game's libcurl client.
struct TRankingServices {
    TPowerTimer* Timer = nullptr;
    TModalServices* Modal = nullptr;
    TRankingThread::TClientFactory Clients;
};

// The online ranking, ten places at a time, over the darkened room. Seven buttons page up and
// down by 10 and 50 places, jump to the page that holds the player's own entry, send a best
// time that has not been registered yet, and lead back to the title. Every request runs on the
// scene's own worker thread, which the scene looks at once per step and never waits for: a
// request that brings nothing within WaitLimit steps is given up and reported, and the buttons
// come back so that the player can try again.
class TRankingScene : public TPowerDrawScene {
public:
    // What the scene is doing.
    static constexpr uint8_t phStart = 0;
    static constexpr uint8_t phRunning = 1;
    static constexpr uint8_t phClosing = 3;
    static constexpr uint8_t phClosed = 4;

    // The buttons, by index into PageButtons.
    static constexpr int32_t btnUp50 = 0;
    static constexpr int32_t btnUp10 = 1;
    static constexpr int32_t btnOwnPage = 2;
    static constexpr int32_t btnDown10 = 3;
    static constexpr int32_t btnDown50 = 4;
    static constexpr int32_t btnBack = 5;
    static constexpr int32_t btnSend = 6;
    static constexpr int32_t ButtonCount = 7;

    // Steps spent waiting for the worker before the scene gives up (a quarter of a minute).
    static constexpr int32_t WaitLimit = 900;
    // Places per page, and the pixels between two lines of it.
    static constexpr int32_t PageSize = 10;
    static constexpr int32_t LineSpacing = 30;

    // Sound slots: a page or send button (ranc1_se), the back button (ranc2_se).
    static constexpr int32_t SlotButton = 14;
    static constexpr int32_t SlotBack = 15;

    // Colours of the page's text: the player's own entry stands out in red.
    static constexpr uint32_t EntryColor = 0xFFFFFFu;
    static constexpr uint32_t OwnEntryColor = 0x0000FFu;

    // The texts the scene shows.
    static const char* const ReceivingText;
    static const char* const ReceiveFailedText;
    static const char* const SendingText;
    static const char* const SendFailedText;
    static const char* const TamperedText;

    explicit TRankingScene(const TRankingServices& Services = {});
    ~TRankingScene() override;

    std::unique_ptr<TOrderingTable> OrderingTable;
    // The room of the game, behind a half veil: one floor row, no wetness limit.
    std::unique_ptr<TRainRoom> Room;
    // The heading.
    std::unique_ptr<TBigSprite> Title;
    std::array<std::unique_ptr<TPowerButton>, ButtonCount> PageButtons;
    // The page, or a waiting or failure text.
    std::unique_ptr<TPowerTextBox> TextBox;
    // The mouse pointer.
    std::unique_ptr<TPowerSprite> Hand;
    // Hangs on the room's wall and stays at 00'00"00.
    std::unique_ptr<TRainTimer> Clock;
    // Places above the page shown (or asked for).
    int32_t TopRank = 0;
    std::unique_ptr<TRankingThread> Worker;
    // Steps spent waiting for the current request.
    int32_t WaitFrames = 0;
    uint8_t Phase = phStart;

    TRankingServices Services;

    // Called with every sound slot the scene plays, besides playing it; for tests.
    std::function<void(int32_t Slot)> OnSound;

protected:
    void DoProcess() override;
    void DoRender() override;

private:
    void RunningStep();
    // The worker's state decides what the page shows.
    void TakeWorkerResult();
    // A page has arrived: it replaces whatever the box showed.
    void ShowPage();
    // The first clicked button of 0..4 and 6 starts its request; only while the worker is idle.
    void ActOnButtons();
    void SendBestTime(bool& Prepared);
    // Waiting for the worker: the waiting text on the first step, the failure text when the
    // time is up.
    void Wait(int32_t TextX, const char* WaitText, int32_t FailX, const char* FailText, bool AfterSend);
    // Clears the box and shows Text in its failure place.
    void ShowFailure(int32_t X, const char* Text);
    // Button 6 goes for good: the best time counts as registered.
    void RetireSendButton();
    void Arrange();
    void PlaySound(int32_t Slot);
};
