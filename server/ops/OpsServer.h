#pragma once
// OpsServer: the operator's port — GET /metrics (Prometheus's text format), /healthz (the game loop
// turned within the last second), /readyz (the database takes a write and the server is not draining)
// and, when a console password is given, the console at /console: one page that reads /metrics and
// /console/state, and two actions (end a match, drain the server) by POST with the page's token.
//
// A console session is a random cookie (HttpOnly, SameSite=Strict, kSessionLifetime) set after the
// password, compared in constant time; after kFailedTriesPerMinute wrong passwords in a minute every
// try is refused until the minute has passed. Each session has its own token for the actions (CSRF).
//
// Threads: the handlers run on the port's HttpServer workers. What they need from the game loop is
// posted onto the loop (GameServer::post) and waited for at most kLoopWait; nothing here reads loop
// state directly. The store is the web API's, shared and thread-safe.

#include "server/game/GameServer.h"
#include "server/store/Store.h"
#include "server/web/HttpServer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

// The operator's HTTP port: metrics, health and the console.
class OpsServer {
public:
    static constexpr std::chrono::milliseconds kHealthyTurn{1000};
    static constexpr std::chrono::milliseconds kLoopWait{1000};
    static constexpr std::chrono::minutes kSessionLifetime{60};
    static constexpr int kFailedTriesPerMinute = 5;
    static constexpr int kTopCount = 20;

    // `consolePassword` empty: no console (404).
    OpsServer(GameServer& game, Store& store, std::string consolePassword);
    ~OpsServer();
    OpsServer(const OpsServer&) = delete;
    OpsServer& operator=(const OpsServer&) = delete;

    // As HttpServer::listen.
    int listen(const std::string& host, int port, std::string& reason);
    void stop();

private:
    struct Session {
        std::chrono::steady_clock::time_point expires;
        std::string csrf;
    };
    void routes();
    void metricsPage(const HttpRequest& request, HttpResponse& response);
    void health(const HttpRequest& request, HttpResponse& response);
    void readiness(const HttpRequest& request, HttpResponse& response);
    void consolePage(const HttpRequest& request, HttpResponse& response);
    void consoleLogin(const HttpRequest& request, HttpResponse& response);
    void consoleState(const HttpRequest& request, HttpResponse& response);
    void endMatch(const HttpRequest& request, HttpResponse& response);
    void drain(const HttpRequest& request, HttpResponse& response);
    // The session's CSRF token, when the request carries a live session cookie.
    std::optional<std::string> sessionOf(const HttpRequest& request);
    // The session, when it also carries its token: the actions' check. Answers 403 otherwise.
    bool actionAllowed(const HttpRequest& request, HttpResponse& response);
    bool passwordMatches(const std::string& given);
    // Runs `job` on the game loop and waits for it; false when the loop did not run it in kLoopWait.
    bool onLoop(std::function<void(Lobby&)> job);

    GameServer& game_;
    Store& store_;
    std::string password_;
    std::atomic<bool> draining_{false};
    std::mutex sessionMutex_; // guards sessions_ and the failed tries
    std::map<std::string, Session> sessions_;
    std::chrono::steady_clock::time_point failuresSince_{};
    int failures_ = 0;
    HttpServer http_;
};

} // namespace server
