/*
 * Plays the server's side of a TCP connection, so that a test decides which bytes arrive and when.
 * The constructor opens the listening socket and learns its port, acceptClient takes one
 * connection, and write, read and waitForEnd then work on that client. The waits share
 * waitReadable, which watches the client once there is one and the listener before that. So
 * closeClient has to come before another acceptClient.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads the choice back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    closeClient();
    stopListening();
}

void LoopbackServer::stopListening() {
    if (listener_ >= 0) ::close(listener_);
    // Marks it closed, so the destructor's call after a test's own does nothing.
    listener_ = -1;
}

bool LoopbackServer::waitReadable(std::chrono::steady_clock::time_point deadline) const {
    const int descriptor = client_ >= 0 ? client_ : listener_;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Measured anew on each pass, so a signal that interrupts poll() does not extend the wait.
        // The cast drops fractions: with 0.7 ms left the count is 0 and the wait ends.
        if (left.count() <= 0) return false;
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool LoopbackServer::acceptClient(std::chrono::milliseconds limit) {
    if (!waitReadable(std::chrono::steady_clock::now() + limit)) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    return client_ >= 0 && ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool LoopbackServer::write(std::string_view bytes) {
    // MSG_NOSIGNAL turns a vanished client into a false result instead of a SIGPIPE; a partial
    // send is false too.
    return ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string LoopbackServer::read(std::size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count && waitReadable(deadline)) {
        const ssize_t n = ::recv(client_, bytes.data() + got, count - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool LoopbackServer::waitForEnd(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char block[256];
    while (waitReadable(deadline)) {
        const ssize_t n = ::recv(client_, block, sizeof block, 0);
        if (n == 0) return true;
        // A reset also counts as the client's end; other errors do not.
        if (n < 0 && errno != EINTR) return errno == ECONNRESET;
    }
    return false;
}

void LoopbackServer::closeClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

} // namespace testsupport
