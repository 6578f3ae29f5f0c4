#pragma once
// HttpUtils: the web API's request kinds, its paths, and the query texts its GET requests carry.
//
// The POST bodies are the web API's own plain-text form, not JSON: "{key:value,key:value}" with no
// quotes and no spaces, each value inserted verbatim (what a name or a password may hold is the web
// API's decision, not ours).
//
// What it does not do: send anything (MainScene::submitHttp does, through the engine's HTTP client)
// or read answers; each request carries its own kind to its answer. No state: any thread.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The web API's request kinds, paths and text helpers.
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

    // {acc:<account>,pass:<password>} — login and registration.
    static std::string accountBody(std::string_view account, std::string_view password);
    // {module:oremarsh,acc:<account>} — a new coin purchase.
    static std::string purchaseRequestBody(std::string_view account);
    // {acc:<account>,id:<purchase id>,pack:<pack number>} — confirms a paid purchase.
    static std::string purchaseConfirmBody(std::string_view account, std::string_view purchaseId, int pack);
    // The one header line of the purchase requests: "signature:" and the session token. A secret:
    // never traced or logged.
    static std::string signatureHeader(std::string_view token);
};
