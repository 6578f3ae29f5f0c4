#pragma once
// Metrics: the server's counters, gauges and histograms in one prometheus-cpp registry, written out in
// Prometheus's text format for GET /metrics. Counting is an atomic add: any thread may count, and the
// game loop pays almost nothing. The gauges of loop-owned state (players, connections, rooms) are set
// by the loop on its 100 ms step, never read from another thread.
//
// Labels are bounded: fixed words, request and error codes, and the web API's own route paths; never
// a name, an address or anything else a client chooses. Latencies are in seconds.

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <memory>
#include <string>
#include <string_view>

namespace server {

// Why the server ended a game connection.
enum class DropReason { SlowReader, Idle, BadFrame, LoginDeadline, AddressLimit, ServerFull, HeldFrames };
// How a match ended.
enum class MatchEnd { Clock, Surrender, Leave, ServerStop, Operator };
// Why the web API refused a login.
enum class LoginRefusal { WrongPassword, OverLimit, UnknownName };

// Every metric the server keeps, process-wide.
class Metrics {
    // Declared first: the public metrics below are made in them.
    std::shared_ptr<prometheus::Registry> registry_;
    prometheus::Family<prometheus::Counter>& drops_;
    prometheus::Family<prometheus::Counter>& matchesEnded_;
    prometheus::Family<prometheus::Counter>& loginsRefused_;
    prometheus::Family<prometheus::Counter>& purchases_;
    prometheus::Family<prometheus::Counter>& gameErrors_;
    prometheus::Family<prometheus::Histogram>& requests_;
    prometheus::Family<prometheus::Histogram>& webRequests_;
    prometheus::Family<prometheus::Gauge>& connections_;
    prometheus::Family<prometheus::Gauge>& rooms_;
    prometheus::Histogram& commitSeconds_;
    prometheus::Histogram& commitChanges_;

public:
    Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // The whole registry in the text format (any thread).
    std::string text() const;

    void dropped(DropReason reason);
    void matchEnded(bool drawn, MatchEnd how);
    void loginRefused(LoginRefusal reason);
    void purchase(std::string_view state); // opened, confirmed, refused, reported_paid, credited
    void gameError(int code);
    void request(std::string_view code, double seconds);
    void webRequest(std::string_view path, int status, double seconds);
    void commit(double seconds, std::size_t changes);

    prometheus::Gauge& playersOnline;
    prometheus::Gauge& connectionsConnected; // not logged in yet
    prometheus::Gauge& connectionsLoggedIn;
    prometheus::Gauge& roomsOpen;
    prometheus::Gauge& roomsCountdown;
    prometheus::Gauge& roomsPlaying;
    prometheus::Gauge& roomsSaving;
    prometheus::Gauge& draining;
    prometheus::Counter& logins; // players seen on the game port
    prometheus::Counter& matchesStarted;
    prometheus::Counter& botsSeated;
    prometheus::Counter& framesReceived;
    prometheus::Counter& framesSent;
    prometheus::Gauge& storeQueueDepth;

private:
    prometheus::Counter& counter(const char* name, const char* help);
};

// The process's metrics: made on first use, never destroyed before exit.
Metrics& metrics();

} // namespace server
