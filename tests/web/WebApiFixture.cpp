/*
 * Runs a loopback web server on its own thread beside the game, lets a test choose the answers and
 * records what both sides did. Handler threads append each request to one list and the trace
 * listener appends each traced line to another, both under the same mutex. Waiting for requests
 * blocks on a condition variable, while waiting for answers steps frames and counts "http-answer"
 * trace lines. startServer has to come before the boot whose requests it should receive, because
 * it sets the base address.
 */
#include "tests/web/WebApiFixture.h"

#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "net/HttpUtils.h"
#include "scene/MainScene.h"

#include <chrono>

namespace testsupport {

namespace {
using namespace std::chrono_literals;
constexpr auto kAnswerLimit = 30s; // how long a test waits for the game to handle an answer
constexpr auto kHoldLimit = 40s;  // a held request's own bound, should a test never release it
constexpr auto kServerStartLimit = 30s;
} // namespace

void WebApiFixture::SetUp() {
    GameFixture::SetUp();
    engine::Trace::setListener([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        trace_.push_back(line);
    });
}

void WebApiFixture::TearDown() {
    GameFixture::TearDown(); // the main scene ends: an answer still on its way is dropped
    // The listener captures this, so it must be gone before the fixture is; removing it after the
    // game's teardown still records the lines traced there.
    engine::Trace::setListener(nullptr);
    GameConfig::apiBaseUrl.clear();
    if (!server_) return;
    // A handler still held would delay the join below until kHoldLimit runs out.
    releaseHeldRequests();
    // stop() only takes effect once the accept loop has started.
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    server_->stop();
    serverThread_.join();
}

void WebApiFixture::startServer(std::unique_ptr<httplib::Server> server) {
    server_ = std::move(server);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        record(request, response);
    };
    server_->Get(HttpUtils::kClientPath, handler);
    for (const char* path : {HttpUtils::kLoginPath, HttpUtils::kSignUpPath, HttpUtils::kPurchaseRequestPath,
                             HttpUtils::kPurchaseConfirmPath})
        server_->Post(path, handler);
    // One request a connection: the client keeps idle connections open, and stop() would wait for them.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // The socket already listens: connections wait in its backlog until the accept loop runs.
    serverThread_ = std::thread([this] { server_->listen_after_bind(); });
    GameConfig::apiBaseUrl = baseAddress();
}

void WebApiFixture::record(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    requests_.push_back({request.method, request.target, request.body, request.get_header_value("signature")});
    arrived_.notify_all();
    response.status = status_; // the answer as it was set when the request arrived
    response.set_content(body_, "application/json");
    // Waiting gives up the mutex, so the test can set the next answer and other requests can be
    // recorded meanwhile. This response is already filled, so a later answerWith does not change
    // it.
    released_.wait_for(lock, kHoldLimit, [this] { return !holding_; });
}

std::string WebApiFixture::baseAddress() const {
    const bool tls = dynamic_cast<const httplib::SSLServer*>(server_.get()) != nullptr;
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void WebApiFixture::answerWith(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

void WebApiFixture::holdRequests() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void WebApiFixture::releaseHeldRequests() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    // Notified after unlocking, so a woken handler does not run straight into a mutex that is
    // still taken.
    released_.notify_all();
}

bool WebApiFixture::waitForRequests(std::size_t total) {
    std::unique_lock lock(mutex_);
    // The total includes earlier requests: after start-up's one discovery, the next request is
    // number 2. If the total is already reached, this returns at once.
    return arrived_.wait_for(lock, kAnswerLimit, [&] { return requests_.size() >= total; });
}

bool WebApiFixture::waitForAnswers(int total) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    auto& queue = director().getMainThreadQueue();
    while (count("\"event\":\"http-answer\"") < total) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        // Sleeps until work is queued for the main thread or the time left is over; the step then
        // runs that work.
        queue.waitForPending(left);
        step();
    }
    step();
    return true;
}

bool WebApiFixture::pingAndWait() {
    // Counted before the ping, so its answer cannot slip into the starting number.
    const int before = count("\"event\":\"http-answer\"");
    mainScene().pingServer();
    return waitForAnswers(before + 1);
}

std::vector<std::string> WebApiFixture::targetsSeen() {
    std::vector<std::string> targets;
    for (const SeenRequest& request : requestsSeen())
        targets.push_back(request.target);
    return targets;
}

std::vector<WebApiFixture::SeenRequest> WebApiFixture::requestsSeen() {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> WebApiFixture::linesWith(const std::string& fragment) {
    // The mutex is not recursive, so neither this nor count() may be called with it held.
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& line : trace_)
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

int WebApiFixture::count(const std::string& fragment) {
    return static_cast<int>(linesWith(fragment).size());
}

std::string WebApiFixture::toastOf(const char* key) {
    // The closing quote keeps a longer text with the same beginning from matching.
    return "\"event\":\"toast\",\"text\":\"" + LanguageManager::getString(key) + "\"";
}

} // namespace testsupport
