#pragma once
// WebApi: the HTTP side of the server (cpp-httplib) — discovery, registration, login, the leaderboard,
// and the purchase request and confirmation. Answers are JSON objects in the forms the game reads;
// a request that cannot be read gets status 400.
//
// Threads: requests run on the HTTP server's own small pool (password hashing happens there, never on
// the game loop); start() and stop() on the owner's thread. The store is shared and thread-safe.

#include "server/store/Store.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace httplib {
class Server;
class Request;
class Response;
} // namespace httplib

namespace server {

// One coin pack: what the shop offers and what a confirmed purchase of it credits.
struct CoinPack {
    std::string title;
    int coins = 0;
};
inline constexpr int kCoinPackCount = 4;
using CoinPacks = std::array<CoinPack, kCoinPackCount>;
const CoinPacks& coinPacks();

// What discovery announces.
struct Discovery {
    std::string gameHost = "127.0.0.1";
    int gamePort = 0;
    std::string broadcast; // empty: no "broadcast" member
    std::string gift;      // address of the gift page; empty when there is none
};

// The web API on one port.
class WebApi {
public:
    static constexpr std::chrono::hours kTokenLifetime{24};
    static constexpr int kTopCount = 10;              // leaderboard rows
    static constexpr std::size_t kMaxBodyBytes = 4096; // request bodies beyond this are refused
    static constexpr std::size_t kThreads = 4;

    WebApi(Store& store, Discovery discovery);
    ~WebApi();
    WebApi(const WebApi&) = delete;
    WebApi& operator=(const WebApi&) = delete;

    // Binds `host`:`port` (0: chosen by the system) and starts serving on a thread of its own. Returns
    // the bound port, or -1 with `error` saying why when the address cannot be bound.
    int start(const std::string& host, int port, std::error_code& error);
    void stop();

private:
    void routes();
    void client(const httplib::Request& request, httplib::Response& response);
    void registration(const httplib::Request& request, httplib::Response& response);
    void login(const httplib::Request& request, httplib::Response& response);
    void purchaseRequest(const httplib::Request& request, httplib::Response& response);
    void purchaseConfirm(const httplib::Request& request, httplib::Response& response);
    // The account whose session token is in the "signature" header, when it is `name`.
    bool sessionIs(const httplib::Request& request, const std::string& name);

    Store& store_;
    Discovery discovery_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
};

} // namespace server
