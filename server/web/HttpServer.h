#pragma once
// HttpServer: a small HTTP/1.1 server for the web API on a standalone Asio loop of its own — not the
// game server's, which never waits on the web. The loop thread only reads, parses (HttpRequestParser),
// times and writes; a whole request goes to a handler on a small pool of worker threads, so a slow
// handler (an Argon2id hash: tens of ms and 64 MiB) never holds up reading the other connections, and
// the handler's answer is posted back onto the loop to be written.
//
// Every connection is bounded, so slow or hostile peers cost little and end soon:
//   - a request must arrive whole within requestTime of its first byte (else 408, and closed);
//   - a connection with no request under way is closed after idleTime (a new one too: a silent peer);
//   - an answer must be taken by the peer within writeTime;
//   - at most maxConnections are open: a new one closes the one idle longest, or is refused when
//     every one is busy with a request;
//   - the head, header count and body are capped by the parser; one request at a time a connection
//     (pipelined ones wait in the socket), so memory is at most maxConnections times one request.
// A refused request gets its status and "Connection: close"; the socket then half-closes and reads on
// for at most lingerTime (a bounded discard), so the peer, maybe still sending, gets the answer before
// the close. Keep-alive follows HTTP/1.1 (and "Connection: keep-alive" from HTTP/1.0).
//
// The port is opened with SO_REUSEADDR and never SO_REUSEPORT: a second server on it fails to start.
//
// Threads: routes are added before listen(); listen() and stop() on the owner's thread; handlers run
// on the worker threads, any number at once (what they share must be thread-safe); everything else on
// the loop's thread.

#include "server/web/HttpMessage.h"
#include "server/web/HttpRequestParser.h"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace server {

// The web API's HTTP transport: listening, connections, limits, and handlers on worker threads.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Told of every answer: the route's path ("other" for none), the status and the handler's time in
    // seconds. Called on the worker and loop threads; set before listen().
    using Observer = std::function<void(std::string_view path, int status, double seconds)>;

    struct Limits {
        std::size_t maxConnections = 512;
        std::chrono::milliseconds requestTime{5000}; // from a request's first byte to its last
        std::chrono::milliseconds idleTime{5000};    // open with no request under way
        std::chrono::milliseconds writeTime{5000};   // for the peer to take an answer
        std::chrono::milliseconds lingerTime{1000};  // reading on after a refusal, before the close
        HttpRequestParser::Limits request{};
        std::size_t workers = 4;
    };

    explicit HttpServer(Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes by method and exact path. A HEAD request is answered by the GET route, without its body;
    // any other request gets 404, or 501 for a method other than GET, HEAD and POST. A handler that
    // throws answers 500 (logged).
    void Get(std::string path, Handler handler);
    void Post(std::string path, Handler handler);
    void observe(Observer observer);

    // Binds `host`:`port` (0: chosen by the system) and starts the loop. Returns the bound port, or -1
    // with `reason` saying why ("in use", "not an IP address", or the system's own words).
    int listen(const std::string& host, int port, std::string& reason);
    // Closes the port and every connection, lets handlers under way finish (their answers are
    // dropped), and joins the threads. Idempotent.
    void stop();

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void accept();
    void admit(asio::ip::tcp::socket socket);
    bool closeLongestIdle();
    void read(const ConnectionPtr& connection);
    void takeBytes(const ConnectionPtr& connection);
    void dispatch(const ConnectionPtr& connection, HttpRequest request);
    void answer(std::uint64_t id, const HttpResponse& response, bool keepAlive, bool withBody);
    void write(const ConnectionPtr& connection, std::string bytes, bool keepAlive);
    void afterAnswer(const ConnectionPtr& connection);
    void linger(const ConnectionPtr& connection);
    void refuse(const ConnectionPtr& connection, int status);
    void becomeIdle(const ConnectionPtr& connection);
    void arm(const ConnectionPtr& connection, std::chrono::milliseconds limit);
    void finish(const ConnectionPtr& connection);

    Limits limits_;
    std::map<std::string, Handler> getRoutes_, postRoutes_;
    Observer observer_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    asio::steady_timer acceptPause_{io_};
    std::map<std::uint64_t, ConnectionPtr> connections_; // by id; loop thread only
    std::uint64_t nextId_ = 1;
    std::atomic<bool> stopping_{false};
    asio::thread_pool workers_; // after io_: its jobs post onto io_
    std::thread loop_;
};

// What a failed bind or listen says to a person: "in use", else the system's words ("permission denied").
std::string listenFailureReason(const std::error_code& error);

} // namespace server
