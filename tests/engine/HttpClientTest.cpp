// The HTTP client against a real HTTP server on loopback: every method with headers and body, error
// statuses, a refused connection, a time-out, delivery order on the main thread, and shutdown.

#include "engine/http/HttpClient.h"

#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTimeouts;

constexpr auto kDeliveryLimit = 5s;     // how long a test waits for an answer before it fails
constexpr auto kSlowHandlerLimit = 10s; // the slow routes' own bound, should a test never release them
constexpr auto kDripInterval = 100ms;   // the dripping route's pace: 10 bytes a second

// Each answer of /echo lists what the server saw, one item a line.
std::string echoOf(const httplib::Request& request) {
    return request.method + "\n" + request.get_header_value("X-Token") + "\n" + request.get_param_value("q") +
           "\n" + request.body;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto echo = [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(echoOf(request), "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Put("/echo", echo);
        server_.Delete("/echo", echo);
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("boom", "text/plain");
        });
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'h'), "text/plain");
        });
        // One byte every kDripInterval: far below any low-speed limit, and done only after kSlowHandlerLimit.
        server_.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                const auto end = std::chrono::steady_clock::now() + kSlowHandlerLimit;
                std::unique_lock lock(slowMutex_);
                while (!slowReleased_ && std::chrono::steady_clock::now() < end) {
                    if (!sink.write("d", 1)) return false; // the client has gone
                    slowCondition_.wait_for(lock, kDripInterval, [this] { return slowReleased_; });
                }
                sink.done();
                return true;
            });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(slowMutex_);
            slowCondition_.wait_for(lock, kSlowHandlerLimit, [this] { return slowReleased_; });
            response.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The socket already listens: connections wait in its backlog until the accept loop runs.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    void TearDown() override {
        client_.shutdown();
        {
            std::lock_guard lock(slowMutex_);
            slowReleased_ = true;
        }
        slowCondition_.notify_all();
        // stop() only takes effect once the accept loop has started.
        const auto deadline = std::chrono::steady_clock::now() + kDeliveryLimit;
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        server_.stop();
        serverThread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void send(HttpRequest request) {
        client_.send(std::move(request), [this](const HttpResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), testThread_);
            answers_.push_back(response);
        });
    }
    void get(const std::string& path) { send({HttpMethod::Get, url(path), {}, {}}); }

    // Drains the queue the way the director does until `count` answers have run or the limit passes.
    bool waitForAnswers(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kDeliveryLimit;
        while (answers_.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) return false;
            if (queue_.waitForPending(left)) queue_.runPending();
        }
        return true;
    }

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    std::mutex slowMutex_;
    std::condition_variable slowCondition_;
    bool slowReleased_ = false; // guarded by slowMutex_

    engine::MainThreadQueue queue_;
    HttpClient client_{queue_};
    std::vector<HttpResponse> answers_; // main (test) thread only
    const std::thread::id testThread_ = std::this_thread::get_id();
};

TEST_F(HttpClientTest, EveryMethodCarriesItsHeadersAndBody) {
    const std::string binaryBody("name=miner&pass=a\0b", 19);
    struct Case {
        HttpRequest request;
        std::string echoed;
    };
    const Case cases[] = {
        {{HttpMethod::Get, url("/echo?q=top"), {"X-Token: abc"}, {}}, "GET\nabc\ntop\n"},
        {{HttpMethod::Post, url("/echo"), {"X-Token: p", "X-Other: 1"}, binaryBody},
         "POST\np\n\n" + binaryBody},
        {{HttpMethod::Put, url("/echo"), {}, "coins=5"}, "PUT\n\n\ncoins=5"},
        {{HttpMethod::Delete, url("/echo"), {"X-Token: d"}, {}}, "DELETE\nd\n\n"},
    };
    for (const auto& c : cases)
        send(c.request);
    ASSERT_TRUE(waitForAnswers(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(httpMethodName(cases[i].request.method));
        EXPECT_TRUE(answers_[i].succeeded) << answers_[i].error;
        EXPECT_EQ(answers_[i].status, 200);
        EXPECT_EQ(answers_[i].body, cases[i].echoed); // in sending order, one at a time
        EXPECT_EQ(answers_[i].error, "");
    }
}

// An error status is an answer like any other; only a missing answer fails the request.
TEST_F(HttpClientTest, ErrorStatusesAreAnswers) {
    get("/nowhere");
    get("/fail");
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_TRUE(answers_[0].succeeded);
    EXPECT_EQ(answers_[0].status, 404);
    EXPECT_TRUE(answers_[1].succeeded);
    EXPECT_EQ(answers_[1].status, 500);
    EXPECT_EQ(answers_[1].body, "boom");
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithAReason) {
    // A bound socket that never listens: its port refuses connections and no one else can take it.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    send({HttpMethod::Get, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", {}, {}});
    const bool answered = waitForAnswers(1);
    ::close(holder);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answers_[0].succeeded);
    EXPECT_EQ(answers_[0].status, 0);
    EXPECT_FALSE(answers_[0].error.empty());
    EXPECT_EQ(answers_[0].failure, engine::HttpFailure::NoConnection);
}

TEST_F(HttpClientTest, AnAnswerSlowerThanTheTotalTimeOutFails) {
    client_.setTimeouts({1000ms, 200ms});
    get("/slow");
    get("/echo"); // the queue goes on after a time-out
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_FALSE(answers_[0].succeeded);
    EXPECT_EQ(answers_[0].status, 0);
    EXPECT_NE(answers_[0].error.find("timed out"), std::string::npos) << answers_[0].error;
    EXPECT_EQ(answers_[0].failure, engine::HttpFailure::TimedOut);
    EXPECT_TRUE(answers_[1].succeeded);
}

// A peer dripping its answer fails the request once the low-speed period has passed, long before
// the total time-out; the reason says which limit it was.
TEST_F(HttpClientTest, AnAnswerDrippingBelowTheLowSpeedLimitFails) {
    client_.setTimeouts({1000ms, 30s, 1s, 100});
    get("/drip");
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_FALSE(answers_[0].succeeded);
    EXPECT_EQ(answers_[0].failure, engine::HttpFailure::TooSlow) << answers_[0].error;
    EXPECT_EQ(answers_[0].status, 200); // the status line came, the body too slowly
    EXPECT_EQ(answers_[0].body, "");
}

TEST_F(HttpClientTest, BadRequestsAndOversizedAnswersFailWithoutSending) {
    send({HttpMethod::Get, url("/echo"), {"X-Token: a\r\nX-Injected: 1"}, {}});
    send({HttpMethod::Get, "file:///etc/passwd", {}, {}});
    get("/huge");
    ASSERT_TRUE(waitForAnswers(3));
    for (const auto& answer : answers_) {
        EXPECT_FALSE(answer.succeeded);
        EXPECT_EQ(answer.body, "");
        EXPECT_FALSE(answer.error.empty());
    }
    EXPECT_NE(answers_[2].error.find("larger"), std::string::npos) << answers_[2].error;
    const engine::HttpFailure failures[] = {engine::HttpFailure::BadRequest, engine::HttpFailure::BadRequest,
                                            engine::HttpFailure::TooLarge};
    for (std::size_t i = 0; i < std::size(failures); ++i)
        EXPECT_EQ(answers_[i].failure, failures[i]) << i;
    EXPECT_EQ(answers_[2].status, 200);
}

// Neither a request still queued nor an answer already posted reaches its callback after shutdown.
TEST_F(HttpClientTest, ShutdownDropsEverythingPending) {
    get("/echo");
    ASSERT_TRUE(queue_.waitForPending(kDeliveryLimit)); // the first answer is posted, not yet run
    get("/slow");                                       // in flight when the client stops
    get("/echo");                                       // still queued
    client_.shutdown();
    get("/echo"); // after shutdown: dropped
    queue_.runPending();
    EXPECT_TRUE(answers_.empty());
    EXPECT_TRUE(queue_.empty());
}

TEST_F(HttpClientTest, TheTraceNamesMethodAndAddressButNoSecret) {
    std::vector<std::string> lines;
    engine::Trace::setListener([&lines](const std::string& line) { lines.push_back(line); });
    send({HttpMethod::Post, url("/echo?signature=tok"), {"X-Token: hidden-token"}, "pass=hunter2"});
    engine::Trace::setListener(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("event":"http","method":"POST","address":")" + url("/echo") + "\"}"),
              std::string::npos)
        << lines[0];
    for (const char* secret : {"tok", "hidden-token", "hunter2"})
        EXPECT_EQ(lines[0].find(secret), std::string::npos);
}

TEST(HttpClientAddressTest, TheTracedAddressKeepsSchemeHostPortAndPathOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://api.test/v1/client/?version=1", "http://api.test/v1/client/"},
        {"https://user:pw@api.test:8443/v1/id/login/#top", "https://api.test:8443/v1/id/login/"},
        {"http://api.test", "http://api.test"},
        {"http://api.test/a@b/c", "http://api.test/a@b/c"}, // an @ in the path is no password
        {"", ""},
    };
    for (const auto& [url, traced] : cases)
        EXPECT_EQ(HttpClient::traceAddress(url), traced) << url;
}

TEST(HttpClientAddressTest, TimeOutsComeFromSettingsWithDefaults) {
    engine::Settings settings; // memory only
    EXPECT_EQ(HttpTimeouts::fromSettings(settings).connect, 10s);
    EXPECT_EQ(HttpTimeouts::fromSettings(settings).total, 30s);
    settings.setIntegerForKey("http_connect_timeout_ms", 1500);
    settings.setIntegerForKey("http_timeout_ms", -4); // nonsense keeps the default
    EXPECT_EQ(HttpTimeouts::fromSettings(settings).connect, 1500ms);
    EXPECT_EQ(HttpTimeouts::fromSettings(settings).total, 30s);
}

} // namespace
