#pragma once
// Store: the server's database — accounts, session tokens, records and purchases, the store's reports
// of paid purchases and the web API's counted tries — in one SQLite file (WAL mode, full sync) under
// the data folder. Every statement is prepared with bound values; nothing from outside is ever spliced
// into SQL text. A call returns only after its change is committed, so an
// answer that says "done" is never sent for something a restart would lose.
//
// Session tokens are kept only as their SHA-256 digests: the file never holds what a client could log
// in with. Expired ones are deleted when a new one is issued; a logout deletes its own.
//
// The file and its WAL and shared-memory files are created 0600 (SQLite gives the other two the
// database's mode). The schema carries a version (PRAGMA user_version): an older file is brought up
// to date in one transaction on open, a newer one is refused.
//
// The file's identity (device and inode) is taken on open and checked before every write: a database
// deleted or replaced while the server runs would otherwise take every change into a file that is
// gone, and answer success. Such a write throws StoreFileLost instead.
//
// One Store is one connection. The program opens three: the web API's (its threads share it behind
// `storeMutex`; each call is short), the store writer's (StoreWriter.h: the game loop's changes, on a
// thread of its own) and the game loop's read-only one, so that a read on the loop never waits for a
// commit's fsync (WAL lets readers go on while one connection writes). Writers on different
// connections take turns; each waits up to kBusyTimeout for the other.
//
// It does not hash passwords (Passwords.h does, off the game loop) and knows no protocol.

#include "server/store/Records.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// The database file is no longer the one opened: deleted, or another file put in its place.
class StoreFileLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a connection may use the file.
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

// Accounts, tokens, records and purchases in one database file.
class Store {
public:
    using Clock = std::chrono::system_clock;

    // Opens (creating when missing) `file` and its tables; ReadOnly opens a file that exists, with its
    // tables. Throws std::runtime_error naming the file and the system's reason when it cannot be
    // opened, written (ReadWrite) or set up, and when its schema is newer than kSchemaVersion.
    explicit Store(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite,
                   std::int64_t startCoins = kStartCoins);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    static constexpr std::int64_t kStartCoins = 1000; // coins of a new account
    static constexpr int kBusyTimeout = 5000; // milliseconds another connection's write lock is waited for
    // 1: tokens kept as digests (0, before it: in clear; they are dropped on the way up).
    static constexpr int kSchemaVersion = 1;

    // False when the name is taken (names compare without regard to letter case).
    bool createAccount(const std::string& name, const std::string& passwordHash);
    // The stored hash and the name as it was registered; nothing for an unknown name.
    std::optional<std::pair<std::string, std::string>> findAccount(const std::string& name);

    // A new random token for the account, valid until `expires`; tokens expired by now are deleted.
    std::string issueToken(const std::string& name, Clock::time_point expires);
    // The account a token belongs to, while it has not expired at `now`.
    std::optional<std::string> accountOfToken(const std::string& token, Clock::time_point now);

    std::optional<PlayerRecord> loadRecord(const std::string& name);
    // Applies every change in order in one transaction: all are committed, or none and it throws.
    void write(const std::vector<const StoreWrite*>& changes);

    // The first `count` accounts by wins (then fewer losses, then name), and one account's row. Only
    // accounts with a finished match are ranked: the others are left out of the list, and their own
    // row has rank 0.
    std::vector<RankRow> topPlayers(int count);
    std::optional<RankRow> rankOf(const std::string& name);

    // A new purchase id for the account, in state requested.
    std::string openPurchase(const std::string& name);
    // Marks the account's purchase paid for `coins` (credited later by the game server).
    ConfirmResult confirmPurchase(const std::string& name, const std::string& id, int pack, std::int64_t coins);
    // The account's purchases confirmed and not yet credited. Crediting one is a write: its coins go
    // into the record saved in the same change that marks it credited.
    std::vector<ConfirmedPurchase> confirmedPurchases(const std::string& name);

    // The store's reports of paid purchases (the web API's connection only).
    ReportResult reportPaid(const std::string& id, int pack);
    PaymentState paymentOf(const std::string& name, const std::string& id);
    // Keeps a report's nonce, seen at `now`; false when it was kept before. Nonces seen before
    // `forgetBefore` are dropped first.
    bool useNonce(const std::string& nonce, Clock::time_point now, Clock::time_point forgetBefore);

    // Failed tries under a key (an account's or an address's), kept so that a restart does not reset
    // them. Adding one first forgets every key whose last failure came before `forgetBefore`.
    FailureCount failures(const std::string& key);
    void addFailure(const std::string& key, Clock::time_point now, Clock::time_point forgetBefore);
    void clearFailures(const std::string& key);
    // Counts a registration from `address` at `now`, unless `limit` were counted since `since`: false
    // then, and nothing counted.
    bool admitRegistration(const std::string& address, Clock::time_point now, Clock::time_point since,
                           int limit);
    // Throws StoreFileLost once the file at the opened path is not the one opened (any thread).
    void checkFile() const;

private:
    class Statement;
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
    };
    void open(StoreAccess access);
    void close();
    void execute(const char* sql);
    void setUp();
    void migrate();
    bool insertAccount(const std::string& name, const std::string& passwordHash);
    void insertToken(const std::string& token, const std::string& name, Clock::time_point expires);
    void apply(const StoreWrite& change);

    std::filesystem::path file_;
    std::mutex storeMutex; // guards db_, statements_ and every statement; never held across a call out of the store
    sqlite3* db_ = nullptr;
    // Prepared once for the connection's life, by the address of their SQL text (each a constant).
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    FileId opened_;
    std::int64_t startCoins_;
};

// 32 random bytes as 64 lower-case hex digits (libsodium's generator).
std::string randomToken();
// What the store keeps of a token: its SHA-256 as 64 lower-case hex digits.
std::string tokenDigest(const std::string& token);

} // namespace server
