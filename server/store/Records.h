#pragma once
// The records the store keeps for each account, as the game server and the web API read them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// One account's totals: what it owns between matches and how its matches went. The three items last
// one match: bought in the shop, cleared when the match ends.
struct PlayerRecord {
    std::string name;
    std::int64_t coin = 0; // at most kMaxCoins once credited; a match's winnings may pass it a little
    int bomb = 0;
    bool clover = false;
    bool strength = false;
    bool solution = false;
    int win = 0;
    int draw = 0;
    int lose = 0;
    bool operator==(const PlayerRecord&) const = default;
};

// Coins an account may hold: a credit beyond this is refused (the purchase stays paid and waits). Far
// below what the game's 32-bit coin fields hold, so a match's winnings on top never overflow them.
inline constexpr std::int64_t kMaxCoins = 1'000'000'000;

// A coin count as the game's 32-bit fields carry it.
inline int clientCoins(std::int64_t coins) {
    constexpr std::int64_t kLargest = 2'147'483'647;
    return static_cast<int>(coins < 0 ? 0 : coins > kLargest ? kLargest : coins);
}

// The key an account name is found by: names compare without regard to ASCII letter case.
inline std::string nameKey(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// One leaderboard row.
struct RankRow {
    std::string name;
    int win = 0;
    int draw = 0;
    int lose = 0;
    int rank = 0; // 1 for the first row
};

// What confirming a purchase did.
enum class ConfirmResult {
    Confirmed,        // first confirmation: the coins wait to be credited in the game
    AlreadyConfirmed, // confirmed before: nothing added
    Unknown,          // no such purchase for this account
};

// A purchase paid for on the web and not yet credited in the game.
struct ConfirmedPurchase {
    std::string id;
    std::int64_t coins = 0;
};

// What claiming an account's session row did (Store::claimSession).
struct SessionClaim {
    bool claimed = false; // the row is this server's now
    std::string owner;    // when not: the server that holds it ("" when it went meanwhile: try again)
};

// One change to the database, committed whole or not at all; its parts are applied in this order.
struct StoreWrite {
    struct Account {
        std::string name;
        std::string passwordHash;
    };
    struct Token {
        std::string token;
        std::string name;
        std::chrono::system_clock::time_point expires;
    };
    // An account's session row given up: it goes when it is still `server`'s under `claim` (any claim of
    // the server's when `claim` is empty), and the server that wanted it is woken.
    struct Release {
        std::string name;
        std::string server;
        std::string claim;
    };
    std::optional<Account> account;    // created unless the name exists
    std::optional<Token> token;        // a new session token
    std::optional<std::string> endedToken; // a session token (as the client holds it) that ends now
    std::vector<std::string> credited; // purchase ids moved from confirmed to credited
    std::vector<PlayerRecord> records; // saved whole
    // Name keys (nameKey) whose failed saves the game loop has rolled back: saves of them queued after
    // a failure and before this change fail untried, as they were made from the failed record.
    std::vector<std::string> resumed;
    std::optional<Release> release; // applied last: after the records it follows

    bool empty() const {
        return !account && !token && !endedToken && credited.empty() && records.empty() && !release;
    }
};

} // namespace server
