/*
 * Implements THttpClient on one libcurl easy handle, created in the constructor and reused for
 * every request. The constructor sets the options that never change: headers, the cookie engine,
 * protocols, and callbacks pointing at TImpl. Perform sets the per-request URL, time-outs and
 * method, then runs the transfer synchronously. Reply bytes arrive through TImpl::Write into
 * TImpl::Reply, and TImpl::Progress polls the abort flag that was copied in when the request
 * started. On failure the reply is discarded and LastError is filled; on success the body is moved
 * out to the caller.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl's global set-up is done once, before the first handle, whichever thread asks first.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct TEasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

// Holds the state that libcurl's callbacks reach through their user pointer. Because it lives on
// the heap behind FImpl, the addresses registered with libcurl stay the same for the client's
// whole life.
struct THttpClient::TImpl {
    std::unique_ptr<CURL, TEasyFree> Handle;
    std::unique_ptr<curl_slist, TSlistFree> Headers;
    std::string Reply;
    // Set by Write, so that Perform can tell an oversized reply apart from other write errors.
    bool TooLarge = false;
    const std::atomic<bool>* Abort = nullptr;
    char ErrorText[CURL_ERROR_SIZE] = {};

    // Refuses any chunk that would take the reply past MaxReplyBytes. For example, with 1,048,000
    // bytes already held, a 1,000-byte chunk gives 1,049,000 > 1,048,576, so it is refused.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<TImpl*>(user);
        const size_t n = size * count;
        if (self->Reply.size() + n > MaxReplyBytes) {
            self->TooLarge = true;
            return 0; // ends the transfer with a write error
        }
        self->Reply.append(data, n);
        return n;
    }

    // Returning nonzero makes libcurl abort the transfer with an error, so raising the flag ends
    // the request as a failure.
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto* self = static_cast<const TImpl*>(user);
        return (self->Abort != nullptr && self->Abort->load(std::memory_order_acquire)) ? 1 : 0;
    }
};

THttpClient::THttpClient() : FImpl(std::make_unique<TImpl>()) {
    InitCurlOnce();
    // If curl_easy_init fails, Handle stays null, and every later request fails with "no HTTP
    // handle".
    FImpl->Handle.reset(curl_easy_init());
    // The header list is kept in TImpl because libcurl uses the list it is given rather than a
    // copy, so the list must live as long as the handle.
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    FImpl->Headers.reset(headers);
    CURL* h = FImpl->Handle.get();
    if (h == nullptr)
        return;
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, FImpl->Headers.get());
    // An empty cookie file switches the cookie engine on without reading anything.
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    // No proxy, not even one named by the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect reply is returned as it is rather than followed.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // The request runs on worker threads too: no signals for DNS time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An error status is a failed request, as a broken connection is.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TImpl::Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, FImpl.get());
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TImpl::Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, FImpl.get());
    // Without this, libcurl never calls the transfer-info callback, and the abort flag would go
    // unread.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // libcurl writes its failure message here. Perform clears the buffer at the start of each
    // request so that a message from an earlier request is never reported.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FImpl->ErrorText);
}

THttpClient::~THttpClient() = default;

// The values are applied in Perform, so they take effect from the next request.
void THttpClient::SetTimeouts(int32_t connectMs, int32_t totalMs) {
    FConnectTimeoutMs = connectMs;
    FTotalTimeoutMs = totalMs;
}

// Copied into TImpl at the start of each request, so a change made during a request counts from
// the next one.
void THttpClient::SetAbortFlag(const std::atomic<bool>* abort) {
    FAbort = abort;
}

bool THttpClient::Get(const std::string& url, std::string& body) {
    return Perform(url, nullptr, body);
}

// Fields {("a","1"), ("b","x")} give "a=1&b=x"; an empty list posts an empty body.
bool THttpClient::Post(const std::string& url, const THttpFields& fields, std::string& body) {
    std::string form;
    for (const auto& [key, value] : fields) {
        if (!form.empty())
            form += '&';
        form += key;
        form += '=';
        form += value;
    }
    return Perform(url, &form, body);
}

bool THttpClient::Perform(const std::string& url, const std::string* form, std::string& body) {
    CURL* h = FImpl->Handle.get();
    if (h == nullptr) {
        FLastError = "no HTTP handle";
        return false;
    }
    // The handle and TImpl are reused, so any state left over from the previous request is reset
    // here.
    FImpl->Reply.clear();
    FImpl->TooLarge = false;
    FImpl->Abort = FAbort;
    FImpl->ErrorText[0] = '\0';

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConnectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(FTotalTimeoutMs));
    // Options persist on the reused handle, so each request sets its method explicitly. The size
    // is set before the copied fields so that libcurl copies exactly form->size() bytes, and the
    // caller's string may die afterwards.
    if (form != nullptr) {
        // libcurl sends the body as application/x-www-form-urlencoded.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(form->size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, form->c_str());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // An oversized reply is reported first, then libcurl's detailed message, then the generic
        // text for the return code.
        if (FImpl->TooLarge)
            FLastError = "reply larger than " + std::to_string(MaxReplyBytes) + " bytes";
        else
            FLastError = FImpl->ErrorText[0] != '\0' ? FImpl->ErrorText : curl_easy_strerror(rc);
        FImpl->Reply.clear();
        return false;
    }
    FLastError.clear();
    // body is written only on success. Reply is cleared after the move because a moved-from
    // string's contents are unspecified.
    body = std::move(FImpl->Reply);
    FImpl->Reply.clear();
    return true;
}
