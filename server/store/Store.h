#pragma once
// Store: the server's database — accounts, session tokens, records and purchases — in one SQLite file
// (WAL mode, full sync) under the data folder. Every statement is prepared with bound values; nothing
// from outside is ever spliced into SQL text. A call returns only after its change is committed, so an
// answer that says "done" is never sent for something a restart would lose.
//
// It does not hash passwords (Passwords.h does, off the game loop) and knows no protocol. Thread-safe:
// the web API's threads and the game loop share one connection behind `storeMutex`; each call is short.

#include "server/store/Records.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

// Accounts, tokens, records and purchases in one database file.
class Store {
public:
    using Clock = std::chrono::system_clock;

    // Opens (creating when missing) `file` and its tables. Throws std::runtime_error naming the file
    // when it cannot be opened or set up.
    explicit Store(const std::filesystem::path& file, int startCoins = kStartCoins);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    static constexpr int kStartCoins = 1000; // coins of a new account

    // False when the name is taken (names compare without regard to letter case).
    bool createAccount(const std::string& name, const std::string& passwordHash);
    // The stored hash and the name as it was registered; nothing for an unknown name.
    std::optional<std::pair<std::string, std::string>> findAccount(const std::string& name);

    // A new random token for the account, valid until `expires`.
    std::string issueToken(const std::string& name, Clock::time_point expires);
    // The account a token belongs to, while it has not expired at `now`.
    std::optional<std::string> accountOfToken(const std::string& token, Clock::time_point now);

    std::optional<PlayerRecord> loadRecord(const std::string& name);
    void saveRecord(const PlayerRecord& record);
    // Saves several records in one transaction (both players of a match end together).
    void saveRecords(const std::vector<PlayerRecord>& records);

    // The first `count` accounts by wins (then fewer losses, then name), and one account's row.
    std::vector<RankRow> topPlayers(int count);
    std::optional<RankRow> rankOf(const std::string& name);

    // A new purchase id for the account, in state requested.
    std::string openPurchase(const std::string& name);
    // Marks the account's purchase paid for `coins` (credited later by the game server).
    ConfirmResult confirmPurchase(const std::string& name, const std::string& id, int pack, int coins);
    // Moves every confirmed, uncredited purchase of the account to credited and adds its coins to the
    // record, in one transaction. Returns the coins added (0 when nothing waited).
    int creditPurchases(const std::string& name);

private:
    class Statement;
    void execute(const char* sql);
    void setUp();
    void saveRecordLocked(const PlayerRecord& record);

    std::mutex storeMutex; // guards db_ and every statement; never held across a call out of the store
    sqlite3* db_ = nullptr;
    int startCoins_;
};

// 32 random bytes as 64 lower-case hex digits (libsodium's generator).
std::string randomToken();

} // namespace server
