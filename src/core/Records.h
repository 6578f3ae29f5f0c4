#pragma once
// The records the servers send and the screens show: players, seats, leaderboard rows, coin packs.

#include <cstdint>
#include <string>

// One player's record; copied by value into the screens that show it.
struct MPlayer {
    std::string name;
    std::int32_t pos = 0; // seat in a two-player room, 0 (left) or 1 (right)
    std::int32_t score = 0;
    std::int32_t coin = 0;
    std::int32_t bomb = 0;
    std::int32_t win = 0;
    std::int32_t draw = 0;
    std::int32_t lose = 0;
    bool strength = false; // one-match items
    bool clover = false;
    bool solution = false;

    bool operator==(const MPlayer&) const = default;
};

// One seat of a room as the room-join event announces it.
struct MPos {
    std::int32_t pos = 0;
    std::string name;
    std::int32_t status = 0; // seat status code shown by the player card
    std::int32_t win = 0;

    bool operator==(const MPos&) const = default;
};

// One leaderboard row; `rank` is filled for the player's own row only.
struct MTop {
    std::int32_t rank = 0;
    std::string name;
    std::int32_t win = 0;
    std::int32_t draw = 0;
    std::int32_t lose = 0;
};

// One coin pack as offered: its label and its amount text ("X 500").
struct MPurchase {
    std::string title;
    std::string amount;
};
