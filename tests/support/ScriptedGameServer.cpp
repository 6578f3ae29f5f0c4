/*
 * Runs a small TCP server inside the test process: the constructor opens a loopback listener and
 * starts one thread, which polls a stop pipe, the listener and the current client. Received bytes
 * gather in inbox_, are cut into frames, decoded to JSON text and appended to requests_, where
 * tests count or await them through changed_. Sending goes the other way, from the calling thread
 * straight to client_. One mutex covers both directions, and the destructor joins the thread
 * before it closes the descriptors that thread polls.
 */
#include "tests/support/ScriptedGameServer.h"

#include "common/net/MessageCodec.h"
#include "tests/support/JsonPack.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {
constexpr std::size_t kFrameHeader = 2; // bytes of the big-endian body length

// A 300-byte body gets the header bytes 0x01 0x2C; two bytes can state a length of at most 65535.
std::string frameOf(std::string_view body) {
    std::string out;
    out += static_cast<char>((body.size() >> 8) & 0xFF);
    out += static_cast<char>(body.size() & 0xFF);
    out += body;
    return out;
}
} // namespace

std::optional<std::string> ScriptedGameServer::pack(std::string_view json) {
    return packJson(json);
}

ScriptedGameServer::ScriptedGameServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port makes bind() choose a free one; getsockname() below overwrites `address`
    // with the choice, which port_ then keeps.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("scripted game server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because run() polls listener_ and wake_ as soon as it begins.
    thread_ = std::thread([this] { run(); });
}

ScriptedGameServer::~ScriptedGameServer() {
    // The byte's value is never read: the pipe becoming readable is what ends run(). Without it
    // the join below would hang in a poll that has no timeout.
    const char stop = 0;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    closeClientLocked(); // the thread has ended: nothing else touches the client
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// Server thread: waits on the listener, the client and the stop pipe.
void ScriptedGameServer::run() {
    for (;;) {
        int client;
        {
            // The descriptor is copied so that poll() waits without the mutex; holding it there
            // would block senders and waiters.
            std::lock_guard lock(mutex_);
            client = client_;
        }
        pollfd watched[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {client, POLLIN, 0}};
        // With no client the third entry is left out by passing a count of 2.
        const int ready = ::poll(watched, client >= 0 ? 3 : 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || watched[0].revents) return;
        if (watched[1].revents & POLLIN) {
            acceptClient(); // the old client (if any) is closed: its poll result no longer applies
            continue;
        }
        // Tests for any event, not just POLLIN: a hang-up or socket error also goes to recv(),
        // which reports it as the end of the stream.
        if (client >= 0 && watched[2].revents && !readClient()) {
            std::lock_guard lock(mutex_);
            if (client_ == client) {
                closeClientLocked();
                clientEnded_ = true;
                changed_.notify_all();
            }
        }
    }
}

void ScriptedGameServer::acceptClient() {
    const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) return;
    const int on = 1;
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(mutex_);
    // Also empties inbox_, so half a frame from the old client is not joined to the first bytes of
    // the new one.
    closeClientLocked();
    client_ = accepted;
    clientEnded_ = false;
    // A running total that never goes down: after a reconnect, waitForClient(2) is what recognises
    // the second connection.
    ++clientsAccepted_;
    changed_.notify_all();
}

// Server thread: one read; every complete frame is decoded and recorded. False at the end of the stream.
bool ScriptedGameServer::readClient() {
    int client;
    {
        std::lock_guard lock(mutex_);
        client = client_;
    }
    char block[4096];
    const ssize_t n = ::recv(client, block, sizeof block, 0);
    // An interrupted read keeps the client; a result of 0 or any other error counts as the end.
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    std::vector<std::string> bodies;
    {
        std::lock_guard lock(mutex_);
        inbox_.append(block, static_cast<std::size_t>(n));
        // One read may hold several frames or part of one. With 00 03 'a' 'b' 'c' 00 in the inbox,
        // "abc" is taken out and the last 00 stays until the next read completes its header.
        while (inbox_.size() >= kFrameHeader) {
            const std::size_t length = (static_cast<unsigned char>(inbox_[0]) << 8) |
                                       static_cast<unsigned char>(inbox_[1]);
            if (inbox_.size() < kFrameHeader + length) break;
            bodies.push_back(inbox_.substr(kFrameHeader, length));
            inbox_.erase(0, kFrameHeader + length);
        }
    }
    // Runs after the lock is released, because record() locks mutex_ itself and a std::mutex must
    // not be locked twice by one thread.
    for (const std::string& body : bodies) {
        const MessageDocument document = msgToJSON(body.data(), body.size());
        record(document.parseFailed() ? std::string("!failed") : serializeJson(document));
    }
    return true;
}

void ScriptedGameServer::record(std::string request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
    }
    // Passes the local copy, not the element in requests_, which another thread may clear
    // meanwhile.
    if (onRequest) onRequest(request); // outside the lock: it may send
}

bool ScriptedGameServer::waitForClient(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The condition is checked before the first wait, so a client that connected earlier satisfies
    // it at once; false means the limit passed.
    return changed_.wait_for(lock, limit, [&] { return clientsAccepted_ >= count; });
}

bool ScriptedGameServer::send(std::string_view json) {
    const std::optional<std::string> body = pack(json);
    if (!body) {
        ADD_FAILURE() << "scripted event is not JSON: " << json;
        return false;
    }
    return sendFrame(*body);
}

bool ScriptedGameServer::sendFrame(std::string_view body) {
    return sendBytes(frameOf(body));
}

bool ScriptedGameServer::sendBytes(std::string_view bytes) {
    std::lock_guard lock(mutex_); // one write at a time, so frames from two threads never interleave
    if (client_ < 0) return false;
    std::size_t sent = 0;
    // The socket may take only part of the bytes per call, so the loop goes on from `sent`.
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process.
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::string> ScriptedGameServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The caller holds mutex_. A request shorter than the prefix does not match, and an empty prefix
// counts them all.
std::size_t ScriptedGameServer::countLocked(std::string_view prefix) const {
    std::size_t found = 0;
    for (const std::string& request : requests_)
        if (std::string_view(request).substr(0, prefix.size()) == prefix) ++found;
    return found;
}

std::size_t ScriptedGameServer::count(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    return countLocked(prefix);
}

bool ScriptedGameServer::waitForRequest(std::string_view prefix, std::size_t times,
                                        std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Counts what is already recorded too, so a test that needs a fresh request calls
    // clearRequests() before triggering it.
    return changed_.wait_for(lock, limit, [&] { return countLocked(prefix) >= times; });
}

void ScriptedGameServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void ScriptedGameServer::dropClient() {
    std::lock_guard lock(mutex_);
    // Shut down, not closed: the server's thread may be polling the descriptor; it closes it when it
    // reads the end.
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

bool ScriptedGameServer::waitForClientEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return client_ < 0 || clientEnded_; });
}

// Callers hold mutex_ while the server thread runs. The -1 makes later sends return false and
// prevents a second close of the same descriptor.
void ScriptedGameServer::closeClientLocked() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    inbox_.clear();
}

} // namespace testsupport
