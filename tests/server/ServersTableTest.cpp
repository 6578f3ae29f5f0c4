// The servers table on both databases: which game server discovery offers among beating, full,
// draining and silent ones, a beat that keeps one row a server, rows forgotten after a long silence,
// and a database of the version before the table brought up to it.

#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "tests/server/StoreBackends.h"

#include <gtest/gtest.h>

namespace {

using servertest::StoreBackend;

class ServersTableTest : public servertest::StoreBackendTest {
protected:
    bool postgres() const { return GetParam() == StoreBackend::Postgres; }
    // Moves the row's last beat `seconds` into the past, by the clock each database judges with.
    void age(const std::string& id, int seconds) const {
        const std::string older = postgres() ? "beat - make_interval(secs => " + std::to_string(seconds) + ")"
                                             : "beat - " + std::to_string(seconds * 1000);
        database.query("UPDATE servers SET beat = " + older + " WHERE id = '" + id + "'");
    }
    int rows() const { return std::stoi(database.query("SELECT COUNT(*) FROM servers")); }
};

INSTANTIATE_TEST_SUITE_P(Databases, ServersTableTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

constexpr std::chrono::milliseconds kStale{3000};

struct Row {
    int players;
    int capacity;
    bool draining = false;
    int silentSeconds = 0; // since its last beat
};

TEST_P(ServersTableTest, DiscoveryOffersTheFullestLiveServerBelowItsCapacity) {
    struct Case {
        const char* what;
        Row a, b;
        std::optional<int> offered; // the port of the one offered: a has 1, b has 2
    };
    const Case cases[] = {
        {"the fuller of two", {3, 5}, {4, 5}, 2},
        {"one at its capacity is passed over", {3, 5}, {5, 5}, 1},
        {"a draining one is passed over", {1, 5}, {4, 5, true}, 1},
        {"one silent for the staleness is passed over", {1, 5}, {4, 5, false, 4}, 1},
        {"one silent for less is still live", {1, 5}, {4, 5, false, 1}, 2},
        {"none live: nothing", {5, 5}, {1, 5, true}, std::nullopt},
    };
    auto store = database.open();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        int port = 1;
        for (const Row& row : {test.a, test.b}) {
            const std::string id = "server-" + std::to_string(port);
            store->beat({id, "10.0.0." + std::to_string(port), port, row.players, row.capacity, row.draining});
            if (row.silentSeconds > 0) age(id, row.silentSeconds);
            ++port;
        }
        const auto offered = store->fullestLiveServer(kStale);
        ASSERT_EQ(offered.has_value(), test.offered.has_value());
        if (!offered) continue;
        EXPECT_EQ(offered->port, *test.offered);
        EXPECT_EQ(offered->host, "10.0.0." + std::to_string(*test.offered));
    }
}

// Ties go to one and the same server, so that one fills before the next.
TEST_P(ServersTableTest, OfTwoAlikeTheSameIsOfferedEveryTime) {
    auto store = database.open();
    store->beat({"b-second", "10.0.0.2", 2, 3, 5, false});
    store->beat({"a-first", "10.0.0.1", 1, 3, 5, false});
    for (int ask = 0; ask < 3; ++ask) {
        store->beat({"b-second", "10.0.0.2", 2, 3, 5, false});
        EXPECT_EQ(store->fullestLiveServer(kStale)->port, 1);
    }
}

// Each beat rewrites the server's one row; a removed row is gone at once; a row silent for
// kForgetServer goes with any server's next beat.
TEST_P(ServersTableTest, ABeatKeepsOneRowAServerAndLongSilentRowsAreForgotten) {
    auto store = database.open();
    store->beat({"here", "10.0.0.1", 1, 0, 5, false});
    store->beat({"here", "10.0.0.1", 1, 4, 5, false});
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(database.query("SELECT players FROM servers WHERE id = 'here'"), "4");

    store->beat({"dead", "10.0.0.2", 2, 0, 5, false});
    store->beat({"gone", "10.0.0.3", 3, 0, 5, false});
    store->removeServer("gone");
    EXPECT_EQ(rows(), 2);
    age("dead", static_cast<int>(std::chrono::seconds(server::Store::kForgetServer).count()) + 1);
    store->beat({"here", "10.0.0.1", 1, 4, 5, false});
    EXPECT_EQ(database.query("SELECT id FROM servers"), "here");
    EXPECT_EQ(rows(), 1);
}

// A database made before the servers table (version 1) gets it on open, and the new version.
TEST_P(ServersTableTest, ADatabaseOfTheVersionBeforeGetsTheTable) {
    database.open()->createAccount("alice", "hash");
    database.query("DROP TABLE servers");
    database.query(postgres() ? "UPDATE schema_version SET version = 1" : "PRAGMA user_version = 1");
    auto store = database.open();
    store->beat({"here", "10.0.0.1", 1, 0, 5, false});
    EXPECT_EQ(store->fullestLiveServer(kStale)->port, 1);
    EXPECT_TRUE(store->findAccount("alice")) << "what the older database held stays";
    const int ours = postgres() ? server::PostgresStore::kSchemaVersion : server::SqliteStore::kSchemaVersion;
    EXPECT_EQ(database.query(postgres() ? "SELECT version FROM schema_version" : "PRAGMA user_version"),
              std::to_string(ours));
}

} // namespace
