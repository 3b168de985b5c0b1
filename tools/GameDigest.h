#pragma once

#include <cstdint>
#include <string>

class TDrippenMain;

// A 64-bit fingerprint of everything that decides how a game goes on: the room's wetness, bounce
// and complaint state, every container, wet spot and leak spot, every leak with its drop and
// droplet, the factory's timetable, the cockroach, the clock, and the next words of the shared
// generator (read from a copy, so the game's own sequence is left alone). Two games that agree on
// it are in the same state to the bit.
uint64_t GameDigest(const TDrippenMain& Game);
// Sixteen lower-case hex digits.
std::string DigestText(uint64_t Digest);
