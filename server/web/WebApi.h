#pragma once
// WebApi: the HTTP side of the server — discovery, registration and login within their limits
// (AttemptLimits.h), the leaderboard, the purchase request and confirmation, and the store's reports
// of paid purchases (StoreReports.h). Answers are JSON objects in the forms the game reads; a request
// that cannot be read gets status 400. The transport and its limits are HttpServer's.
//
// Threads: the handlers run on HttpServer's small worker pool, several at once (password hashing
// happens there, never on a loop); start() and stop() on the owner's thread. The store is shared and
// thread-safe.

#include "common/game/CoinPacks.h"
#include "server/store/Store.h"
#include "server/web/AttemptLimits.h"
#include "server/web/StoreReports.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

class HttpServer;
struct HttpRequest;
struct HttpResponse;

// What discovery announces.
struct Discovery {
    std::string gameHost = "127.0.0.1"; // the game server, unless heartbeatStale is set
    int gamePort = 0;
    std::string broadcast; // empty: no "broadcast" member
    std::string gift;      // address of the gift page; empty when there is none
    std::vector<std::string> features; // protocol extensions the game server speaks; empty: no "features"
    // Set: the game server is the fullest live one of the servers table (Store.h), a beat within this
    // old; with none live, play is not allowed for now. Nothing: always gameHost:gamePort.
    std::optional<std::chrono::milliseconds> heartbeatStale;
};

// What the web API is told beside discovery: where word of a paid purchase comes from (by default
// nowhere: purchases are refused) and the limits on logins and registrations.
struct WebApiRules {
    Payments payments;
    AccountLimits limits;
};

// The web API on one port.
class WebApi {
public:
    static constexpr std::chrono::hours kTokenLifetime{24};
    static constexpr int kTopCount = 10;              // leaderboard rows
    static constexpr std::size_t kMaxBodyBytes = 4096; // request bodies beyond this are refused (413)
    static constexpr std::size_t kWorkers = 4;          // handlers at once; each hash takes 64 MiB

    WebApi(Store& store, Discovery discovery, WebApiRules rules = {});
    ~WebApi();
    WebApi(const WebApi&) = delete;
    WebApi& operator=(const WebApi&) = delete;

    // Binds `host`:`port` (0: chosen by the system) and starts serving on a thread of its own. Returns
    // the bound port, or -1 when the address cannot be bound, with `reason` saying why ("in use").
    int start(const std::string& host, int port, std::string& reason);
    int start(const std::string& host, int port);
    void stop();

private:
    void routes();
    void client(const HttpRequest& request, HttpResponse& response);
    void discover(HttpResponse& response);
    void registration(const HttpRequest& request, HttpResponse& response);
    void login(const HttpRequest& request, HttpResponse& response);
    void purchaseRequest(const HttpRequest& request, HttpResponse& response);
    void purchaseConfirm(const HttpRequest& request, HttpResponse& response);
    void storePaid(const HttpRequest& request, HttpResponse& response);
    // The account whose session token is in the "signature" header, when it is `name`.
    bool sessionIs(const HttpRequest& request, const std::string& name);

    Store& store_;
    Discovery discovery_;
    Payments payments_;
    AttemptLimits limits_;
    std::unique_ptr<HttpServer> http_;
};

} // namespace server
