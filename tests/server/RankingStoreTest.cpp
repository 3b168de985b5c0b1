/*
 * Tests the ranking store and the request service built on it, each test working on a fresh
 * database file in its own scratch folder. RankingStoreTest opens a TRankingStore in SetUp, and
 * its Player helper takes a new id and sends one time under it, so the tests can predict every
 * rank. The store tests check the order (longer time first, ties by who reached the time first),
 * the ends of slices, pages around an id, and reopening the file. RankingServiceTest wraps the
 * same store in a TRankingService and calls Handle with fields that are already decoded, checking
 * status codes and reply bodies.
 */
#include "server/RankingStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "ranking/RankingSecrets.h"
#include "ranking/UCrypt.h"
#include "server/RankingService.h"
#include "tests/ranking/TestBytes.h"

namespace {

class RankingStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Store = std::make_unique<TRankingStore>((Dir / "ranking.db").string()); }

    // Hands out an id and stores a time under it; returns the id.
    int32_t Player(int32_t time, const std::string& name) {
        // EXPECT rather than ASSERT is used because ASSERT can only be used in functions returning
        // void. A failed send is still reported, and the id is returned anyway.
        const int32_t id = Store->NewId();
        int32_t rank = 0;
        EXPECT_EQ(Store->Send(id, time, name, name, rank), TRankingStore::TSendStatus::Ok);
        return id;
    }
    // Reduces a slice to its ids in order, so a whole ranking can be compared in one EXPECT_EQ.
    std::vector<int32_t> Ids(const TRankSlice& slice) {
        std::vector<int32_t> ids;
        for (const auto& line : slice.Lines)
            ids.push_back(line.Id);
        return ids;
    }

    // Dir is declared before Store, so it is built first and destroyed last. The folder therefore
    // exists for the store's whole life.
    TScratchDir Dir;
    std::unique_ptr<TRankingStore> Store;
};

// Times a=3600, b=7200, c=3600, d=100 give b, a, c, d: b has the longest time, and a reached 3600
// before c.
TEST_F(RankingStoreTest, LongerTimeFirstAndEqualTimesByWhoCameFirst) {
    const int32_t a = Player(3600, "a");
    const int32_t b = Player(7200, "b");
    const int32_t c = Player(3600, "c");
    const int32_t d = Player(100, "d");
    EXPECT_EQ(Ids(Store->Range(0, 10)), (std::vector<int32_t>{b, a, c, d}));

    int32_t rank = 0;
    // A new name with the same time keeps the place reached first...
    ASSERT_EQ(Store->Send(a, 3600, "a2", "a2", rank), TRankingStore::TSendStatus::Ok);
    // Send writes the new rank into its out parameter. Ranks are 1-based: a is still behind b
    // only.
    EXPECT_EQ(rank, 2);
    // ...a new time is reached now, behind everyone who already had it.
    ASSERT_EQ(Store->Send(d, 3600, "d", "d", rank), TRankingStore::TSendStatus::Ok);
    // d now ties at 3600 but reached it last, giving the order b, a, c, d, so d is rank 4.
    EXPECT_EQ(rank, 4);
    // A later send replaces the entry, even with a shorter time.
    ASSERT_EQ(Store->Send(b, 50, "b", "b", rank), TRankingStore::TSendStatus::Ok);
    // b drops from 7200 to 50 and falls to last place. Each id keeps one entry, so Size stays 4.
    EXPECT_EQ(rank, 4);
    const TRankSlice page = Store->Range(0, 10);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{a, c, d, b}));
    EXPECT_EQ(page.Lines[0].ShiftJisName, "a2");
    EXPECT_EQ(Store->Size(), 4);
}

// An empty store gives no lines, and its slice is both at the top and at the bottom.
TEST_F(RankingStoreTest, SlicesKnowBothEnds) {
    TRankSlice empty = Store->Range(0, 10);
    EXPECT_TRUE(empty.Lines.empty());
    EXPECT_TRUE(empty.AtTop && empty.AtBottom);

    for (int i = 0; i < 25; ++i)
        Player(1000 - i, "p" + std::to_string(i));
    struct TCase {
        int32_t Top, Num;
        size_t Lines;
        int32_t FirstRank;
        bool AtTop, AtBottom;
    };
    // Top is a 0-based offset and FirstRank is Top + 1. The 25 players have times 1000 down to
    // 976, which gives ranks 1 to 25. Top 20 yields only ranks 21 to 25, and Top 15 ends exactly
    // on rank 25, so AtBottom is true. Top 30 lies past the end: it gives no lines and is still
    // AtBottom.
    const TCase cases[] = {
        {0, 10, 10, 1, true, false},   {10, 10, 10, 11, false, false}, {20, 10, 5, 21, false, true},
        {15, 10, 10, 16, false, true}, {30, 10, 0, 0, false, true},    {0, 25, 25, 1, true, true},
    };
    for (const auto& c : cases) {
        const TRankSlice slice = Store->Range(c.Top, c.Num);
        // ASSERT stops this case when the size is wrong, and the guard below skips Lines[0] for
        // the empty slice.
        ASSERT_EQ(slice.Lines.size(), c.Lines) << c.Top;
        if (c.Lines > 0) {
            EXPECT_EQ(slice.Lines[0].Rank, c.FirstRank) << c.Top;
        }
        EXPECT_EQ(slice.AtTop, c.AtTop) << c.Top;
        EXPECT_EQ(slice.AtBottom, c.AtBottom) << c.Top;
    }
}

TEST_F(RankingStoreTest, PageAroundAnIdStartsAtAMultipleOfTen) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 32; ++i)
        ids.push_back(Player(1000 - i, "p"));
    TRankSlice slice;
    ASSERT_EQ(Store->Around(ids[24], slice), TRankingStore::TAroundStatus::Ok); // rank 25
    ASSERT_EQ(slice.Lines.size(), 10u);
    EXPECT_EQ(slice.Lines[0].Rank, 21);
    EXPECT_EQ(slice.Lines[4].Id, ids[24]);
    ASSERT_EQ(Store->Around(ids[30], slice), TRankingStore::TAroundStatus::Ok); // rank 31
    EXPECT_EQ(slice.Lines.size(), 2u);
    EXPECT_TRUE(slice.AtBottom);
    ASSERT_EQ(Store->Around(ids[9], slice), TRankingStore::TAroundStatus::Ok); // rank 10
    EXPECT_EQ(slice.Lines[0].Rank, 1);
    EXPECT_TRUE(slice.AtTop);

    // An id that was handed out but never sent has NoEntry. The next id, not yet handed out, is
    // UnknownId for both Around and Send.
    const int32_t noTime = Store->NewId();
    EXPECT_EQ(Store->Around(noTime, slice), TRankingStore::TAroundStatus::NoEntry);
    EXPECT_EQ(Store->Around(noTime + 1, slice), TRankingStore::TAroundStatus::UnknownId);
    int32_t rank = 0;
    EXPECT_EQ(Store->Send(noTime + 1, 10, "x", "x", rank), TRankingStore::TSendStatus::UnknownId);
}

// a and b tie at 500 with a first, and c leads with 900. Renaming a at the same time keeps a's
// place.
TEST_F(RankingStoreTest, ReopenedDatabaseHasTheSameRankingAndHandsOutNewIds) {
    const int32_t a = Player(500, "a");
    const int32_t b = Player(500, "b");
    const int32_t c = Player(900, "c");
    int32_t rank = 0;
    ASSERT_EQ(Store->Send(a, 500, "renamed", "renamed", rank), TRankingStore::TSendStatus::Ok);
    // reset closes the first store before the second opens the same file. Without it, make_unique
    // would run while the old store was still open.
    Store.reset();
    Store = std::make_unique<TRankingStore>((Dir / "ranking.db").string());
    const TRankSlice page = Store->Range(0, 10);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{c, a, b}));
    EXPECT_EQ(page.Lines[1].ShiftJisName, "renamed");
    // New ids after reopening come after every earlier id rather than reusing one.
    EXPECT_GT(Store->NewId(), c);
    // The tie order survives too: a new time after reopening comes after both.
    const int32_t d = Player(500, "d");
    EXPECT_EQ(Ids(Store->Range(0, 10)), (std::vector<int32_t>{c, a, b, d}));
}

TEST(RankingStoreOpenTest, UnusableFileIsReported) {
    TScratchDir dir;
    // The "missing" folder does not exist, so the file cannot be created, and the constructor
    // throws.
    EXPECT_THROW(TRankingStore((dir / "missing" / "ranking.db").string()), std::runtime_error);
}

// The request rules, without HTTP: fields as the server has decoded them.
class RankingServiceTest : public RankingStoreTest {
protected:
    // The base SetUp must run first so that Store exists. Service gets the raw pointer while the
    // unique_ptr stays with Store, and as a derived-class member Service is destroyed before
    // Store.
    void SetUp() override {
        RankingStoreTest::SetUp();
        Service = std::make_unique<TRankingService>(Store.get());
    }
    // The send pass is Hash over the prefix, the decimal time, the decimal id and the suffix,
    // under a two-character salt. For time 3600 and id 1, the middle text is "36001".
    static std::string SendPassFor(int32_t time, int32_t id, const char* salt = "Zq") {
        return Hash(std::string(SendPassPrefix) + std::to_string(time) + std::to_string(id) + SendPassSuffix,
                    salt);
    }
    // All fields are taken as strings, so malformed numbers can be passed straight through.
    TServiceReply Send(const std::string& id, const std::string& time, const std::string& pass,
                       const std::string& name) {
        return Service->Handle(
            {{"mode", "send"}, {"id", id}, {"time", time}, {"pass", pass}, {"name", name}});
    }

    std::unique_ptr<TRankingService> Service;
};

// Hashes of NewIdPassText under two different salts are both accepted, and each newid returns the
// next id in order: 1, then 2.
TEST_F(RankingServiceTest, NewIdWantsTheHashOfThePassText) {
    TServiceReply reply = Service->Handle({{"mode", "newid"}, {"pass", Hash(NewIdPassText, "x.")}});
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "1");
    reply = Service->Handle({{"mode", "newid"}, {"pass", Hash(NewIdPassText, "AB")}});
    EXPECT_EQ(reply.Body, "2");

    const std::string good = Hash(NewIdPassText, "AB");
    // These are refused: a hash of other text, an empty pass, the hash cut to 12 characters, the
    // hash with one character appended, and the hash with its first two characters replaced.
    const std::string wrong[] = {Hash("Pek_lo_Su", "AB"), "", good.substr(0, 12), good + "x",
                                 "CD" + good.substr(2)};
    for (const auto& pass : wrong) {
        reply = Service->Handle({{"mode", "newid"}, {"pass", pass}});
        EXPECT_EQ(reply.Status, 403) << pass;
        EXPECT_EQ(reply.Body, "NG");
    }
    // A newid with no pass field at all is refused the same way.
    EXPECT_EQ(Service->Handle({{"mode", "newid"}}).Status, 403);
}

TEST_F(RankingServiceTest, SendAnswersOkAndTheRank) {
    const int32_t id = Store->NewId();
    const TServiceReply reply = Send(std::to_string(id), "3600", SendPassFor(3600, id), "ABC");
    EXPECT_EQ(reply.Status, 200);
    // The body is "OK", a newline, then the rank: the only entry ranks 1.
    EXPECT_EQ(reply.Body, "OK\n1");
}

TEST_F(RankingServiceTest, BadRequestsAreRefused) {
    const int32_t id = Store->NewId(); // 1
    // This pass matches time 3600 and id 1, so each send case below differs from a valid request
    // only in the field its name gives.
    const std::string ok = SendPassFor(3600, id);
    const std::string seventeen = FromHex("A4A2") + std::string(16, 'x');
    struct TCase {
        const char* What;
        TRankingService::TFields Fields;
        int Status;
    };
    // The numbers must be plain decimal digits, with no sign and no more than ten of them:
    // "00000000001" is refused even though its value is 1. The id 4294967297 is 2^32 + 1, and the
    // time 2147483648 is 2^31. The pass is checked before the id is looked up, so an unknown id
    // with its own valid pass gives 404. Tabs and carriage returns are refused in names because
    // the recv body uses them to separate fields and lines.
    const TCase cases[] = {
        {"no mode", {{"id", "1"}}, 400},
        {"unknown mode", {{"mode", "drop"}}, 400},
        {"a field twice", {{"mode", "recv"}, {"rank", "0"}, {"rank", "10"}}, 400},
        {"id not a number",
         {{"mode", "send"}, {"id", "1x"}, {"time", "3600"}, {"pass", ok}, {"name", "a"}},
         400},
        {"negative id", {{"mode", "send"}, {"id", "-1"}, {"time", "3600"}, {"pass", ok}, {"name", "a"}}, 400},
        {"id past 32 bits",
         {{"mode", "send"}, {"id", "4294967297"}, {"time", "3600"}, {"pass", ok}, {"name", "a"}},
         400},
        {"negative time", {{"mode", "send"}, {"id", "1"}, {"time", "-5"}, {"pass", ok}, {"name", "a"}}, 400},
        {"time past 31 bits",
         {{"mode", "send"}, {"id", "1"}, {"time", "2147483648"}, {"pass", ok}, {"name", "a"}},
         400},
        {"time with a sign",
         {{"mode", "send"}, {"id", "1"}, {"time", "+3600"}, {"pass", ok}, {"name", "a"}},
         400},
        {"oversized number",
         {{"mode", "send"}, {"id", "00000000001"}, {"time", "3600"}, {"pass", ok}, {"name", "a"}},
         400},
        {"wrong pass", {{"mode", "send"}, {"id", "1"}, {"time", "3601"}, {"pass", ok}, {"name", "a"}}, 403},
        {"no pass", {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"name", "a"}}, 403},
        {"unknown id",
         {{"mode", "send"}, {"id", "2"}, {"time", "3600"}, {"pass", SendPassFor(3600, 2)}, {"name", "a"}},
         404},
        {"no name", {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}}, 400},
        {"seventeen characters",
         {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}, {"name", seventeen}},
         400},
        {"oversized name",
         {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}, {"name", std::string(49, 'x')}},
         400},
        {"not EUC-JP",
         {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}, {"name", FromHex("A4")}},
         400},
        {"a tab in the name",
         {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}, {"name", "a\tb"}},
         400},
        {"a line break in the name",
         {{"mode", "send"}, {"id", "1"}, {"time", "3600"}, {"pass", ok}, {"name", "a\r1\t9\t9\tb"}},
         400},
        {"recv by id and rank", {{"mode", "recv"}, {"id", "1"}, {"rank", "0"}}, 400},
        {"recv by nothing", {{"mode", "recv"}, {"num", "10"}}, 400},
        {"recv of no entries", {{"mode", "recv"}, {"rank", "0"}, {"num", "0"}}, 400},
        {"negative rank", {{"mode", "recv"}, {"rank", "-10"}, {"num", "10"}}, 400},
        {"recv of an unknown id", {{"mode", "recv"}, {"id", "7"}, {"num", "10"}}, 404},
    };
    for (const auto& c : cases) {
        const TServiceReply reply = Service->Handle(c.Fields);
        EXPECT_EQ(reply.Status, c.Status) << c.What;
        EXPECT_EQ(reply.Body, "NG") << c.What;
    }
    // Every send above had some fault, so nothing reached the store.
    EXPECT_EQ(Store->Size(), 0);
}

// Replies keep the name text as sent, including SQL-like text and an empty name. A recv body is
// "BEGIN\r", then one line per entry as rank, time, id and name separated by tabs and ended with
// \r, then "END\r".
TEST_F(RankingServiceTest, NamesAreStoredAsTheyCame) {
    const int32_t a = Store->NewId();
    const int32_t b = Store->NewId();
    const int32_t c = Store->NewId();
    // Sixteen characters exactly, in EUC-JP: しずく名人 and eleven more.
    const std::string kana = FromHex("A4B7 A4BA A4AF CCBE BFCD") + "ABCDEFGHIJK";
    const std::string quote = "'); DROP TABLE--";
    EXPECT_EQ(Send(std::to_string(a), "300", SendPassFor(300, a), kana).Body, "OK\n1");
    EXPECT_EQ(Send(std::to_string(b), "200", SendPassFor(200, b), quote).Body, "OK\n2");
    EXPECT_EQ(Send(std::to_string(c), "100", SendPassFor(100, c), "").Body, "OK\n3");

    const TServiceReply page = Service->Handle({{"mode", "recv"}, {"rank", "0"}, {"num", "10"}});
    EXPECT_EQ(page.Status, 200);
    // The EUC-JP name comes back as the different bytes given here, while the ASCII part is
    // unchanged.
    EXPECT_EQ(page.Body, "BEGIN\r1\t300\t" + std::to_string(a) + "\t" + FromHex("82B5 82B8 82AD 96BC 906C") +
                             "ABCDEFGHIJK\r2\t200\t" + std::to_string(b) + "\t" + quote + "\r3\t100\t" +
                             std::to_string(c) + "\t\rEND\r");
}

// The late id has no time, so recv by that id gives the page from rank 1. It holds the only entry,
// which is why both BEGIN and END appear.
TEST_F(RankingServiceTest, RecvByIdWithoutAnEntryGivesTheTopPage) {
    const int32_t a = Store->NewId();
    EXPECT_EQ(Send(std::to_string(a), "300", SendPassFor(300, a), "a").Status, 200);
    const int32_t late = Store->NewId();
    const TServiceReply page =
        Service->Handle({{"mode", "recv"}, {"id", std::to_string(late)}, {"num", "10"}});
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.Body, "BEGIN\r1\t300\t" + std::to_string(a) + "\ta\rEND\r");
}

TEST_F(RankingServiceTest, NoPageIsLongerThanTen) {
    // Player r has time 1000 - r, which keeps the ranks in creation order.
    std::vector<int32_t> ids; // ids[r - 1] holds rank r, with the time 1000 - r
    for (int32_t r = 1; r <= 25; ++r)
        ids.push_back(Player(1000 - r, "p" + std::to_string(r)));
    // The lines of ranks First..Last as the script writes them.
    auto lines = [&ids](int32_t first, int32_t last) {
        std::string body;
        for (int32_t r = first; r <= last; ++r)
            body += std::to_string(r) + "\t" + std::to_string(1000 - r) + "\t" +
                    std::to_string(ids[static_cast<size_t>(r - 1)]) + "\tp" + std::to_string(r) + "\r";
        return body;
    };
    struct TCase {
        const char* What;
        TRankingService::TFields Fields;
        std::string Body;
    };
    // rank is a 0-based offset and num is capped at ten. With no num given, ten are also returned.
    // BEGIN appears only on the page from rank 1, and END only when rank 25 is included: ranks 15
    // to 24 stop one short. The id ids[12] has rank 13, so its page is ranks 11 to 20.
    const TCase cases[] = {
        {"fifty from the top", {{"mode", "recv"}, {"rank", "0"}, {"num", "50"}}, "BEGIN\r" + lines(1, 10)},
        {"all of them from the middle", {{"mode", "recv"}, {"rank", "7"}, {"num", "25"}}, lines(8, 17)},
        {"eleven near the bottom", {{"mode", "recv"}, {"rank", "14"}, {"num", "11"}}, lines(15, 24)},
        {"fifty where fewer are left",
         {{"mode", "recv"}, {"rank", "20"}, {"num", "50"}},
         lines(21, 25) + "END\r"},
        {"no count", {{"mode", "recv"}, {"rank", "3"}}, lines(4, 13)},
        {"fifty around a player",
         {{"mode", "recv"}, {"id", std::to_string(ids[12])}, {"num", "50"}},
         lines(11, 20)},
    };
    for (const auto& c : cases) {
        const TServiceReply reply = Service->Handle(c.Fields);
        EXPECT_EQ(reply.Status, 200) << c.What;
        EXPECT_EQ(reply.Body, c.Body) << c.What;
    }
}

} // namespace
