// The state machines written as tables: an event a state does not take is refused — the state stays,
// nothing runs, the caller hears false — and the room machine takes exactly the transitions of the
// lobby's table, none besides.

#include "server/game/Lobby.h"
#include "server/game/TransitionTable.h"

#include <gtest/gtest.h>

namespace {

using server::Lobby;
using server::RoomEvent;
using server::RoomState;

// A turnstile: a coin unlocks it, a push lets one through and locks it again, a push while locked
// rings the alarm until it is reset.
enum class Gate { Locked, Unlocked, Alarm };
enum class Input { Coin, Push, Reset };

struct Turnstile {
    using Table = server::TransitionTable<Gate, Input, Turnstile, int>;
    static const Table kTable;

    void take(int coins) { taken += coins, seenAt = gate; }
    void pass(int) { ++passed; }
    void ring(int) { ++rings; }

    Gate gate = Gate::Locked;
    Gate seenAt = Gate::Locked; // the state while the last action ran
    int taken = 0, passed = 0, rings = 0;
};

const Turnstile::Table Turnstile::kTable{
    {Gate::Locked, Input::Coin, Gate::Unlocked, &Turnstile::take},
    {Gate::Unlocked, Input::Push, Gate::Locked, &Turnstile::pass},
    {Gate::Locked, Input::Push, Gate::Alarm, &Turnstile::ring},
    {Gate::Alarm, Input::Reset, Gate::Locked, nullptr},
};

TEST(TransitionTableTest, AnEventTheStateDoesNotTakeIsRefusedAndRunsNothing) {
    Turnstile turnstile;
    ASSERT_TRUE(Turnstile::kTable.fire(turnstile.gate, Input::Coin, turnstile, 1));
    EXPECT_FALSE(Turnstile::kTable.fire(turnstile.gate, Input::Coin, turnstile, 1)); // no second coin
    EXPECT_FALSE(Turnstile::kTable.fire(turnstile.gate, Input::Reset, turnstile, 0));
    EXPECT_EQ(turnstile.gate, Gate::Unlocked);
    EXPECT_EQ(turnstile.taken, 1);
}

TEST(TransitionTableTest, TheRowsActionRunsInTheNextStateAndARowWithoutOneOnlyMoves) {
    Turnstile turnstile;
    ASSERT_TRUE(Turnstile::kTable.fire(turnstile.gate, Input::Coin, turnstile, 2));
    EXPECT_EQ(turnstile.seenAt, Gate::Unlocked);
    EXPECT_EQ(turnstile.taken, 2);
    ASSERT_TRUE(Turnstile::kTable.fire(turnstile.gate, Input::Push, turnstile, 0));
    ASSERT_TRUE(Turnstile::kTable.fire(turnstile.gate, Input::Push, turnstile, 0));
    EXPECT_EQ(turnstile.gate, Gate::Alarm);
    ASSERT_TRUE(Turnstile::kTable.fire(turnstile.gate, Input::Reset, turnstile, 0));
    EXPECT_EQ(turnstile.gate, Gate::Locked);
    EXPECT_EQ(turnstile.passed, 1);
    EXPECT_EQ(turnstile.rings, 1);
}

// Every state against every event: the next state, or none where the room must refuse the event
// (a countdown or a match that a stray event could move would start or end a match by accident).
TEST(TransitionTableTest, TheRoomMachineTakesTheLobbysTableAndNothingElse) {
    constexpr std::array states{RoomState::Open, RoomState::Countdown, RoomState::Playing, RoomState::Saving};
    constexpr std::array events{RoomEvent::BothReady, RoomEvent::CountdownEnds, RoomEvent::ReadyLost,
                                RoomEvent::SeatLeft,  RoomEvent::MatchOver,     RoomEvent::RecordsCommitted};
    using Next = std::optional<RoomState>;
    constexpr Next no = std::nullopt;
    // Rows: the states above; columns: the events above.
    const std::array<std::array<Next, events.size()>, states.size()> expected{{
        {RoomState::Countdown, no, no, RoomState::Open, no, no},
        {no, RoomState::Playing, RoomState::Open, RoomState::Open, no, no},
        {no, no, no, no, RoomState::Saving, no},
        {no, no, no, no, no, RoomState::Open},
    }};
    for (std::size_t s = 0; s < states.size(); ++s) {
        for (std::size_t e = 0; e < events.size(); ++e) {
            SCOPED_TRACE("state " + std::to_string(s) + ", event " + std::to_string(e));
            const auto* row = Lobby::kRoomMachine.find(states[s], events[e]);
            EXPECT_EQ(row ? Next(row->to) : no, expected[s][e]);
        }
    }
}

} // namespace
