#pragma once
// HttpClient: GET/POST/PUT/DELETE requests sent through libcurl on one worker thread, one at a time in
// the order they were sent, each answer delivered as a closure on the main-thread queue. libcurl is
// opened when the first client is made (the process-wide one: by the first request); without it every
// request fails as no-connection, with the loader's reason as its error.
//
// What it does not do: follow redirects, keep cookies, retry, run requests side by side, or speak any
// protocol but http and https. A 404 or a 500 is a succeeded request with that status; `succeeded` is
// false only when no whole answer came (refused, broken off, timed out, too slow, answer too large,
// bad request line), and `failure` says which.
// Shutting down (destruction, or shutdown()) stops the worker at once, even mid-transfer; requests not
// yet answered and answers not yet run are dropped, their callbacks never called.
// Trace: every send emits "http" {method, address}; the address loses its query string, fragment and
// any "user:password@", the parts where a secret could ride. The body is never traced.
// Threads: send, setTimeouts and shutdown from the main thread; callbacks run on the main thread,
// inside the queue's drain. The worker touches only its own copy of each request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue;
class Settings;

// The game's numbering of methods (GET 0, POST 1, PUT 2, DELETE 3).
enum class HttpMethod { Get = 0, Post = 1, Put = 2, Delete = 3 };

const char* httpMethodName(HttpMethod method);

// One request as the game builds it.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;                  // full address, query string included for GET
    std::vector<std::string> headers; // lines "Name: value"; a line with CR or LF fails the request
    std::string body;                 // sent for POST, PUT and DELETE; may hold any bytes
};

// Why a request got no usable answer.
enum class HttpFailure {
    None,
    BadRequest,   // refused before sending: a header line with a line break, a scheme not http(s)
    NoConnection, // the name did not resolve, or the connection was refused or timed out
    TimedOut,     // the whole exchange took longer than the total time-out
    TooSlow,      // the answer came slower than the low-speed limit for its whole period
    TooLarge,     // the answer's body is over kMaxBodyBytes (its status is kept)
    BrokenOff,    // anything else: the connection broke, the answer was not HTTP, ...
};
// "bad-request", "no-connection", "timed-out", "too-slow", "too-large", "broken-off"; "" for None.
const char* httpFailureName(HttpFailure failure);

// What came back for one request, or why nothing did.
struct HttpResponse {
    bool succeeded = false; // an answer arrived whole, whatever its status
    long status = 0;        // HTTP status code; 0 when no status line came (even an answer cut off keeps it)
    std::string body;
    std::string error; // why no answer came, in words; empty when succeeded
    HttpFailure failure = HttpFailure::None;
};

// Time limits of one request: connecting, the whole exchange from start to last byte, and the
// slowest transfer tolerated (a request moving fewer than lowSpeedBytesPerSecond for lowSpeedTime
// fails), so that a peer dripping its answer cannot hold the game's busy indicator up to the total.
struct HttpTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{30'000};
    std::chrono::seconds lowSpeedTime{5};
    long lowSpeedBytesPerSecond = 100;

    // Keys "http_connect_timeout_ms" and "http_timeout_ms"; a missing or non-positive value keeps the
    // default.
    static HttpTimeouts fromSettings(const Settings& settings);
};

// The program's HTTP client: a request queue and the worker that performs it.
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024; // a larger answer fails the request

    // The process-wide client, delivering through the director's queue; stopped at process exit.
    static HttpClient& getInstance();

    explicit HttpClient(MainThreadQueue& queue, HttpTimeouts timeouts = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request, Callback callback);
    // Applies to requests that have not started yet.
    void setTimeouts(HttpTimeouts timeouts);
    HttpTimeouts getTimeouts() const;
    // Stops the worker and drops everything pending; send() afterwards drops the request. Idempotent.
    void shutdown();

    // The address as traced: scheme, host, port and path only.
    static std::string traceAddress(const std::string& url);

private:
    struct Job {
        HttpRequest request;
        Callback callback;
        HttpTimeouts timeouts;
    };
    struct MultiHandle;

    void run();
    HttpResponse perform(const Job& job);

    MainThreadQueue& queue_;
    // Read by closures waiting in the queue: false once shut down, so their callbacks are skipped.
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> stopping_{false};
    // Made before the worker starts (null when libcurl cannot be used) and freed once it has ended;
    // shutdown() wakes it from the main thread.
    std::unique_ptr<MultiHandle> multi_;

    mutable std::mutex mutex_; // guards jobs_ and timeouts_
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    HttpTimeouts timeouts_;
    std::thread worker_; // started last, joined by shutdown()
};

} // namespace engine
