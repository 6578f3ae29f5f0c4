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
    int coin = 0;
    int bomb = 0;
    bool clover = false;
    bool strength = false;
    bool solution = false;
    int win = 0;
    int draw = 0;
    int lose = 0;
    bool operator==(const PlayerRecord&) const = default;
};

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
    int coins = 0;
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
    std::optional<Account> account;    // created unless the name exists
    std::optional<Token> token;        // a new session token
    std::vector<std::string> credited; // purchase ids moved from confirmed to credited
    std::vector<PlayerRecord> records; // saved whole

    bool empty() const { return !account && !token && credited.empty() && records.empty(); }
};

} // namespace server
