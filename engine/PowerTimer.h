#pragma once

#include <cstdint>
#include <functional>

class TClock;

// The game's heartbeat. The main loop calls Tick once per idle pass; each pass draws one frame
// (OnRender) and then runs as many logic steps (OnProcess) as the elapsed time owes at FPS steps
// a second, never more than 8, so the game logic keeps a fixed rate whatever the display does.
// While the application is inactive drawing is suspended; processing goes on.
//
// The main loop also reports focus changes through AppActivate / AppDeactivate. Every event gets
// the timer as its Sender, including the application events it passes on.
class TPowerTimer {
public:
    using TNotifyEvent = std::function<void(TPowerTimer* Sender)>;
    using TRealTimeEvent = std::function<void(TPowerTimer* Sender, double Delta)>;

    // The clock is not owned and must outlive the timer. Its counter (or tick count, when the
    // high-resolution counter is missing) is read here as the start of the first pass.
    explicit TPowerTimer(TClock* clock);

    int32_t FPS() const { return FFPS; }
    // Values outside 1..240 are ignored.
    void SetFPS(int32_t value);

    bool MayProcess() const { return FMayProcess; }
    void SetMayProcess(bool value) { FMayProcess = value; }

    bool MayRender() const { return FMayRender; }
    // Turning drawing on while it is suspended by deactivation changes nothing: it comes back
    // with the next activation. Turning it off always wins, also over a pending restore.
    void SetMayRender(bool value);

    bool MayRealTime() const { return FMayRealTime; }
    void SetMayRealTime(bool value) { FMayRealTime = value; }

    // Drawing is to come back at the next activation.
    bool RenderWanted() const { return FRenderWanted; }
    // Logic steps owed; the fraction is carried from pass to pass.
    double Lag() const { return FLag; }
    // Passes per second measured at the last pass (0 when it took 2 s or more).
    int32_t Rate() const { return FRate; }

    // One idle pass.
    void Tick();
    void AppActivate();
    void AppDeactivate();

    TNotifyEvent OnRender;
    TNotifyEvent OnProcess;
    TRealTimeEvent OnRealTime;
    TNotifyEvent OnAppIdle;
    TNotifyEvent OnAppActivate;
    TNotifyEvent OnAppDeactivate;

    // More owed steps than this are dropped: a long hold-up is lost time, not a burst of catch-up.
    static constexpr double MaxLag = 8.0;

private:
    int32_t MeasureRate();

    TClock* Clock;
    bool HighResolution = false;
    int64_t Frequency = 0;
    int64_t LastCounter = 0;
    uint32_t LastTick = 0;

    int32_t FFPS = 60;
    bool FMayProcess = false;
    bool FMayRender = false;
    bool FMayRealTime = false;
    bool FRenderWanted = false;
    int32_t FRate = 0;
    double FLag = 0.0;
};
