/*
 * Answers the operator's HTTP port: metrics, health, readiness and, when a password is set, the
 * console. Requests do not touch the lobby directly: onLoop() posts a job to the game loop and
 * waits a limited time for it, and the handler reads the result only after the loop has reported
 * back. Signing in creates a session with two random tokens, one kept in a cookie and one handed
 * to the page by /console/state; the console's actions need both. sessionMutex_ guards the
 * sessions and the count of failed tries.
 */
#include "server/ops/OpsServer.h"

#include "server/Log.h"
#include "server/ops/ConsolePage.h"
#include "server/ops/Metrics.h"

#include <charconv>
#include <future>
#include <sodium.h>

namespace server {

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr const char* kCookie = "oremarsh_console";
constexpr const char* kTokenHeader = "X-Console-Token";
constexpr const char* kReadinessKey = "ops:readiness"; // a failed-tries key no account or address has

// Adds the final newline itself, so callers pass the text without one.
void plain(HttpResponse& response, int status, std::string text) {
    response.status = status;
    response.set_content(std::move(text) + "\n", "text/plain; charset=utf-8");
}

// The value of `name` in a Cookie header ("a=1; b=2"), or "".
std::string cookieValue(const std::string& header, std::string_view name) {
    // Looking for oremarsh_console in "a=1; oremarsh_console=abc", the first pair is too short,
    // the space before the second is dropped, and the '=' found at index 16 makes the result
    // "abc".
    std::string_view rest(header);
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // The size test comes first so that pair[name.size()] exists. Requiring '=' there keeps a
        // longer cookie name with the same beginning from matching.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

// One field of a form body ("a=1&b=2"), decoded; "" when missing or broken.
std::string formValue(const std::string& body, std::string_view key) {
    // For key "b" in "a=1&b=2" the first pair fails and the second yields "2". The first field
    // with the key decides, even when its value cannot be decoded. Keys are compared as sent,
    // without decoding.
    std::string_view rest(body);
    while (!rest.empty()) {
        const auto end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=') {
            std::string value;
            return percentDecode(pair.substr(key.size() + 1), true, value) ? value : std::string();
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

// Used for the console password and for the page's token. A missing field or header arrives here
// as an empty string and is compared like any other value.
bool sameSecret(const std::string& a, const std::string& b) {
    // Digests of equal length, compared in constant time: neither the length nor a prefix leaks.
    unsigned char da[crypto_generichash_BYTES], db[crypto_generichash_BYTES];
    // The null key of length 0 selects the unkeyed hash. Both digests stay in these two arrays,
    // and only whether they are equal leaves the function.
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

std::string roomJson(const RoomView& room) {
    std::string players = "[";
    // The string starts as "[", so a size above 1 means a name is already in it and a comma is
    // due. An empty room gives [].
    for (const std::string& name : room.players) players += (players.size() > 1 ? "," : "") + jsonString(name);
    players += ']';
    return "{\"number\":" + std::to_string(room.number) + ",\"players\":" + players + ",\"state\":" +
           jsonString(room.state) + ",\"scores\":[" + std::to_string(room.scores[0]) + "," +
           std::to_string(room.scores[1]) + "],\"secondsLeft\":" + std::to_string(room.secondsLeft) + "}";
}

std::string rankJson(const RankRow& row, int rank) {
    return "{\"rank\":" + std::to_string(rank) + ",\"name\":" + jsonString(row.name) + ",\"win\":" +
           std::to_string(row.win) + ",\"draw\":" + std::to_string(row.draw) + ",\"lose\":" + std::to_string(row.lose) +
           "}";
}

// The format function gets the item and its index from 0, which is how the leaderboard numbers its
// rows. It must return a std::string, because the separator before it is a plain character pointer
// and the two are joined with +.
template <typename Item, typename Format>
std::string jsonArray(const std::vector<Item>& items, Format format) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + format(items[i], static_cast<int>(i));
    return out + "]";
}
} // namespace

// The routes are registered here, before listen() can be called, so no request meets a half-built
// set.
OpsServer::OpsServer(GameServer& game, Store& store, std::string consolePassword)
    : game_(game), store_(store), password_(std::move(consolePassword)), http_(HttpServer::Limits{}) {
    routes();
}

OpsServer::~OpsServer() {
    // The registered handlers hold this, so the HTTP server has to stop before the members go. On
    // a normal end serve() has already called stop(), and after a failed listen() this is the only
    // call, so http_.stop() is called in both situations.
    stop();
}

int OpsServer::listen(const std::string& host, int port, std::string& reason) {
    return http_.listen(host, port, reason);
}

void OpsServer::stop() {
    http_.stop();
}

void OpsServer::routes() {
    // Wraps a member function as the callable that the HTTP server takes. It captures the object's
    // pointer, not a copy.
    auto bind = [this](void (OpsServer::*handler)(const HttpRequest&, HttpResponse&)) {
        return [this, handler](const HttpRequest& request, HttpResponse& response) { (this->*handler)(request, response); };
    };
    http_.Get("/metrics", bind(&OpsServer::metricsPage));
    http_.Get("/healthz", bind(&OpsServer::health));
    http_.Get("/readyz", bind(&OpsServer::readiness));
    // Without a password the console's paths are not registered at all, so the handlers below can
    // count on password_ being non-empty.
    if (password_.empty()) return;
    http_.Get("/console", bind(&OpsServer::consolePage));
    http_.Post("/console/login", bind(&OpsServer::consoleLogin));
    http_.Get("/console/state", bind(&OpsServer::consoleState));
    http_.Post("/console/end-match", bind(&OpsServer::endMatch));
    http_.Post("/console/drain", bind(&OpsServer::drain));
}

void OpsServer::metricsPage(const HttpRequest&, HttpResponse& response) {
    response.set_content(metrics().text(), "text/plain; version=0.0.4; charset=utf-8");
}

void OpsServer::health(const HttpRequest&, HttpResponse& response) {
    // Asks when the loop last turned instead of posting a job to it, so the check does not have to
    // wait for a loop that is stuck.
    if (game_.turnedWithin(kHealthyTurn)) return plain(response, 200, "ok");
    plain(response, 503, "the game loop has not turned for over a second");
}

// A write the store rolls back on failure: what fails here fails for the players' saves too.
void OpsServer::readiness(const HttpRequest&, HttpResponse& response) {
    // Comes before the database check: a draining server is not ready whatever the database says,
    // and no write is tried.
    if (draining_) return plain(response, 503, "draining: no new matches");
    try {
        // A throw from either call means not ready. The second call removes what the first
        // recorded, so repeated probes do not pile up under this key.
        store_.addFailure(kReadinessKey, Store::Clock::now(), Store::Clock::time_point{});
        store_.clearFailures(kReadinessKey);
    } catch (const std::exception& error) {
        return plain(response, 503, std::string("the database takes no write: ") + printable(error.what()));
    }
    plain(response, 200, "ready");
}

// One address serves both pages, so signing in or losing the session needs only a reload. no-store
// keeps the browser from showing a stored copy of the wrong one.
void OpsServer::consolePage(const HttpRequest& request, HttpResponse& response) {
    response.headers.emplace_back("Cache-Control", "no-store");
    response.set_content(std::string(sessionOf(request) ? server::consolePage() : consoleLoginPage()),
                         "text/html; charset=utf-8");
}

// Checks the limit, then the password, then opens the session. The lock is taken separately for
// each step that touches shared state, and the hashing runs without it.
void OpsServer::consoleLogin(const HttpRequest& request, HttpResponse& response) {
    const auto now = SteadyClock::now();
    {
        std::lock_guard lock(sessionMutex_);
        // The count is for the whole server, not for each client. A window begun at 0 s still
        // covers a try at 60 s, while one at 61 s opens a new window with the count at 0.
        if (now - failuresSince_ > std::chrono::minutes(1)) {
            failuresSince_ = now;
            failures_ = 0;
        }
        // Stands before the comparison, so during a full window even the right password gets 429.
        // A successful sign-in does not reset the count.
        if (failures_ >= kFailedTriesPerMinute) return plain(response, 429, "too many failed tries: wait a minute");
    }
    if (!sameSecret(formValue(request.body, "password"), password_)) {
        {
            std::lock_guard lock(sessionMutex_);
            ++failures_;
        }
        logLine(LogLevel::Info, "ops.console_refused", "ops: a console sign-in was refused");
        response.set_content(std::string(consoleLoginPage()), "text/html; charset=utf-8");
        response.status = 403;
        return;
    }
    const std::string id = randomToken();
    {
        std::lock_guard lock(sessionMutex_);
        // Expired sessions are removed only here, at the next sign-in, so the map holds no more
        // than the sign-ins of one lifetime and what has expired since.
        std::erase_if(sessions_, [now](const auto& entry) { return entry.second.expires <= now; });
        // The key travels in the cookie, which HttpOnly hides from scripts; the second token is
        // what the page's script gets from /console/state.
        sessions_[id] = {now + kSessionLifetime, randomToken()};
    }
    logLine(LogLevel::Info, "ops.console_signed_in", "ops: the operator signed in to the console");
    // The path limits the cookie to the console's own addresses, so requests for /metrics go
    // without it. Max-Age equals the session's lifetime, so browser and server drop it at about
    // the same time.
    response.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + id + "; Path=/console; Max-Age=" +
                                                    std::to_string(std::chrono::seconds(kSessionLifetime).count()) +
                                                    "; HttpOnly; SameSite=Strict");
    // A page of our own navigates on: the cookie then goes with a same-site request, however the form came.
    response.set_content("<!doctype html><script>location.replace('/console')</script>", "text/html; charset=utf-8");
}

// Gives the token that belongs to the request's session, or nothing when the cookie is absent,
// unknown or expired. Expiry is tested here too, since an old entry stays in the map until someone
// signs in.
std::optional<std::string> OpsServer::sessionOf(const HttpRequest& request) {
    const std::string id = cookieValue(request.get_header_value("Cookie"), kCookie);
    if (id.empty()) return std::nullopt;
    std::lock_guard lock(sessionMutex_);
    const auto found = sessions_.find(id);
    if (found == sessions_.end() || found->second.expires <= SteadyClock::now()) return std::nullopt;
    // The token is copied out while the lock is held, so the caller's string does not depend on
    // the entry staying in the map.
    return found->second.csrf;
}

// When this returns false it has already written the answer, and the caller must simply return.
// The cookie alone is not enough because a browser attaches it by itself, whereas the header has
// to be set by a script that has read the token.
bool OpsServer::actionAllowed(const HttpRequest& request, HttpResponse& response) {
    const auto csrf = sessionOf(request);
    if (!csrf) {
        plain(response, 401, "sign in first");
        return false;
    }
    if (!sameSecret(request.get_header_value(kTokenHeader), *csrf)) {
        plain(response, 403, "the page's token is missing or wrong");
        return false;
    }
    return true;
}

// Runs the job on the game loop's thread and returns true once it has finished. False means only
// that the wait ran out: the job is not withdrawn and may still run. Jobs must therefore own what
// they write to, through a shared pointer, and not refer to the handler's local variables.
bool OpsServer::onLoop(std::function<void(Lobby&)> job) {
    // Shared with the posted job: a job that runs after the wait gave up still has its promise.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    game_.post([this, done, job = std::move(job)] {
        job(game_.lobby());
        done->set_value();
    });
    return finished.wait_for(kLoopWait) == std::future_status::ready;
}

void OpsServer::consoleState(const HttpRequest& request, HttpResponse& response) {
    const auto csrf = sessionOf(request);
    if (!csrf) return plain(response, 401, "sign in first");
    // Filled on the loop; read here only once the loop has said it is done.
    auto rooms = std::make_shared<std::vector<RoomView>>();
    auto players = std::make_shared<std::size_t>(0);
    if (!onLoop([rooms, players](Lobby& lobby) {
            *rooms = lobby.rooms(Lobby::Clock::now());
            *players = lobby.playersOnline();
        }))
        return plain(response, 503, "the game loop did not answer in time");
    // The database is read on this thread, after the loop has answered, so a slow query does not
    // hold up the game.
    const auto top = store_.topPlayers(kTopCount);
    std::string events = "[";
    // Each line is inserted as it stands, without quoting, so it must already be a JSON object;
    // the page reads time, level, event and msg from it.
    for (const std::string& line : recentLogEvents()) events += (events.size() > 1 ? "," : "") + line;
    events += ']';
    response.headers.emplace_back("Cache-Control", "no-store");
    response.set_content("{\"token\":" + jsonString(*csrf) + ",\"draining\":" + (draining_ ? "true" : "false") +
                             ",\"rooms\":" + jsonArray(*rooms, [](const RoomView& room, int) { return roomJson(room); }) +
                             ",\"top\":" + jsonArray(top, [](const RankRow& row, int i) { return rankJson(row, i + 1); }) +
                             ",\"events\":" + events + ",\"servers\":[{\"name\":\"this server\",\"players\":" +
                             std::to_string(*players) + "}]}",
                         "application/json");
}

void OpsServer::endMatch(const HttpRequest& request, HttpResponse& response) {
    if (!actionAllowed(request, response)) return;
    const std::string room = formValue(request.body, "room");
    int number = 0;
    // The whole field must be a number: "12" passes, while "12x" stops early and gets 400, as do
    // an empty field and a number too large for int.
    const auto [end, error] = std::from_chars(room.data(), room.data() + room.size(), number);
    if (room.empty() || error != std::errc() || end != room.data() + room.size())
        return plain(response, 400, "room=N expected");
    // Starts as false and is shared with the job, which may outlive this handler if the wait runs
    // out.
    auto ended = std::make_shared<bool>(false);
    if (!onLoop([ended, number](Lobby& lobby) { *ended = lobby.endMatchByOperator(number); }))
        return plain(response, 503, "the game loop did not answer in time");
    if (!*ended) return plain(response, 404, "no match in progress in that room");
    plain(response, 200, "the match ends");
}

void OpsServer::drain(const HttpRequest& request, HttpResponse& response) {
    if (!actionAllowed(request, response)) return;
    if (!onLoop([](Lobby& lobby) { lobby.drain(); })) return plain(response, 503, "the game loop did not answer in time");
    // Set only after the loop has confirmed the drain. From then on readiness() answers 503 and
    // the console shows the server as draining; nothing in this class sets it back.
    draining_ = true;
    logLine(LogLevel::Info, "ops.drain", "ops: draining: no new matches; running ones end as usual");
    plain(response, 200, "draining");
}

} // namespace server
