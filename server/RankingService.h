#pragma once

#include <cstdint>
#include <map>
#include <string>

class TRankingStore;

// A reply of the ranking script: status, body and its content type.
struct TServiceReply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "text/plain";
};

// The ranking script's rules, apart from HTTP: reads the decoded request fields (query and form
// alike) and answers mode=newid, mode=send and mode=recv. Every refusal is an error status with
// the body "NG", which the game reads as a failure of whichever request it made.
class TRankingService {
public:
    using TFields = std::multimap<std::string, std::string>;

    // Longest accepted name, in characters.
    static constexpr size_t MaxNameCharacters = 16;

    explicit TRankingService(TRankingStore* store) : FStore(store) {}

    TServiceReply Handle(const TFields& fields) const;

private:
    TServiceReply NewId(const TFields& fields) const;
    TServiceReply Send(const TFields& fields) const;
    TServiceReply Recv(const TFields& fields) const;

    TRankingStore* FStore;
};
