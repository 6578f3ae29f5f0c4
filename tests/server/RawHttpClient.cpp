/*
 * Speaks HTTP/1.1 over a bare loopback socket, so a test decides each byte sent and sees the
 * answers unparsed. Reading goes through readSome, which appends what one recv brings to buffer_;
 * readAnswer cuts whole answers off its front, while waitClosed reads on until the end or the
 * deadline. ended_ is set by a failed connect, a recv error or the end of the stream, and stops
 * further reads.
 */
#include "tests/server/RawHttpClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

namespace {
constexpr std::string_view kHeadEnd = "\r\n\r\n";

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at 0, because poll takes a negative timeout as no limit at all.
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// The Content-Length of an answer's head, 0 when it has none.
std::size_t contentLength(std::string_view head) {
    // The leading line break ties the match to the start of a header line, so a name that merely
    // ends in content-length is passed over.
    constexpr std::string_view kName = "\r\ncontent-length:";
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2))
        if (strncasecmp(head.data() + at, kName.data(), kName.size()) == 0)
            return std::stoul(std::string(head.substr(at + kName.size())));
    return 0;
}
} // namespace

RawHttpClient::RawHttpClient(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
        ended_ = true;
    }
}

RawHttpClient::~RawHttpClient() {
    if (socket_ >= 0) ::close(socket_);
}

bool RawHttpClient::send(std::string_view bytes) {
    while (!bytes.empty() && socket_ >= 0) {
        // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE and end the test
        // program.
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return socket_ >= 0;
}

bool RawHttpClient::readSome(std::chrono::steady_clock::time_point deadline) {
    if (ended_) return false;
    pollfd poller{socket_, POLLIN, 0};
    // A timeout leaves ended_ false, which is how waitClosed tells a silent server from one that
    // has closed.
    if (::poll(&poller, 1, millisecondsUntil(deadline)) <= 0) return false;
    char bytes[4096];
    const ssize_t count = ::recv(socket_, bytes, sizeof bytes, 0);
    if (count <= 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(bytes, static_cast<std::size_t>(count));
    return true;
}

std::optional<std::string> RawHttpClient::readAnswer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const std::size_t headEnd = buffer_.find(kHeadEnd);
        if (headEnd != std::string::npos) {
            // A head of 40 bytes with Content-Length 5 makes 40 + 4 + 5 = 49 bytes; whatever
            // follows them stays in buffer_ for the next call.
            const std::size_t size = headEnd + kHeadEnd.size() + contentLength(buffer_.substr(0, headEnd));
            if (buffer_.size() >= size) {
                std::string answer = buffer_.substr(0, size);
                buffer_.erase(0, size);
                return answer;
            }
        }
        if (!readSome(deadline)) return std::nullopt;
    }
}

bool RawHttpClient::waitClosed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (readSome(deadline)) {
    }
    return ended_;
}

bool RawHttpClient::readable() const {
    pollfd poller{socket_, POLLIN, 0};
    return !buffer_.empty() || ::poll(&poller, 1, 0) > 0;
}

std::string getRequest(std::string_view target, std::string_view extraHeaders) {
    // Each extra header must bring its own line break, as the last one here ends the head.
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extraHeaders) + "\r\n";
}

int statusOf(const std::optional<std::string>& answer) {
    // The prefix's 9 characters and the 3 digits of the status make 12.
    if (!answer || answer->size() < 12 || !answer->starts_with("HTTP/1.1 ")) return 0;
    return std::stoi(answer->substr(9, 3));
}

std::string bodyOf(const std::optional<std::string>& answer) {
    if (!answer) return "";
    const std::size_t headEnd = answer->find(kHeadEnd);
    return headEnd == std::string::npos ? "" : answer->substr(headEnd + kHeadEnd.size());
}

} // namespace servertest
