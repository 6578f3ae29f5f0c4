// Arbitrary traffic through the game server's connection layer: a real GameServer on loopback (its
// loop on a thread of its own, a real database file) and two clients on real sockets with small
// receive buffers, logged in with valid tokens, which send, flood, read or leave as the input says.
// Everything the server answers goes through its real write queue, gathered writes, slow-reader drops
// and closes, so AddressSanitizer sees any buffer freed under a write in flight.
//
// Each input is a stream of frames (2-byte length, body). The first byte of a body is the control:
// bit 0 picks the client; bits 1 and 2 the act — 0: send the rest as one frame, 1: send it
// (control >> 3) + 1 times 512 times over (a flood), 2: read what has come, 3: leave and log in again
// on a new connection. A client waits for its socket at most kPatience: a write it cannot finish by
// then is cut short, as a client that vanishes mid-frame would. Timing varies from run to run; the
// harness does not try to make an input repeat exactly.
#include "common/net/Frame.h"
#include "common/net/RecvStream.h"
#include "server/Log.h"
#include "server/game/GameServer.h"
#include "server/game/Protocol.h"
#include "server/store/SqliteStore.h"

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kReceiveBufferBytes = 4096; // small: a client that does not read fills the server's queue soon
constexpr std::size_t kFloodUnit = 512;   // frames per step of a flood's count
constexpr std::size_t kMostRead = 1 << 20; // bytes one read act takes at most
// How long a client waits for its socket before it gives up a write or ends a read; a bound, so a
// server that stopped reading (it is closing) or writing never holds up the run.
constexpr std::chrono::milliseconds kPatience{5};

std::filesystem::path databasePath() {
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    const auto folder = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
    return folder / ("oremarsh-fuzz-connection-" + std::to_string(::getpid()) + ".db");
}

// The game server of every input, and the login of each player. Stopped and removed at exit.
struct LoopbackServer {
    LoopbackServer() {
        server::setLogLevel(server::LogLevel::Error); // a line per connection would bury a finding
        for (const char* name : {"alice", "bob"}) {
            web.createAccount(name, "x");
            logins.push_back(server::loginBody(name, web.issueToken(name, server::Store::Clock::now() + std::chrono::hours(24))));
        }
        std::error_code error;
        port = game.listen("127.0.0.1", 0, error);
        loop = std::thread([this] { game.run(); });
    }
    ~LoopbackServer() {
        game.stop();
        loop.join();
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ignored);
    }
    static server::ConnectionLimits limits() {
        // Every client comes from 127.0.0.1, several times an input.
        return {.total = 4096, .perAddress = 4096, .loginsPerMinute = 1u << 30};
    }

    std::filesystem::path path = databasePath();
    server::SqliteStore web{path};
    server::GameServer game{path, server::LobbyConfig{}, server::BotConfig{}, limits()};
    std::vector<std::string> logins; // unframed bodies
    int port = -1;
    std::thread loop;
};

// One player's connection; never blocks.
class Client {
public:
    Client(int port, const std::string& login) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sendFrames(login, 1);
    }
    ~Client() { ::close(socket_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void sendFrames(std::string_view body, std::size_t times) {
        std::string frame;
        if (!appendFrame(frame, body)) return;
        std::string bytes;
        bytes.reserve(frame.size() * times);
        for (std::size_t i = 0; i < times; ++i) bytes += frame;
        for (std::string_view left = bytes; !left.empty() && ready(POLLOUT);) {
            const ssize_t sent = ::send(socket_, left.data(), left.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent <= 0) return;
            left.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    // Reads until nothing more comes for a moment: the server's writes in flight can finish.
    void readArrived() {
        std::array<char, 16384> bytes{};
        for (std::size_t taken = 0; taken < kMostRead && ready(POLLIN);) {
            const ssize_t count = ::recv(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT);
            if (count <= 0) return;
            taken += static_cast<std::size_t>(count);
        }
    }

private:
    bool ready(short events) const {
        pollfd poller{socket_, events, 0};
        return ::poll(&poller, 1, static_cast<int>(kPatience.count())) > 0;
    }

    int socket_;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LoopbackServer server;
    std::array<std::unique_ptr<Client>, 2> clients;
    for (std::size_t seat = 0; seat < clients.size(); ++seat)
        clients[seat] = std::make_unique<Client>(server.port, server.logins[seat]);

    RecvStream stream;
    stream.append(reinterpret_cast<const char*>(data), size);
    stream.onRecvData([&](std::string_view frame) {
        if (frame.empty()) return true;
        const auto control = static_cast<unsigned char>(frame.front());
        const std::size_t seat = control & 1;
        const std::string_view body = frame.substr(1);
        switch ((control >> 1) & 3) {
        case 0: clients[seat]->sendFrames(body, 1); break;
        case 1: clients[seat]->sendFrames(body, ((control >> 3) + 1) * kFloodUnit); break;
        case 2: clients[seat]->readArrived(); break;
        default:
            clients[seat].reset(); // the socket closes before the new one connects
            clients[seat] = std::make_unique<Client>(server.port, server.logins[seat]);
        }
        return true;
    });
    return 0;
}
