// What the game server saves, over real loopback sockets, while its store writer is made to wait
// (another connection holds the database's write lock): a login meanwhile sees the newest record,
// coins credited between a save and its commit are neither lost nor counted twice, a credit during a
// match outlives the match's end, and a save the database refuses is answered with the error and
// takes nothing: the game's copies go back to what was last committed, and so do the saves made from
// the refused one.

#include "tests/server/ServerRig.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using servertest::WriteLock;

constexpr const char* kBuyTwoBombs = R"({"r":102,"d":"2`false`false`false"})"; // 100 coins
constexpr const char* kBuyTooMuch = R"({"r":102,"d":"99`false`false`false"})";
constexpr const char* kAskForCredit = R"({"r":103,"d":1000})";

// A request answered at once: once its answer is back, every request sent before it was handled.
void roundTrip(GameClient& client) {
    ASSERT_TRUE(client.send(R"({"r":105,"d":"ping"})"));
    ASSERT_TRUE(client.waitFor(R"({"r":108)"));
}

// A shop visit that changes nothing is answered after the player's queued saves: once it is back they
// are committed.
void waitForSaves(GameClient& client, int coins) {
    ASSERT_TRUE(client.send(kBuyTooMuch));
    ASSERT_TRUE(client.waitFor(R"({"r":104,"d":[false,)" + std::to_string(coins)));
}

TEST(SavesSocketTest, ALoginWhileTheShopSaveIsQueuedGetsTheNewRecord) {
    GameServerRig rig;
    GameClient first(rig.port());
    ASSERT_TRUE(first.send(rig.loginOf("alice")));
    ASSERT_TRUE(first.waitFor(R"({"h":2})"));
    const std::string secondLogin = rig.loginOf("alice"); // tokens are written before the lock
    WriteLock lock(rig.database());
    ASSERT_TRUE(first.send(kBuyTwoBombs));
    roundTrip(first); // the save is queued behind the lock
    GameClient second(rig.port());
    ASSERT_TRUE(second.send(secondLogin));
    EXPECT_TRUE(second.waitFor(R"({"s":[900,2,false,false,false,0,0,0]})")) << "not the 1000 coins on disk";
    EXPECT_TRUE(first.waitFor(R"({"c":200})"));
    lock.release();
    waitForSaves(second, 900);
    const auto stored = rig.store().loadRecord("alice");
    EXPECT_EQ(stored->coin, 900);
    EXPECT_EQ(stored->bomb, 2);
}

TEST(SavesSocketTest, ACreditBetweenAShopSaveAndItsCommitIsKeptAndCountedOnce) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    const std::string id = rig.store().openPurchase("alice");
    ASSERT_EQ(rig.store().confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::Confirmed);
    const std::string laterLogin = rig.loginOf("alice");
    {
        WriteLock lock(rig.database());
        ASSERT_TRUE(alice.send(kBuyTwoBombs));
        ASSERT_TRUE(alice.send(kAskForCredit));
        ASSERT_TRUE(alice.send(kAskForCredit)); // the credit is not committed yet: nothing more to add
        roundTrip(alice);
    }
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,900,2,false,false,false]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[true,1900,"null"]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[false,1900,"null"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 1900);
    EXPECT_TRUE(rig.store().confirmedPurchases("alice").empty());

    GameClient again(rig.port());
    ASSERT_TRUE(again.send(laterLogin));
    EXPECT_TRUE(again.waitFor(R"({"s":[1900,2,)"));
    ASSERT_TRUE(again.send(kAskForCredit));
    EXPECT_TRUE(again.waitFor(R"({"r":105,"d":[false,1900,"null"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 1900);
}

TEST(SavesSocketTest, CoinsCreditedDuringAMatchOutliveItsEnd) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    const std::string id = rig.store().openPurchase("alice");
    ASSERT_EQ(rig.store().confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::Confirmed);
    ASSERT_TRUE(alice.send(kAskForCredit));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[true,2000,"null"]})"));
    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})")); // surrender
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[2000,0,0,0,1]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 2000);
}

// Runs `sql` on the database from a connection of its own.
void execute(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// As a full disk would: every change to alice's rows that `when` picks fails inside the database.
void refuseAliceWhen(const std::filesystem::path& database, const std::string& when) {
    const std::string sql = "CREATE TRIGGER refuse BEFORE UPDATE ON accounts WHEN NEW.name = 'alice' AND (" + when +
                            ") BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";
    execute(database, sql.c_str());
}

// Every event that starts with `prefix`.
std::vector<std::string> eventsStarting(const GameClient& client, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& event : client.events())
        if (event.starts_with(prefix)) found.push_back(event);
    return found;
}

TEST(SavesSocketTest, ShopVisitsTheDatabaseRefusesAreAnsweredWithTheErrorAndTakeNothing) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    refuseAliceWhen(rig.database(), "1");
    for (int visit = 0; visit < 3; ++visit) {
        ASSERT_TRUE(alice.send(kBuyTwoBombs));
        EXPECT_TRUE(alice.waitFor(R"({"r":114})")) << "visit " << visit;
    }
    EXPECT_TRUE(eventsStarting(alice, R"({"r":104)").empty());

    // Nothing of the refused visits is kept in the game either: the next save that succeeds holds only
    // its own purchase.
    execute(rig.database(), "DROP TRIGGER refuse");
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"1`false`false`false"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,950,1,false,false,false]})"));
    const auto stored = rig.store().loadRecord("alice");
    EXPECT_EQ(stored->coin, 950);
    EXPECT_EQ(stored->bomb, 1);
}

TEST(SavesSocketTest, SavesQueuedBehindARefusedOneFailWithItAndTheNextOneIsWritten) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    refuseAliceWhen(rig.database(), "NEW.bomb = 2"); // the first visit's record only
    {
        WriteLock lock(rig.database());
        ASSERT_TRUE(alice.send(kBuyTwoBombs));
        ASSERT_TRUE(alice.send(R"({"r":102,"d":"1`false`false`false"})")); // made from the first: 3 bombs
        roundTrip(alice);
    }
    EXPECT_TRUE(alice.waitFor(R"({"r":114})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":114})")) << "the second visit holds the first one's bombs and coins";
    EXPECT_TRUE(eventsStarting(alice, R"({"r":104)").empty());
    EXPECT_EQ(rig.store().loadRecord("alice")->bomb, 0);

    ASSERT_TRUE(alice.send(R"({"r":102,"d":"1`false`false`false"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,950,1,false,false,false]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 950);
}

TEST(SavesSocketTest, ACreditTheDatabaseRefusesDuringAMatchLeavesTheMatchsCoinsAndWaitsToBeCreditedAgain) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    const std::string id = rig.store().openPurchase("alice");
    ASSERT_EQ(rig.store().confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::Confirmed);
    refuseAliceWhen(rig.database(), "1");
    ASSERT_TRUE(alice.send(kAskForCredit));
    EXPECT_TRUE(alice.waitFor(R"({"r":114})"));
    execute(rig.database(), "DROP TRIGGER refuse");
    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})")); // surrender
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[1000,0,0,0,1]})")) << "the match's copy keeps no refused coins";
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 1000);
    ASSERT_TRUE(alice.send(kAskForCredit));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[true,2000,"null"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 2000);
}

} // namespace
