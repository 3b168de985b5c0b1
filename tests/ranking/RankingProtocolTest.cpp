/*
 * Checks the ranking protocol functions against a recording requester, with no network involved.
 * The tests cover the address and form fields each request builds, how replies to new-id, send and
 * receive requests are read, and how rank pages and ranking times come out. A pass field is
 * checked by hashing the expected text again under the two-character salt that begins the pass.
 */
#include "ranking/RankingProtocol.h"

#include <gtest/gtest.h>

#include <string>

#include "FakeRequester.h"
#include "TestBytes.h"
#include "ranking/RankingSecrets.h"
#include "ranking/UCrypt.h"

namespace {

// A host under the reserved .test domain; the recording requester never connects and only stores
// the address.
const std::string Url = "http://ranking.test/ziriv/cgi-bin/drippen/ranking.cgi";

// The value of key in a query string, "" when it is missing.
std::string QueryValue(const std::string& address, const std::string& key) {
    // Searches for the key with a leading ampersand. The first parameter after the question mark
    // is therefore never found, and a key that is only the tail of a longer name is not matched.
    const size_t start = address.find("&" + key + "=");
    if (start == std::string::npos)
        return std::string();
    // Skips the ampersand, the key and the equals sign: for key "name" that is 4 + 2 characters
    // past start.
    const size_t from = start + key.size() + 2;
    const size_t to = address.find('&', from);
    return address.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The 13-character pass sits between time and name. It must verify under its own salt for time
// 3600 and id 7 and fail for 3601, which shows the time is part of the hashed text.
TEST(RankingProtocolTest, SendAddressCarriesIdTimePassAndNameInThatOrder) {
    const std::string address = SendAddress(Url, 7, "ABC", 3600);
    const std::string head = Url + "?mode=send&id=7&time=3600&pass=";
    ASSERT_EQ(address.substr(0, head.size()), head);
    const std::string pass = address.substr(head.size(), 13);
    EXPECT_EQ(address.substr(head.size() + 13), "&name=ABC");
    // The server checks the pass by hashing the same text under the pass's own salt.
    EXPECT_EQ(Hash(std::string(SendPassPrefix) + "3600" + "7" + SendPassSuffix, pass.substr(0, 2)), pass);
    EXPECT_NE(Hash(std::string(SendPassPrefix) + "3601" + "7" + SendPassSuffix, pass.substr(0, 2)), pass);
}

// Only the lengths and the letter range of the constants are pinned, never their values.
TEST(RankingProtocolTest, SendPassConstantsHaveTheirLengths) {
    EXPECT_EQ(std::string(SendPassPrefix).size(), 3u);
    EXPECT_EQ(std::string(SendPassSuffix).size(), 4u);
    for (const char c : std::string(SendPassPrefix) + SendPassSuffix)
        EXPECT_TRUE(c >= 'a' && c <= 'z') << c;
}

// Names arrive as UTF-8 and leave as EUC-JP, escaped the way UrlEncode does it, with half-width
// kana folded first. A character with no Shift_JIS form, or bytes that are not UTF-8, become a
// single escaped question mark.
TEST(RankingProtocolTest, NamesTravelAsPercentEncodedEucJp) {
    struct TCase {
        const char* Name;
        const char* Encoded;
    };
    const TCase cases[] = {
        {"ABC", "ABC"},
        {"a b", "a%20b"},
        {"a_b.c", "a%5Fb%2Ec"},
        {"あ", "%A4%A2"},            // hiragana A
        {"ｶﾞ", "%A5%AC"},            // half-width KA + voiced mark becomes GA
        {"〜", "%A1%C1"},            // the wave dash Linux input methods type
        {"\xF0\x9F\x98\x80", "%3F"}, // no such character in Shift_JIS
        {"a\xFF", "a%3F"},           // not UTF-8 at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeName(c.Name), c.Encoded) << c.Name;
}

// The new-id request is a POST with exactly two fields, mode first; the pass is a 13-character
// hash of NewIdPassText under its own leading salt.
TEST(RankingProtocolTest, NewIdRequestPostsModeAndPass) {
    TRecordingRequester client;
    client.Reply = "42";
    EXPECT_EQ(RequestNewId(client, Url), 42);
    ASSERT_EQ(client.Calls.size(), 1u);
    const auto& call = client.Calls[0];
    EXPECT_TRUE(call.Post);
    EXPECT_EQ(call.Url, Url);
    ASSERT_EQ(call.Fields.size(), 2u);
    EXPECT_EQ(call.Fields[0], (std::pair<std::string, std::string>("mode", "newid")));
    EXPECT_EQ(call.Fields[1].first, "pass");
    const std::string pass = call.Fields[1].second;
    ASSERT_EQ(pass.size(), 13u);
    EXPECT_EQ(Hash(NewIdPassText, pass.substr(0, 2)), pass);
}

// Only a reply of digits alone gives an id. Surrounding space, a line break, a value too large for
// int32_t, any negative number and a failing requester all give -1.
TEST(RankingProtocolTest, NewIdRepliesThatAreNotAnIdGiveMinusOne) {
    struct TCase {
        const char* Reply;
        int32_t Id;
    };
    const TCase cases[] = {
        {"42", 42},   {"0", 0},    {"-1", -1}, {"-5", -1},          {"", -1},
        {"12\n", -1}, {" 12", -1}, {"NG", -1}, {"99999999999", -1},
    };
    for (const auto& c : cases) {
        TRecordingRequester client;
        client.Reply = c.Reply;
        EXPECT_EQ(RequestNewId(client, Url), c.Id) << "reply \"" << c.Reply << "\"";
    }
    TRecordingRequester dead;
    dead.Answer = false;
    EXPECT_EQ(RequestNewId(dead, Url), -1);
}

// After OK and one separator (a line feed, carriage return or colon), the rest must be digits
// only. Case matters, and a trailing carriage return or a minus sign fails. Each attempt makes
// exactly one GET that carries the name in its query.
TEST(RankingProtocolTest, SendRepliesGiveTheRankOrMinusOne) {
    struct TCase {
        const char* Reply;
        int32_t Rank;
    };
    const TCase cases[] = {
        {"OK\n12", 12}, {"OK\r1", 1},  {"OK:0", 0},     {"OK", -1},       {"OK\n", -1},   {"NG", -1},
        {"NG\n12", -1}, {"ok\n3", -1}, {"OK\nabc", -1}, {"OK\n12\r", -1}, {"OK\n-3", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        TRecordingRequester client;
        client.Reply = c.Reply;
        EXPECT_EQ(SendBestTime(client, Url, 7, "ABC", 3600), c.Rank) << "reply \"" << c.Reply << "\"";
        ASSERT_EQ(client.Calls.size(), 1u);
        EXPECT_FALSE(client.Calls[0].Post);
        EXPECT_EQ(QueryValue(client.Calls[0].Url, "name"), "ABC");
    }
    TRecordingRequester dead;
    dead.Answer = false;
    EXPECT_EQ(SendBestTime(dead, Url, 7, "ABC", 3600), -1);
}

// Both requests post mode=recv and num=10; the range request names its start with rank, and the
// around-id request names it with id.
TEST(RankingProtocolTest, ReceiveRequestsPostTheirFields) {
    TRecordingRequester client;
    client.Reply = "BEGIN\rEND\r";
    TRankPage page;
    ASSERT_TRUE(RecvRange(client, Url, 30, 10, page));
    ASSERT_TRUE(RecvAroundId(client, Url, 25, page));
    ASSERT_EQ(client.Calls.size(), 2u);
    EXPECT_TRUE(client.Calls[0].Post);
    EXPECT_EQ(client.Calls[0].Fields, (THttpFields{{"mode", "recv"}, {"rank", "30"}, {"num", "10"}}));
    EXPECT_EQ(client.Calls[1].Fields, (THttpFields{{"mode", "recv"}, {"id", "25"}, {"num", "10"}}));
}

// BEGIN and END set AtTop and AtBottom, and TopRank becomes the first entry's rank minus one, so
// the 99 left in it is overwritten with 0.
TEST(RankingProtocolTest, PageWithBothEndsAndThreeEntries) {
    TRankPage page;
    page.TopRank = 99;
    ASSERT_TRUE(ReadRecvReply("BEGIN\r1\t9000\t5\tAlice\r2\t8000\t3\tBob\r3\t100\t9\tCarol\rEND\r", page));
    EXPECT_TRUE(page.AtTop);
    EXPECT_TRUE(page.AtBottom);
    EXPECT_EQ(page.TopRank, 0);
    ASSERT_EQ(page.Count, 3);
    EXPECT_EQ(page.Names[0], "Alice");
    EXPECT_EQ(page.Times[1], 8000);
    EXPECT_EQ(page.Ids[2], 9);
    EXPECT_EQ(page.Names[2], "Carol");
}

// Empty lines between entries are skipped, and the last entry needs no closing separator. Both
// flags are cleared when their markers are absent, and a first rank of 21 gives TopRank 20.
TEST(RankingProtocolTest, PageInTheMiddleHasNoEndFlagsAndStartsAtItsFirstRank) {
    TRankPage page;
    page.AtTop = page.AtBottom = true; // left over from an earlier page
    ASSERT_TRUE(ReadRecvReply("21\t500\t1\ta\r\r\r22\t400\t2\tb", page));
    EXPECT_FALSE(page.AtTop);
    EXPECT_FALSE(page.AtBottom);
    EXPECT_EQ(page.TopRank, 20);
    EXPECT_EQ(page.Count, 2);
    EXPECT_EQ(page.Names[1], "b");
}

// With no entries, TopRank keeps what it held while Count and the flags are reset; an empty reply
// still counts as a readable page.
TEST(RankingProtocolTest, PageWithoutEntriesLeavesTopRankAlone) {
    TRankPage page;
    page.TopRank = 40;
    page.Count = 7;
    ASSERT_TRUE(ReadRecvReply("BEGIN\rEND\r", page));
    EXPECT_EQ(page.Count, 0);
    EXPECT_EQ(page.TopRank, 40);
    EXPECT_TRUE(page.AtTop && page.AtBottom);

    ASSERT_TRUE(ReadRecvReply("", page));
    EXPECT_EQ(page.Count, 0);
    EXPECT_FALSE(page.AtTop || page.AtBottom);
}

// Names are converted from Shift_JIS to UTF-8. The second byte of the last character equals an
// ASCII backslash and must stay part of the character.
TEST(RankingProtocolTest, NamesArriveInShiftJisAndAreKeptAsUtf8) {
    TRankPage page;
    // しずく, then a character whose second byte is a backslash.
    ASSERT_TRUE(ReadRecvReply(
        "1\t60\t1\t" + FromHex("82B5 82B8 82AD") + "\r2\t50\t2\t" + FromHex("835C") + "\r", page));
    ASSERT_EQ(page.Count, 2);
    EXPECT_EQ(page.Names[0], "しずく");
    EXPECT_EQ(page.Names[1], "ソ");
}

// A bad field makes ReadRecvReply return false but keeps the entries read before it. A line feed
// before an entry already spoils it, so neither line-feed form keeps any entry.
TEST(RankingProtocolTest, BrokenPagesStopAtTheFirstBadEntry) {
    struct TCase {
        const char* What;
        std::string Reply;
        int32_t Kept;
    };
    const TCase cases[] = {
        {"non-numeric rank", "BEGIN\r1\t10\t1\ta\rx\t10\t2\tb\r3\t5\t3\tc\r", 1},
        {"non-numeric time", "1\t10\t1\ta\r2\t1e3\t2\tb\r", 1},
        {"missing id", "1\t10\r", 0},
        {"line feeds after carriage returns", "BEGIN\r\n1\t10\t1\ta\r\nEND\r\n", 0},
        {"line feeds alone", "BEGIN\n1\t10\t1\ta\nEND\n", 0},
    };
    for (const auto& c : cases) {
        TRankPage page;
        EXPECT_FALSE(ReadRecvReply(c.Reply, page)) << c.What;
        EXPECT_EQ(page.Count, c.Kept) << c.What;
        if (c.Kept > 0) {
            EXPECT_EQ(page.Names[0], "a") << c.What;
        }
    }
}

// Twelve entries arrive but only the first ten are kept, and the END after them still sets
// AtBottom.
TEST(RankingProtocolTest, EntriesAfterTheTenthAreIgnored) {
    std::string reply = "BEGIN\r";
    for (int i = 1; i <= 12; ++i)
        reply += std::to_string(i) + "\t" + std::to_string(1000 - i) + "\t" + std::to_string(i) + "\tp" +
                 std::to_string(i) + "\r";
    reply += "END\r";
    TRankPage page;
    ASSERT_TRUE(ReadRecvReply(reply, page));
    EXPECT_EQ(page.Count, 10);
    EXPECT_EQ(page.Names[9], "p10");
    EXPECT_TRUE(page.AtBottom);
}

// The time counts sixtieths of a second: 216000 / 60 is 3600 seconds, shown as 60 minutes. 61
// sixtieths is 1 second plus 1/60, shown as 01 hundredths, so the fraction is cut rather than
// rounded. Minutes are padded to at least three characters.
TEST(RankingProtocolTest, RankingTimeFormat) {
    EXPECT_EQ(FormatRankingTime(216000), " 60'00\"00");
    EXPECT_EQ(FormatRankingTime(3599), "  0'59\"98");
    EXPECT_EQ(FormatRankingTime(0), "  0'00\"00");
    EXPECT_EQ(FormatRankingTime(6000 * 3600 + 61), "6000'01\"01"); // minutes are not wrapped
}

} // namespace
