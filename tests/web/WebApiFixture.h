#pragma once
// WebApiFixture: the whole game booted headless against a web API on loopback, whose answers the
// test sets. The server runs on its own thread (cpp-httplib); the game's answers are awaited by
// stepping frames, never by sleeping.
//
//   class MyHttpTest : public WebApiFixture {};
//   TEST_F(MyHttpTest, Discovery) {
//       startServer();                          // plain HTTP; the game's --api points at it
//       answerWith(200, R"({"accessable":false,"reason":"soon"})");
//       boot();                                 // start-up sends the discovery request
//       ASSERT_TRUE(waitForAnswers(1));         // the answer and the work it posted have run
//       EXPECT_EQ(mainScene()._alertText, "soon");
//   }
//
// Every path of the web API is served (discovery and the leaderboard by GET, the account and purchase
// paths by POST), all with the one answer the test has set last.
//
// Main thread, except the server's handlers (guarded by mutex_).

#include "tests/support/GameFixture.h"

#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The game and a loopback web API whose answers the test sets.
class WebApiFixture : public testsupport::GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // One request as the server saw it.
    struct SeenRequest {
        std::string method;
        std::string target; // path and query
        std::string body;
        std::string signature; // the "signature" header, "" when there was none
    };

    // Serves every web API path with the current answer and points the game's web API at the server.
    // Pass an HTTPS server to test TLS; the default is plain HTTP.
    void startServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>());
    void answerWith(int status, std::string body);
    // Holds every request in its handler (its answer already taken) until releaseHeldRequests() or the
    // fixture's end.
    void holdRequests();
    void releaseHeldRequests();
    // Waits until the server has seen `total` requests since SetUp; false after the time limit.
    bool waitForRequests(std::size_t total);

    // Steps frames until the game has handled `total` web answers since SetUp, then one frame more
    // for the toast and busy-indicator work the answer posts. False after the time limit.
    bool waitForAnswers(int total);
    // Asks for discovery again and waits for its answer.
    bool pingAndWait();

    std::string baseAddress() const;
    int port() const { return port_; }
    // The request targets (path and query) the server saw, in order.
    std::vector<std::string> targetsSeen();
    std::vector<SeenRequest> requestsSeen();

    // Trace lines seen since SetUp containing `fragment`.
    int count(const std::string& fragment);
    std::vector<std::string> linesWith(const std::string& fragment);
    // The fragment of a trace line of the toast with the text of `key`.
    static std::string toastOf(const char* key);

private:
    void record(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread serverThread_;
    int port_ = 0;

    std::mutex mutex_; // guards the members below, shared with the server's handler threads
    std::condition_variable released_;
    std::condition_variable arrived_; // a request was recorded
    int status_ = 200;
    std::string body_;
    bool holding_ = false;
    std::vector<SeenRequest> requests_;
    std::vector<std::string> trace_;
};

} // namespace testsupport
