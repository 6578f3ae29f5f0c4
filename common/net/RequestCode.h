#pragma once
// The codes of the requests a client sends to the game server, under the key "r" (the login alone
// carries none). Codes 100 to 106 belong to the room and the shop, 200 to 207 to the match. Codes from
// 160 up extend the protocol: a client sends them only to a server whose discovery answer announced
// them (see the README's protocol extensions).

#include <cstdint>

// The code under "r" that names a request. There is no 201.
enum class RequestCode : std::int32_t {
    Ready = 100,
    Shopping = 101,
    ShoppingDone = 102,
    Purchase = 103,
    LeaveRoom = 104,
    Chat = 105,
    IgnoreTimeout = 106,
    CreatePrivateRoom = 160, // no data; "private-room"
    JoinPrivateRoom = 161,   // the code as typed (text); "private-room"
    Shoot = 200,
    Pulled = 202,
    ThrowBomb = 203,
    ScanTNTs = 204,
    Emotion = 205,
    LeaveGame = 206,
    RequestLeftObjs = 207,
    LogOut = 999,
};

// The data of LeaveGame: how the player leaves a running match.
enum class LeaveMode : std::int32_t {
    Surrender = 1,   // the competitor wins; the player goes back to the shop
    FindAnother = 2, // the competitor wins; the player looks for another room
};
