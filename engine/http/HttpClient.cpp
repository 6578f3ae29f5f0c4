/*
 * Sends web requests through a libcurl that is opened at run time, and hands each answer back
 * through the main-thread queue. send() puts a job in a locked list, and a single worker thread
 * takes jobs out one at a time, runs each transfer to its end and posts the callback. The worker
 * keeps one multi handle for all its transfers, so connections stay open for reuse. shutdown()
 * raises a stop flag that the worker checks between steps, breaks off a running transfer, joins
 * the thread and silences callbacks that are posted but have not run yet.
 */
#include "engine/http/HttpClient.h"

#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <curl/curl.h>

namespace engine {

namespace {

// Upper bound of one wait for socket activity; shutdown wakes the wait at once anyway.
constexpr int kPollLimitMs = 1000;

// The functions of libcurl the client calls, opened when the first client is made (the process-wide
// one by the first request: most runs send none).
struct Curl {
    SharedLibrary library{"libcurl.so.4", "requests to the web API fail as they do without a server"};
    // The pointer types come from curl's own header, so a binding cannot drift from the real
    // signature.
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_info_read) multiInfoRead;

    // Binds every function before asking whether the library is usable. The global set-up has to
    // come before any other curl call, and the single static object of loadCurl() makes it run
    // once per process.
    Curl() {
        library.bind(globalInit, "curl_global_init");
        library.bind(easyInit, "curl_easy_init");
        library.bind(easyCleanup, "curl_easy_cleanup");
        library.bind(easySetopt, "curl_easy_setopt");
        library.bind(easyGetinfo, "curl_easy_getinfo");
        library.bind(easyStrerror, "curl_easy_strerror");
        library.bind(slistAppend, "curl_slist_append");
        library.bind(slistFreeAll, "curl_slist_free_all");
        library.bind(multiInit, "curl_multi_init");
        library.bind(multiCleanup, "curl_multi_cleanup");
        library.bind(multiAddHandle, "curl_multi_add_handle");
        library.bind(multiRemoveHandle, "curl_multi_remove_handle");
        library.bind(multiPerform, "curl_multi_perform");
        library.bind(multiPoll, "curl_multi_poll");
        library.bind(multiWakeup, "curl_multi_wakeup");
        library.bind(multiInfoRead, "curl_multi_info_read");
        library.reportIfUnusable();
        if (library.isUsable()) globalInit(CURL_GLOBAL_DEFAULT);
    }
};

const Curl& loadCurl() {
    static const Curl curl;
    return curl;
}

// A header line goes out as it is given, so a CR or LF inside it would start another header line
// or end the headers early.
bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Shared by perform() and appendBody() for one transfer. The flag is needed because curl reports
// only a write error, which does not tell an answer that is too large from other failures.
struct BodySink {
    std::string* body;
    bool tooLarge = false;
};

// curl calls this for each piece of the answer and goes on only if the returned number equals the
// bytes it offered. A body of exactly kMaxBodyBytes is still accepted; one byte more ends the
// transfer.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (sink->body->size() + bytes > HttpClient::kMaxBodyBytes) {
        sink->tooLarge = true;
        return 0; // makes curl end the transfer with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { loadCurl().easyCleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { loadCurl().slistFreeAll(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// curl copies the text of each line but not the list itself when it is set on a handle, so the
// caller must keep the result until the transfer is over. A name with nothing after its colon, as
// in the last entry, tells curl to leave that header out.
HeaderList buildHeaders(const Curl& curl, const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const auto& line : lines)
        list = curl.slistAppend(list, line.c_str());
    // No "Expect: 100-continue" round trip before large bodies.
    list = curl.slistAppend(list, "Expect:");
    return HeaderList(list);
}

// PUT and DELETE with a body are sent as a POST whose method word is replaced. A DELETE without a
// body returns early, because setting post fields would turn it into a request with a body.
void setMethod(const Curl& curl, CURL* easy, const HttpRequest& request) {
    const auto bodySize = static_cast<curl_off_t>(request.body.size());
    switch (request.method) {
    case HttpMethod::Get:
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    case HttpMethod::Post:
        curl.easySetopt(easy, CURLOPT_POST, 1L);
        break;
    case HttpMethod::Put:
    case HttpMethod::Delete:
        curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, httpMethodName(request.method));
        if (request.method == HttpMethod::Delete && request.body.empty()) return;
        break;
    }
    // The size is given explicitly because a body may hold zero bytes, where curl would otherwise
    // stop counting. The body is not copied, so the request must stay alive and unchanged during
    // the transfer.
    curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
    curl.easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
}

void configure(const Curl& curl, CURL* easy, const HttpRequest& request, const HttpTimeouts& timeouts,
               curl_slist* headers) {
    curl.easySetopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for its time-outs, which does not work well off the main
    // thread. The option call is variadic, so number arguments must really be long (hence 1L and
    // the casts) or curl reads the wrong width.
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Another scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which failureOf() turns into
    // BadRequest.
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytesPerSecond);
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.lowSpeedTime.count()));
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    setMethod(curl, easy, request);
}

// Runs one transfer to its end, or until `stopping` is set (shutdown() also wakes the wait).
CURLcode transfer(const Curl& curl, CURLM* multi, CURL* easy, const std::atomic<bool>& stopping) {
    curl.multiAddHandle(multi, easy);
    // Starts at 1 so that the first pass performs the transfer; curl then overwrites it with the
    // number still running, 0 or 1 here.
    int running = 1;
    while (running > 0 && !stopping) {
        curl.multiPerform(multi, &running);
        if (running > 0) curl.multiPoll(multi, nullptr, 0, kPollLimitMs, nullptr);
    }
    int left = 0;
    // A transfer that was stopped midway has left no message and counts as aborted. The result is
    // copied out before the handle is removed, because removal makes the message invalid.
    const CURLMsg* message = curl.multiInfoRead(multi, &left);
    const CURLcode result =
        message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_ABORTED_BY_CALLBACK;
    curl.multiRemoveHandle(multi, easy);
    return result;
}

// libcurl reports the low-speed limit and the total time-out with the same code; only its text differs.
constexpr std::string_view kTooSlowText = "Operation too slow";

// The size flag goes first: curl's own code for that case is a write error, which would fall to
// BrokenOff.
HttpFailure failureOf(CURLcode result, std::string_view errorText, bool tooLarge) {
    if (tooLarge) return HttpFailure::TooLarge;
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpFailure::BadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        // A connect time-out arrives with this code as well and so counts as TimedOut, not
        // NoConnection. An empty or shorter text does not match the prefix and also gives
        // TimedOut.
        return errorText.substr(0, kTooSlowText.size()) == kTooSlowText ? HttpFailure::TooSlow
                                                                         : HttpFailure::TimedOut;
    default:
        return HttpFailure::BrokenOff;
    }
}

// The answer of a request that could not be sent at all.
HttpResponse unsent(const std::string& why) {
    // Uses the same failure as an unreachable server, so callers need no separate case for a
    // libcurl that cannot be used.
    HttpResponse response;
    response.error = why;
    response.failure = HttpFailure::NoConnection;
    return response;
}

} // namespace

// libcurl's multi handle, with the library it came from.
struct HttpClient::MultiHandle {
    const Curl& curl;
    CURLM* handle;

    explicit MultiHandle(const Curl& loaded) : curl(loaded), handle(loaded.multiInit()) {}
    ~MultiHandle() { curl.multiCleanup(handle); }
};

// The words are sent as they stand for PUT and DELETE, so they must keep the spelling of the HTTP
// methods.
const char* httpMethodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Delete:
        return "DELETE";
    }
    return "GET";
}

const char* httpFailureName(HttpFailure failure) {
    switch (failure) {
    case HttpFailure::None:
        return "";
    case HttpFailure::BadRequest:
        return "bad-request";
    case HttpFailure::NoConnection:
        return "no-connection";
    case HttpFailure::TimedOut:
        return "timed-out";
    case HttpFailure::TooSlow:
        return "too-slow";
    case HttpFailure::TooLarge:
        return "too-large";
    case HttpFailure::BrokenOff:
        return "broken-off";
    }
    return "broken-off";
}

// A value of 0 or below keeps the built-in time-out: 5000 gives five seconds, -1 changes nothing.
// The low-speed limits are not read from the settings.
HttpTimeouts HttpTimeouts::fromSettings(const Settings& settings) {
    HttpTimeouts timeouts;
    const auto read = [&settings](std::string_view key, std::chrono::milliseconds fallback) {
        const std::int32_t ms = settings.getIntegerForKey(key, 0);
        return ms > 0 ? std::chrono::milliseconds(ms) : fallback;
    };
    timeouts.connect = read("http_connect_timeout_ms", timeouts.connect);
    timeouts.total = read("http_timeout_ms", timeouts.total);
    return timeouts;
}

HttpClient& HttpClient::getInstance() {
    // The director is never destroyed, so the client can still refer to its queue while static
    // objects are torn down at exit.
    static HttpClient instance(Director::getInstance().getMainThreadQueue(),
                               HttpTimeouts::fromSettings(Settings::getInstance()));
    return instance;
}

HttpClient::HttpClient(MainThreadQueue& queue, HttpTimeouts timeouts)
    : queue_(queue), alive_(std::make_shared<std::atomic<bool>>(true)), timeouts_(timeouts) {
    // Opened here, on the making thread, and not by the worker: libcurl's global set-up registers the
    // exit handler of its TLS library, and exit handlers and static destructors run in the reverse
    // order of their registration, so the process-wide client must be finished being made after it to
    // close curl's connections (TLS ones too) before that handler tears TLS down.
    const Curl& curl = loadCurl();
    // Without a usable library this stays null, and run() answers each job with the library's
    // error.
    if (curl.library.isUsable()) multi_ = std::make_unique<MultiHandle>(curl);
    // Started last, because the worker reads the members set above at once.
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(HttpRequest request, Callback callback) {
    if (stopping_) return;
    // Traced outside the lock: no lock is held across a call that takes another one.
    Trace::emit("http", {{"method", httpMethodName(request.method)}, {"address", traceAddress(request.url)}});
    std::lock_guard lock(mutex_);
    // Checked again because shutdown() may have come in since the first look. A request refused
    // here is dropped and its callback is not called.
    if (stopping_) return;
    // The job takes a copy of the time-outs, so setTimeouts() affects only requests sent
    // afterwards.
    jobs_.push_back(Job{std::move(request), std::move(callback), timeouts_});
    wake_.notify_one();
}

void HttpClient::setTimeouts(HttpTimeouts timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

HttpTimeouts HttpClient::getTimeouts() const {
    std::lock_guard lock(mutex_);
    return timeouts_;
}

void HttpClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true; // under the lock, so the worker cannot miss it between its check and its wait
    }
    // Callbacks already waiting in the main-thread queue see this and do nothing.
    alive_->store(false);
    wake_.notify_all();
    // The worker may be waiting for a job or for socket activity, so both waits are woken. A
    // wake-up that comes just before curl's wait still ends that wait at once.
    if (multi_) multi_->curl.multiWakeup(multi_->handle);
    // The worker uses the multi handle until it returns, so the handle may be closed only after
    // the join.
    worker_.join();
    multi_.reset(); // closes the connections curl keeps open for reuse
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

// Jobs run strictly one after another, so answers are posted in the order of sending and a slow
// transfer holds up those behind it. The lock covers only the taking of a job, so send() does not
// wait for the network.
void HttpClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response = multi_ ? perform(job) : unsent(loadCurl().library.error());
        // The answer of a transfer broken off by shutdown() is dropped here, not reported as a
        // failure.
        if (stopping_) return;
        // The closure holds its own share of the flag and no pointer to the client, so it may run
        // after the client is gone.
        queue_.post([alive = alive_, callback = std::move(job.callback), response = std::move(response)] {
            if (alive->load() && callback) callback(response);
        });
    }
}

HttpResponse HttpClient::perform(const Job& job) {
    const Curl& curl = multi_->curl;
    HttpResponse response;
    const HttpRequest& request = job.request;
    if (std::any_of(request.headers.begin(), request.headers.end(), hasLineBreak)) {
        response.error = "a header line holds a line break";
        response.failure = HttpFailure::BadRequest;
        return response;
    }
    EasyHandle easy(curl.easyInit());
    if (!easy) {
        response.error = "libcurl could not start a transfer";
        response.failure = HttpFailure::BrokenOff;
        return response;
    }
    const HeaderList headers = buildHeaders(curl, request.headers);
    // Zeroed so that an empty text afterwards means curl wrote none; the general text of the
    // result code is used then.
    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink{&response.body};
    configure(curl, easy.get(), job.request, job.timeouts, headers.get());
    curl.easySetopt(easy.get(), CURLOPT_ERRORBUFFER, errorText);
    curl.easySetopt(easy.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl.easySetopt(easy.get(), CURLOPT_WRITEDATA, &sink);

    const CURLcode result = transfer(curl, multi_->handle, easy.get(), stopping_);
    // 0 when no status line came; an answer cut for its size keeps the status it had.
    curl.easyGetinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    // Success means that a whole answer arrived, whatever its status: a 404 also succeeds, and the
    // caller has to look at the status.
    if (result == CURLE_OK) {
        response.succeeded = true;
        return response;
    }
    // Part of the body may have arrived before the failure; a failed response does not carry it.
    response.body.clear();
    response.failure = failureOf(result, errorText, sink.tooLarge);
    if (sink.tooLarge) {
        response.error = "the answer is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    } else {
        response.error = errorText[0] != '\0' ? errorText : curl.easyStrerror(result);
    }
    return response;
}

// Shortens an address for the trace by cutting the query, the fragment and any user name and
// password before the host. For "u:p@host/a?k=1" the query goes first, the host part ends at index
// 8, the '@' is found at 3, and erasing 4 characters leaves "host/a".
std::string HttpClient::traceAddress(const std::string& url) {
    std::string address = url.substr(0, url.find_first_of("?#"));
    const std::size_t schemeEnd = address.find("://");
    const std::size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const std::size_t hostEnd = std::min(address.find('/', hostStart), address.size());
    // Searching backwards from the end of the host part finds its last '@' and ignores one in the
    // path.
    const std::size_t at = address.rfind('@', hostEnd);
    if (at != std::string::npos && at >= hostStart) address.erase(hostStart, at + 1 - hostStart);
    return address;
}

} // namespace engine
