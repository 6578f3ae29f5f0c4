// Arbitrary frames from two logged-in players, through the game server's request handling: the
// protocol checks, the rooms, the shop and a running match.
//
// Each input is a stream of frames (2-byte length, body). Before a frame's body, one byte picks the
// connection (even: seat 0, odd: seat 1) and how far the clock moves (byte / 2 times 50 ms). Before
// the input, both players are logged in with valid tokens and a match is started, so the frames reach
// every layer. The store is a real database (in memory), shared by all inputs. Runs under
// AddressSanitizer and UndefinedBehaviorSanitizer: bad requests may be refused, never crash.
#include "common/net/RecvStream.h"
#include "server/game/Lobby.h"
#include "server/store/Store.h"

#include <cstdint>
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

// An in-memory database: the same statements as a file, without the disk's syncs.
server::Store& sharedStore() {
    static server::Store store(":memory:");
    static const bool accounts = (store.createAccount("alice", "x"), store.createAccount("bob", "x"), true);
    (void)accounts;
    return store;
}

std::string loginBody(server::Store& store, const std::string& name) {
    static std::map<std::string, std::string> tokens;
    std::string& token = tokens[name];
    if (token.empty()) token = store.issueToken(name, server::Store::Clock::now() + std::chrono::hours(24));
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
    server::Store& store = sharedStore();
    DiscardingOutbox outbox;
    server::LobbyConfig config;
    config.countdown = std::chrono::seconds(0);
    config.matchSeconds = 5;
    server::Lobby lobby(store, outbox, config);
    auto now = server::Lobby::Clock::time_point{} + std::chrono::hours(1);
    const std::string ready = "\x81\xa1r\x64"; // {"r":100}
    for (server::ConnectionId connection : {1, 2}) {
        lobby.onConnected(connection, now);
        lobby.onFrame(connection, loginBody(store, connection == 1 ? "alice" : "bob"), now);
        lobby.onFrame(connection, ready, now);
    }
    lobby.step(now);

    RecvStream stream;
    stream.append(reinterpret_cast<const char*>(data), size);
    stream.onRecvData([&](std::string_view frame) {
        if (frame.empty()) return true;
        const auto control = static_cast<unsigned char>(frame.front());
        const server::ConnectionId connection = (control & 1) + 1;
        now += kTickPerUnit * (control / 2);
        lobby.step(now);
        if (!outbox.closed.count(connection)) lobby.onFrame(connection, frame.substr(1), now);
        return true;
    });
    lobby.shutdown(now);
    return 0;
}
