#pragma once
// OnlineMatchRig: the booted game in a two-player match against a scripted game server. The player is
// alice; bob is the competitor, whose every move reaches this device as the server's events. Shots are
// taps and keys through the real input dispatch; what happened is read from the trace, the match's
// state and the requests the server received.
//
//   TEST_F(MyTest, OwnCatch) {
//       play({"c1,355,400"});                        // alice at seat 0, the match started
//       tapAtAngle(0);                               // the own hook is aimed straight down
//       ASSERT_TRUE(server.waitForRequest(R"({"r":200,"d":"0`c1,193.000000:"})"));
//       deliver(R"({"r":205,"d":[0,0,"c1"]})");       // the server gives c1 to seat 0
//       waitForHookBack(0);
//   }
//
// The own rest point is (355, 593) at seat 0 and (925, 593) at seat 1; an angle of 0 is straight down.
// Main thread only.

#include "game/GameLayer.h"
#include "tests/support/OnlineFixture.h"

#include <functional>
#include <string>
#include <vector>

class OnlineMatchRig : public testsupport::OnlineFixture {
protected:
    static constexpr int kFrameLimit = 3000; // no wait of a test is longer than this
    static constexpr int kStartBombs = 2;    // the player's bombs from the state message

    // Connects, seats alice at `seat` and bob at the other, and starts a match on `map` (entry texts).
    void play(const std::vector<std::string>& map, int seat = 0, int swingFactor = 2, int seconds = 60);
    // Only the set-up, the map and the start (a next match on the same connection).
    void startMatch(const std::vector<std::string>& map, int swingFactor = 2, int seconds = 60);

    GameLayer& game();
    Miner& miner(int seat) { return *game().minerAt(seat); }
    Obj* object(const std::string& id) { return game().getMap().getObject(id); }

    // Steps until `done` holds; fails the test (and returns false) after kFrameLimit frames.
    bool stepUntil(const std::function<bool()>& done);
    // Steps until the own swing is at `angle` (whole degrees), then taps the field.
    void tapAtAngle(int angle);
    // Steps until the hook of `seat` has been out and is back at rest.
    void waitForHookBack(int seat);
    // The requests the server received with code `code`, as their JSON texts.
    std::vector<std::string> requestsCoded(int code) const;
};
