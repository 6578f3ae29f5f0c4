#pragma once
// Test rigs for the game server: a real GameServer over a real store in a temporary folder, its loop
// on a thread of its own, and a blocking test client that speaks the wire format on a real loopback
// socket. Events are read back as the compact JSON of their decoded map ({"r":204,"d":[0,-12]}).
//
//   GameServerRig rig;
//   GameClient alice(rig.port());
//   alice.send(rig.loginOf("alice"));
//   ASSERT_TRUE(alice.waitFor(R"({"h":2})"));

#include "server/game/GameServer.h"
#include "server/store/SqliteStore.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;

namespace servertest {

inline constexpr std::chrono::milliseconds kWaitLimit{30000}; // generous: a safety net on a loaded machine

// How a test client's socket is made.
struct ClientSocket {
    // Small, a client that does not read fills the server's queue sooner (0: the system's own size).
    int receiveBufferBytes = 0;
    // A loopback address of 127.0.0.0/8 to connect from (nothing: 127.0.0.1), for clients that the
    // server must tell apart by address.
    const char* from = nullptr;
};

// One client connection, read on demand by the test's thread.
class GameClient {
public:
    explicit GameClient(int port, ClientSocket how = {});
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    // One request written as JSON and packed as MessagePack; false when the write fails.
    bool send(std::string_view json);
    bool sendBytes(std::string_view bytes);

    // The first event not yet taken that starts with `prefix`; events before it are passed over (they
    // stay in events()). Nothing when none comes within the limit or the server closes first.
    std::optional<std::string> waitFor(std::string_view prefix, std::chrono::milliseconds limit = kWaitLimit);
    // True once the server has closed the connection (events before the end are kept).
    bool waitClosed(std::chrono::milliseconds limit = kWaitLimit);
    // Every event received so far, in order.
    const std::vector<std::string>& events() const { return events_; }
    // Closes this side at once.
    void vanish();

private:
    bool readSome(std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
    std::string buffer_;
    std::vector<std::string> events_;
    std::size_t taken_ = 0; // events before this index were handed out or passed over
    bool closed_ = false;
};

// The database's write lock, held from a connection of its own as another writer would hold it: the
// server's store writer waits (up to the busy time-out), its changes queued, until release(). Reads go
// on meanwhile; so a test can act while a save is known to be queued, without any timing.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& database);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release();

private:
    sqlite3* db_ = nullptr;
};

// A running game server with its store.
class GameServerRig {
public:
    explicit GameServerRig(server::LobbyConfig config = quickConfig(), server::BotConfig bots = {},
                           server::ConnectionLimits limits = {});
    // Over another database (a PostgreSQL one several rigs may share); database() is then unused.
    explicit GameServerRig(const server::StoreAddress& database, server::LobbyConfig config = quickConfig());
    ~GameServerRig();

    static server::LobbyConfig quickConfig();

    int port() const { return port_; }
    server::Store& store() { return *store_; }
    // Its game server, for jobs posted onto its loop.
    server::GameServer& game() { return *game_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path database() const { return folder_.path() / "oremarsh.db"; }
    // Creates the account when it does not exist and returns a login request with a fresh token;
    // `resume`: with "k": true, as a client that was told of "resume" logs in.
    std::string loginOf(const std::string& name, bool resume = false);
    // Two players logged in and seated in one room (alice seat 0, bob seat 1), both in the shop.
    void seatPair(GameClient& alice, GameClient& bob, bool resume = false);
    // seatPair, then both ready and the match begun; returns when both have the start event.
    void startMatch(GameClient& alice, GameClient& bob, bool resume = false);
    void stop();

private:
    void listenAndRun();

    testsupport::TempDirectory folder_;
    std::unique_ptr<server::Store> store_;
    std::unique_ptr<server::GameServer> game_;
    std::thread loop_;
    int port_ = -1;
};

} // namespace servertest
