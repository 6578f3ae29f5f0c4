// Coins beyond what 32 bits hold, over real loopback sockets and a real database file: a count the
// file holds survives a shop visit whole, the game's fields get the most they hold, and a credit never
// takes an account past the store's ceiling (the purchase then waits, still paid).

#include "tests/server/ServerRig.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;

void execute(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// alice, with `coins`, logged in on `client`.
void logInWith(GameServerRig& rig, GameClient& client, std::int64_t coins) {
    const std::string login = rig.loginOf("alice");
    execute(rig.database(), "UPDATE accounts SET coin = " + std::to_string(coins) + " WHERE name = 'alice'");
    ASSERT_TRUE(client.send(login));
}

std::string confirmed(GameServerRig& rig, std::int64_t coins) {
    const std::string id = rig.store().openPurchase("alice");
    EXPECT_EQ(rig.store().confirmPurchase("alice", id, 4, coins), server::ConfirmResult::Confirmed);
    return id;
}

TEST(CoinsSocketTest, ACountBeyond32BitsSurvivesAShopVisitAndTheGameGetsTheMostItsFieldsHold) {
    GameServerRig rig;
    GameClient alice(rig.port());
    logInWith(rig, alice, 3'000'000'000);
    EXPECT_TRUE(alice.waitFor(R"({"s":[2147483647,0,)"));
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"2`false`false`false"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,2147483647,2,)"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 2'999'999'900);
}

TEST(CoinsSocketTest, ACreditStopsAtTheCeilingAndWhatDoesNotFitWaits) {
    GameServerRig rig;
    const std::int64_t nearTheTop = server::kMaxCoins - 1000;
    GameClient alice(rig.port());
    const std::string tooMuch = confirmed(rig, 15000);
    confirmed(rig, 1000);
    logInWith(rig, alice, nearTheTop);
    EXPECT_TRUE(alice.waitFor(R"({"s":[)" + std::to_string(server::kMaxCoins) + ","))
        << "the pack that fits is credited at the login, the other waits";
    ASSERT_TRUE(alice.send(R"({"r":103,"d":15000})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[false,)" + std::to_string(server::kMaxCoins) + R"(,"null"]})"));
    const auto waiting = rig.store().confirmedPurchases("alice");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, tooMuch);
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, server::kMaxCoins);
}

TEST(CoinsSocketTest, ManyLargePurchasesAddUpWithoutOverflow) {
    GameServerRig rig;
    for (int purchase = 0; purchase < 4; ++purchase) confirmed(rig, 700'000'000); // 2.8e9 together
    GameClient alice(rig.port());
    logInWith(rig, alice, 1000);
    EXPECT_TRUE(alice.waitFor(R"({"s":[700001000,)"));
    ASSERT_TRUE(alice.send(R"({"r":103,"d":15000})")); // answered once the login's credit is committed
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[false,700001000,"null"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 700'001'000);
    EXPECT_EQ(rig.store().confirmedPurchases("alice").size(), 3u);
}

} // namespace
