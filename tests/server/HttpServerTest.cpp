// The web transport over real loopback sockets: answers and keep-alive, handlers off the loop, the
// time limits, the cap on connections, a refusal that reaches a peer still sending, and the port
// held by one server only. The limits are shortened here so the deadlines come quickly; every wait
// is on an answer or a close, with a time limit.

#include "server/web/HttpServer.h"
#include "tests/server/RawHttpClient.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using servertest::bodyOf;
using servertest::getRequest;
using servertest::RawHttpClient;
using servertest::statusOf;

// Holds the handlers that pass it until the test opens it.
class Gate {
public:
    // Counts itself in before it waits, so waitEntered() can see a handler that is still held.
    // Both sides wait on the same condition variable with different conditions, hence notify_all.
    void pass() {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // False when the time limit passes first. The count never goes down, so it is of all handlers
    // that came in so far, not of those waiting now.
    bool waitEntered(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, RawHttpClient::kLimit, [&] { return entered_ >= count; });
    }
    // Once open the gate stays open, and handlers that reach it later pass straight through.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
};

class HttpServerTest : public ::testing::Test {
protected:
    // Registers the routes, then listens on port 0 so that the system picks a free port and tests
    // do not collide. A failed ASSERT returns from this function only, not from the test that
    // called it.
    void start(server::HttpServer::Limits limits = {}) {
        server = std::make_unique<server::HttpServer>(limits);
        // Puts method, path, peer address and the decoded q into one body, so a single comparison
        // checks them all.
        server->Get("/echo", [](const server::HttpRequest& request, server::HttpResponse& response) {
            response.set_content(request.method + " " + request.path + " " + request.remote_addr + " " +
                                     request.get_param_value("q"),
                                 "text/plain");
        });
        server->Post("/echo", [](const server::HttpRequest& request, server::HttpResponse& response) {
            response.set_content(request.body, "text/plain");
        });
        server->Get("/hold", [this](const server::HttpRequest&, server::HttpResponse& response) {
            gate.pass();
            response.set_content("held", "text/plain");
        });
        server->Get("/throw", [](const server::HttpRequest&, server::HttpResponse&) {
            throw std::runtime_error("the store failed");
        });
        std::string reason;
        port = server->listen("127.0.0.1", 0, reason);
        ASSERT_GT(port, 0) << reason;
    }
    void TearDown() override {
        // The gate opens before the server stops: a test that ended early may have left a handler
        // waiting, and nobody else would release it.
        gate.open();
        if (server) server->stop();
    }

    // A connection that has had one answer, so the server holds it idle.
    std::unique_ptr<RawHttpClient> idleClient() {
        auto client = std::make_unique<RawHttpClient>(port);
        // EXPECT rather than ASSERT, as gtest's ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(client->send(getRequest("/echo")));
        EXPECT_EQ(statusOf(client->readAnswer()), 200);
        return client;
    }

    // Declared before the server and so destroyed after it, because the /hold handler uses the
    // gate.
    Gate gate;
    std::unique_ptr<server::HttpServer> server;
    int port = 0;
};

TEST_F(HttpServerTest, AnswersOneConnectionsRequestsInTheirOrder) {
    start();
    RawHttpClient client(port);
    ASSERT_TRUE(client.send(getRequest("/echo?q=a%2Bb")));
    const auto first = client.readAnswer();
    EXPECT_EQ(statusOf(first), 200);
    EXPECT_EQ(bodyOf(first), "GET /echo 127.0.0.1 a+b");
    EXPECT_NE(first->find("Content-Type: text/plain\r\n"), std::string::npos) << *first;
    EXPECT_NE(first->find("Connection: keep-alive\r\n"), std::string::npos) << *first;
    // Two requests in one write, then the status of each route's refusal, all on the same connection.
    ASSERT_TRUE(client.send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc" + getRequest("/echo?q=2")));
    EXPECT_EQ(bodyOf(client.readAnswer()), "abc");
    EXPECT_EQ(bodyOf(client.readAnswer()), "GET /echo 127.0.0.1 2");
    // A known path with the wrong method is 404, like an unknown path, while a method the server
    // does not handle is 501. A handler that throws gives 500. None of these may close the
    // connection, since the next request goes out on it.
    const std::pair<std::string, int> refusals[] = {
        {getRequest("/nowhere"), 404},
        {"POST /hold HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n", 404},
        {"PUT /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\n\r\nx", 501},
        {getRequest("/throw"), 500},
    };
    for (const auto& [request, status] : refusals) {
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(statusOf(client.readAnswer()), status) << request;
    }
    ASSERT_TRUE(client.send("HEAD /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.unread(), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
                               "Connection: close\r\n\r\n")
        << "HEAD: the length, no body, and the close asked for";
}

TEST_F(HttpServerTest, AHandlerThatWaitsHoldsUpNoOtherConnection) {
    start();
    RawHttpClient held(port), other(port);
    ASSERT_TRUE(held.send(getRequest("/hold")));
    // Without this wait the other request could be answered before the first handler had even
    // started, and the test would prove nothing.
    ASSERT_TRUE(gate.waitEntered(1));
    ASSERT_TRUE(other.send(getRequest("/echo")));
    EXPECT_EQ(statusOf(other.readAnswer()), 200) << "answered while the first handler waits";
    gate.open();
    EXPECT_EQ(bodyOf(held.readAnswer()), "held");
}

TEST_F(HttpServerTest, SlowSilentAndIdlePeersAreClosedByTheirDeadlines) {
    server::HttpServer::Limits limits;
    // The time is for the whole request, so the lines below, about 20 ms apart, must not extend
    // it. 200 rounds last some 4 s, far beyond the 300 ms.
    limits.requestTime = 300ms;
    limits.idleTime = 300ms;
    start(limits);
    // One header line after another, each before the deadline would pass if each line moved it.
    RawHttpClient trickle(port);
    ASSERT_TRUE(trickle.send("GET /echo HTTP/1.1\r\nHost: a\r\n"));
    std::optional<std::string> answer;
    for (int line = 0; line < 200 && !answer; ++line) {
        // The result is ignored because the server may close the connection between two lines.
        trickle.send("X-Line: " + std::to_string(line) + "\r\n");
        answer = trickle.readAnswer(20ms);
    }
    EXPECT_EQ(statusOf(answer), 408);
    EXPECT_NE(answer.value_or("").find("Connection: close"), std::string::npos);
    EXPECT_TRUE(trickle.waitClosed());

    RawHttpClient silent(port);
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_EQ(silent.unread(), "") << "a peer that never sent is closed without an answer";
    const auto kept = idleClient();
    EXPECT_TRUE(kept->waitClosed());
    EXPECT_EQ(kept->unread(), "");
}

TEST_F(HttpServerTest, ANewConnectionClosesTheLongestIdleOneAndNeverABusyOne) {
    server::HttpServer::Limits limits;
    // The oldest and the busy connection fill both places. By the time the newest arrives, the
    // busy one is older than the newer one, so a choice by age alone would close the wrong
    // connection.
    limits.maxConnections = 2;
    limits.idleTime = 10min; // only making room closes an idle connection here
    start(limits);
    const auto oldest = idleClient();
    RawHttpClient busy(port);
    ASSERT_TRUE(busy.send(getRequest("/hold")));
    ASSERT_TRUE(gate.waitEntered(1));
    auto newer = idleClient(); // takes the oldest one's place
    EXPECT_TRUE(oldest->waitClosed());
    const auto newest = idleClient(); // and this one the newer one's
    EXPECT_TRUE(newer->waitClosed());
    gate.open();
    EXPECT_EQ(bodyOf(busy.readAnswer()), "held") << "the busy connection was kept";
    ASSERT_TRUE(newest->send(getRequest("/echo")));
    EXPECT_EQ(statusOf(newest->readAnswer()), 200);
}

TEST_F(HttpServerTest, ANewConnectionIsRefusedWhenEveryOneIsBusy) {
    server::HttpServer::Limits limits;
    limits.maxConnections = 1;
    limits.idleTime = 10min;
    start(limits);
    RawHttpClient busy(port);
    ASSERT_TRUE(busy.send(getRequest("/hold")));
    ASSERT_TRUE(gate.waitEntered(1));
    RawHttpClient refused(port);
    // Not asserted: the server may already have closed the connection, and then the send can fail.
    refused.send(getRequest("/echo"));
    EXPECT_EQ(statusOf(refused.readAnswer()), 0) << "closed unanswered";
    gate.open();
    EXPECT_EQ(bodyOf(busy.readAnswer()), "held");
}

TEST_F(HttpServerTest, EndlessHeadersAreCutAtTheHeadLimitWith431) {
    start();
    RawHttpClient client(port);
    ASSERT_TRUE(client.send("GET /echo HTTP/1.1\r\nHost: a\r\n"));
    // Each line is 10 + 100 + 2 = 112 bytes, so a block is 37 lines, 4144 bytes, sent again and
    // again.
    std::string lines;
    while (lines.size() < 4096) lines += "X-Filler: " + std::string(100, 'f') + "\r\n";
    // The peer goes on sending (up to 1 MiB) until something comes back.
    for (std::size_t sent = 0; sent < (1u << 20) && !client.readable() && client.send(lines);) sent += lines.size();
    // The 431 has to arrive although the peer was still sending. With TCP, closing a socket that
    // holds unread bytes can reset the connection and lose an answer already sent.
    const auto answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), 431);
    EXPECT_NE(answer.value_or("").find("Connection: close"), std::string::npos);
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(HttpServerTest, APortIsHeldByOneServerOnly) {
    start();
    // This server needs no routes, as both attempts to listen must fail with -1 and a reason.
    server::HttpServer second({});
    std::string reason;
    EXPECT_EQ(second.listen("127.0.0.1", port, reason), -1);
    EXPECT_EQ(reason, "in use");
    // Port 0 rules out a port conflict, so the refusal can come only from the address: a host name
    // is not looked up.
    EXPECT_EQ(second.listen("localhost", 0, reason), -1);
    EXPECT_EQ(reason, "not an IP address");
    RawHttpClient client(port);
    ASSERT_TRUE(client.send(getRequest("/echo")));
    EXPECT_EQ(statusOf(client.readAnswer()), 200) << "the first server still serves its port";
}

} // namespace
