/*
 * Registers the server's metrics in one registry and turns events into counts there. Metrics
 * without labels, and the gauges split by state, are made in the constructor, so they are in the
 * output from the start. The series split by reason, code, path or result are made when their
 * label values first occur, so a reason that never happened has no line at all. Callers reach the
 * one shared object through metrics(), and text() collects it for GET /metrics.
 */
#include "server/ops/Metrics.h"

#include <prometheus/text_serializer.h>

#include <chrono>
#include <sstream>

namespace server {

namespace {
using prometheus::BuildCounter;
using prometheus::BuildGauge;
using prometheus::BuildHistogram;

// From a quick request (tens of microseconds) to a slow commit or password hash (seconds).
const prometheus::Histogram::BucketBoundaries kLatencyBuckets{0.0001, 0.0005, 0.001, 0.005, 0.01, 0.025,
                                                              0.05,   0.1,    0.25,  0.5,   1,    2.5};
// Each number is an inclusive upper bound: a transaction of 3 changes falls into the bucket of 4,
// and one of 200 only into the +Inf bucket that the library adds.
const prometheus::Histogram::BucketBoundaries kChangeBuckets{1, 2, 4, 8, 16, 32, 64, 128};

// The words are label values that dashboards and alerts select by, so changing one starts a new
// series and ends the old. With no default case, the compiler can warn when a new enumerator has
// no word here.
const char* dropLabel(DropReason reason) {
    switch (reason) {
    case DropReason::SlowReader: return "slow_reader";
    case DropReason::Idle: return "idle";
    case DropReason::BadFrame: return "bad_frame";
    case DropReason::LoginDeadline: return "login_deadline";
    case DropReason::AddressLimit: return "address_limit";
    case DropReason::ServerFull: return "server_full";
    case DropReason::HeldFrames: return "held_frames_cap";
    }
    // Reached only by a value outside the enumerators above; the count is then kept under a fixed
    // word.
    return "other";
}

const char* endLabel(MatchEnd how) {
    switch (how) {
    case MatchEnd::Clock: return "clock";
    case MatchEnd::Surrender: return "surrender";
    case MatchEnd::Leave: return "leave";
    case MatchEnd::ServerStop: return "server_stop";
    case MatchEnd::Operator: return "operator";
    }
    return "other";
}

const char* refusalLabel(LoginRefusal reason) {
    switch (reason) {
    case LoginRefusal::WrongPassword: return "wrong_password";
    case LoginRefusal::OverLimit: return "over_limit";
    case LoginRefusal::UnknownName: return "unknown_name";
    }
    return "other";
}

// The family lives in the registry, so the reference stays valid for as long as the registry does.
prometheus::Family<prometheus::Gauge>& gaugeFamily(prometheus::Registry& registry, const char* name,
                                                   const char* help) {
    return BuildGauge().Name(name).Help(help).Register(registry);
}
} // namespace

// registry_ has to come first, since each later initializer registers in it. Members are
// initialized in the order the class declares them, not the order written here, so connections_
// and rooms_ must stay declared above the gauges that are added to them.
Metrics::Metrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      drops_(BuildCounter().Name("oremarsh_game_connections_dropped_total")
                 .Help("Game connections the server ended, by reason").Register(*registry_)),
      matchesEnded_(BuildCounter().Name("oremarsh_matches_ended_total").Help("Matches ended, by result and how")
                        .Register(*registry_)),
      loginsRefused_(BuildCounter().Name("oremarsh_web_logins_refused_total").Help("Web logins refused, by reason")
                         .Register(*registry_)),
      purchases_(BuildCounter().Name("oremarsh_purchases_total").Help("Coin purchases, by state reached")
                     .Register(*registry_)),
      gameErrors_(BuildCounter().Name("oremarsh_game_errors_total").Help("Error answers on the game port, by code")
                      .Register(*registry_)),
      requests_(BuildHistogram().Name("oremarsh_game_request_seconds")
                    .Help("Game requests by code: from receipt to the answer queued").Register(*registry_)),
      webRequests_(BuildHistogram().Name("oremarsh_web_request_seconds")
                       .Help("Web API requests by path and status: handler time").Register(*registry_)),
      connections_(gaugeFamily(*registry_, "oremarsh_game_connections", "Game connections by state")),
      rooms_(gaugeFamily(*registry_, "oremarsh_rooms", "Rooms by state")),
      commitSeconds_(BuildHistogram().Name("oremarsh_store_commit_seconds").Help("Store writer transactions")
                         .Register(*registry_).Add({}, kLatencyBuckets)),
      commitChanges_(BuildHistogram().Name("oremarsh_store_commit_changes").Help("Changes in one transaction")
                         .Register(*registry_).Add({}, kChangeBuckets)),
      playersOnline(gaugeFamily(*registry_, "oremarsh_players_online", "Players logged in on the game port").Add({})),
      connectionsConnected(connections_.Add({{"state", "connected"}})),
      connectionsLoggedIn(connections_.Add({{"state", "logged_in"}})),
      roomsOpen(rooms_.Add({{"state", "open"}})),
      roomsCountdown(rooms_.Add({{"state", "countdown"}})),
      roomsPlaying(rooms_.Add({{"state", "playing"}})),
      roomsSaving(rooms_.Add({{"state", "saving"}})),
      draining(gaugeFamily(*registry_, "oremarsh_draining", "1 while the server takes no new matches").Add({})),
      logins(counter("oremarsh_game_logins_total", "Logins accepted on the game port")),
      matchesStarted(counter("oremarsh_matches_started_total", "Matches started")),
      botsSeated(counter("oremarsh_bots_seated_total", "Bots that joined a room")),
      framesReceived(counter("oremarsh_game_frames_received_total", "Frames read from game sockets")),
      framesSent(counter("oremarsh_game_frames_sent_total", "Frames queued to game sockets")),
      storeQueueDepth(gaugeFamily(*registry_, "oremarsh_store_queue_depth", "Changes waiting for the store writer")
                          .Add({})) {
    // Set once, from the wall clock, when this object is made, which is at the first call of
    // metrics(). The value is in seconds with a fraction.
    gaugeFamily(*registry_, "process_start_time_seconds", "Start time of the process since the epoch")
        .Add({})
        .Set(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Makes a family with a single series without labels and returns that series, so counting later
// needs no lookup. It uses registry_, which is ready by the time the constructor's initializers
// call this.
prometheus::Counter& Metrics::counter(const char* name, const char* help) {
    return BuildCounter().Name(name).Help(help).Register(*registry_).Add({});
}

std::string Metrics::text() const {
    std::ostringstream out;
    // Collect() takes a copy of the current values, so other threads may go on counting while the
    // text is written.
    prometheus::TextSerializer().Serialize(out, registry_->Collect());
    return out.str();
}

// Add() returns the series that already has these labels, or makes it at the first drop for this
// reason; the methods below count in the same way.
void Metrics::dropped(DropReason reason) {
    drops_.Add({{"reason", dropLabel(reason)}}).Increment();
}

// A surrender, for example, counts under result="win", how="surrender". Two results and five ways
// to end keep this to ten series.
void Metrics::matchEnded(bool drawn, MatchEnd how) {
    matchesEnded_.Add({{"result", drawn ? "draw" : "win"}, {"how", endLabel(how)}}).Increment();
}

void Metrics::loginRefused(LoginRefusal reason) {
    loginsRefused_.Add({{"reason", refusalLabel(reason)}}).Increment();
}

// Each distinct string becomes a series that stays until the process ends, so callers must pass
// one of a few fixed words.
void Metrics::purchase(std::string_view state) {
    purchases_.Add({{"state", std::string(state)}}).Increment();
}

void Metrics::gameError(int code) {
    gameErrors_.Add({{"code", std::to_string(code)}}).Increment();
}

void Metrics::request(std::string_view code, double seconds) {
    // The bounds matter only when the series for this code is first made; later calls find it and
    // just observe.
    requests_.Add({{"code", std::string(code)}}, kLatencyBuckets).Observe(seconds);
}

// The path must be the route's own, not the raw request target: a label value that clients could
// vary would make a new series, with all its buckets, for each variation.
void Metrics::webRequest(std::string_view path, int status, double seconds) {
    webRequests_.Add({{"path", std::string(path)}, {"status", std::to_string(status)}}, kLatencyBuckets)
        .Observe(seconds);
}

// Called once for each transaction: both histograms then hold the same number of observations and
// can be read side by side.
void Metrics::commit(double seconds, std::size_t changes) {
    commitSeconds_.Observe(seconds);
    commitChanges_.Observe(static_cast<double>(changes));
}

Metrics& metrics() {
    // The language runs this initialization once, even when several threads make the first call
    // together.
    static Metrics* const instance = new Metrics(); // outlives every thread that counts at exit
    return *instance;
}

} // namespace server
