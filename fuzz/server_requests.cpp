// Arbitrary frames from two logged-in players, through the game server's request handling: the
// protocol checks, the rooms, the shop and a running match.
//
// Each input is a stream of frames (2-byte length, body). Before a frame's body, one byte picks the
// connection (even: seat 0, odd: seat 1) and how far the clock moves (byte / 2 times 50 ms). Before
// the input, both players are logged in with valid tokens and a match is started, so the frames reach
// every layer. The store is a real database file (in /dev/shm where there is one), shared by all
// inputs; after each frame the harness waits for the store writer and runs its completions, so an
// input always does the same. Runs under AddressSanitizer and UndefinedBehaviorSanitizer: bad
// requests may be refused, never crash.
#include "common/net/RecvStream.h"
#include "server/game/Lobby.h"
#include "server/store/GameStore.h"
#include "server/store/SqliteStore.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {
constexpr std::chrono::milliseconds kTickPerUnit{50};

// Takes the frames and forgets them; remembers which connections the lobby closed.
class DiscardingOutbox final : public server::Outbox {
public:
    void send(server::ConnectionId, std::string frame) override { bytes += frame.size(); }
    void close(server::ConnectionId connection) override { closed.insert(connection); }
    std::size_t bytes = 0;
    std::set<server::ConnectionId> closed;
};

// The store writer's completions, run on the harness's thread.
class Completions {
public:
    void post(std::function<void()> completion) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(completion));
        }
        arrived_.notify_one();
    }
    // Runs completions as they come until nothing is queued to `store`'s writer or readers: a
    // completion may queue more (a replayed request that saves, a login's next read), so it settles
    // once a round runs nothing but its own two markers.
    void settle(server::GameStore& store) {
        for (std::size_t others = 1; others > 0;) {
            int markers = 2;
            store.afterWrites([&markers] { --markers; });
            store.afterReads([&markers] { --markers; });
            std::size_t ran = 0;
            while (markers > 0) { // the markers' completions change it
                next()();
                ++ran;
            }
            others = ran - 2;
        }
    }

private:
    std::function<void()> next() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !queue_.empty(); });
        std::function<void()> completion = std::move(queue_.front());
        queue_.pop_front();
        return completion;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
};

// A database file of this process, removed (with its journal files) at exit.
struct FuzzDatabase {
    struct File {
        std::filesystem::path path;
        ~File() {
            std::error_code ignored;
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ignored);
        }
    };
    static std::filesystem::path place() {
        std::error_code error;
        const std::filesystem::path shm = "/dev/shm";
        const auto folder = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        return folder / ("oremarsh-fuzz-" + std::to_string(::getpid()) + ".db");
    }
    File file{place()};
    server::SqliteStore web{file.path}; // accounts and tokens, as the web API makes them
    Completions completions;
    server::GameStore game{file.path, "fuzz",
                           [this](std::function<void()> completion) { completions.post(std::move(completion)); }};
};

FuzzDatabase& sharedDatabase() {
    static FuzzDatabase database;
    static const bool accounts = (database.web.createAccount("alice", "x"), database.web.createAccount("bob", "x"), true);
    (void)accounts;
    return database;
}

std::string loginBody(server::Store& store, const std::string& name) {
    // Kept across inputs while it lasts: an input that logs out (999) ends it, and the next gets a new one.
    static std::map<std::string, std::string> tokens;
    std::string& token = tokens[name];
    const auto now = server::Store::Clock::now();
    if (token.empty() || !store.accountOfToken(token, now)) token = store.issueToken(name, now + std::chrono::hours(24));
    // {"o":"1","u":name,"s":token} in MessagePack
    std::string body = "\x83\xa1o\xa1"
                       "1\xa1u";
    body += static_cast<char>(0xA0 + name.size());
    body += name;
    body += "\xa1s\xd9";
    body += static_cast<char>(token.size());
    body += token;
    return body;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzDatabase& database = sharedDatabase();
    server::Store& store = database.web;
    DiscardingOutbox outbox;
    server::LobbyConfig config;
    config.countdown = std::chrono::seconds(0);
    config.matchSeconds = 5;
    server::Lobby lobby(database.game, outbox, config);
    auto now = server::Lobby::Clock::time_point{} + std::chrono::hours(1);
    const std::string ready = "\x81\xa1r\x64"; // {"r":100}
    for (server::ConnectionId connection : {1, 2}) {
        lobby.onConnected(connection, now);
        lobby.onFrame(connection, loginBody(store, connection == 1 ? "alice" : "bob"), now);
        database.completions.settle(database.game); // the login is answered before the next request
        lobby.onFrame(connection, ready, now);
    }
    lobby.step(now);
    database.completions.settle(database.game);

    RecvStream stream;
    stream.append(reinterpret_cast<const char*>(data), size);
    stream.onRecvData([&](std::string_view frame) {
        if (frame.empty()) return true;
        const auto control = static_cast<unsigned char>(frame.front());
        const server::ConnectionId connection = (control & 1) + 1;
        now += kTickPerUnit * (control / 2);
        lobby.step(now);
        if (!outbox.closed.count(connection)) lobby.onFrame(connection, frame.substr(1), now);
        database.completions.settle(database.game); // the lobby answers what was saved before the next frame
        return true;
    });
    lobby.endMatches();
    database.completions.settle(database.game);
    lobby.shutdown(now);
    return 0;
}
