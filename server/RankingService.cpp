#include "server/RankingService.h"

#include <iterator>
#include <limits>

#include "ranking/RankingSecrets.h"
#include "ranking/UCrypt.h"
#include "server/NameText.h"
#include "server/RankingStore.h"

namespace {

constexpr int BadRequest = 400;
constexpr int Forbidden = 403;
constexpr int NotFound = 404;
constexpr int ServerError = 500;

// The longest value a number, a pass or an encoded name can have in a request the game makes:
// anything longer is refused before it is looked at.
constexpr size_t MaxNumberDigits = 10;
constexpr size_t PassLength = 13;
constexpr size_t MaxNameBytes = 3 * TRankingService::MaxNameCharacters;

TServiceReply Refuse(int status) {
    TServiceReply reply;
    reply.Status = status;
    reply.Body = "NG";
    return reply;
}

// The field's value when it appears exactly once.
const std::string* Field(const TRankingService::TFields& fields, const char* key) {
    if (fields.count(key) != 1)
        return nullptr;
    return &fields.find(key)->second;
}

// A field given more than once is refused as a whole, so that no two readings of it exist.
bool HasDuplicates(const TRankingService::TFields& fields) {
    for (auto it = fields.begin(); it != fields.end();) {
        const auto next = fields.upper_bound(it->first);
        if (std::next(it) != next)
            return true;
        it = next;
    }
    return false;
}

// Decimal digits only (no sign, no blanks), at most ten, within 0..2^31-1.
bool ReadCount(const std::string* text, int32_t& value) {
    if (text == nullptr || text->empty() || text->size() > MaxNumberDigits)
        return false;
    int64_t v = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The pass is the hash of text under the salt the pass itself begins with.
bool PassMatches(const std::string* pass, const std::string& text) {
    if (pass == nullptr || pass->size() != PassLength)
        return false;
    return Hash(text, pass->substr(0, 2)) == *pass;
}

} // namespace

TServiceReply TRankingService::Handle(const TFields& fields) const {
    if (HasDuplicates(fields))
        return Refuse(BadRequest);
    const std::string* mode = Field(fields, "mode");
    if (mode == nullptr)
        return Refuse(BadRequest);
    if (*mode == "newid")
        return NewId(fields);
    if (*mode == "send")
        return Send(fields);
    if (*mode == "recv")
        return Recv(fields);
    return Refuse(BadRequest);
}

TServiceReply TRankingService::NewId(const TFields& fields) const {
    if (!PassMatches(Field(fields, "pass"), NewIdPassText))
        return Refuse(Forbidden);
    const int32_t id = FStore->NewId();
    if (id < 0)
        return Refuse(ServerError);
    TServiceReply reply;
    reply.Body = std::to_string(id);
    return reply;
}

TServiceReply TRankingService::Send(const TFields& fields) const {
    int32_t id = 0;
    int32_t time = 0;
    if (!ReadCount(Field(fields, "id"), id) || !ReadCount(Field(fields, "time"), time))
        return Refuse(BadRequest);
    if (!PassMatches(Field(fields, "pass"),
                     SendPassPrefix + std::to_string(time) + std::to_string(id) + SendPassSuffix))
        return Refuse(Forbidden);

    const std::string* eucName = Field(fields, "name");
    if (eucName == nullptr || eucName->size() > MaxNameBytes)
        return Refuse(BadRequest);
    std::string name;
    std::string shiftJisName;
    if (!EucJpToUtf8(*eucName, name) || Utf8Length(name) > MaxNameCharacters || HasControlCharacter(name) ||
        !Utf8ToShiftJis(name, shiftJisName))
        return Refuse(BadRequest);

    int32_t rank = 0;
    switch (FStore->Send(id, time, name, shiftJisName, rank)) {
    case TRankingStore::TSendStatus::Ok:
        break;
    case TRankingStore::TSendStatus::UnknownId:
        return Refuse(NotFound);
    case TRankingStore::TSendStatus::Failed:
        return Refuse(ServerError);
    }
    TServiceReply reply;
    reply.Body = "OK\n" + std::to_string(rank);
    return reply;
}

TServiceReply TRankingService::Recv(const TFields& fields) const {
    const std::string* idText = Field(fields, "id");
    const std::string* rankText = Field(fields, "rank");
    const std::string* numText = Field(fields, "num");
    if ((idText == nullptr) == (rankText == nullptr))
        return Refuse(BadRequest);

    // The game asks for ten; no page is longer than that.
    int32_t num = 10;
    if (numText != nullptr && (!ReadCount(numText, num) || num < 1))
        return Refuse(BadRequest);
    if (num > 10)
        num = 10;

    TRankSlice slice;
    if (idText != nullptr) {
        int32_t id = 0;
        if (!ReadCount(idText, id))
            return Refuse(BadRequest);
        switch (FStore->Around(id, slice)) {
        case TRankingStore::TAroundStatus::Ok:
            break;
        case TRankingStore::TAroundStatus::NoEntry:
            // A player who has an id but no time yet has no page of his own: the top one it is.
            slice = FStore->Range(0, 10);
            break;
        case TRankingStore::TAroundStatus::UnknownId:
            return Refuse(NotFound);
        }
    } else {
        int32_t top = 0;
        if (!ReadCount(rankText, top))
            return Refuse(BadRequest);
        slice = FStore->Range(top, num);
    }

    // Every line ends with a carriage return alone: the game splits at those and nothing else.
    TServiceReply reply;
    reply.ContentType = "text/plain; charset=Shift_JIS";
    if (slice.AtTop)
        reply.Body += "BEGIN\r";
    for (const TRankLine& line : slice.Lines) {
        reply.Body += std::to_string(line.Rank);
        reply.Body += '\t';
        reply.Body += std::to_string(line.Time);
        reply.Body += '\t';
        reply.Body += std::to_string(line.Id);
        reply.Body += '\t';
        reply.Body += line.ShiftJisName;
        reply.Body += '\r';
    }
    if (slice.AtBottom)
        reply.Body += "END\r";
    return reply;
}
