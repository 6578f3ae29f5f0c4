#pragma once
// GameLoad: simulated players against one game server, in one process on one Asio loop. Each player is
// a real protocol client on its own loopback socket, framed and decoded by the game's own codec, and
// played by the server's bot mind at `pace` times a human's pace. They arrive evenly over the ramp,
// play until `rounds` matches have ended or the time limit, then log out; every wait is bounded.
//
// At every match end both seats must have seen the same objects taken, the same points and the same
// end; the report counts the matches compared and those that differed.
//
// Threads: one; made and run in a load client process of its own.

#include "bench/load/LoadReport.h"

#include <string>
#include <utility>
#include <vector>

namespace bench {

struct GameLoadSettings {
    int port = 0;
    int rounds = 500;
    int matchSeconds = 3; // the server's, for the wait of the last matches
    double pace = 0.1;
    int timeLimit = 120; // seconds of play
    int rampSeconds = 5;
    int firstSeed = 0; // of the players' minds, so that every player of a run plays its own game
};

// Plays `accounts` (name, token) and reports what it counted.
LoadReport playGameLoad(const GameLoadSettings& settings,
                        const std::vector<std::pair<std::string, std::string>>& accounts);

} // namespace bench
