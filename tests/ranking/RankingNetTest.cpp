// The game's HTTP client and ranking worker against small servers on loopback that answer what a
// real ranking server must not: the client has to come back with a failure every time.

#include <arpa/inet.h>
#include <csignal>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "global/GlobalData.h"
#include "platform/HttpClient.h"
#include "ranking/RankingProtocol.h"
#include "ranking/RankingThread.h"
#include "tests/ranking/WorkerState.h"

namespace {

using namespace std::chrono_literals;

// Hang detector only: a failure that should be immediate must not wait for a time-out this long.
constexpr auto Patience = 20s;

// Answers every GET and POST with Status and Body; remembers the last request.
class TFakeServer {
public:
    // Binds to a free port picked by the system before the listening thread starts, so Url() is
    // usable as soon as the constructor returns.
    TFakeServer() {
        // The handler runs on the server's thread; the lock guards Status, Body and Requests,
        // which the test thread changes or reads through Answer and Handled.
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(FLock);
            LastMethod = request.method;
            LastBody = request.body;
            LastAccept = request.get_header_value("Accept");
            LastUserAgent = request.get_header_value("User-Agent");
            LastContentType = request.get_header_value("Content-Type");
            LastCookie = request.get_header_value("Cookie");
            LastTarget = request.target;
            ++Requests;
            // A non-empty SetCookie goes out with every reply; when it is empty, no cookie header
            // is sent.
            if (!SetCookie.empty())
                response.set_header("Set-Cookie", SetCookie);
            response.status = Status;
            response.set_content(Body, "text/plain");
        };
        // The pattern matches every path, so any address on this port reaches the same handler.
        FServer.Get(".*", handler);
        FServer.Post(".*", handler);
        // A client that goes away in mid-reply must not take the test program with it.
        ::signal(SIGPIPE, SIG_IGN);
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // stop() does nothing to a server that has not started running yet.
        while (!FServer.is_running())
            std::this_thread::sleep_for(1ms);
    }
    // stop() ends listen_after_bind on the server thread, and join waits for that thread, so the
    // handler no longer runs once the object is gone.
    ~TFakeServer() {
        FServer.stop();
        FThread.join();
    }

    // The path matters only as what the handler records in LastTarget; the server answers on any
    // path.
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(FPort) + "/ziriv/cgi-bin/drippen/ranking.cgi";
    }
    int Handled() {
        std::lock_guard<std::mutex> lock(FLock);
        return Requests;
    }
    // The new answer applies from the next request on; the lock keeps the server thread from
    // reading a half-changed body.
    void Answer(int status, std::string body) {
        std::lock_guard<std::mutex> lock(FLock);
        Status = status;
        Body = std::move(body);
    }

    std::string SetCookie;
    std::string LastMethod, LastBody, LastAccept, LastUserAgent, LastContentType, LastCookie, LastTarget;

private:
    std::mutex FLock;
    int Status = 200;
    std::string Body;
    int Requests = 0;
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
};

// A port with a listening socket that never accepts: connections open, and no answer ever comes.
class TSilentServer {
public:
    // The socket listens with a backlog of 8, so connections complete, but accept is never called
    // and nothing is read or written; a client can only give up through its own time-out.
    TSilentServer() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FSocket, 8);
        // Binding to port 0 lets the system choose a port; getsockname reads back which one it
        // chose.
        socklen_t length = sizeof address;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TSilentServer() { ::close(FSocket); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/ranking.cgi"; }

private:
    int FSocket = -1;
    int FPort = 0;
};

// The address of a loopback port that nothing listens on.
std::string DeadUrl() {
    // Takes a free port from the system and closes the socket without listening, so connecting to
    // that port is refused at once.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ranking.cgi";
}

// Checks what the client puts on the wire for a POST, and that a GET address with percent escapes
// is sent exactly as given, without being encoded a second time.
TEST(HttpClientTest, SendsTheFixedHeadersAndTheFormAsItIs) {
    TFakeServer server;
    server.Answer(200, "BEGIN\rEND\r");
    THttpClient client;
    std::string body;
    // RangeFields(0, 10) must become the body mode=recv&rank=0&num=10: the fields in their given
    // order, joined with ampersands.
    ASSERT_TRUE(client.Post(server.Url(), RangeFields(0, 10), body));
    EXPECT_EQ(body, "BEGIN\rEND\r");
    EXPECT_EQ(server.LastMethod, "POST");
    EXPECT_EQ(server.LastBody, "mode=recv&rank=0&num=10");
    EXPECT_EQ(server.LastContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(server.LastAccept, "text/html, */*");
    EXPECT_EQ(server.LastUserAgent, "Mozilla/3.0 (compatible; Indy Library)");

    // The send address goes out unchanged, percent signs and all.
    ASSERT_TRUE(client.Get(server.Url() + "?mode=send&id=7&time=3600&pass=AB./xyz&name=%A4%A2", body));
    EXPECT_EQ(server.LastMethod, "GET");
    EXPECT_EQ(server.LastTarget,
              "/ziriv/cgi-bin/drippen/ranking.cgi?mode=send&id=7&time=3600&pass=AB./xyz&name=%A4%A2");
}

// The first request carries no cookie. The Set-Cookie from its reply must come back on the next
// request, reduced to name and value without the Path attribute.
TEST(HttpClientTest, KeepsCookiesBetweenRequests) {
    TFakeServer server;
    server.SetCookie = "visit=1; Path=/";
    THttpClient client;
    std::string body;
    ASSERT_TRUE(client.Get(server.Url(), body));
    EXPECT_EQ(server.LastCookie, "");
    ASSERT_TRUE(client.Post(server.Url(), {{"mode", "recv"}}, body));
    EXPECT_EQ(server.LastCookie, "visit=1");
}

// Statuses 500 and 404, and a body one byte past MaxReplyBytes, each make the call return false,
// and body keeps its old value instead of taking the reply.
TEST(HttpClientTest, ErrorStatusAndOversizedReplyAreFailures) {
    TFakeServer server;
    THttpClient client;
    std::string body = "untouched";
    server.Answer(500, "OK\n1");
    EXPECT_FALSE(client.Get(server.Url(), body));
    EXPECT_EQ(body, "untouched");
    server.Answer(404, "NG");
    EXPECT_FALSE(client.Post(server.Url(), {}, body));
    server.Answer(200, std::string(THttpClient::MaxReplyBytes + 1, 'x'));
    EXPECT_FALSE(client.Get(server.Url(), body));
    EXPECT_EQ(body, "untouched");
    // The handle is still good after all that.
    server.Answer(200, "fine");
    EXPECT_TRUE(client.Get(server.Url(), body));
    EXPECT_EQ(body, "fine");
}

// Only a 200 reply whose body is OK, a line break and digits yields a rank; a 500 fails even with
// a well-formed body.
TEST(RankingClientTest, SendRepliesARealServerMustNotGiveAreFailures) {
    struct TCase {
        int Status;
        const char* Body;
        int32_t Rank;
    };
    const TCase cases[] = {
        {200, "OK\n3", 3},    {200, "OK", -1},    {200, "NG", -1},
        {200, "OK\nabc", -1}, {500, "OK\n3", -1}, {200, "", -1},
    };
    TFakeServer server;
    THttpClient client;
    for (const auto& c : cases) {
        server.Answer(c.Status, c.Body);
        EXPECT_EQ(SendBestTime(client, server.Url(), 7, "ABC", 3600), c.Rank) << c.Status << " " << c.Body;
    }
}

// The silent server lets the connection open, so the failure can only come from the short
// time-outs; LastError must then hold a description.
TEST(RankingClientTest, ServerThatNeverAnswersEndsInTheTimeOut) {
    TSilentServer server;
    THttpClient client;
    client.SetTimeouts(1000, 300);
    EXPECT_EQ(SendBestTime(client, server.Url(), 7, "ABC", 3600), -1);
    EXPECT_EQ(RequestNewId(client, server.Url()), -1);
    EXPECT_NE(client.LastError(), "");
}

// Time-outs of 2 * 60 * 1000 ms are two minutes. If a refused connection waited for a time-out,
// the elapsed time would pass Patience, so the check shows the failure is reported at once.
TEST(RankingClientTest, NothingListeningFailsAtOnce) {
    THttpClient client;
    client.SetTimeouts(2 * 60 * 1000, 2 * 60 * 1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RequestNewId(client, DeadUrl()), -1);
    EXPECT_EQ(SendBestTime(client, DeadUrl(), 7, "ABC", 3600), -1);
    TRankPage page;
    EXPECT_FALSE(RecvRange(client, DeadUrl(), 0, 10, page));
    EXPECT_LT(std::chrono::steady_clock::now() - start, Patience);
}

// The game's own client, telling the test when a request has come back.
class TWatchedClient : public THttpRequester {
public:
    // Shared with the test thread: Count goes up by one for each finished request, and Changed
    // wakes whoever waits on it.
    struct TDone {
        std::mutex Lock;
        std::condition_variable Changed;
        int Count = 0;
    };

    // Passes the worker's abort flag on to the real client.
    TWatchedClient(TDone& done, const std::atomic<bool>& abort) : FDone(done) {
        FClient.SetAbortFlag(&abort);
    }
    bool Get(const std::string& url, std::string& body) override { return Finish(FClient.Get(url, body)); }
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override {
        return Finish(FClient.Post(url, fields, body));
    }

private:
    // Counts and notifies after the real call has returned, whether it succeeded or failed, and
    // hands its result back unchanged.
    bool Finish(bool ok) {
        std::lock_guard<std::mutex> lock(FDone.Lock);
        ++FDone.Count;
        FDone.Changed.notify_all();
        return ok;
    }

    TDone& FDone;
    THttpClient FClient;
};

class RankingWorkerNetTest : public ::testing::Test {
protected:
    // The worker reads its id, name, best time and address from Global; each test uses the fake
    // server unless it sets RankingUrl itself.
    void SetUp() override {
        Global.Id = 7;
        Global.Name = "ABC";
        Global.BestTime = 3600;
        Global.RankingUrl = Server.Url();
    }

    // Runs one page request until its client has come back, then stops the worker: what it does
    // with the reply happens before it looks for the end request, so the state is final then.
    std::unique_ptr<TRankingThread> ReceiveAndStop() {
        TWatchedClient::TDone done;
        // The factory builds the watched client from the abort flag the worker supplies, so the
        // test learns when the worker's one request has returned.
        auto worker = std::make_unique<TRankingThread>(&Global, [&done](const std::atomic<bool>& abort) {
            return std::make_unique<TWatchedClient>(done, abort);
        });
        worker->SetRange(0, 10);
        worker->Request();
        {
            std::unique_lock<std::mutex> lock(done.Lock);
            // Waits for exactly one finished request, up to Patience; a false result means the
            // worker hung.
            EXPECT_TRUE(done.Changed.wait_for(lock, Patience, [&done] { return done.Count == 1; }));
        }
        // Terminate and WaitFor stop the thread, so State and Count can be read afterwards without
        // racing the worker.
        worker->Terminate();
        worker->WaitFor();
        return worker;
    }

    TFakeServer Server;
    TGlobalData Global;
};

// Each case runs a fresh worker through one page request against the fake server's answer, then
// checks the worker's final State code and entry Count.
TEST_F(RankingWorkerNetTest, PagesARealServerMustNotSend) {
    struct TCase {
        const char* What;
        int Status;
        std::string Body;
        uint8_t State;
        int32_t Count;
    };
    // Eleven entries and no END line: one more entry than the count of 10 the case expects to
    // keep.
    std::string eleven = "BEGIN\r";
    for (int i = 1; i <= 11; ++i)
        eleven += std::to_string(i) + "\t100\t" + std::to_string(i) + "\tn\r";
    // The counts show what was kept. A bad field keeps the good entry before it, line feeds spoil
    // even the first entry, and an error status leaves nothing even though its body is a
    // well-formed page.
    const TCase cases[] = {
        {"line feeds", 200, "BEGIN\r\n1\t100\t1\ta\r\nEND\r\n", 2, 0},
        {"a non-numeric field after a good entry", 200, "1\t100\t1\tgood\r2\t100\tx\tbad\r", 2, 1},
        {"more than ten entries", 200, eleven, 4, 10},
        {"an empty body", 200, "", 4, 0},
        {"an error status", 500, "BEGIN\r1\t100\t1\ta\rEND\r", 2, 0},
    };
    for (const auto& c : cases) {
        Server.Answer(c.Status, c.Body);
        const auto worker = ReceiveAndStop();
        EXPECT_EQ(worker->State(), c.State) << c.What;
        EXPECT_EQ(worker->Count(), c.Count) << c.What;
    }
}

// With short time-outs, a send to a listener that never answers must end in state 5 with -1 as its
// result, rather than hang.
TEST_F(RankingWorkerNetTest, SendToASilentServerEndsInSentWithMinusOne) {
    TSilentServer silent;
    Global.RankingUrl = silent.Url();
    TRankingThread worker(&Global);
    worker.SetTimeouts(1000, 300);
    worker.SetSend();
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 5, Patience));
    EXPECT_EQ(worker.SendResult(), -1);
}

// Keeps the worker's default time-outs, because a refused connection must fail without waiting for
// any of them.
TEST_F(RankingWorkerNetTest, SendWithNothingListeningEndsInSentWithMinusOne) {
    Global.RankingUrl = DeadUrl();
    TRankingThread worker(&Global);
    worker.SetSend();
    worker.Request();
    ASSERT_TRUE(WaitForState(worker, 5, Patience));
    EXPECT_EQ(worker.SendResult(), -1);
}

// Destroying the worker while its request waits on a silent server must return promptly even with
// two-minute time-outs, so the request has to be broken off, not waited out.
TEST_F(RankingWorkerNetTest, FreeingDuringASilentRequestDoesNotWaitForTheTimeOut) {
    TSilentServer silent;
    Global.RankingUrl = silent.Url();
    auto worker = std::make_unique<TRankingThread>(&Global);
    worker->SetTimeouts(2 * 60 * 1000, 2 * 60 * 1000);
    worker->SetRange(0, 10);
    worker->Request();
    ASSERT_TRUE(WaitForState(*worker, 2, Patience));
    std::this_thread::sleep_for(100ms); // let the request reach the server
    // Only the destruction is timed; the clock starts after the request has had time to reach the
    // server.
    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Patience);
}

} // namespace
