#pragma once
// GameStore: the store as the game loop uses it. Reads go to a read-only connection of the loop's own
// (they never wait for a commit); changes go to the store writer, and each change's completion comes
// back on the loop saying whether it is committed, so an answer that says "done" is sent only then.
//
// Records not yet committed: from a record's save until its last queued save commits, the record is
// kept here and loadRecord() answers with it, so a player who logs in again meanwhile gets their
// latest record, not the older one on disk. When the last save fails the record stays (the next save
// writes it whole).
//
// Purchases: crediting adds a purchase's coins to the loop's record at once; its id then rides with
// every save of that record until one of them commits, which marks it credited in the same transaction
// that stores the coins. Until then it is not offered again. So a save queued before the credit cannot
// overwrite the coins, and no purchase is credited twice (two logins, two requests before a commit).
//
// Game loop thread only; `post` must bring completions back to it.

#include "server/store/StoreWriter.h"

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

    // Opens the writer's connection (creating the file and its tables) and the loop's read-only one.
    GameStore(const std::filesystem::path& file, StoreWriter::Post post);

    std::optional<std::string> accountOfToken(const std::string& token, Store::Clock::time_point now);
    std::optional<PlayerRecord> loadRecord(const std::string& name);

    // Adds the coins of the account's confirmed purchases not yet credited to `record` and returns
    // them (0: none waited). The caller saves the record next; that save marks them credited.
    int creditPurchases(PlayerRecord& record);
    // Queues the records' save, in one transaction.
    void save(std::vector<PlayerRecord> records, Done done);
    // Queues a session token, with its account unless the name exists.
    void addSession(StoreWrite::Account account, StoreWrite::Token token, Done done);

    // `then` runs after the completions of the account's queued saves; at once when none is queued.
    void afterSaves(const std::string& name, std::function<void()> then);
    // `then` runs after the completions of every change queued so far.
    void afterWrites(std::function<void()> then);

private:
    struct Unsaved {
        PlayerRecord record;             // the latest one queued
        int queued = 0;                  // saves not yet completed
        bool lastFailed = false;
        std::set<std::string> credited;  // purchase ids in `record`, not known to be committed
    };
    void saved(const std::vector<std::string>& keys, const std::vector<std::string>& credited, bool committed);

    StoreWriter writer_; // first: it creates the file the reader opens
    Store reader_;
    std::map<std::string, Unsaved> unsaved_; // by nameKey()
};

} // namespace server
