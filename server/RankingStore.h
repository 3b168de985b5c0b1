#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

struct sqlite3;
struct sqlite3_stmt;

// One place of the ranking as a page shows it.
struct TRankLine {
    int32_t Rank = 0; // 1 = best
    int32_t Time = 0; // frames
    int32_t Id = 0;
    std::string ShiftJisName;
};

struct TRankSlice {
    std::vector<TRankLine> Lines;
    bool AtTop = false;    // the slice starts at the first place
    bool AtBottom = false; // the slice reaches the last place (or lies beyond it)
};

// The ranking's storage: the ids handed out and one entry per id, in an SQLite database in WAL
// mode. Every change is committed before it is answered, so a server killed at any moment keeps
// whatever it has acknowledged.
//
// The order (the longer time first; equal times by who reached them first) is kept in memory as
// well, in a tree that counts its nodes, so that a rank or a page costs a logarithmic lookup
// instead of a count over the table. The server therefore has to be the only writer of its
// database while it runs.
class TRankingStore {
public:
    enum class TSendStatus { Ok, UnknownId, Failed };
    enum class TAroundStatus { Ok, UnknownId, NoEntry };

    // Opens or creates the database; throws std::runtime_error when it cannot.
    explicit TRankingStore(const std::string& fileName);
    TRankingStore(const TRankingStore&) = delete;
    TRankingStore& operator=(const TRankingStore&) = delete;
    ~TRankingStore();

    // Hands out the next id, or -1 when the database refused.
    int32_t NewId();
    // Stores time and name (UTF-8, and its Shift_JIS form for replies) under id, replacing what
    // the id had; rank is the place it holds afterwards.
    TSendStatus Send(int32_t id, int32_t time, const std::string& name, const std::string& shiftJisName,
                     int32_t& rank);
    // Up to num places after the first top ones.
    TRankSlice Range(int32_t top, int32_t num) const;
    // The page of ten (starting at a multiple of ten) that holds the entry of id.
    TAroundStatus Around(int32_t id, TRankSlice& slice);
    // Number of entries.
    int32_t Size() const;

private:
    // (-time, order of arrival): ascending keys are descending ranks.
    using TOrderKey = std::pair<int64_t, int64_t>;
    using TOrderTree = __gnu_pbds::tree<TOrderKey, int32_t, std::less<TOrderKey>, __gnu_pbds::rb_tree_tag,
                                        __gnu_pbds::tree_order_statistics_node_update>;
    struct TEntry {
        int32_t Time = 0;
        int64_t Seq = 0;
        std::string ShiftJisName;
    };
    struct TStatementFree {
        void operator()(sqlite3_stmt* statement) const;
    };
    using TStatement = std::unique_ptr<sqlite3_stmt, TStatementFree>;

    void Execute(const char* sql);
    TStatement Prepare(const char* sql);
    void Load();
    bool PlayerExists(int32_t id);
    TRankSlice SliceLocked(int32_t top, int32_t num) const;

    struct TDatabaseClose {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, TDatabaseClose> FDb;
    TStatement FInsertPlayer;
    TStatement FFindPlayer;
    TStatement FStoreEntry;

    // Writers take FWriteLock for the database and the memory; FIndexLock guards the memory
    // against the readers.
    std::mutex FWriteLock;
    mutable std::shared_mutex FIndexLock;
    TOrderTree FOrder;
    std::unordered_map<int32_t, TEntry> FEntries;
    int64_t FLastSeq = 0;
};
