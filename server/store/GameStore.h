#pragma once
// GameStore: the store as the game loop uses it. Reads go to a read-only connection of the loop's own
// (they never wait for a commit; over PostgreSQL each is still a round trip on the loop's thread);
// changes go to the store writer, and each change's completion comes back on the loop saying whether
// it is committed, so an answer that says "done" is sent only then.
//
// Records not yet committed: from a record's save until its last queued save commits, the record is
// kept here and loadRecord() answers with it, so a player who logs in again meanwhile gets their
// latest record, not the older one on disk.
//
// A save that fails is rolled back: the record goes back to the one last committed (read from the
// file), the listener set with onRolledBack() hears of it (the lobby and the match hold copies), and
// the saves queued after it, made from the failed record, fail too (StoreWriter refuses them). So an
// error answer always means that nothing of the change, nor of anything built on it, was kept.
//
// Purchases: crediting adds a purchase's coins to the loop's record at once; its id then rides with
// every save of that record until one of them commits, which marks it credited in the same transaction
// that stores the coins. Until then it is not offered again. So a save queued before the credit cannot
// overwrite the coins, and no purchase is credited twice (two logins, two requests before a commit).
// A rollback offers the ids again. A purchase that would take the record past kMaxCoins waits.
//
// Game loop thread only; `post` must bring completions back to it.

#include "server/store/StoreWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace server {

// The game loop's reads, queued writes and records not yet committed.
class GameStore {
public:
    using Done = StoreWriter::Done;
    using RolledBack = std::function<void(const PlayerRecord& committed)>;

    // Opens the writer's connection (creating the database and its tables) and the loop's read-only
    // one. `lost` runs on the loop once the database file is found deleted or replaced (StoreWriter.h).
    GameStore(const StoreAddress& database, StoreWriter::Post post, std::function<void()> lost = {});

    std::optional<std::string> accountOfToken(const std::string& token, Store::Clock::time_point now);
    std::optional<PlayerRecord> loadRecord(const std::string& name);

    // Adds the coins of the account's confirmed purchases not yet credited to `record` and returns
    // them (0: none waited, or none fits under kMaxCoins). The caller saves the record next; that save
    // marks them credited.
    std::int64_t creditPurchases(PlayerRecord& record);
    // Queues the records' save, in one transaction.
    void save(std::vector<PlayerRecord> records, Done done);
    // Queues a session token, with its account unless the name exists.
    void addSession(StoreWrite::Account account, StoreWrite::Token token, Done done);
    // Queues the end of a session token (a logout).
    void endSession(std::string token);
    // Who hears of a record rolled back after a failed save; one listener.
    void onRolledBack(RolledBack listener) { rolledBack_ = std::move(listener); }

    // `then` runs after the completions of the account's queued saves; at once when none is queued.
    void afterSaves(const std::string& name, std::function<void()> then);
    // `then` runs after the completions of every change queued so far.
    void afterWrites(std::function<void()> then);

private:
    struct Unsaved {
        PlayerRecord record;             // the latest one queued, or the one rolled back to
        int queued = 0;                  // saves not yet completed
        int generation = 0;              // rollbacks so far; a save made before the last one is stale
        bool resume = false;             // rolled back: the next save tells the writer so
        std::set<std::string> credited;  // purchase ids in `record`, not known to be committed
    };
    struct Queued {
        std::string key;
        int generation = 0;
    };
    void saved(const std::vector<Queued>& queued, const std::vector<std::string>& credited, bool committed);
    void rollBack(Unsaved& unsaved);

    StoreWriter writer_; // first: it creates the file the reader opens
    std::unique_ptr<Store> reader_;
    std::map<std::string, Unsaved> unsaved_; // by nameKey()
    RolledBack rolledBack_;
};

} // namespace server
