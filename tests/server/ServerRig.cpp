/*
 * Drives a running game server from the test's own thread. JSON requests are packed, framed and
 * written to a socket; replies collect in a buffer, are cut into frames and kept as text events,
 * which waits then search by prefix. Nothing is read between waits, so a client learns of events
 * or a closed connection only while it waits. The rig writes accounts and tokens through its own
 * store on the database the server also uses, which is how a login made here is accepted there.
 */
#include "tests/server/ServerRig.h"

#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "tests/support/ScriptedGameServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

GameClient::GameClient(int port, ClientSocket how) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect(), because TCP settles its window scaling during the handshake.
    if (how.receiveBufferBytes > 0)
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &how.receiveBufferBytes, sizeof how.receiveBufferBytes);
    if (how.from) {
        // The port stays 0, so the system picks a free one and only the address is fixed.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, how.from, &local.sin_addr) != 1 ||
            ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            ADD_FAILURE() << "cannot connect from " << how.from;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to the game server on port " << port;
        closed_ = true;
    }
}

GameClient::~GameClient() {
    if (socket_ >= 0) ::close(socket_);
}

bool GameClient::send(std::string_view json) {
    const auto body = testsupport::ScriptedGameServer::pack(json);
    if (!body) {
        ADD_FAILURE() << "not JSON: " << json;
        return false;
    }
    std::string frame;
    appendFrame(frame, *body);
    return sendBytes(frame);
}

bool GameClient::sendBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads what has arrived (waiting until the deadline for the first byte) and decodes every whole frame.
bool GameClient::readSome(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd poller{socket_, POLLIN, 0};
    // A negative timeout would make poll() wait forever, so a deadline already past becomes 0: one
    // look without waiting.
    if (::poll(&poller, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return false;
    char bytes[4096];
    const ssize_t count = ::recv(socket_, bytes, sizeof bytes, 0);
    if (count <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(bytes, static_cast<std::size_t>(count));
    // One read may hold several frames or part of one; an unfinished frame stays in buffer_ for
    // the next call.
    while (buffer_.size() >= kFrameHeaderLength) {
        // Big-endian length of the body alone: bytes 0x01 0x2C give 256 + 44 = 300. Without the
        // unsigned casts, a byte from 0x80 up could turn negative.
        const std::size_t length = (static_cast<unsigned char>(buffer_[0]) << 8) | static_cast<unsigned char>(buffer_[1]);
        if (buffer_.size() < kFrameHeaderLength + length) break;
        const MessageDocument document = msgToJSON(buffer_.data() + kFrameHeaderLength, length);
        events_.push_back(document.parseFailed() ? "!failed" : serializeJson(document));
        buffer_.erase(0, kFrameHeaderLength + length);
    }
    return true;
}

std::optional<std::string> GameClient::waitFor(std::string_view prefix, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // taken_ only moves forward: with events A, B, C, a wait for B leaves it at 2, so a later
        // wait for A cannot match the old one. Key order matters in a prefix, since plain text is
        // compared.
        for (; taken_ < events_.size(); ++taken_) {
            if (std::string_view(events_[taken_]).starts_with(prefix)) return events_[taken_++];
        }
        // A true result may have brought only part of a frame, so the loop simply goes round
        // again.
        if (!readSome(deadline) && (closed_ || std::chrono::steady_clock::now() >= deadline)) return std::nullopt;
    }
}

bool GameClient::waitClosed(std::chrono::milliseconds limit) {
    // Reading goes on because only recv() reveals the close. taken_ stays put, so waitFor() can
    // still find these events afterwards.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) readSome(deadline);
    return closed_;
}

void GameClient::vanish() {
    ::close(socket_);
    socket_ = -1;
    closed_ = true;
}

WriteLock::WriteLock(const std::filesystem::path& database) {
    // IMMEDIATE takes the lock now; a plain BEGIN would put it off until the first write.
    if (sqlite3_open(database.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot take the write lock of " << database;
}

WriteLock::~WriteLock() {
    release();
}

void WriteLock::release() {
    // Lets a test release early and the destructor call this again.
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

server::LobbyConfig GameServerRig::quickConfig() {
    server::LobbyConfig config;
    config.matchSeconds = 30;
    config.countdown = std::chrono::seconds(0);
    config.firstLevel = 0;
    config.pulledEarlyShare = 1.0; // every pulled counts at once; the referee's timing has tests of its own
    return config;
}

GameServerRig::GameServerRig(server::LobbyConfig config, server::BotConfig bots, server::ConnectionLimits limits) {
    store_ = std::make_unique<server::SqliteStore>(database());
    game_ = std::make_unique<server::GameServer>(database(), config, bots, limits);
    listenAndRun();
}

GameServerRig::GameServerRig(const server::StoreAddress& database, server::LobbyConfig config) {
    store_ = server::openStore(database);
    game_ = std::make_unique<server::GameServer>(database, config);
    listenAndRun();
}

void GameServerRig::listenAndRun() {
    std::error_code error;
    // Port 0 asks for any free port. Listening before the thread starts means port_ is set, and
    // clients can connect, once the constructor returns.
    port_ = game_->listen("127.0.0.1", 0, error);
    EXPECT_GT(port_, 0);
    loop_ = std::thread([this] { game_->run(); });
}

GameServerRig::~GameServerRig() {
    stop();
}

void GameServerRig::stop() {
    // Makes a second call harmless, as when the destructor follows a test's own stop(). The join
    // must come before game_ is destroyed, since the loop runs inside it.
    if (!loop_.joinable()) return;
    game_->stop();
    loop_.join();
}

std::string GameServerRig::loginOf(const std::string& name, bool resume) {
    store_->createAccount(name, "not a real hash"); // the game port checks tokens, not passwords
    const std::string token = store_->issueToken(name, server::Store::Clock::now() + std::chrono::hours(1));
    // The name goes in unescaped, so it must hold no quotes or backslashes. For alice with token T
    // and resume: {"o":"1","u":"alice","s":"T","k":true}.
    return R"({"o":"1","u":")" + name + R"(","s":")" + token + (resume ? R"(","k":true})" : R"("})");
}

void GameServerRig::seatPair(GameClient& alice, GameClient& bob, bool resume) {
    ASSERT_TRUE(alice.send(loginOf("alice", resume)));
    // Waiting here before bob logs in fixes the order, and so the seats expected below.
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    ASSERT_TRUE(bob.send(loginOf("bob", resume)));
    ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0","1,bob,1,0"]})"));
}

void GameServerRig::startMatch(GameClient& alice, GameClient& bob, bool resume) {
    seatPair(alice, bob, resume);
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":203})"));
}

} // namespace servertest
