#pragma once
// The records the store keeps for each account, as the game server and the web API read them.

#include <cstdint>
#include <string>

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

} // namespace server
