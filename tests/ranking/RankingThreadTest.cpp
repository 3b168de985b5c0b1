/*
 * Drives TRankingThread against a gated fake HTTP client, so each test decides when every request
 * the worker makes is answered and with what. TScript numbers the requests as they enter and
 * counts how many are opened, finished and aborted; it also records each call. TGatedRequester
 * blocks inside Get or Post until the test opens that request's number or the worker's abort flag
 * is set. The fixture builds the worker with a factory that hands each new requester the shared
 * script and the worker's own abort flag. Tests then check the state value, the parsed page, the
 * send result and the exact URL or form fields that went out.
 */
#include "ranking/RankingThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeRequester.h"
#include "WorkerState.h"
#include "global/GlobalData.h"

namespace {

using namespace std::chrono_literals;

// A long bound for things that happen at once: reaching it means the worker hangs.
constexpr auto Patience = 30s;

// The requests of one test: each waits in the client until the test opens it (or the worker
// aborts it), then gets the answer the test set for its number.
struct TScript {
    std::mutex Lock;
    std::condition_variable Changed;
    // Entered gives each request its number in arrival order. Opened is one past the highest
    // opened number, so request n is released once Opened exceeds n.
    int Entered = 0;
    int Opened = 0;
    int Finished = 0;
    // Counts the requests that left Serve without being opened, which only the abort flag allows.
    int Aborted = 0;
    // Answer per request number: the success flag the client returns, and the body it hands back
    // on success.
    std::map<int, std::pair<bool, std::string>> Answers;
    std::vector<TRecordingRequester::TCall> Calls;

    // Raising Opened to request + 1 also releases any lower-numbered request still waiting. Such a
    // request would then read a default false, empty answer from Answers, because Serve looks it
    // up with operator[].
    void Open(int request, bool ok, std::string reply) {
        std::lock_guard<std::mutex> lock(Lock);
        Answers[request] = {ok, std::move(reply)};
        Opened = std::max(Opened, request + 1);
        Changed.notify_all();
    }
    // Returns false only when Patience runs out. The predicate runs under Lock, so it sees all
    // counters and Calls at one consistent moment.
    template <class TPredicate> bool WaitUntil(TPredicate predicate) {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, Patience, [&] { return predicate(*this); });
    }
};

class TGatedRequester : public THttpRequester {
public:
    // Keeps references only, so the script and the flag must outlive the requester.
    TGatedRequester(TScript& script, const std::atomic<bool>& abort) : FScript(script), FAbort(abort) {}

    bool Get(const std::string& url, std::string& body) override { return Serve({false, url, {}}, body); }
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override {
        return Serve({true, url, fields}, body);
    }

private:
    // Takes the next request number and records the call under one lock, then sleeps until opened
    // or aborted. The short timed waits are needed because setting the atomic flag never notifies
    // Changed.
    bool Serve(TRecordingRequester::TCall call, std::string& body) {
        std::unique_lock<std::mutex> lock(FScript.Lock);
        const int me = FScript.Entered++;
        FScript.Calls.push_back(std::move(call));
        FScript.Changed.notify_all();
        // The abort flag is a plain atomic: look at it every few milliseconds while waiting.
        while (FScript.Opened <= me && !FAbort.load())
            FScript.Changed.wait_for(lock, 5ms);
        ++FScript.Finished;
        FScript.Changed.notify_all();
        // The outcome depends on Opened rather than on the flag: a request opened before the abort
        // was noticed still gets its answer.
        if (FScript.Opened <= me) {
            ++FScript.Aborted;
            return false;
        }
        // A failing answer leaves body as it was.
        const auto& [ok, reply] = FScript.Answers[me];
        if (ok)
            body = reply;
        return ok;
    }

    TScript& FScript;
    const std::atomic<bool>& FAbort;
};

class RankingThreadTest : public ::testing::Test {
protected:
    // Id 25 and BestTime 3600 come back in the expected send URL and in the own-row check. The
    // factory captures this. Worker is declared after Script, so it is destroyed first and its
    // threads never see a dead script.
    void SetUp() override {
        Global.Id = 25;
        Global.Name = "しずく";
        Global.BestTime = 3600;
        Global.RankingUrl = "http://ranking.test/r.cgi";
        Worker = std::make_unique<TRankingThread>(&Global, [this](const std::atomic<bool>& abort) {
            return std::make_unique<TGatedRequester>(Script, abort);
        });
    }

    TGlobalData Global;
    TScript Script;
    std::unique_ptr<TRankingThread> Worker;
};

// A fresh worker reads as all zero and empty; Name past Count returns an empty string rather than
// failing.
TEST_F(RankingThreadTest, StartsIdleWithEmptyResults) {
    EXPECT_EQ(Worker->State(), 0);
    EXPECT_EQ(Worker->Kind(), 0);
    EXPECT_EQ(Worker->TopRank(), 0);
    EXPECT_EQ(Worker->Num(), 0);
    EXPECT_EQ(Worker->Count(), 0);
    EXPECT_FALSE(Worker->AtTop());
    EXPECT_FALSE(Worker->AtBottom());
    EXPECT_EQ(Worker->SendResult(), 0);
    EXPECT_EQ(Worker->Name(0), "");
    EXPECT_EQ(Worker->Name(10), ""); // out of range reads as empty
}

// Reply rows are rank, time, id and name separated by tabs, each row ended by CR. With 20
// requested, ranks 21 and 22 fill entries 0 and 1, and with no BEGIN line AtTop stays false.
TEST_F(RankingThreadTest, PageRequestReceivesAndIsAcknowledged) {
    Worker->SetRange(20, 10);
    EXPECT_EQ(Worker->Kind(), 0);
    EXPECT_EQ(Worker->State(), 0); // setters leave the state alone
    Worker->Request();
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 1; }));
    // State 2 holds while the page request waits in the client.
    EXPECT_EQ(Worker->State(), 2);
    Script.Open(0, true, "21\t9000\t4\tAlice\r22\t8000\t25\t\x82\xB5\r");
    ASSERT_TRUE(WaitForState(*Worker, 4, Patience));
    EXPECT_EQ(Worker->TopRank(), 20);
    EXPECT_EQ(Worker->Count(), 2);
    EXPECT_EQ(Worker->Name(0), "Alice");
    EXPECT_EQ(Worker->Name(1), "し");
    EXPECT_EQ(Worker->Time(0), 9000);
    EXPECT_EQ(Worker->IdAt(1), 25);
    EXPECT_FALSE(Worker->AtTop());
    // Acknowledge takes the finished page from 4 to 6 without discarding the entries.
    Worker->Acknowledge();
    EXPECT_EQ(Worker->State(), 6);

    ASSERT_EQ(Script.Calls.size(), 1u);
    EXPECT_TRUE(Script.Calls[0].Post);
    EXPECT_EQ(Script.Calls[0].Url, "http://ranking.test/r.cgi");
    // A page request is a POST with mode, rank and num fields, in this order.
    EXPECT_EQ(Script.Calls[0].Fields, (THttpFields{{"mode", "recv"}, {"rank", "20"}, {"num", "10"}}));
}

// The start of a page around the own id is unknown beforehand, so TopRank is taken from the reply:
// first row rank 21 gives 20. The END line makes AtBottom true.
TEST_F(RankingThreadTest, PageAroundTheOwnIdTellsWhereItStarts) {
    Worker->SetAroundId();
    EXPECT_EQ(Worker->Kind(), 1);
    Worker->Request();
    Script.Open(0, true,
                "21\t500\t1\ta\r22\t490\t2\tb\r23\t480\t3\tc\r24\t470\t4\td\r25\t460\t25\tme\rEND\r");
    ASSERT_TRUE(WaitForState(*Worker, 4, Patience));
    EXPECT_EQ(Worker->TopRank(), 20);
    EXPECT_EQ(Worker->Count(), 5);
    EXPECT_EQ(Worker->IdAt(4), 25);
    EXPECT_TRUE(Worker->AtBottom());
    EXPECT_EQ(Script.Calls[0].Fields, (THttpFields{{"mode", "recv"}, {"id", "25"}, {"num", "10"}}));
}

TEST_F(RankingThreadTest, SendGoesThroughSendingToSent) {
    Worker->SetSend();
    EXPECT_EQ(Worker->Kind(), 2);
    Worker->Request();
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 1; }));
    // State 3 marks a send whose request waits in the client, where a page request shows 2.
    EXPECT_EQ(Worker->State(), 3);
    // What is sent was fixed by Request(): a name changed meanwhile does not reach this request.
    Global.Name = "other";
    // A reply that begins with OK carries the result on its second line: here 12.
    Script.Open(0, true, "OK\n12");
    ASSERT_TRUE(WaitForState(*Worker, 5, Patience));
    EXPECT_EQ(Worker->SendResult(), 12);
    Worker->Acknowledge();
    EXPECT_EQ(Worker->State(), 6);

    ASSERT_EQ(Script.Calls.size(), 1u);
    EXPECT_FALSE(Script.Calls[0].Post);
    const std::string& url = Script.Calls[0].Url;
    // A send is a GET with its fields in the query. Only the part up to pass= is matched exactly;
    // after it the test only checks that the encoded name appears somewhere.
    EXPECT_EQ(url.rfind("http://ranking.test/r.cgi?mode=send&id=25&time=3600&pass=", 0), 0u) << url;
    EXPECT_NE(url.find("&name=%A4%B7%A4%BA%A4%AF"), std::string::npos) << url;
}

// A failed transfer and a reply without OK both end in state 5 with -1. Each round makes exactly
// one request, so Script.Opened is that round's request number.
TEST_F(RankingThreadTest, SendFailuresEndInSentWithMinusOne) {
    for (const auto& [ok, reply] : std::vector<std::pair<bool, std::string>>{{false, ""}, {true, "NG"}}) {
        Worker->SetSend();
        Worker->Request();
        Script.Open(Script.Opened, ok, reply);
        ASSERT_TRUE(WaitForState(*Worker, 5, Patience));
        EXPECT_EQ(Worker->SendResult(), -1);
        Worker->Acknowledge();
    }
}

// The second request fails. The worker stays at 2 and keeps page one. Terminate and WaitFor stop
// the thread first, so the reads below cannot race it.
TEST_F(RankingThreadTest, ReceiveWithoutReplyStaysReceivingAndKeepsThePage) {
    Worker->SetRange(0, 10);
    Worker->Request();
    Script.Open(0, true, "BEGIN\r1\t100\t1\tfirst\r");
    ASSERT_TRUE(WaitForState(*Worker, 4, Patience));
    Worker->Acknowledge();

    Worker->SetRange(10, 10);
    Worker->Request();
    Script.Open(1, false, "");
    // Finished reaching 2 proves the failing client call has returned to the worker.
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Finished == 2; }));
    Worker->Terminate();
    Worker->WaitFor();
    EXPECT_EQ(Worker->State(), 2);
    EXPECT_EQ(Worker->Count(), 1);
    EXPECT_EQ(Worker->Name(0), "first");
    EXPECT_TRUE(Worker->AtTop());
}

// The non-numeric time in row 2 stops parsing. The row before it is kept, and the rows from the
// break on are dropped.
TEST_F(RankingThreadTest, BrokenPageStaysReceivingWithTheEntriesBeforeTheBreak) {
    Worker->SetRange(0, 10);
    Worker->Request();
    Script.Open(0, true, "BEGIN\r1\t100\t1\tgood\r2\tlong\t2\tbad\r3\t90\t3\tlater\r");
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Finished == 1; }));
    Worker->Terminate();
    Worker->WaitFor();
    EXPECT_EQ(Worker->State(), 2);
    EXPECT_EQ(Worker->Count(), 1);
    EXPECT_EQ(Worker->Name(0), "good");
}

TEST_F(RankingThreadTest, LateAnswerOfAGivenUpRequestIsNotTheNextResult) {
    Worker->SetRange(0, 10);
    Worker->Request();
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 1; }));
    // The owner stops waiting and asks for another page while the first is still on its way.
    Worker->Acknowledge();
    Worker->SetRange(10, 10);
    Worker->Request();
    // State 1: the new request waits because the given-up one still occupies the client.
    EXPECT_EQ(Worker->State(), 1);

    Script.Open(0, true, "BEGIN\r1\t100\t1\tstale\r");
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 2; }));
    EXPECT_EQ(Worker->State(), 2);
    // The stale page arrived but was dropped. The second request went out at once, with TopRank
    // already set from SetRange.
    EXPECT_EQ(Worker->Count(), 0);
    EXPECT_EQ(Worker->TopRank(), 10);

    Script.Open(1, true, "11\t50\t7\tfresh\r");
    ASSERT_TRUE(WaitForState(*Worker, 4, Patience));
    EXPECT_EQ(Worker->TopRank(), 10);
    EXPECT_EQ(Worker->Count(), 1);
    EXPECT_EQ(Worker->Name(0), "fresh");
    EXPECT_FALSE(Worker->AtTop());
    EXPECT_EQ(Script.Calls[1].Fields, (THttpFields{{"mode", "recv"}, {"rank", "10"}, {"num", "10"}}));
}

// A send answered after Acknowledge leaves the state at 6 and SendResult at 0, so the late 3 is
// never reported.
TEST_F(RankingThreadTest, LateAnswerAfterGivingUpLeavesTheWorkerIdle) {
    Worker->SetSend();
    Worker->Request();
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 1; }));
    Worker->Acknowledge();
    Script.Open(0, true, "OK\n3");
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Finished == 1; }));
    Worker->Terminate();
    Worker->WaitFor();
    EXPECT_EQ(Worker->State(), 6);
    EXPECT_EQ(Worker->SendResult(), 0);
}

// Destroying a worker with nothing in flight aborts no request.
TEST_F(RankingThreadTest, FreeingWhileIdleReturns) {
    Worker->SetRange(0, 10);
    Worker->Request();
    Script.Open(0, true, "BEGIN\rEND\r");
    ASSERT_TRUE(WaitForState(*Worker, 4, Patience));
    Worker->Acknowledge();
    Worker.reset();
    EXPECT_EQ(Script.Aborted, 0);
}

TEST_F(RankingThreadTest, FreeingWhileARequestRunsCutsItShort) {
    Worker->SetSend();
    Worker->Request();
    ASSERT_TRUE(Script.WaitUntil([](TScript& s) { return s.Entered == 1; }));
    Worker.reset(); // the client sees the abort flag; nothing ever opens the request
    // reset returns only after the blocked client call has come back, so both counters are already
    // 1 here.
    EXPECT_EQ(Script.Finished, 1);
    EXPECT_EQ(Script.Aborted, 1);
}

} // namespace
