#pragma once
// Store: the server's database as every part of the server uses it — accounts, session tokens,
// records and purchases, the store's reports of paid purchases and the web API's counted tries. Two
// databases implement it with the same tables and rules: SQLite (SqliteStore.h, one file under the
// data folder) and PostgreSQL (PostgresStore.h, a database several servers may share). openStore()
// picks one by its address.
//
// Every statement is prepared with bound values; nothing from outside is ever spliced into SQL text.
// A call returns only after its change is committed, so an answer that says "done" is never sent for
// something a restart would lose. Session tokens are kept only as their SHA-256 digests.
//
// One Store is one connection; a call may come from any thread (each implementation serializes its
// own calls). The program opens the web API's, the store writer's (StoreWriter.h), the login readers'
// (StoreReader.h), the game loop's read-only one (GameStore.h), and on PostgreSQL the cluster
// listener's lease renewals (server/cluster/ClusterListener.h).
//
// It does not hash passwords (Passwords.h does, off the game loop) and knows no protocol.

#include "server/store/Records.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// The database is no longer the one opened (the SQLite file deleted or replaced): nothing can be kept.
class StoreFileLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a connection may use the database.
enum class StoreAccess { ReadWrite, ReadOnly };

// What recording the store's report of a paid purchase did.
enum class ReportResult {
    Recorded,        // first report of this purchase
    AlreadyRecorded, // reported before with the same pack: nothing changed
    OtherPack,       // reported before with another pack: the first report stands
    UnknownPurchase, // no purchase has this id
};

// What the store has reported of one account's purchase.
struct PaymentState {
    bool exists = false;         // the account opened a purchase with this id
    std::optional<int> paidPack; // the pack the store reported paid; nothing while unreported
};

// Failed tries counted under one key, and when the last was.
struct FailureCount {
    int failures = 0;
    std::chrono::system_clock::time_point last;
};

// One game server's row in the servers table, as its heartbeat writes it.
struct ServerBeat {
    std::string id;   // random, one a process
    std::string host; // where players reach its game port
    int port = 0;
    int players = 0;  // logged in now
    int capacity = 0; // players it takes before discovery offers another
    bool draining = false;
};

// A game server's address as discovery gives it to a player.
struct GameAddress {
    std::string host;
    int port = 0;
};

// Where the database is: a SQLite file, or a PostgreSQL database by its libpq connection string.
struct StoreAddress {
    StoreAddress(std::filesystem::path sqliteFile) : file(std::move(sqliteFile)) {}
    static StoreAddress postgres(std::string connection);

    bool isPostgres() const { return !connection.empty(); }

    std::filesystem::path file; // SQLite; empty for PostgreSQL
    std::string connection;     // PostgreSQL; empty for SQLite
};

// Accounts, tokens, records and purchases in one database.
class Store {
public:
    using Clock = std::chrono::system_clock;

    static constexpr std::int64_t kStartCoins = 1000; // coins of a new account

    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // False when the name is taken (names compare without regard to ASCII letter case).
    virtual bool createAccount(const std::string& name, const std::string& passwordHash) = 0;
    // The stored hash and the name as it was registered; nothing for an unknown name.
    virtual std::optional<std::pair<std::string, std::string>> findAccount(const std::string& name) = 0;

    // A new random token for the account, valid until `expires`; tokens expired by now are deleted.
    std::string issueToken(const std::string& name, Clock::time_point expires);
    // The account a token belongs to, while it has not expired at `now`.
    virtual std::optional<std::string> accountOfToken(const std::string& token, Clock::time_point now) = 0;

    virtual std::optional<PlayerRecord> loadRecord(const std::string& name) = 0;
    // Applies every change in order in one transaction: all are committed, or none and it throws. A
    // credited purchase id must be confirmed, or credited before by this connection (a record's saves
    // carry its credits until one commits); one credited by another connection fails the change.
    virtual void write(const std::vector<const StoreWrite*>& changes) = 0;

    // The first `count` accounts by wins (then fewer losses, then name key), and one account's row.
    // Only accounts with a finished match are ranked: the others are left out of the list, and their
    // own row has rank 0.
    virtual std::vector<RankRow> topPlayers(int count) = 0;
    virtual std::optional<RankRow> rankOf(const std::string& name) = 0;

    // A new purchase id for the account, in state requested.
    std::string openPurchase(const std::string& name);
    // Marks the account's purchase paid for `coins` (credited later by the game server).
    virtual ConfirmResult confirmPurchase(const std::string& name, const std::string& id, int pack,
                                          std::int64_t coins) = 0;
    // The account's purchases confirmed and not yet credited, oldest first. Crediting one is a write:
    // its coins go into the record saved in the same change that marks it credited.
    virtual std::vector<ConfirmedPurchase> confirmedPurchases(const std::string& name) = 0;

    // Session rows: the server each logged-in account is on, so that one login holds across the servers
    // of one database. A row is its server's while the lease its server keeps renewing lasts; leases
    // are compared with the callers' clocks, so the servers' clocks must agree well within a lease.
    // Takes the account's row for `server` under the new id `claim` until `leaseUntil` when it is free,
    // already `server`'s, or its lease had ended by `now`; else marks it wanted by `server`, wakes its
    // owner (PostgreSQL) and names it.
    virtual SessionClaim claimSession(const std::string& name, const std::string& server, const std::string& claim,
                                      Clock::time_point now, Clock::time_point leaseUntil) = 0;
    // Extends every row of `server` to `leaseUntil`; returns the name keys of those another server wants.
    virtual std::vector<std::string> renewSessions(const std::string& server, Clock::time_point leaseUntil) = 0;

    // The store's reports of paid purchases (the web API's connection only).
    virtual ReportResult reportPaid(const std::string& id, int pack) = 0;
    virtual PaymentState paymentOf(const std::string& name, const std::string& id) = 0;
    // Keeps a report's nonce, seen at `now`; false when it was kept before. Nonces seen before
    // `forgetBefore` are dropped first.
    virtual bool useNonce(const std::string& nonce, Clock::time_point now, Clock::time_point forgetBefore) = 0;

    // Failed tries under a key (an account's or an address's), kept so that a restart does not reset
    // them. Adding one first forgets every key whose last failure came before `forgetBefore`.
    virtual FailureCount failures(const std::string& key) = 0;
    virtual void addFailure(const std::string& key, Clock::time_point now, Clock::time_point forgetBefore) = 0;
    virtual void clearFailures(const std::string& key) = 0;
    // Counts a registration from `address` at `now`, unless `limit` were counted since `since`: false
    // then, and nothing counted.
    virtual bool admitRegistration(const std::string& address, Clock::time_point now, Clock::time_point since,
                                   int limit) = 0;

    // The servers table. beat() writes the server's row (made on the first beat) stamped now by the
    // database's clock, and drops rows that have not beaten for kForgetServer. A server not
    // draining, below its capacity, whose beat is younger than `stale` is live; discovery offers the
    // fullest of them (players meet only within one server), the same one while several tie.
    static constexpr std::chrono::minutes kForgetServer{10};
    virtual void beat(const ServerBeat& row) = 0;
    virtual void removeServer(const std::string& id) = 0;
    virtual std::optional<GameAddress> fullestLiveServer(std::chrono::milliseconds stale) = 0;

    // Throws StoreFileLost once the database is not the one opened (any thread). A database on a
    // server is never lost this way: a dropped connection is opened again by the next call.
    virtual void checkFile() const = 0;
    // True when the database answers a trivial query now (a readiness check; any thread).
    virtual bool ping() = 0;
    // Makes the call in progress on this connection (one waiting for another's lock) fail at once
    // (any thread; nothing happens when none is in progress).
    virtual void interrupt() = 0;

protected:
    Store(); // throws when libsodium cannot start (tokens and ids are drawn from it)
    virtual void insertPurchase(const std::string& id, const std::string& name) = 0;
};

// Opens a connection to the database at `address` (creating its tables when missing, for ReadWrite).
// Throws std::runtime_error naming the database and the reason when it cannot be opened or set up,
// and when its schema is newer than this server's.
std::unique_ptr<Store> openStore(const StoreAddress& address, StoreAccess access = StoreAccess::ReadWrite,
                                 std::int64_t startCoins = Store::kStartCoins);

// 32 random bytes as 64 lower-case hex digits (libsodium's generator).
std::string randomToken();
// What the store keeps of a token: its SHA-256 as 64 lower-case hex digits.
std::string tokenDigest(const std::string& token);

} // namespace server
