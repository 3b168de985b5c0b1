/*
 * Plays whole games headless through TDrippenMain: CheckReplay runs a replay file and AutoPlay
 * runs a live game fed by TAutoPlayer. TScriptedModal stands in for every dialog, records the
 * messages and steers the end-of-game save. Both functions call Process until the game-over state,
 * counting the frames advanced. TakeResult then copies the final frame count, time text and digest
 * into the TGameRun.
 */
#include "tools/ReplayCheck.h"

#include <chrono>

#include "global/GlobalData.h"
#include "platform/GameDialogs.h"
#include "platform/ModalServices.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"
#include "scenes/DrippenMain.h"
#include "tools/AutoPlayer.h"
#include "tools/GameDigest.h"

namespace {

// The modal windows of a headless game: messages are kept, the save question is answered "yes"
// once (then "no", so that a failed save cannot ask for ever), the save dialog names OutFile,
// and everything else is declined.
class TScriptedModal : public TModalServices {
public:
    std::vector<std::string> Messages;
    std::string OutFile;
    // Only one "yes" is given, and only when OutFile is set; every later yes/no question gets
    // "no".
    int32_t YesAnswers = 1;
    int32_t SaveDialogs = 0;

    bool Said(const std::string& text) const {
        for (const std::string& m : Messages)
            if (m == text)
                return true;
        return false;
    }

    int32_t MessageBox(const std::string& text, const std::string&, TMessageButtons buttons,
                       TMessageLook) override {
        Messages.push_back(text);
        if (buttons != TMessageButtons::YesNo)
            return mrOk;
        if (YesAnswers > 0 && !OutFile.empty()) {
            --YesAnswers;
            return mrYes;
        }
        return mrNo;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileDialog(const std::string&, std::string&) override { return false; }
    // Every call is counted so AutoPlay can tell that a save was reached; the dialog is always
    // accepted with OutFile, even when it is empty.
    bool SaveFileDialog(const std::string&, std::string& fileName) override {
        ++SaveDialogs;
        fileName = OutFile;
        return true;
    }
};

// The game-over sequence waits for nobody this long.
constexpr int32_t MaxGameOverTicks = 100000;

using TClockType = std::chrono::steady_clock;

// Called as soon as the game-over state is reached, so Steps is the frame count at game over, not
// after the game-over screen.
void TakeResult(const TDrippenMain& Game, TGameRun& Run) {
    Run.Played = true;
    Run.Steps = Game.Clock->Frames;
    Run.TimeText = TRainTimer::TimeString(Game.Clock->Frames);
    Run.Digest = GameDigest(Game);
}

} // namespace

TGameRun CheckReplay(const std::string& FileName) {
    TGameRun run;
    TScriptedModal modal;
    TDrippenServices services;
    services.Modal = &modal;
    TDrippenMain game(FileName, services);
    run.LoadError = game.LoadError;
    // Both early returns leave Played false, and the caller prints Message instead of a result.
    if (game.LoadError != leNone) {
        run.Message = ReplayLoadErrorText(game.LoadError);
        return run;
    }
    if (!game.Playback) {
        // The file is missing: the game said so and would go on as a live game.
        run.Message = modal.Messages.empty() ? std::string("no replay") : modal.Messages.front();
        return run;
    }
    const auto start = TClockType::now();
    while (game.State != gsGameOver) {
        const uint32_t before = game.Clock->Frames;
        game.Process();
        // Adds the frames this Process call actually advanced, which is not assumed to be one.
        run.SimulatedSteps += game.Clock->Frames - before;
    }
    run.Seconds = std::chrono::duration<double>(TClockType::now() - start).count();
    TakeResult(game, run);
    return run;
}

TGameRun AutoPlay(const TAutoPlayOptions& Options) {
    TGameRun run;
    TGlobalData& g = *GlobalData;
    g.Tutorial = Options.Tutorial;
    TScriptedModal modal;
    modal.OutFile = Options.OutFile;
    TDrippenServices services;
    services.Modal = &modal;
    TDrippenMain game(std::string(), services, Options.Seed);
    TAutoPlayer player(game);
    player.WaitSteps = Options.WaitSteps;
    // Minutes become steps at 60 per second, so 5 minutes is 5 * 3600 = 18000 steps.
    if (Options.Minutes >= 0)
        player.StopAfter = Options.Minutes * 3600;

    const auto start = TClockType::now();
    while (game.State != gsGameOver) {
        // Input is fed before each Process so that step sees it.
        player.Feed(g);
        const uint32_t before = game.Clock->Frames;
        game.Process();
        run.SimulatedSteps += game.Clock->Frames - before;
    }
    run.Seconds = std::chrono::duration<double>(TClockType::now() - start).count();
    TakeResult(game, run);

    // Through the game-over screen and the end-of-game questions.
    for (int32_t tick = 0; tick < MaxGameOverTicks && !game.Finished; ++tick) {
        player.Feed(g);
        game.Process();
    }
    const bool failed = modal.Said("セーブできませんでした。");
    // Saved needs all three: the game finished, a save dialog was reached, and no save-failure
    // message was shown.
    run.Saved = game.Finished && modal.SaveDialogs > 0 && !failed;
    if (failed)
        run.Message = "セーブできませんでした。";
    run.Clicks = player.Clicks;
    run.Pours = player.Pours;
    run.Placements = player.Placements;
    run.Squashes = player.Squashes;
    return run;
}
