// bench_echo_floor: the floor the game server's load figures are read against. A plain epoll loop on
// 127.0.0.1 that answers every frame of the game's framing (a 2-byte big-endian length, then that many
// bytes of body) with the same frame and does nothing else, so a request's time, CPU and memory here
// are what loopback sockets and one thread cost before any game work.
//
// Prints {"game":PORT} on a line once it listens (the port is the system's choice unless --port is
// given), and ends on SIGTERM, SIGINT, or when the process that started it ends.
//
// One thread.

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 2;
constexpr std::size_t kReadBytes = 65536;
constexpr int kEvents = 256;

// One accepted socket: the bytes of a frame not yet whole, and the answers the kernel has not taken.
struct Connection {
    int fd;
    std::string in;
    std::string out;
    bool waitingToWrite = false;
};

class EchoFloor {
public:
    EchoFloor(int listener, int signals) : listener_(listener), signals_(signals), poller_(epoll_create1(0)) {
        watch(listener_, EPOLLIN);
        watch(signals_, EPOLLIN);
    }

    void run() {
        epoll_event events[kEvents];
        for (;;) {
            const int count = epoll_wait(poller_, events, kEvents, -1);
            if (count < 0 && errno == EINTR) continue;
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == signals_) return;
                if (fd == listener_)
                    acceptAll();
                else
                    serve(*connections_[std::size_t(fd)], events[i].events);
            }
        }
    }

private:
    void watch(int fd, std::uint32_t events, int operation = EPOLL_CTL_ADD) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(poller_, operation, fd, &event);
    }

    void acceptAll() {
        for (;;) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return; // EAGAIN, or out of descriptors: the client counts the refusal
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // as the game server's sockets
            if (connections_.size() <= std::size_t(fd)) connections_.resize(std::size_t(fd) + 1);
            connections_[std::size_t(fd)] = std::make_unique<Connection>(Connection{fd, {}, {}});
            watch(fd, EPOLLIN);
        }
    }

    void serve(Connection& connection, std::uint32_t events) {
        if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) && !readAll(connection)) return close(connection);
        answerWholeFrames(connection);
        if (!flush(connection)) close(connection);
    }

    // False once the peer has closed or the socket failed.
    bool readAll(Connection& connection) {
        char bytes[kReadBytes];
        for (;;) {
            const ssize_t count = ::read(connection.fd, bytes, sizeof bytes);
            if (count > 0)
                connection.in.append(bytes, std::size_t(count));
            else
                return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    static void answerWholeFrames(Connection& connection) {
        std::size_t at = 0;
        while (connection.in.size() - at >= kHeaderBytes) {
            const auto* header = reinterpret_cast<const unsigned char*>(connection.in.data() + at);
            const std::size_t frame = kHeaderBytes + (std::size_t(header[0]) << 8 | header[1]);
            if (connection.in.size() - at < frame) break;
            connection.out.append(connection.in, at, frame);
            at += frame;
        }
        connection.in.erase(0, at);
    }

    // Writes what the kernel takes; waits for room when it takes less. False when the socket failed.
    bool flush(Connection& connection) {
        while (!connection.out.empty()) {
            const ssize_t count =
                ::send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
            if (count < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
                break;
            }
            connection.out.erase(0, std::size_t(count));
        }
        const bool waiting = !connection.out.empty();
        if (waiting != connection.waitingToWrite)
            watch(connection.fd, waiting ? EPOLLIN | EPOLLOUT : EPOLLIN, EPOLL_CTL_MOD);
        connection.waitingToWrite = waiting;
        return true;
    }

    void close(Connection& connection) {
        const int fd = connection.fd;
        ::close(fd);
        connections_[std::size_t(fd)].reset();
    }

    int listener_;
    int signals_;
    int poller_;
    std::vector<std::unique_ptr<Connection>> connections_; // by descriptor
};

// Every connection holds one descriptor: the soft limit goes up to the hard one.
void raiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A non-blocking listening socket on 127.0.0.1:`port`, and the port it got; -1 when it cannot listen.
int listenOnLoopback(int port, int& boundPort) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    boundPort = ntohs(address.sin_port);
    return fd;
}

// The port of "--port N" (0 to 65535), 0 without arguments; nothing when the command line is wrong.
std::optional<int> portOf(int argc, char** argv) {
    if (argc == 1) return 0;
    if (argc != 3 || std::strcmp(argv[1], "--port") != 0) return std::nullopt;
    int port = -1;
    const char* end = argv[2] + std::strlen(argv[2]);
    const auto [stop, error] = std::from_chars(argv[2], end, port);
    if (error != std::errc() || stop != end || port < 0 || port > 65535) return std::nullopt;
    return port;
}

} // namespace

int main(int argc, char** argv) {
    const auto port = portOf(argc, argv);
    if (!port) {
        std::fprintf(stderr, "usage: bench_echo_floor [--port N]\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    raiseFileLimit();
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signals = signalfd(-1, &stops, SFD_CLOEXEC);
    int boundPort = 0;
    const int listener = listenOnLoopback(*port, boundPort);
    if (listener < 0 || signals < 0) {
        std::fprintf(stderr, "bench_echo_floor: cannot listen on 127.0.0.1:%d: %s\n", *port,
                     std::strerror(errno));
        return 1;
    }
    std::printf("{\"game\":%d}\n", boundPort);
    std::fflush(stdout);
    EchoFloor(listener, signals).run();
    return 0;
}
