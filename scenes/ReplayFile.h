#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A replay holds what decides a game: the seed of the shared generator and the mouse state of
// every step, run-length encoded. The file is "RAIN", "0001", the seed, then 10-byte runs of
// x, y, buttons and count, all little-endian, up to the end of the file (no count, no trailer).

// One run of steps with the same mouse state.
struct TRainRecord {
    int16_t X = 0;
    int16_t Y = 0;
    // Bit value 2 = left, 1 = right.
    uint16_t Buttons = 0;
    // Further steps with the same state; -1 marks a run that holds no step yet.
    int32_t Count = -1;

    bool operator==(const TRainRecord&) const = default;
};

// Everything a replay file holds.
struct TReplayData {
    uint32_t Seed = 0;
    std::vector<TRainRecord> Runs;
};

// Why a replay file could not be used (the main game's LoadError).
constexpr int32_t leNone = 0;
constexpr int32_t leInvalidData = 1;  // not a replay: wrong magic, or the file ends inside its seed
constexpr int32_t leWrongVersion = 2; // a replay of another version
constexpr int32_t leUnreadable = 3;   // the file is there but cannot be read (permissions, a folder...)

constexpr uint32_t ReplayMagic = 0x4E494152u;   // "RAIN"
constexpr uint32_t ReplayVersion = 0x31303030u; // "0001"
constexpr size_t ReplayHeaderSize = 12;
constexpr size_t ReplayRunSize = 10;

// The filter of the replay file dialogs: replay files, then all files.
extern const char* const ReplayFileFilter;

// The file's bytes for a replay.
std::vector<uint8_t> EncodeReplay(const TReplayData& Replay);
// Reads a replay from the file's bytes: leNone, leInvalidData or leWrongVersion. A last run cut
// short is read as far as it goes, its missing bytes taken as 0.
int32_t DecodeReplay(const uint8_t* Data, size_t Size, TReplayData& Replay);
// Reads and decodes a whole file; leUnreadable when it cannot be read at all.
int32_t ReadReplayFile(const std::string& FileName, TReplayData& Replay);
// Creates or replaces the file. False when it could not be written completely.
bool WriteReplayFile(const std::string& FileName, const TReplayData& Replay);

// What the player is told about a replay file that cannot be played.
std::string ReplayLoadErrorText(int32_t LoadError);
// The name a replay is saved under: a name without an extension, or ending in a bare dot, gets
// ".rrp"; any other extension is left alone.
std::string WithReplayExtension(const std::string& FileName);
