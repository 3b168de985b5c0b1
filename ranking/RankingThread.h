#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/HttpClient.h"
#include "ranking/RankingProtocol.h"

class TGlobalData;

// Runs ranking requests on a thread of its own so that the frame loop keeps drawing while the
// network is slow. The owner prepares a request with one setter, starts it with Request(), polls
// State once per step and, on 4 (page received) or 5 (send answered), reads the result and calls
// Acknowledge(). Giving up on a request is Acknowledge() as well; whatever that request brings
// later is dropped, so it can never pass for the result of a later one.
//
// States: 0 created, 1 requested, 2 receiving, 3 sending, 4 received, 5 sent, 6 idle.
// Between requests the thread sleeps on a condition variable; freeing the object ends a running
// request at once and waits for the thread.
class TRankingThread {
public:
    // Makes the HTTP client for one request; the client should give up when abort is raised.
    using TClientFactory = std::function<std::unique_ptr<THttpRequester>(const std::atomic<bool>& abort)>;

    // Requests read Id, Name, BestTime and RankingUrl of globalData (the game's one instance when
    // nullptr) at the moment Request() is called. clientFactory defaults to the game's libcurl
    // client with the time-outs set by SetTimeouts.
    explicit TRankingThread(const TGlobalData* globalData = nullptr, TClientFactory clientFactory = {});
    TRankingThread(const TRankingThread&) = delete;
    TRankingThread& operator=(const TRankingThread&) = delete;
    // Terminate, then wait for the thread.
    ~TRankingThread();

    // Time-outs of the clients the default factory makes, in milliseconds.
    void SetTimeouts(int32_t connectMs, int32_t totalMs);

    // Kind 0: the num entries after the first topRank places.
    void SetRange(int32_t topRank, int32_t num);
    // Kind 1: the page that holds the player's own entry.
    void SetAroundId();
    // Kind 2: send the best time under the player's id and name.
    void SetSend();
    // State := 1; the thread picks the request up at once.
    void Request();
    // State := 6: the result has been taken, or the owner no longer waits for it.
    void Acknowledge();
    // Asks the thread to end and cuts a running request short; the destructor waits for it.
    void Terminate();
    // Waits until the thread has ended (after Terminate).
    void WaitFor();

    // Written with release by whichever side changes it, read with acquire.
    uint8_t State() const { return FState.load(std::memory_order_acquire); }
    uint8_t Kind() const;
    int32_t TopRank() const;
    int32_t Num() const;
    int32_t Count() const;
    bool AtTop() const;
    bool AtBottom() const;
    int32_t SendResult() const;
    // Entry i (0-based) of the last page; the name in UTF-8.
    std::string Name(int32_t i) const;
    int32_t Time(int32_t i) const;
    int32_t IdAt(int32_t i) const;

private:
    struct TJob {
        uint8_t Kind = 0;
        int32_t TopRank = 0;
        int32_t Num = 0;
        int32_t Id = -1;
        std::string Name;
        int32_t BestTime = 0;
        std::string RankingUrl;
        uint64_t Ticket = 0;
    };

    void Execute();
    void Run(const TJob& job);
    // True while job is still the one the owner waits for.
    bool Current(const TJob& job) const;

    const TGlobalData* FGlobalData;
    TClientFactory FClientFactory;
    int32_t FConnectTimeoutMs = THttpClient::DefaultConnectTimeoutMs;
    int32_t FTotalTimeoutMs = THttpClient::DefaultTotalTimeoutMs;

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<uint8_t> FState{0};
    std::atomic<bool> FTerminated{false};
    // Each Request() gets the next ticket; a result is kept only under the newest one.
    uint64_t FTicket = 0;
    TJob FPending;

    uint8_t FKind = 0;
    int32_t FNum = 0;
    TRankPage FPage;
    int32_t FSendResult = 0;

    std::thread FThread; // last: started when everything above is ready
};
