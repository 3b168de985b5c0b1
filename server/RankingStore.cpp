/*
 * Keeps players and their times in SQLite and mirrors the ranking in memory. The constructor opens
 * the database, creates the tables, prepares the shared statements and only then loads every entry
 * into FOrder and FEntries. Send writes the row first and updates memory only after SQLite
 * accepted it. Range and Around read only memory under the shared lock, while NewId, Send and
 * PlayerExists share the prepared statements under FWriteLock.
 */
#include "server/RankingStore.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <stdexcept>

#include "server/NameText.h"

void TRankingStore::TStatementFree::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void TRankingStore::TDatabaseClose::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

TRankingStore::TRankingStore(const std::string& fileName) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Taken before rc is checked, so a handle that sqlite3_open_v2 returned with an error is still
    // closed.
    FDb.reset(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + fileName + ": " +
                                 (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 5000);
    // WAL: a commit is one append to the log, and readers of the file (an operator's sqlite3)
    // do not stop the server. NORMAL writes the log on every commit and syncs it at checkpoints:
    // a killed process loses nothing it committed; only a power failure may cost the last moments.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
    // Both tables are created in one write transaction, so they commit together.
    Execute("BEGIN IMMEDIATE");
    Execute("CREATE TABLE IF NOT EXISTS players ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " created INTEGER NOT NULL)");
    Execute("CREATE TABLE IF NOT EXISTS entries ("
            " id INTEGER PRIMARY KEY REFERENCES players(id),"
            " time INTEGER NOT NULL CHECK (time >= 0),"
            " seq INTEGER NOT NULL,"
            " name TEXT NOT NULL)");
    Execute("COMMIT");

    // Persistent statements reused by every call; each use resets them before and after stepping.
    FInsertPlayer = Prepare("INSERT INTO players(created) VALUES(?1)");
    FFindPlayer = Prepare("SELECT 1 FROM players WHERE id = ?1");
    // One row per id: a later send overwrites time, seq and name in place.
    FStoreEntry = Prepare("INSERT INTO entries(id, time, seq, name) VALUES(?1, ?2, ?3, ?4)"
                          " ON CONFLICT(id) DO UPDATE SET time = excluded.time, seq = excluded.seq,"
                          " name = excluded.name");
    Load();
}

TRankingStore::~TRankingStore() = default;

void TRankingStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("database: ") + text);
    }
}

TRankingStore::TStatement TRankingStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(FDb.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(FDb.get()));
    return TStatement(statement);
}

void TRankingStore::Load() {
    // Load's own statement is freed when Load returns.
    TStatement select = Prepare("SELECT id, time, seq, name FROM entries");
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(select.get(), 0);
        const int64_t time = sqlite3_column_int64(select.get(), 1);
        const int64_t seq = sqlite3_column_int64(select.get(), 2);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 3));
        // Rows the server could not have written (edited by hand) are left out of the ranking.
        if (id < 0 || id > std::numeric_limits<int32_t>::max() || time < 0 ||
            time > std::numeric_limits<int32_t>::max())
            continue;
        TEntry entry;
        entry.Time = static_cast<int32_t>(time);
        entry.Seq = seq;
        // A name that cannot be converted or holds a control character is shown as "?" in replies.
        if (text == nullptr || !Utf8ToShiftJis(text, entry.ShiftJisName) || HasControlCharacter(text))
            entry.ShiftJisName.assign(1, '?');
        if (seq > FLastSeq)
            FLastSeq = seq;
        // Times 500 and 300 give keys (-500, s) and (-300, s'), so 500 sorts first and ranks 1;
        // equal times fall back to the smaller seq.
        FOrder.insert({TOrderKey(-time, seq), static_cast<int32_t>(id)});
        FEntries.emplace(static_cast<int32_t>(id), std::move(entry));
    }
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(FDb.get()));
}

int32_t TRankingStore::NewId() {
    std::lock_guard<std::mutex> lock(FWriteLock);
    sqlite3_stmt* s = FInsertPlayer.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, static_cast<int64_t>(std::time(nullptr)));
    if (sqlite3_step(s) != SQLITE_DONE) {
        sqlite3_reset(s);
        return -1;
    }
    sqlite3_reset(s);
    // Read while FWriteLock is still held, so no other insert through this store comes between the
    // step and this call.
    const int64_t id = sqlite3_last_insert_rowid(FDb.get());
    if (id < 0 || id > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(id);
}

// Callers hold FWriteLock, since the prepared statement is shared.
bool TRankingStore::PlayerExists(int32_t id) {
    sqlite3_stmt* s = FFindPlayer.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, id);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

TRankingStore::TSendStatus TRankingStore::Send(int32_t id, int32_t time, const std::string& name,
                                               const std::string& shiftJisName, int32_t& rank) {
    std::lock_guard<std::mutex> lock(FWriteLock);
    if (!PlayerExists(id))
        return TSendStatus::UnknownId;

    // Only writers change the memory, and they hold FWriteLock: reading it here needs no more.
    const auto old = FEntries.find(id);
    // A player who sends the same time again (a new name) keeps the place reached first.
    const int64_t seq = (old != FEntries.end() && old->second.Time == time) ? old->second.Seq : FLastSeq + 1;

    sqlite3_stmt* s = FStoreEntry.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, time);
    sqlite3_bind_int64(s, 3, seq);
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns.
    sqlite3_bind_text(s, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return TSendStatus::Failed;

    // The row is committed by now; readers are held off only during the in-memory update.
    std::unique_lock<std::shared_mutex> index(FIndexLock);
    if (seq > FLastSeq)
        FLastSeq = seq;
    if (old != FEntries.end())
        FOrder.erase(TOrderKey(-static_cast<int64_t>(old->second.Time), old->second.Seq));
    const TOrderKey key(-static_cast<int64_t>(time), seq);
    FOrder.insert({key, id});
    TEntry& entry = FEntries[id];
    entry.Time = time;
    entry.Seq = seq;
    entry.ShiftJisName = shiftJisName;
    // order_of_key counts smaller keys: two better entries give rank 3.
    rank = static_cast<int32_t>(FOrder.order_of_key(key)) + 1;
    return TSendStatus::Ok;
}

TRankSlice TRankingStore::SliceLocked(int32_t top, int32_t num) const {
    TRankSlice slice;
    const auto size = static_cast<int64_t>(FOrder.size());
    // Only a slice starting at place 0 is the top.
    slice.AtTop = top == 0;
    auto it = top < size ? FOrder.find_by_order(static_cast<size_t>(top)) : FOrder.end();
    for (int32_t i = 0; i < num && it != FOrder.end(); ++i, ++it) {
        // Every id in FOrder has its entry, since both are filled together.
        const TEntry& entry = FEntries.at(it->second);
        slice.Lines.push_back({top + i + 1, entry.Time, it->second, entry.ShiftJisName});
    }
    // With 25 entries, top 20 and num 10 give 5 lines and 25 >= 25, so the slice is the bottom; a
    // top beyond the size gives no lines and is also the bottom.
    slice.AtBottom = static_cast<int64_t>(top) + static_cast<int64_t>(slice.Lines.size()) >= size;
    return slice;
}

TRankSlice TRankingStore::Range(int32_t top, int32_t num) const {
    std::shared_lock<std::shared_mutex> index(FIndexLock);
    return SliceLocked(top, num);
}

TRankingStore::TAroundStatus TRankingStore::Around(int32_t id, TRankSlice& slice) {
    {
        std::shared_lock<std::shared_mutex> index(FIndexLock);
        const auto it = FEntries.find(id);
        if (it != FEntries.end()) {
            const auto place = static_cast<int32_t>(
                FOrder.order_of_key(TOrderKey(-static_cast<int64_t>(it->second.Time), it->second.Seq)));
            // Place 23 (rank 24) gives the page from place 20, ranks 21 to 30.
            slice = SliceLocked(place / 10 * 10, 10);
            return TAroundStatus::Ok;
        }
    }
    // An id without an entry is told apart from one never handed out by the database.
    std::lock_guard<std::mutex> lock(FWriteLock);
    return PlayerExists(id) ? TAroundStatus::NoEntry : TAroundStatus::UnknownId;
}

int32_t TRankingStore::Size() const {
    std::shared_lock<std::shared_mutex> index(FIndexLock);
    return static_cast<int32_t>(FOrder.size());
}
