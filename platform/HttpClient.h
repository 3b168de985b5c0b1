#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Form fields of a POST, sent in this order as key=value joined by "&". Keys and values go out
// as they are: the caller passes only characters that need no encoding.
using THttpFields = std::vector<std::pair<std::string, std::string>>;

// What the ranking code needs from an HTTP client: a GET of an address and a POST of form
// fields, each giving the reply's body. Both return false, and leave body alone, for every
// failure: no connection, an error status, a time-out, a reply too large to be ours.
class THttpRequester {
public:
    virtual ~THttpRequester() = default;
    virtual bool Get(const std::string& url, std::string& body) = 0;
    virtual bool Post(const std::string& url, const THttpFields& fields, std::string& body) = 0;
};

// The game's HTTP client over libcurl: one connection handle for the client's life, the two
// request headers the ranking server expects, cookies kept between requests, never a proxy,
// no redirects, and time-outs so that no request can hold its caller for ever.
class THttpClient : public THttpRequester {
public:
    static constexpr int32_t DefaultConnectTimeoutMs = 5000;
    static constexpr int32_t DefaultTotalTimeoutMs = 15000;
    // Replies are a few hundred bytes; anything this large is not a ranking server talking.
    static constexpr size_t MaxReplyBytes = 1 << 20;

    THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;
    ~THttpClient() override;

    // Time to connect, and for the whole request, in milliseconds.
    void SetTimeouts(int32_t connectMs, int32_t totalMs);
    // A flag another thread may raise to end a running request at once (as a failure). The flag
    // must outlive the client; nullptr removes it.
    void SetAbortFlag(const std::atomic<bool>* abort);

    bool Get(const std::string& url, std::string& body) override;
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override;

    // Why the last request failed (libcurl's words), empty after a success.
    const std::string& LastError() const { return FLastError; }

private:
    struct TImpl;
    bool Perform(const std::string& url, const std::string* form, std::string& body);

    std::unique_ptr<TImpl> FImpl;
    int32_t FConnectTimeoutMs = DefaultConnectTimeoutMs;
    int32_t FTotalTimeoutMs = DefaultTotalTimeoutMs;
    const std::atomic<bool>* FAbort = nullptr;
    std::string FLastError;
};
