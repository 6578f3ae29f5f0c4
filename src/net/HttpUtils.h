#pragma once
// HttpUtils: the web API's request kinds, its paths, and the query texts its GET requests carry.
//
// What it does not do: send anything (MainScene::submitHttp does, through the engine's HTTP client)
// or read answers. The request kind is one process-wide value: the kind of the request sent last,
// which is how an answer is routed (one request is outstanding at a time: the busy indicator blocks
// input until its answer). Main thread only.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The web API client's shared state and text helpers.
class HttpUtils {
public:
    // The kind of a web API request; traces show it by these numbers.
    enum class Type {
        GameInfo = 1,
        SignUp = 2,
        Login = 3,
        PurchaseRequest = 4,
        PurchaseConfirm = 5,
        TopPlayers = 6
    };

    // Paths under the web API base address.
    static constexpr const char* kClientPath = "/v1/client/"; // server discovery and the leaderboard
    static constexpr const char* kLoginPath = "/v1/id/login/";
    static constexpr const char* kSignUpPath = "/v1/id/reg/";
    static constexpr const char* kPurchaseRequestPath = "/v1/purchase/reqs/";
    static constexpr const char* kPurchaseConfirmPath = "/v1/purchase/conf/";

    static void setType(Type type) { _type = type; }
    static Type getType() { return _type; }

    // The configured base address joined with `path`, one "/" between them; "" when no base address
    // is configured (the game then plays offline: every request is answered as "no answer").
    static std::string apiAddress(std::string_view path);
    // True for an address that starts with "http://" or "https://" and names a host.
    static bool isWebAddress(std::string_view address);

    // Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"),
    // so a value cannot add a parameter or end the query.
    static std::string encodeQueryValue(std::string_view value);
    // "name=value&name=value", each value encoded; names are the caller's constants.
    static std::string
    buildQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

    // command=9&module=oremarsh&platform=1&version=1
    static std::string discoveryQuery();
    // command=14&module=oremarsh&acc=<account, encoded>
    static std::string topPlayersQuery(std::string_view account);

private:
    static Type _type; // kind of the request sent last
};
