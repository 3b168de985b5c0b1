#pragma once

#include <string>
#include <vector>

#include "platform/HttpClient.h"

// Stands in for the HTTP client: records what would have been sent and answers with Reply, or
// fails like a dead connection when Answer is false.
class TRecordingRequester : public THttpRequester {
public:
    struct TCall {
        bool Post = false;
        std::string Url;
        THttpFields Fields;
    };

    bool Answer = true;
    std::string Reply;
    std::vector<TCall> Calls;

    bool Get(const std::string& url, std::string& body) override {
        Calls.push_back({false, url, {}});
        return Finish(body);
    }
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override {
        Calls.push_back({true, url, fields});
        return Finish(body);
    }

private:
    bool Finish(std::string& body) {
        if (!Answer)
            return false;
        body = Reply;
        return true;
    }
};
