#pragma once
// OnlineFixture: the whole game booted headless (GameFixture) and connected to a scripted game server
// on loopback, through the game's own socket client and server-event dispatch.
//
//   class RoomTest : public OnlineFixture {};
//   TEST_F(RoomTest, JoinSeatsThePlayer) {
//       connect("alice");                                // login sent and seen by the server
//       deliver(R"({"r":100,"d":["0,alice,2,5"]})");     // sent, dispatched, its posted work run
//       EXPECT_EQ(DataHolder::_player.get().pos, 0);
//   }
//
// deliver() waits (bounded) until the receive thread has dispatched every event sent so far and then
// steps one frame, so the closures the dispatch posted have run; work they post in turn needs one
// more step(). Nothing here sleeps: waits are conditions with a time limit. The trace of the whole
// test is in `trace`. TearDown drops the connection and waits for its thread before the game ends.
//
// Threads: the test's thread is the main thread; the server and the client's receive thread run on
// their own.

#include "tests/support/GameFixture.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/TraceLog.h"

#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

class MainScene;

namespace testsupport {

class OnlineFixture : public GameFixture {
protected:
    void TearDown() override;

    // Boots the game (unless booted), signs in as `user` with a made-up session token, connects to
    // `server` and waits for the login request.
    void connect(const std::string& user = "alice");
    // Sends each event, waits until all are dispatched, then steps one frame. An event must decode to
    // at least one member: the client drops an empty map before the dispatch, so it is never counted.
    void deliver(std::string_view json);
    void deliver(std::initializer_list<std::string_view> events);
    // Waits until the dispatch has handled `count` messages since connect().
    bool waitForDispatched(std::size_t count);
    std::size_t sentEvents() const { return sent_; }

    ScriptedGameServer server;
    TraceLog trace;

private:
    void countDispatched();

    std::size_t sent_ = 0;                 // test thread only
    const MainScene* countedFor_ = nullptr; // the scene whose dispatch is counted
    std::mutex mutex_;     // guards dispatched_
    std::condition_variable changed_;
    std::size_t dispatched_ = 0;
};

} // namespace testsupport
