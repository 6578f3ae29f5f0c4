#pragma once
// EchoLoad: the load of a game figure against an echo floor (bench_echo_floor): as many connections,
// arriving over the same ramp, then frames sent at the request rate the game figure measured, spread
// evenly over the connections and in time, each a real request body framed by the game's codec. Each
// answer must be the frame sent; its latency is from writing the frame to reading it back.
//
// Threads: one; made and run in a load client process of its own.

#include "bench/load/LoadReport.h"

namespace bench {

struct EchoLoadSettings {
    int port = 0;
    int connections = 0;
    double requestsPerSecond = 0; // over all connections
    int rampSeconds = 5;
    int seconds = 30; // of sending, after the ramp
};

LoadReport playEchoLoad(const EchoLoadSettings& settings);

} // namespace bench
