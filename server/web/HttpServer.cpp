#include "server/web/HttpServer.h"

#include "server/Log.h"

#include <array>
#include <cctype>

namespace server {

namespace {
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBytes = 4096;          // one read; also what a parsed request may leave over
constexpr std::size_t kMaxLingerBytes = 64 * 1024; // read and dropped after a refusal, at most
constexpr std::chrono::milliseconds kAcceptPause{100}; // before accepting again when accept fails
constexpr int kNotFound = 404;
constexpr int kTimedOut = 408;
constexpr int kServerError = 500;
constexpr int kNotImplemented = 501;

// What a connection is doing; the deadline armed for it is the one its phase allows.
//
//   phase      event                                        next
//   Idle       bytes come                                   Reading (requestTime from now)
//   Idle       idleTime passes                              closed
//   Reading    the request is whole                         Handling (no deadline: the server's time)
//   Reading    the request is refused, or requestTime ends  Writing (the refusal), then Lingering
//   Handling   the handler's answer comes back              Writing (writeTime)
//   Writing    written, keep-alive                          Idle, or Reading with the bytes left over
//   Writing    written, close                               Lingering (lingerTime)
//   Writing    writeTime passes                             closed
//   Lingering  the peer's end, lingerTime, or too many bytes closed
enum class Phase { Idle, Reading, Handling, Writing, Lingering };

bool knownMethod(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "POST";
}
} // namespace

struct HttpServer::Connection {
    Connection(asio::ip::tcp::socket openSocket, std::uint64_t connectionId, HttpRequestParser::Limits limits)
        : socket(std::move(openSocket)), timer(socket.get_executor()), id(connectionId), parser(limits) {}

    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    std::uint64_t id;
    HttpRequestParser parser;
    std::string peer;
    Phase phase = Phase::Idle;
    Clock::time_point idleSince;
    bool open = true;       // until finish(): a completion that comes later does nothing
    bool reading = false;   // a read is under way
    bool keepAlive = false; // of the answer being written
    std::array<char, kReadBytes> readBuffer{};
    std::size_t parsed = 0, filled = 0; // readBuffer[parsed, filled) is not yet fed to the parser
    std::size_t discarded = 0;          // bytes dropped since the refusal or the closing answer
    std::string outgoing;
};

HttpServer::HttpServer(Limits limits) : limits_(limits), workers_(limits.workers) {}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::Get(std::string path, Handler handler) {
    getRoutes_[std::move(path)] = std::move(handler);
}

void HttpServer::observe(Observer observer) {
    observer_ = std::move(observer);
}

void HttpServer::Post(std::string path, Handler handler) {
    postRoutes_[std::move(path)] = std::move(handler);
}

std::string listenFailureReason(const std::error_code& error) {
    if (error == asio::error::address_in_use) return "in use";
    std::string reason = error.message();
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

int HttpServer::listen(const std::string& host, int port, std::string& reason) {
    asio::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (error) {
        reason = "not an IP address";
        return -1;
    }
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        reason = listenFailureReason(error);
        asio::error_code ignored;
        acceptor_.close(ignored);
        return -1;
    }
    const int bound = acceptor_.local_endpoint().port();
    accept();
    loop_ = std::thread([this] { io_.run(); });
    return bound;
}

void HttpServer::stop() {
    if (!loop_.joinable()) return;
    stopping_ = true;
    asio::post(io_, [this] {
        asio::error_code ignored;
        acceptor_.close(ignored);
        acceptPause_.cancel();
        const auto open = connections_;
        for (const auto& [id, connection] : open) finish(connection);
    });
    workers_.join(); // jobs not yet begun see stopping_ and do nothing
    loop_.join();    // the loop runs out of work once every socket and timer is closed
}

void HttpServer::accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (stopping_ || error == asio::error::operation_aborted) return;
        if (!error) {
            admit(std::move(socket));
            return accept();
        }
        // Out of descriptors, most likely: make room and try again shortly rather than spin.
        logLine(LogLevel::Debug, "web.accept_failed", "web: cannot accept: " + error.message(), {{"error", error.message()}});
        closeLongestIdle();
        acceptPause_.expires_after(kAcceptPause);
        acceptPause_.async_wait([this](const asio::error_code& waited) {
            if (!waited && !stopping_) accept();
        });
    });
}

void HttpServer::admit(asio::ip::tcp::socket socket) {
    asio::error_code ignored;
    if (connections_.size() >= limits_.maxConnections && !closeLongestIdle()) {
        logLine(LogLevel::Debug, "web.busy", "web: connection refused, every one is busy");
        socket.close(ignored);
        return;
    }
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    const auto peer = socket.remote_endpoint(ignored);
    auto connection = std::make_shared<Connection>(std::move(socket), nextId_++, limits_.request);
    connection->peer = peer.address().to_string();
    connections_.emplace(connection->id, connection);
    becomeIdle(connection);
    read(connection);
}

// The connection that has waited longest with nothing under way (idle, or lingering after its last
// answer) is closed to make room; false when there is none.
bool HttpServer::closeLongestIdle() {
    ConnectionPtr longest;
    for (const auto& [id, connection] : connections_) {
        const bool waiting = connection->phase == Phase::Idle || connection->phase == Phase::Lingering;
        if (waiting && (!longest || connection->idleSince < longest->idleSince)) longest = connection;
    }
    if (!longest) return false;
    logLine(LogLevel::Debug, "web.idle_closed", "web: connection " + std::to_string(longest->id) + " closed for a new one",
            {{"connection", longest->id}});
    finish(longest);
    return true;
}

void HttpServer::read(const ConnectionPtr& connection) {
    if (connection->reading) return;
    connection->reading = true;
    connection->socket.async_read_some(
        asio::buffer(connection->readBuffer), [this, connection](const asio::error_code& error, std::size_t count) {
            connection->reading = false;
            if (!connection->open) return;
            if (error) return finish(connection);
            connection->parsed = 0;
            connection->filled = count;
            if (connection->phase == Phase::Idle || connection->phase == Phase::Reading) return takeBytes(connection);
            // A refusal is being written, or was: what the peer still sends is dropped, within bounds.
            connection->discarded += count;
            if (connection->discarded > kMaxLingerBytes) return finish(connection);
            if (connection->phase == Phase::Lingering) read(connection);
        });
}

// Feeds what was read to the parser: a whole request goes to its handler, a refused one is answered,
// and otherwise the connection reads on.
void HttpServer::takeBytes(const ConnectionPtr& connection) {
    const std::string_view bytes(connection->readBuffer.data() + connection->parsed,
                                 connection->filled - connection->parsed);
    if (bytes.empty()) return read(connection);
    if (connection->phase == Phase::Idle) {
        connection->phase = Phase::Reading;
        arm(connection, limits_.requestTime);
    }
    connection->parsed += connection->parser.feed(bytes);
    switch (connection->parser.state()) {
    case HttpRequestParser::State::Failed:
        return refuse(connection, connection->parser.failure());
    case HttpRequestParser::State::Complete:
        connection->phase = Phase::Handling;
        connection->timer.cancel();
        return dispatch(connection, connection->parser.take());
    default:
        return read(connection);
    }
}

void HttpServer::dispatch(const ConnectionPtr& connection, HttpRequest request) {
    request.remote_addr = connection->peer;
    const bool withBody = request.method != "HEAD";
    const auto& routes = request.method == "POST" ? postRoutes_ : getRoutes_;
    const auto route = knownMethod(request.method) ? routes.find(request.path) : routes.end();
    if (route == routes.end()) {
        HttpResponse missing;
        missing.status = knownMethod(request.method) ? kNotFound : kNotImplemented;
        if (observer_) observer_("other", missing.status, 0.0);
        return answer(connection->id, missing, request.keepAlive, withBody);
    }
    // The routes are not changed after listen(), so the worker may read the handler in place.
    const Handler* handler = &route->second;
    const std::string* path = &route->first;
    asio::post(workers_, [this, id = connection->id, handler, path, withBody, request = std::move(request)] {
        if (stopping_) return;
        const auto start = Clock::now();
        HttpResponse response;
        try {
            (*handler)(request, response);
        } catch (const std::exception& e) {
            logLine(LogLevel::Error, "web.handler_failed", std::string("web: ") + e.what(), {{"error", e.what()}});
            response = HttpResponse{kServerError, {}, {}, {}};
        } catch (...) {
            response = HttpResponse{kServerError, {}, {}, {}};
        }
        if (observer_) observer_(*path, response.status, std::chrono::duration<double>(Clock::now() - start).count());
        asio::post(io_, [this, id, withBody, keepAlive = request.keepAlive, response = std::move(response)] {
            answer(id, response, keepAlive, withBody);
        });
    });
}

// Loop thread. The connection may be gone (the server stopping): the answer is then dropped.
void HttpServer::answer(std::uint64_t id, const HttpResponse& response, bool keepAlive, bool withBody) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    write(found->second, serializeResponse(response, keepAlive, withBody), keepAlive);
}

void HttpServer::write(const ConnectionPtr& connection, std::string bytes, bool keepAlive) {
    connection->phase = Phase::Writing;
    connection->keepAlive = keepAlive;
    connection->outgoing = std::move(bytes);
    arm(connection, limits_.writeTime);
    asio::async_write(connection->socket, asio::buffer(connection->outgoing),
                      [this, connection](const asio::error_code& error, std::size_t) {
                          if (!connection->open) return;
                          if (error) return finish(connection);
                          std::string().swap(connection->outgoing);
                          afterAnswer(connection);
                      });
}

void HttpServer::afterAnswer(const ConnectionPtr& connection) {
    if (!connection->keepAlive) return linger(connection);
    becomeIdle(connection);
    takeBytes(connection); // a pipelined request may already be in the buffer
}

// Half-closes and reads on until the peer ends, so that it can read the last answer even while it is
// still sending; the close then never meets unread bytes (which would reset the connection).
void HttpServer::linger(const ConnectionPtr& connection) {
    connection->phase = Phase::Lingering;
    connection->idleSince = Clock::now();
    asio::error_code ignored;
    connection->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    arm(connection, limits_.lingerTime);
    read(connection);
}

void HttpServer::refuse(const ConnectionPtr& connection, int status) {
    logLine(LogLevel::Debug, "web.refused", "web: connection " + std::to_string(connection->id) + " refused with " +
                                                std::to_string(status),
            {{"connection", connection->id}, {"status", status}});
    HttpResponse refusal;
    refusal.status = status;
    write(connection, serializeResponse(refusal, false), false);
}

void HttpServer::becomeIdle(const ConnectionPtr& connection) {
    connection->phase = Phase::Idle;
    connection->idleSince = Clock::now();
    arm(connection, limits_.idleTime);
}

void HttpServer::arm(const ConnectionPtr& connection, std::chrono::milliseconds limit) {
    connection->timer.expires_after(limit);
    connection->timer.async_wait([this, connection](const asio::error_code& error) {
        // A wait that had already ended when the deadline moved is stale: the new one stands.
        if (error || !connection->open || connection->timer.expiry() > Clock::now()) return;
        switch (connection->phase) {
        case Phase::Reading:
            return refuse(connection, kTimedOut);
        case Phase::Handling:
            return;
        default:
            return finish(connection);
        }
    });
}

void HttpServer::finish(const ConnectionPtr& connection) {
    if (connections_.erase(connection->id) == 0) return;
    connection->open = false;
    asio::error_code ignored;
    connection->socket.close(ignored);
    connection->timer.cancel();
}

} // namespace server
