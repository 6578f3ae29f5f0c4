/*
 * Passes bytes between clients and a target port on the loopback address. The accepting thread
 * gives each client a relay thread, which waits on both sockets and forwards what arrives. Both
 * loops wait at most kPollMs before looking at stopping_ again, which lets the destructor join
 * them without waking them. The flags and the counter are atomic because tests read them while the
 * threads run.
 */
#include "tests/app/CuttableRelay.h"

#include <array>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apptest {

namespace {
constexpr int kPollMs = 50; // how soon a stopping relay notices

// The port is left at zero, so the system picks a free one and getsockname reads it back. On
// failure the result is -1 and the caller's port is unchanged.
int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part: of 100 bytes it may take 60, and the next round sends the other 40.
// MSG_NOSIGNAL turns a closed peer into an error result instead of a signal that would end the
// test process.
bool writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (written <= 0) return false;
        bytes += written;
        length -= std::size_t(written);
    }
    return true;
}
} // namespace

CuttableRelay::CuttableRelay(int targetPort, std::string cutAfter)
    : target_(targetPort), cutAfter_(std::move(cutAfter)) {
    listener_ = listenOnLoopback(port_);
    acceptor_ = std::thread([this] { accept(); });
}

CuttableRelay::~CuttableRelay() {
    // The order matters: once the acceptor is joined, no relay can be added while the list is
    // being joined. Relay threads never take mutex_, so holding it here cannot deadlock.
    stopping_ = true;
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (std::thread& relay : relays_) relay.join();
    ::close(listener_);
}

void CuttableRelay::accept() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        // The old value is compared, so only the client that finds 0 is the one to cut.
        const bool first = connections_++ == 0;
        std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client, first] { relay(client, first); });
    }
}

// Client bytes go on as they come; server bytes are split into frames (2-byte big-endian length) so
// the cut falls right after the frame that asks for it.
void CuttableRelay::relay(int client, bool cutThisOne) {
    const int server = connectToLoopback(target_);
    std::string frames;
    bool open = server >= 0;
    while (open && !stopping_) {
        std::array<pollfd, 2> sides{pollfd{client, POLLIN, 0}, pollfd{server, POLLIN, 0}};
        if (::poll(sides.data(), sides.size(), kPollMs) <= 0) continue;
        // Any event counts, not just readable data: after a hang-up or error, recv returns 0 or
        // less and the loop ends.
        if (sides[0].revents) {
            std::array<char, 4096> block;
            const ssize_t count = ::recv(client, block.data(), block.size(), 0);
            open = count > 0 && writeAll(server, block.data(), std::size_t(count));
        }
        if (open && sides[1].revents) open = passServerBytes(server, client, frames, cutThisOne);
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    if (server >= 0) {
        ::shutdown(server, SHUT_RDWR);
        ::close(server);
    }
}

// False once the connection is over: either side ended, or the cut came.
bool CuttableRelay::passServerBytes(int from, int to, std::string& frames, bool cutThisOne) {
    std::array<char, 4096> block;
    const ssize_t count = ::recv(from, block.data(), block.size(), 0);
    if (count <= 0) return false;
    frames.append(block.data(), std::size_t(count));
    while (frames.size() >= 2) {
        // Bytes 0x01 0x02 give 256 + 2 = 258, a frame of 260 bytes with its header. The casts keep
        // bytes above 0x7F from turning negative. An incomplete frame stays in the buffer for the
        // next call.
        const std::size_t length = (std::size_t(std::uint8_t(frames[0])) << 8) | std::uint8_t(frames[1]);
        if (frames.size() < 2 + length) break;
        if (!writeAll(to, frames.data(), 2 + length)) return false;
        const bool cutHere = cutThisOne && frames.compare(2, cutAfter_.size(), cutAfter_) == 0;
        frames.erase(0, 2 + length);
        if (cutHere) {
            // Set before the sockets are shut down, so a client that notices the loss finds cut()
            // already true. Frames still in the buffer are dropped.
            cut_ = true;
            return false;
        }
    }
    return true;
}

} // namespace apptest
