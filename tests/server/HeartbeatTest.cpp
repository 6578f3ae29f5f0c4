// The heartbeat on both databases: its first beat is written before the constructor returns, a beat
// asked for is written at once rather than at the end of a long period, and the row goes with it.
// Then a beat that fails on PostgreSQL, and the beats that go on after it.

#include "server/Log.h"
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

// How many of the log's recent events are `event`.
int logged(const std::string& event) {
    int count = 0;
    for (const std::string& line : server::recentLogEvents())
        if (line.find(R"("event":")" + event + R"(")") != std::string::npos) ++count;
    return count;
}

// The database ends the heartbeat's connection: that beat fails and is logged, and the next one
// reconnects and is written; the heartbeat never stops beating over a failure.
TEST(PostgresHeartbeatTest, ABeatThatFailsIsLoggedAndTheNextOneIsWritten) {
    servertest::BackendDatabase database(servertest::StoreBackend::Postgres);
    database.open();
    std::atomic<int> players{1};
    server::Heartbeat heartbeat(database.address(), {"10.0.0.1", 4000, 10},
                                [&players] { return server::ServerLoad{players.load(), false}; }, std::chrono::hours(1));
    const int failedBefore = logged("store.heartbeat_failed"), backBefore = logged("store.heartbeat_back");
    database.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    heartbeat.beatNow();
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (logged("store.heartbeat_failed") == failedBefore && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_EQ(logged("store.heartbeat_failed"), failedBefore + 1);
    players = 6;
    heartbeat.beatNow();
    while (database.query("SELECT players FROM servers") != "6" && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(database.query("SELECT players FROM servers"), "6") << "beating again";
    EXPECT_EQ(logged("store.heartbeat_back"), backBefore + 1);
}

} // namespace
