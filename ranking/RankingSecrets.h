#pragma once

// Shared by the game and the ranking server: both sides must agree on them byte for byte.

// Where the ranking script answers on its host.
constexpr const char* RankingPath = "/ziriv/cgi-bin/drippen/ranking.cgi";

// A new id is asked for with the hash of this text, so that only the game asks.
constexpr const char* NewIdPassText = "Pek_lo_su";

// A best time is sent with the hash of prefix + time + id + suffix (decimal numbers). The hash
// reads eight characters: the prefix and the first five digits of time and id after it.
constexpr const char* SendPassPrefix = "ame";
constexpr const char* SendPassSuffix = "mori";
