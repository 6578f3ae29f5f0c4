#pragma once
// PostgresStore: the store (Store.h) in a PostgreSQL database reached through libpq, which several
// servers may share. Same tables and rules as the SQLite file; names are found by their nameKey()
// (a column of its own, compared bytewise), and what must hold across servers is settled by the
// database: conditional updates (a purchase is credited by one connection only, recorded in
// `credited_by`), INSERT … ON CONFLICT for nonces, reports and tries, and a transaction-scoped advisory
// lock around an address's registration count and around the schema's set-up.
//
// The schema's version is kept in the one-row table schema_version: an older database is brought up
// to date in one transaction on open, a newer one is refused.
//
// One object is one connection, its calls serialized by `storeMutex` (any thread). A connection found
// broken is reset before the next call; the call fails when that cannot reconnect.

#include "server/store/Store.h"

#include <mutex>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace server {

// Accounts, tokens, records and purchases in a PostgreSQL database.
class PostgresStore final : public Store {
public:
    // Connects by the libpq `connection` string and (ReadWrite) creates the tables when missing.
    // Throws std::runtime_error naming the database (never its password) and libpq's reason.
    PostgresStore(const std::string& connection, StoreAccess access = StoreAccess::ReadWrite,
                  std::int64_t startCoins = kStartCoins);
    ~PostgresStore() override;

    // 2: the servers table.
    static constexpr int kSchemaVersion = 2;
    // Where servers wake each other about session rows; a payload is "<server> <name key>".
    static constexpr const char* kSessionsChannel = "oremarsh_sessions";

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
    void checkFile() const override {}
    bool ping() override;
    void interrupt() override;

private:
    class Result;
    void insertPurchase(const std::string& id, const std::string& name) override;
    // One statement with its values bound as text; throws with the database's message on failure.
    Result query(const char* sql, const std::vector<std::string>& values = {});
    // Statements of our own with nothing bound, several in one text.
    void runScript(const char* sql);
    // The result, or a throw with the database's message when the statement failed.
    Result checked(pg_result* result);
    // Runs `body` between BEGIN and COMMIT, rolling back when it throws.
    template <typename Body>
    auto transaction(Body&& body);
    void reconnectWhenBroken();
    void setSession();
    void setUp();
    bool insertAccount(const std::string& name, const std::string& passwordHash);
    void apply(const StoreWrite& change);
    void notifySessions(const std::string& server, const std::string& key);
    void refreshCancel();

    std::string described_;  // the database, for messages
    bool readOnly_;
    std::mutex storeMutex;   // guards db_; never held across a call out of the store
    pg_conn* db_ = nullptr;
    std::mutex cancelMutex;    // guards cancel_, which interrupt() uses from another thread
    pg_cancel* cancel_ = nullptr;
    std::string connectionId_; // this connection's mark on the purchases it credits
    std::int64_t startCoins_;
};

// The connection string's settings without its password, for messages.
std::string describePostgres(const std::string& connection);

} // namespace server
