// The heartbeat on both databases: its first beat is written before the constructor returns, a beat
// asked for is written at once rather than at the end of a long period, and the row goes with it.

#include "server/store/Heartbeat.h"
#include "tests/server/StoreBackends.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

class HeartbeatTest : public servertest::StoreBackendTest {
protected:
    // True once the server's row says `players`, read within the limit.
    bool rowShows(int players) const {
        const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
        while (database.query("SELECT players FROM servers") != std::to_string(players))
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, HeartbeatTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

TEST_P(HeartbeatTest, ABeatAskedForIsWrittenAtOnceAndTheRowGoesWithTheHeartbeat) {
    database.open(); // the tables, before the test reads them
    std::atomic<int> players{2};
    {
        server::Heartbeat heartbeat(database.address(), {"10.0.0.1", 4000, 10},
                                    [&players] { return server::ServerLoad{players.load(), false}; },
                                    std::chrono::hours(1));
        EXPECT_EQ(database.query("SELECT host || ':' || port || ' ' || players || '/' || capacity FROM servers"),
                  "10.0.0.1:4000 2/10")
            << "the first beat is in before the constructor returns";
        players = 7;
        heartbeat.beatNow();
        EXPECT_TRUE(rowShows(7)) << "not a period later";
    }
    EXPECT_EQ(database.query("SELECT COUNT(*) FROM servers"), "0");
}

} // namespace
