// The whole exchange: the game's protocol code, worker and rankctl against the real ranking-server
// program on a loopback port of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Rankctl.h"
#include "ServerProcess.h"
#include "global/GlobalData.h"
#include "platform/HttpClient.h"
#include "ranking/RankingProtocol.h"
#include "ranking/RankingSecrets.h"
#include "ranking/RankingThread.h"
#include "ranking/UCrypt.h"
#include "tests/ranking/TestBytes.h"
#include "tests/ranking/WorkerState.h"

namespace {

using namespace std::chrono_literals;

// A long bound for things that happen at once: reaching it means the worker hangs.
constexpr auto Patience = 30s;

class RankingExchangeTest : public ::testing::Test {
protected:
    RankingExchangeTest()
        : Server(std::make_unique<TServerProcess>((Dir / "ranking.db").string(),
                                                  (Dir / "access.log").string())) {}

    // The server stops cleanly on SIGTERM (and, in a sanitizer build, without leaks).
    void TearDown() override {
        // Hang up first: an open keep-alive connection holds a server thread until it times out.
        OwnedClient.reset();
        const int status = Server->Stop(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    // A new player with a time: returns the id.
    int32_t Player(const std::string& name, int32_t time) {
        const int32_t id = RequestNewId(Client, Server->Url());
        EXPECT_GE(id, 0);
        EXPECT_GE(SendBestTime(Client, Server->Url(), id, name, time), 1);
        return id;
    }

    TScratchDir Dir;
    std::unique_ptr<TServerProcess> Server;
    std::unique_ptr<THttpClient> OwnedClient = std::make_unique<THttpClient>();
    THttpClient& Client = *OwnedClient;
};

TEST_F(RankingExchangeTest, NewIdsSendsAndRanks) {
    const int32_t a = RequestNewId(Client, Server->Url());
    const int32_t b = RequestNewId(Client, Server->Url());
    const int32_t c = RequestNewId(Client, Server->Url());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(SendBestTime(Client, Server->Url(), a, "Alice", 3600), 1);
    EXPECT_EQ(SendBestTime(Client, Server->Url(), b, "Bob", 7200), 1);
    EXPECT_EQ(SendBestTime(Client, Server->Url(), c, "Carol", 3600), 3); // Alice had 3600 first

    TRankPage page;
    ASSERT_TRUE(RecvRange(Client, Server->Url(), 0, 10, page));
    EXPECT_TRUE(page.AtTop);
    EXPECT_TRUE(page.AtBottom);
    EXPECT_EQ(page.TopRank, 0);
    ASSERT_EQ(page.Count, 3);
    EXPECT_EQ(page.Names[0], "Bob");
    EXPECT_EQ(page.Names[1], "Alice");
    EXPECT_EQ(page.Names[2], "Carol");
    EXPECT_EQ(page.Times[0], 7200);
    EXPECT_EQ(page.Ids[2], c);

    std::ifstream log(Dir / "access.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("POST /ziriv/cgi-bin/drippen/ranking.cgi mode=newid 200"), std::string::npos) << text;
    EXPECT_NE(text.find("GET /ziriv/cgi-bin/drippen/ranking.cgi mode=send 200"), std::string::npos) << text;
}

TEST_F(RankingExchangeTest, PagesFromTheTopToTheLastAndAroundAnId) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 27; ++i)
        ids.push_back(Player("p" + std::to_string(i), 10000 - 10 * i));

    TRankPage page;
    ASSERT_TRUE(RecvRange(Client, Server->Url(), 0, 10, page));
    EXPECT_TRUE(page.AtTop);
    EXPECT_FALSE(page.AtBottom);
    EXPECT_EQ(page.Count, 10);
    EXPECT_EQ(page.Names[0], "p0");

    ASSERT_TRUE(RecvRange(Client, Server->Url(), 10, 10, page));
    EXPECT_FALSE(page.AtTop || page.AtBottom);
    EXPECT_EQ(page.TopRank, 10);
    EXPECT_EQ(page.Names[0], "p10");

    ASSERT_TRUE(RecvRange(Client, Server->Url(), 20, 10, page));
    EXPECT_FALSE(page.AtTop);
    EXPECT_TRUE(page.AtBottom);
    EXPECT_EQ(page.Count, 7);
    EXPECT_EQ(page.Names[6], "p26");

    // The ranking screen's own worker, asking for the player's page: rank 25 is on 21..30.
    TGlobalData global;
    global.Id = ids[24];
    global.RankingUrl = Server->Url();
    TRankingThread worker(&global);
    worker.SetAroundId();
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 4, Patience));
    EXPECT_EQ(worker.TopRank(), 20);
    EXPECT_EQ(worker.Count(), 7);
    EXPECT_EQ(worker.IdAt(4), ids[24]);
    EXPECT_TRUE(worker.AtBottom());
    EXPECT_FALSE(worker.AtTop());
    worker.Acknowledge();

    // Past the end: nothing, the bottom mark, and the page start left as it was.
    worker.SetRange(50, 10);
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 4, Patience));
    EXPECT_EQ(worker.Count(), 0);
    EXPECT_EQ(worker.TopRank(), 50);
    EXPECT_TRUE(worker.AtBottom());
}

TEST_F(RankingExchangeTest, SecondSendRenamesAndKanaComesBackInShiftJis) {
    const int32_t other = Player("Other", 9000);
    TGlobalData global;
    global.Id = RequestNewId(Client, Server->Url());
    global.Name = "Old";
    global.BestTime = 4000;
    global.RankingUrl = Server->Url();
    TRankingThread worker(&global);
    worker.SetSend();
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 5, Patience));
    EXPECT_EQ(worker.SendResult(), 2);
    worker.Acknowledge();

    // The change-of-name command sends the same best time with the new name.
    global.Name = "しずく名人ｶﾞ①〜";
    worker.SetSend();
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 5, Patience));
    EXPECT_EQ(worker.SendResult(), 2);
    worker.Acknowledge();

    worker.SetRange(0, 10);
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 4, Patience));
    ASSERT_EQ(worker.Count(), 2); // still one entry per id
    EXPECT_EQ(worker.IdAt(0), other);
    EXPECT_EQ(worker.IdAt(1), global.Id);
    // Half-width kana travel as full width; the wave dash comes back as code page 932 has it.
    EXPECT_EQ(worker.Name(1), "しずく名人ガ①～");

    std::string raw;
    ASSERT_TRUE(Client.Post(Server->Url(), RangeFields(0, 10), raw));
    EXPECT_NE(raw.find("\t" + FromHex("82B5 82B8 82AD 96BC 906C 834B 8740 8160") + "\r"), std::string::npos)
        << ToHex(raw);
    EXPECT_EQ(raw.find('\n'), std::string::npos);
}

TEST_F(RankingExchangeTest, WrongPassesAndUnknownIdsAreRefused) {
    const int32_t id = Player("Alice", 3600);
    std::string body;
    // The pass of another time: the server hashes what it was sent.
    std::string address = SendAddress(Server->Url(), id, "Mallory", 9999);
    address.replace(address.find("time=9999"), 9, "time=9000");
    EXPECT_FALSE(Client.Get(address, body));
    EXPECT_FALSE(Client.Post(Server->Url(), {{"mode", "newid"}, {"pass", Hash("guessing", "AB")}}, body));
    EXPECT_EQ(SendBestTime(Client, Server->Url(), id + 100, "Nobody", 100), -1);
    // Requests far larger than any the game makes are turned away before they are read.
    EXPECT_FALSE(
        Client.Post(Server->Url(), {{"mode", "recv"}, {"rank", "0"}, {"pad", std::string(5000, 'x')}}, body));
    EXPECT_FALSE(Client.Get(Server->Url() + "?mode=recv&rank=0&pad=" + std::string(9000, 'x'), body));
    TRankPage page;
    EXPECT_FALSE(RecvAroundId(Client, Server->Url(), id + 100, page));

    ASSERT_TRUE(RecvRange(Client, Server->Url(), 0, 10, page));
    ASSERT_EQ(page.Count, 1);
    EXPECT_EQ(page.Names[0], "Alice");
    EXPECT_EQ(page.Times[0], 3600);
}

TEST_F(RankingExchangeTest, RankctlSpeaksForTheGame) {
    const std::string url = Server->Url();
    TRankctlRun run = Rankctl({"--url", url, "newid"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "1\n");
    run = Rankctl({"--url", url, "send", "1", "しずく", "216000"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "1\n");
    Rankctl({"--url", url, "newid"});
    EXPECT_EQ(Rankctl({"--url", url, "send", "2", "Bob", "3599"}).Out, "2\n");

    run = Rankctl({"--url", url, "page", "0"});
    EXPECT_EQ(run.Status, 0);
    // Place and name, padded to 26 columns (kana count two), then the time and the id.
    const std::string bob = "   2.Bob" + std::string(18, ' ') + "  0'59\"98  id 2\n";
    EXPECT_EQ(run.Out, "(top)\n   1.しずく" + std::string(15, ' ') + " 60'00\"00  id 1\n" + bob + "(end)\n");
    run = Rankctl({"--url", url, "around", "2"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("   2.Bob"), std::string::npos);
    run = Rankctl({"--url", url, "page", "1", "1"});
    EXPECT_EQ(run.Out, bob + "(end)\n");

    run = Rankctl({"--url", url, "address", "7", "a b", "3600"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.rfind(url + "?mode=send&id=7&time=3600&pass=", 0), 0u);
    EXPECT_NE(run.Out.find("&name=a%20b\n"), std::string::npos);

    EXPECT_EQ(Rankctl({"--url", url, "send", "99", "x", "1"}).Status, 1);
    EXPECT_EQ(Rankctl({"--url", url, "around", "99"}).Status, 1);
    EXPECT_EQ(Rankctl({"--url", url, "send", "1", "x"}).Status, 2);
    EXPECT_EQ(Rankctl({"--url", url, "page", "ten"}).Status, 2);
    EXPECT_EQ(Rankctl({"--url", url, "frobnicate"}).Status, 2);
    Server->Stop(SIGTERM);
    EXPECT_EQ(Rankctl({"--url", url, "newid"}).Status, 1);
}

TEST_F(RankingExchangeTest, KilledServerKeepsEveryAcknowledgedSend) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(RequestNewId(Client, Server->Url()));
    ASSERT_EQ(ids.back(), 40);

    // A stream of sends, each a longer time for one of the players; the last time acknowledged
    // for each is what must survive.
    std::map<int32_t, int32_t> acknowledged;
    std::atomic<int> count{0};
    const std::string url = Server->Url();
    std::thread sender([&] {
        THttpClient client;
        for (int32_t k = 1;; ++k) {
            const int32_t id = ids[static_cast<size_t>(k) % ids.size()];
            if (SendBestTime(client, url, id, "p" + std::to_string(id), k) < 1)
                return;
            acknowledged[id] = k;
            ++count;
        }
    });
    while (count.load() < 300)
        std::this_thread::sleep_for(1ms);
    const int status = Server->Stop(SIGKILL);
    sender.join();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(acknowledged.size(), ids.size());

    Server->Start();
    for (const auto& [id, time] : acknowledged) {
        TRankPage page;
        ASSERT_TRUE(RecvAroundId(Client, Server->Url(), id, page)) << id;
        bool found = false;
        for (int32_t i = 0; i < page.Count; ++i) {
            if (page.Ids[static_cast<size_t>(i)] == id) {
                found = true;
                // A send that was stored but whose answer the kill cut off may have come later.
                EXPECT_GE(page.Times[static_cast<size_t>(i)], time) << id;
            }
        }
        EXPECT_TRUE(found) << id;
    }
    // Ids handed out before the kill are not handed out again.
    EXPECT_EQ(RequestNewId(Client, Server->Url()), 41);
}

} // namespace
