#pragma once
// The numbers the web API and the game agree on: the commands of the requests under "/v1/client/",
// the discovery answer's "force_update", and the "code" every account, leaderboard and purchase answer
// carries.

#include <cstdint>

// "command" of a request under "/v1/client/".
enum class ClientCommand : std::int32_t {
    Discovery = 9,
    TopPlayers = 14,
};

// "force_update" of the discovery answer; any other value allows nothing and shows nothing.
enum class UpdateRule : std::int32_t {
    UpdateRequired = 1,  // the answer's "url" is where the update is
    UpdateAnnounced = 2, // an update is coming: wait for it
    MayPlay = 3,         // this version may play; the answer names the game server
};

// "code" of every answer: success is 1 for all of them.
inline constexpr std::int32_t kWebSuccess = 1;

// "code" of the registration and login answers.
enum class AccountCode : std::int32_t {
    Success = kWebSuccess,
    NotExist = 2,
    Existed = 3,
    InvalidPass = 4,
    Banned = 5,
    InvalidCharacters = 6,
    OverLimit = 7,
};

// "code" of the purchase request and confirmation answers.
enum class PurchaseCode : std::int32_t {
    Success = kWebSuccess,
    Failed = 2,     // the request failed, or the purchase is void: the client drops it
    NotPaidYet = 3, // the client keeps the purchase and asks again at its next shop visit
};
