#pragma once
// The web API's answers to login and registration, the leaderboard and the two coin-purchase
// requests, read from their JSON bodies and checked.
//
// Reading is all or nothing, as for server discovery: a body that is not a JSON object, a "code" that
// is not an integer, or a member the code calls for that is missing or of another type gives no answer
// at all (the caller shows "failed to parse"), so bad input never changes half the state. Members a
// code does not call for are not read.
// Pure functions, any thread.

#include "common/net/WebCode.h"
#include "core/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Login and registration: "code", and for a successful login the account as the server knows it and
// the session token.
struct MAccountAnswer {
    std::int32_t code = 0;
    std::string acc;       // code 1 of a login only
    std::string signature; // code 1 of a login only; a secret
};

// The top players: rows in rank order (entries whose name is null are left out) and, when the answer
// has one, the player's own row with its rank.
struct MTopAnswer {
    std::int32_t code = 0;
    std::vector<MTop> players;
    std::optional<MTop> me;
};

// The purchase request: the id of the new purchase (code 1).
struct MPurchaseRequestAnswer {
    std::int32_t code = 0;
    std::string id; // never empty for code 1
};

// The purchase confirmation: the coins to credit (code 1).
struct MPurchaseConfirmAnswer {
    std::int32_t code = 0;
    std::int32_t money = 0;
};

// `withAccount`: a login answer, whose code 1 must carry "acc" and "signature".
std::optional<MAccountAnswer> parseAccountAnswer(std::string_view body, bool withAccount);
std::optional<MTopAnswer> parseTopAnswer(std::string_view body);
std::optional<MPurchaseRequestAnswer> parsePurchaseRequestAnswer(std::string_view body);
std::optional<MPurchaseConfirmAnswer> parsePurchaseConfirmAnswer(std::string_view body);
