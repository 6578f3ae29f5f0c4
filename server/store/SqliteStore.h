#pragma once
// SqliteStore: the store (Store.h) in one SQLite file (WAL mode, full sync) under the data folder.
//
// The file and its WAL and shared-memory files are created 0600 (SQLite gives the other two the
// database's mode). The schema carries a version (PRAGMA user_version): an older file is brought up
// to date in one transaction on open, a newer one is refused.
//
// The file's identity (device and inode) is taken on open and checked before every write: a database
// deleted or replaced while the server runs would otherwise take every change into a file that is
// gone, and answer success. Such a write throws StoreFileLost instead.
//
// The web API's threads share their connection behind `storeMutex` (each call is short); the game
// loop's read-only connection never waits for the writer's commit and fsync (WAL lets readers go on
// while one connection writes). Writers on different connections take turns; each waits up to
// kBusyTimeout for the other.

#include "server/store/Store.h"

#include <mutex>
#include <sys/types.h>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// Accounts, tokens, records and purchases in one SQLite file.
class SqliteStore final : public Store {
public:
    // Opens (creating when missing) `file` and its tables; ReadOnly opens a file that exists, with its
    // tables. Throws std::runtime_error naming the file and the system's reason when it cannot be
    // opened, written (ReadWrite) or set up, and when its schema is newer than kSchemaVersion.
    explicit SqliteStore(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite,
                         std::int64_t startCoins = kStartCoins);
    ~SqliteStore() override;

    static constexpr int kBusyTimeout = 5000; // milliseconds another connection's write lock is waited for
    // 1: tokens kept as digests (0, before it: in clear; they are dropped on the way up).
    // 2: the servers table.
    static constexpr int kSchemaVersion = 2;

    bool createAccount(const std::string& name, const std::string& passwordHash) override;
    std::optional<std::pair<std::string, std::string>> findAccount(const std::string& name) override;
    std::optional<std::string> accountOfToken(const std::string& token, Clock::time_point now) override;
    std::optional<PlayerRecord> loadRecord(const std::string& name) override;
    void write(const std::vector<const StoreWrite*>& changes) override;
    std::vector<RankRow> topPlayers(int count) override;
    std::optional<RankRow> rankOf(const std::string& name) override;
    ConfirmResult confirmPurchase(const std::string& name, const std::string& id, int pack,
                                  std::int64_t coins) override;
    std::vector<ConfirmedPurchase> confirmedPurchases(const std::string& name) override;
    ReportResult reportPaid(const std::string& id, int pack) override;
    PaymentState paymentOf(const std::string& name, const std::string& id) override;
    bool useNonce(const std::string& nonce, Clock::time_point now, Clock::time_point forgetBefore) override;
    FailureCount failures(const std::string& key) override;
    void addFailure(const std::string& key, Clock::time_point now, Clock::time_point forgetBefore) override;
    void clearFailures(const std::string& key) override;
    bool admitRegistration(const std::string& address, Clock::time_point now, Clock::time_point since,
                           int limit) override;
    void beat(const ServerBeat& row) override;
    void removeServer(const std::string& id) override;
    std::optional<GameAddress> fullestLiveServer(std::chrono::milliseconds stale) override;
    SessionClaim claimSession(const std::string& name, const std::string& server, const std::string& claim,
                              Clock::time_point now, Clock::time_point leaseUntil) override;
    std::vector<std::string> renewSessions(const std::string& server, Clock::time_point leaseUntil) override;
    void checkFile() const override;
    bool ping() override;
    void interrupt() override;

private:
    class Statement;
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
    };
    void insertPurchase(const std::string& id, const std::string& name) override;
    void open(StoreAccess access);
    void close();
    void execute(const char* sql);
    void setUp();
    void migrate();
    bool insertAccount(const std::string& name, const std::string& passwordHash);
    void insertToken(const std::string& token, const std::string& name, Clock::time_point expires);
    void apply(const StoreWrite& change);

    std::filesystem::path file_;
    // The connection's only lock: guards db_, statements_ and every statement; never held across a call
    // out of the store.
    std::mutex storeMutex;
    sqlite3* db_ = nullptr;
    // Prepared once for the connection's life, by the address of their SQL text (each a constant).
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    FileId opened_;
    std::int64_t startCoins_;
};

} // namespace server
