/*
 * Runs ranking requests on a worker thread. The setters record a request under FLock, and
 * Request() freezes it into a ticketed job with a snapshot of the global data, then sets state 1.
 * Execute wakes on that, marks the state 2 or 3, and runs the job without the lock. Run gets a
 * client from the factory and publishes the page or the send result only while Current(job) holds,
 * so a job the owner acknowledged or replaced leaves nothing behind. Terminate raises the same
 * flag the clients receive as their abort flag.
 */
#include "ranking/RankingThread.h"

#include <utility>

#include "global/GlobalData.h"

TRankingThread::TRankingThread(const TGlobalData* globalData, TClientFactory clientFactory)
    : FGlobalData(globalData), FClientFactory(std::move(clientFactory)) {
    if (!FClientFactory) {
        // The time-outs are read under FLock because SetTimeouts may change them from the owner's
        // thread. Each request gets a fresh client carrying the abort flag that Run passes in.
        FClientFactory = [this](const std::atomic<bool>& abort) -> std::unique_ptr<THttpRequester> {
            auto client = std::make_unique<THttpClient>();
            std::lock_guard<std::mutex> lock(FLock);
            client->SetTimeouts(FConnectTimeoutMs, FTotalTimeoutMs);
            client->SetAbortFlag(&abort);
            return client;
        };
    }
    // Started only after the factory is settled, since Execute may run at once.
    FThread = std::thread([this] { Execute(); });
}

TRankingThread::~TRankingThread() {
    // Without Terminate, Execute would sleep on FWake for good and the join below would never
    // return.
    Terminate();
    WaitFor();
}

void TRankingThread::WaitFor() {
    if (FThread.joinable())
        FThread.join();
}

void TRankingThread::SetTimeouts(int32_t connectMs, int32_t totalMs) {
    std::lock_guard<std::mutex> lock(FLock);
    FConnectTimeoutMs = connectMs;
    FTotalTimeoutMs = totalMs;
}

void TRankingThread::SetRange(int32_t topRank, int32_t num) {
    std::lock_guard<std::mutex> lock(FLock);
    FPage.TopRank = topRank;
    FNum = num;
    FKind = 0;
}

void TRankingThread::SetAroundId() {
    std::lock_guard<std::mutex> lock(FLock);
    FKind = 1;
}

void TRankingThread::SetSend() {
    std::lock_guard<std::mutex> lock(FLock);
    FKind = 2;
}

void TRankingThread::Request() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The request is fixed here, on the owner's thread: the worker never reads the global
        // data while the owner might be changing it.
        const TGlobalData* global = FGlobalData != nullptr ? FGlobalData : GlobalData;
        TJob job;
        job.Kind = FKind;
        job.TopRank = FPage.TopRank;
        job.Num = FNum;
        if (global != nullptr) {
            job.Id = global->Id;
            job.Name = global->Name;
            job.BestTime = global->BestTime;
            job.RankingUrl = global->RankingUrl;
        }
        // Example: the first request gets ticket 1 and a later one ticket 2. A reply for ticket 1
        // that arrives afterwards fails Current and is dropped.
        job.Ticket = ++FTicket;
        FPending = std::move(job);
        // Apart from termination, state 1 is the only thing Execute's wait accepts.
        FState.store(1, std::memory_order_release);
    }
    FWake.notify_all();
}

void TRankingThread::Acknowledge() {
    std::lock_guard<std::mutex> lock(FLock);
    // This may happen while the worker is still in 2 or 3. Current then fails for that job, so its
    // late result is dropped.
    FState.store(6, std::memory_order_release);
}

void TRankingThread::Terminate() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FTerminated.store(true, std::memory_order_release);
    }
    FWake.notify_all();
}

uint8_t TRankingThread::Kind() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FKind;
}

int32_t TRankingThread::TopRank() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FPage.TopRank;
}

int32_t TRankingThread::Num() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FNum;
}

int32_t TRankingThread::Count() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FPage.Count;
}

bool TRankingThread::AtTop() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FPage.AtTop;
}

bool TRankingThread::AtBottom() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FPage.AtBottom;
}

int32_t TRankingThread::SendResult() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FSendResult;
}

std::string TRankingThread::Name(int32_t i) const {
    std::lock_guard<std::mutex> lock(FLock);
    if (i < 0 || i >= MaxPageEntries)
        return std::string();
    return FPage.Names[static_cast<size_t>(i)];
}

int32_t TRankingThread::Time(int32_t i) const {
    std::lock_guard<std::mutex> lock(FLock);
    if (i < 0 || i >= MaxPageEntries)
        return 0;
    return FPage.Times[static_cast<size_t>(i)];
}

int32_t TRankingThread::IdAt(int32_t i) const {
    std::lock_guard<std::mutex> lock(FLock);
    if (i < 0 || i >= MaxPageEntries)
        return 0;
    return FPage.Ids[static_cast<size_t>(i)];
}

// Only called with FLock held, because FTicket is a plain field. The ticket check catches a newer
// Request, and the state check catches a give-up under the same ticket.
bool TRankingThread::Current(const TJob& job) const {
    const uint8_t state = FState.load(std::memory_order_relaxed);
    return job.Ticket == FTicket && (state == 2 || state == 3);
}

void TRankingThread::Execute() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        // The predicate also covers spurious wake-ups and a notify sent before the wait began.
        FWake.wait(lock, [this] {
            return FTerminated.load(std::memory_order_relaxed) || FState.load(std::memory_order_relaxed) == 1;
        });
        if (FTerminated.load(std::memory_order_relaxed))
            break;
        // Copied under the lock, so a Request made while the job runs only overwrites FPending.
        const TJob job = FPending;
        // Kind 2 becomes 3 (sending), while kinds 0 and 1 become 2 (receiving).
        FState.store(job.Kind == 2 ? 3 : 2, std::memory_order_release);
        // The network work runs unlocked, so the owner's getters never block on it.
        lock.unlock();
        try {
            Run(job);
        } catch (...) {
            // A send always ends in state 5, so that an owner waiting for it gets its answer; a
            // receive that broke stays in 2 until the owner gives up on it.
            if (job.Kind == 2) {
                std::lock_guard<std::mutex> relock(FLock);
                if (Current(job)) {
                    FSendResult = -1;
                    FState.store(5, std::memory_order_release);
                }
            }
        }
        lock.lock();
    }
}

void TRankingThread::Run(const TJob& job) {
    const std::unique_ptr<THttpRequester> client = FClientFactory(FTerminated);
    if (job.Kind == 2) {
        const int32_t rank =
            client ? SendBestTime(*client, job.RankingUrl, job.Id, job.Name, job.BestTime) : -1;
        std::lock_guard<std::mutex> lock(FLock);
        if (Current(job)) {
            FSendResult = rank;
            FState.store(5, std::memory_order_release);
        }
        return;
    }

    std::string reply;
    const bool answered =
        client &&
        client->Post(job.RankingUrl,
                     job.Kind == 1 ? AroundIdFields(job.Id) : RangeFields(job.TopRank, job.Num), reply);
    // After a failed receive the state stays 2; the owner's wait limit ends it.
    if (!answered)
        return; // no reply: the page stays as it was, and so does the state
    TRankPage page;
    page.TopRank = job.TopRank;
    // ReadRecvReply fills page even when it returns false.
    const bool complete = ReadRecvReply(reply, page);
    std::lock_guard<std::mutex> lock(FLock);
    if (!Current(job))
        return;
    // A page that broke off keeps what was read before the bad line, but never counts as received.
    FPage = std::move(page);
    // Only a complete page reaches state 4, the state the owner takes pages on.
    if (complete)
        FState.store(4, std::memory_order_release);
}
