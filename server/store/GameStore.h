#pragma once
// GameStore: the store as the game loop uses it. A login's reads (its token, its session claim, its
// record and purchases) go to store readers' threads (StoreReader.h) and come back on the loop: tokens
// to one reader, and an account's claims and records always to the same one of kAccountReaders (by
// its name), so they keep their order while a read that waits for a lock holds up few others;
// the purchase request's read and a rollback's still use a read-only connection of the loop's own
// (they never wait for a commit, but over PostgreSQL each is a round trip on the loop's thread).
// Changes go to the store writer, and each change's completion comes back on the loop saying whether
// it is committed, so an answer that says "done" is sent only then.
//
// Session claims: each account logged in here holds its session row under a claim id of its own
// (Store::claimSession, for this server's id), so that a release queued for an older login never
// takes the row from a newer one. A release is a queued change: it commits after the records saved
// before it, so the next server to load the record finds them. On SQLite one server holds every row:
// a claim is granted at once, without a write, and a release writes nothing.
//
// A login's purchases are read off the loop while this loop's saves commit: a read that a commit of
// credited purchases may have overtaken is made again, so no purchase is offered twice.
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

#include "server/store/StoreReader.h"
#include "server/store/StoreWriter.h"

#include <chrono>
#include <cstdint>
#include <optional>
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

    // What a read hands back on the loop: nothing when it failed (logged).
    template <typename Result>
    using Read = std::function<void(std::optional<Result>)>;
    // The account a login's token belongs to (nothing: unknown or expired).
    struct TokenOwner {
        std::optional<std::string> name;
    };
    // The account's session row: `claim` is set when it is this server's now; else `owner` holds it.
    struct ClaimRead {
        std::optional<std::string> claim;
        std::string owner;
    };
    // What a login loads once the account is claimed.
    struct LoginRead {
        std::optional<PlayerRecord> record;
        std::vector<ConfirmedPurchase> purchases;
    };

    // How long a session claim lasts without its server renewing it, and how often it is renewed.
    static constexpr std::chrono::seconds kLease{3};
    static constexpr std::chrono::milliseconds kRenewal{500};
    static constexpr std::size_t kAccountReaders = 4;

    // Opens the writer's connection (creating the database and its tables), the reader's and the
    // loop's read-only one; `server` is this server's id in the session rows. `lost` runs on the loop
    // once the database file is found deleted or replaced (StoreWriter.h).
    GameStore(const StoreAddress& database, std::string server, StoreWriter::Post post,
              std::function<void()> lost = {});

    const std::string& server() const { return server_; }

    void readTokenOwner(std::string token, Read<TokenOwner> done);
    // Claims the account's session row for this server under a new claim id.
    void claimAccount(const std::string& name, Read<ClaimRead> done);
    void readLogin(const std::string& name, Read<LoginRead> done);
    // The record a login starts from: the one not yet committed when there is one, else the one read.
    std::optional<PlayerRecord> loginRecord(const LoginRead& read) const;
    // Queues the release of the account's session row held under `claim` (empty: whatever claim this
    // server holds), after every change queued so far.
    void releaseAccount(const std::string& name, std::string claim);

    // Adds the coins of the account's confirmed `purchases` (read now when not given) not yet credited
    // to `record` and returns them (0: none waited, or none fits under kMaxCoins). The caller saves the
    // record next; that save marks them credited.
    std::int64_t creditPurchases(PlayerRecord& record);
    std::int64_t creditPurchases(PlayerRecord& record, const std::vector<ConfirmedPurchase>& purchases);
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
    // `then` runs after the completions of every read asked so far (one completion, whatever the
    // number of readers).
    void afterReads(std::function<void()> then);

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

    StoreReader& readerOf(const std::string& name);

    StoreWriter writer_; // first: it creates the file the readers open
    StoreReader tokens_;
    std::vector<std::unique_ptr<StoreReader>> accounts_;
    std::unique_ptr<Store> reader_;
    std::string server_;
    bool shared_; // PostgreSQL: other servers may claim the same accounts
    std::uint64_t creditCommits_ = 0; // saves committed that marked purchases credited
    std::map<std::string, Unsaved> unsaved_; // by nameKey()
    RolledBack rolledBack_;
};

} // namespace server
