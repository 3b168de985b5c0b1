#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Playing whole games headless through the main game scene: a replay file as fast as it goes,
// or a live game with the scripted player that is recorded and saved the way the game saves it.
// Both need the global data object set up with the game's pictures and fonts (TGameAssets) and a
// device that is not ready; nothing is drawn and nothing is heard.

// How a game ended.
struct TGameRun {
    // The game was played to its game over.
    bool Played = false;
    // Why not: the game's own message (a missing file, or the title's message for LoadError).
    std::string Message;
    int32_t LoadError = 0;
    // At the game over: the steps survived, the time as the game shows it, the state digest.
    uint32_t Steps = 0;
    std::string TimeText;
    uint64_t Digest = 0;
    // Steps simulated and the wall-clock time they took.
    uint64_t SimulatedSteps = 0;
    double Seconds = 0.0;
    // Live games: the replay was saved to the file asked for; the scripted player's tally.
    bool Saved = false;
    int32_t Clicks = 0;
    int32_t Pours = 0;
    int32_t Placements = 0;
    int32_t Squashes = 0;
};

// Plays the replay file to its game over.
TGameRun CheckReplay(const std::string& FileName);

struct TAutoPlayOptions {
    uint32_t Seed = 0;
    // Minutes of play before the player lets go and only watches; negative: it plays on.
    int32_t Minutes = -1;
    // Steps the player sits still at the start (a hint comes after seven seconds).
    int32_t WaitSteps = 0;
    // The player's tutorial progress (0 new, 1 first hint seen, 3 both seen).
    int32_t Tutorial = 0;
    // Where the replay is saved; the save dialog's answer.
    std::string OutFile;
};

// Plays a live game with the scripted player and saves its replay through the end-of-game
// questions, as a player who answers "yes" would.
TGameRun AutoPlay(const TAutoPlayOptions& Options);
