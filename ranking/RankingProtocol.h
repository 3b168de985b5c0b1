#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/HttpClient.h"

// The three requests the game makes of the ranking script and how it reads the replies. Every
// request here runs on the caller's thread and returns after the client's time-out at worst;
// none of them shows anything.

constexpr int32_t MaxPageEntries = 10;

// One page of the ranking: the entries in reply order, where the page starts and whether it
// touches either end of the ranking.
struct TRankPage {
    std::array<std::string, MaxPageEntries> Names; // UTF-8 (the server sends Shift_JIS)
    std::array<int32_t, MaxPageEntries> Times{};
    std::array<int32_t, MaxPageEntries> Ids{};
    // Rank of the first entry minus one; a reply without entries leaves it alone.
    int32_t TopRank = 0;
    int32_t Count = 0;
    bool AtTop = false;    // the reply held the line "BEGIN"
    bool AtBottom = false; // the reply held the line "END"
};

// The pass of a new-id request: the hash of the new-id text under a fresh salt.
std::string NewIdPass();
// The pass of a send: the hash of prefix + time + id + suffix under a fresh salt.
std::string SendPass(int32_t time, int32_t id);
// The name as it travels: UTF-8 -> Shift_JIS -> EUC-JP -> percent-encoded.
std::string EncodeName(const std::string& nameUtf8);
// The whole send address: url + "?mode=send&id=..&time=..&pass=..&name=..".
std::string SendAddress(const std::string& rankingUrl, int32_t id, const std::string& nameUtf8, int32_t time);
THttpFields RangeFields(int32_t topRank, int32_t num);
THttpFields AroundIdFields(int32_t id);

// A new-id reply is the id in decimal and nothing else; anything else, and any negative
// number, is -1 (no id).
int32_t ReadNewIdReply(const std::string& body);
// "OK", one separator character, the rank in decimal: the rank. Anything else is -1.
int32_t ReadSendReply(const std::string& body);
// Reads a page: lines end at carriage returns; "BEGIN" and "END" set the flags; every other
// line is rank TAB time TAB id TAB name. Entries after the tenth are ignored. Returns false
// at the first entry with a field that is not a number; the entries before it stay in page.
bool ReadRecvReply(const std::string& body, TRankPage& page);

// Asks for a new id: the id, or -1 when none came.
int32_t RequestNewId(THttpRequester& client, const std::string& rankingUrl);
// Sends a best time under id and name: the rank it reached, or -1 on any failure.
int32_t SendBestTime(THttpRequester& client, const std::string& rankingUrl, int32_t id,
                     const std::string& nameUtf8, int32_t time);
// The num entries after the first topRank places. False when no readable page came.
bool RecvRange(THttpRequester& client, const std::string& rankingUrl, int32_t topRank, int32_t num,
               TRankPage& page);
// The page of ten that holds the entry of id. False when no readable page came.
bool RecvAroundId(THttpRequester& client, const std::string& rankingUrl, int32_t id, TRankPage& page);

// A time in frames as the ranking lists it: minutes (three places, not wrapped), seconds and
// hundredths, e.g. " 60'00\"00".
std::string FormatRankingTime(int32_t frames);
