/*
 * Builds the ranking requests and reads their plain-text replies. Requests go through a
 * THttpRequester: a new-id POST, a send as a GET whose query carries id, time, a salted hash and
 * the re-encoded name, and page POSTs by range or around an id. Each reply parser accepts only its
 * exact format and reports anything else as -1 or false. ReadRecvReply fills a TRankPage of at
 * most MaxPageEntries entries.
 */
#include "ranking/RankingProtocol.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "ranking/DriJCode.h"
#include "ranking/HTTPSub.h"
#include "ranking/RankingSecrets.h"
#include "ranking/StrTokUnit.h"
#include "ranking/UCrypt.h"

namespace {

// A decimal 32-bit integer with an optional minus sign and nothing else around it.
bool ParseDecimal(std::string_view text, int32_t& value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int32_t v = 0;
    // from_chars accepts a leading minus but no plus sign or spaces, and reports overflow of
    // int32_t as an error.
    const auto [end, ec] = std::from_chars(first, last, v);
    // E.g. "12" parses, while "12 " and "1x" fail because end stops short of last.
    if (ec != std::errc() || end != last)
        return false;
    value = v;
    return true;
}

} // namespace

std::string NewIdPass() {
    // NewSalt is called per request, so each pass is hashed under its own salt.
    return Hash(NewIdPassText, NewSalt());
}

std::string SendPass(int32_t time, int32_t id) {
    return Hash(std::string(SendPassPrefix) + std::to_string(time) + std::to_string(id) + SendPassSuffix,
                NewSalt());
}

std::string EncodeName(const std::string& nameUtf8) {
    // Order matters: the text becomes Cp932 bytes first, so half-width kana can be widened and
    // recoded to EUC-JP before percent-encoding.
    return UrlEncode(ToEucJp(Utf8ToCp932(nameUtf8)));
}

std::string SendAddress(const std::string& rankingUrl, int32_t id, const std::string& nameUtf8,
                        int32_t time) {
    // Only the name is percent-encoded; the numbers and the pass are appended as produced.
    return rankingUrl + "?mode=send&id=" + std::to_string(id) + "&time=" + std::to_string(time) +
           "&pass=" + SendPass(time, id) + "&name=" + EncodeName(nameUtf8);
}

THttpFields RangeFields(int32_t topRank, int32_t num) {
    return {{"mode", "recv"}, {"rank", std::to_string(topRank)}, {"num", std::to_string(num)}};
}

THttpFields AroundIdFields(int32_t id) {
    return {{"mode", "recv"}, {"id", std::to_string(id)}, {"num", "10"}};
}

int32_t ReadNewIdReply(const std::string& body) {
    int32_t id = -1;
    // A negative id would pass for a real one everywhere the game asks "no id yet?" with -1.
    if (!ParseDecimal(body, id) || id < 0)
        return -1;
    return id;
}

int32_t ReadSendReply(const std::string& body) {
    // E.g. "OK 3" passes: the first two bytes are checked, the third is skipped unread, and "3" is
    // parsed as rank 3.
    if (body.size() < 3 || body.compare(0, 2, "OK") != 0)
        return -1;
    int32_t rank = -1;
    // Ranks start at 1; a negative one is no answer the game could show.
    if (!ParseDecimal(std::string_view(body).substr(3), rank) || rank < 0)
        return -1;
    return rank;
}

bool ReadRecvReply(const std::string& body, TRankPage& page) {
    page.Count = 0;
    page.AtTop = false;
    page.AtBottom = false;
    // The loop ends at the first empty token the tokeniser returns.
    const TByteSet lineEnds = MakeByteSet("\r");
    const TByteSet tabs = MakeByteSet("\t");
    TStrTokRec lines;
    for (std::string line = FirstToken(body, lineEnds, lines); !line.empty();
         line = NextToken(lineEnds, lines)) {
        if (line == "BEGIN") {
            page.AtTop = true;
            continue;
        }
        if (line == "END") {
            page.AtBottom = true;
            continue;
        }
        // The game asks for ten; more lines than that are not ours to keep.
        if (page.Count >= MaxPageEntries)
            continue;
        TStrTokRec fields;
        const std::string rankText = FirstToken(line, tabs, fields);
        const std::string timeText = NextToken(tabs, fields);
        const std::string idText = NextToken(tabs, fields);
        const std::string name = NextToken(tabs, fields);
        int32_t rank = 0;
        int32_t time = 0;
        int32_t id = 0;
        if (!ParseDecimal(rankText, rank) || !ParseDecimal(timeText, time) || !ParseDecimal(idText, id))
            return false;
        if (page.Count == 0)
            page.TopRank = rank - 1;
        const auto i = static_cast<size_t>(page.Count);
        // Stored as UTF-8, so the page holds no Shift_JIS.
        page.Names[i] = Cp932ToUtf8(name);
        page.Times[i] = time;
        page.Ids[i] = id;
        ++page.Count;
    }
    return true;
}

int32_t RequestNewId(THttpRequester& client, const std::string& rankingUrl) {
    std::string reply = "-1";
    if (!client.Post(rankingUrl, {{"mode", "newid"}, {"pass", NewIdPass()}}, reply))
        return -1;
    return ReadNewIdReply(reply);
}

int32_t SendBestTime(THttpRequester& client, const std::string& rankingUrl, int32_t id,
                     const std::string& nameUtf8, int32_t time) {
    std::string reply = "NG";
    // The send goes as a GET with everything in the address, unlike the other requests, which post
    // their fields.
    if (!client.Get(SendAddress(rankingUrl, id, nameUtf8, time), reply))
        return -1;
    return ReadSendReply(reply);
}

bool RecvRange(THttpRequester& client, const std::string& rankingUrl, int32_t topRank, int32_t num,
               TRankPage& page) {
    std::string reply;
    if (!client.Post(rankingUrl, RangeFields(topRank, num), reply))
        return false;
    return ReadRecvReply(reply, page);
}

bool RecvAroundId(THttpRequester& client, const std::string& rankingUrl, int32_t id, TRankPage& page) {
    std::string reply;
    if (!client.Post(rankingUrl, AroundIdFields(id), reply))
        return false;
    return ReadRecvReply(reply, page);
}

std::string FormatRankingTime(int32_t frames) {
    char text[48];
    // E.g. 3725 frames: 3725 / 3600 gives 1 minute, 3725 / 60 = 62 gives 2 seconds, and the 5
    // frames left give 8 hundredths, printed as "  1'02\"08".
    std::snprintf(text, sizeof text, "%3d'%2.2d\"%2.2d", frames / 3600, (frames / 60) % 60,
                  (frames % 60) * 100 / 60);
    return text;
}
