// A login over PostgreSQL, through real sockets: its reads are off the game loop (another player is
// answered while one login waits for the database), whatever ends it meanwhile ends cleanly, and an
// account that logs in on a second server is handed over by the first — its record committed there
// before the second answers, its coins and purchases exact — or taken over from a first that died.

#include "server/store/PostgresStore.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/ServerRig.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;

constexpr const char* kBuyTwoBombs = R"({"r":102,"d":"2`false`false`false"})";
constexpr const char* kBuyOneBomb = R"({"r":102,"d":"1`false`false`false"})";

// A transaction of another connection, open until release(), as a slow database holds one.
class HeldTransaction {
public:
    HeldTransaction(const std::string& connection, const std::string& statement)
        : db_(PQconnectdb(connection.c_str())) {
        run("BEGIN");
        run(statement);
    }
    ~HeldTransaction() { release(); }
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;
    void release() {
        if (!db_) return;
        run("ROLLBACK");
        PQfinish(db_);
        db_ = nullptr;
    }

private:
    void run(const std::string& sql) {
        PGresult* result = PQexec(db_, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(db_);
        PQclear(result);
    }
    PGconn* db_;
};

// The session row of alice taken by an open transaction: a login's claim of it waits.
std::unique_ptr<HeldTransaction> holdAlicesSessionRow(const servertest::PostgresDatabase& database) {
    return std::make_unique<HeldTransaction>(
        database.connection(),
        "INSERT INTO sessions (name_key, server, claim, lease) VALUES ('alice', 'another', 'held', 0)");
}

// The first column of the first row of `sql`, on a connection of its own.
std::string valueOf(const servertest::PostgresDatabase& database, const std::string& sql) {
    PGconn* db = PQconnectdb(database.connection().c_str());
    PGresult* result = PQexec(db, sql.c_str());
    const std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    PQfinish(db);
    return value;
}

// True once a connection of the database waits for a lock (a login's claim behind a held row), within
// the wait limit; each look is a query, so this waits on the database itself, not on time.
bool someoneWaitsForALock(const servertest::PostgresDatabase& database) {
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline)
        if (valueOf(database, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                              "AND datname = current_database()") != "0")
            return true;
    return false;
}

// The first state a client was sent ({"s":[coins,bombs,...]}), for an exact comparison.
std::string firstState(GameClient& client) {
    const auto state = client.waitFor(R"({"s":)");
    return state ? *state : "no state";
}

class LoginSocketTest : public testing::Test {
protected:
    servertest::PostgresDatabase database;
    GameServerRig rig{server::StoreAddress::postgres(database.connection())};
};

TEST_F(LoginSocketTest, AnotherPlayerIsAnsweredWhileALoginWaitsForTheDatabase) {
    GameClient bob(rig.port());
    ASSERT_TRUE(bob.send(rig.loginOf("bob")));
    ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
    const std::string aliceLogin = rig.loginOf("alice");
    auto held = holdAlicesSessionRow(database);
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(aliceLogin));
    ASSERT_TRUE(someoneWaitsForALock(database));
    ASSERT_TRUE(bob.send(R"({"r":105,"d":"still here"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"still here"]})")) << "the loop did not wait for alice's read";
    held->release();
    EXPECT_TRUE(alice.waitFor(R"({"h":2})"));
}

// What may end a login while its read waits; after each, the server is whole and alice logs in again.
struct LoginEnd {
    const char* name;
    // Ends the first login (on `first`), given a fresh login of alice for a second connection.
    std::function<void(GameServerRig& rig, GameClient& first, std::optional<GameClient>& second)> end;
    const char* firstHears; // "": nothing to check (gone)
};

class LoginEndSocketTest : public LoginSocketTest, public testing::WithParamInterface<LoginEnd> {};

const LoginEnd kLoginEnds[] = {
    {"TheConnectionCloses",
     [](GameServerRig&, GameClient& first, std::optional<GameClient>&) { first.vanish(); }, ""},
    {"TheLoginComesAgain",
     [](GameServerRig& rig, GameClient& first, std::optional<GameClient>&) {
         ASSERT_TRUE(first.send(rig.loginOf("alice")));
     },
     R"({"c":101})"},
    {"TheAccountLogsInOnAnotherConnection",
     [](GameServerRig& rig, GameClient&, std::optional<GameClient>& second) {
         second.emplace(rig.port());
         ASSERT_TRUE(second->send(rig.loginOf("alice")));
     },
     R"({"c":200})"},
};

INSTANTIATE_TEST_SUITE_P(Ends, LoginEndSocketTest, testing::ValuesIn(kLoginEnds),
                         [](const testing::TestParamInfo<LoginEnd>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(LoginEndSocketTest, EndsCleanlyWithNoAnswerToTheEndedLogin) {
    GameClient bob(rig.port());
    ASSERT_TRUE(bob.send(rig.loginOf("bob")));
    ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
    const std::string firstLogin = rig.loginOf("alice");
    auto held = holdAlicesSessionRow(database);
    GameClient first(rig.port());
    ASSERT_TRUE(first.send(firstLogin));
    ASSERT_TRUE(someoneWaitsForALock(database));
    std::optional<GameClient> second;
    GetParam().end(rig, first, second);
    if (*GetParam().firstHears) {
        EXPECT_TRUE(first.waitFor(GetParam().firstHears));
        EXPECT_TRUE(first.waitClosed());
        for (const std::string& event : first.events())
            EXPECT_NE(event, R"({"h":2})") << "the ended login was answered";
    }
    held->release();
    if (!second) {
        second.emplace(rig.port());
        ASSERT_TRUE(second->send(rig.loginOf("alice")));
    }
    EXPECT_TRUE(second->waitFor(R"({"h":2})"));
    // A save after the login commits after whatever the ended login gave back: alice's row stays hers.
    ASSERT_TRUE(second->send(kBuyTwoBombs));
    EXPECT_TRUE(second->waitFor(R"({"r":104,"d":[true,900,2,)"));
    EXPECT_EQ(valueOf(database, "SELECT count(*) FROM sessions WHERE name_key = 'alice'"), "1");
    ASSERT_TRUE(bob.send(R"({"r":105,"d":"still here"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"still here"]})"));
}

TEST_F(LoginSocketTest, AServerStoppingWhileALoginWaitsClosesItUnanswered) {
    std::optional<GameServerRig> stopping(std::in_place, server::StoreAddress::postgres(database.connection()));
    const std::string aliceLogin = stopping->loginOf("alice");
    auto held = holdAlicesSessionRow(database);
    GameClient alice(stopping->port());
    ASSERT_TRUE(alice.send(aliceLogin));
    ASSERT_TRUE(someoneWaitsForALock(database));
    stopping->stop();
    EXPECT_TRUE(alice.waitClosed());
    EXPECT_TRUE(alice.events().empty());
    stopping.reset(); // while its read still waits for the row: the read is interrupted
}

// Two servers on one database, each with its own loop.
class LoginClusterSocketTest : public testing::Test {
protected:
    server::StoreAddress address() const { return server::StoreAddress::postgres(database.connection()); }
    void confirm(std::int64_t coins) {
        const std::string id = first.store().openPurchase("alice");
        ASSERT_EQ(first.store().confirmPurchase("alice", id, 1, coins), server::ConfirmResult::Confirmed);
    }

    servertest::PostgresDatabase database;
    GameServerRig first{address()};
    GameServerRig second{address()};
};

TEST_F(LoginClusterSocketTest, ALoginOnTheSecondServerWaitsForTheFirstToCommitAndLetGo) {
    confirm(1000);
    GameClient onFirst(first.port());
    ASSERT_TRUE(onFirst.send(first.loginOf("alice")));
    EXPECT_EQ(firstState(onFirst), R"({"s":[2000,0,false,false,false,0,0,0]})") << "credited at the login";
    ASSERT_TRUE(onFirst.send(kBuyTwoBombs));
    ASSERT_TRUE(onFirst.waitFor(R"({"r":104,"d":[true,1900,2,)"));
    confirm(500); // paid for on the web while alice plays on the first server
    const std::string secondLogin = second.loginOf("alice");
    HeldTransaction accounts(database.connection(), "LOCK TABLE accounts IN EXCLUSIVE MODE");
    ASSERT_TRUE(onFirst.send(kBuyOneBomb)); // its save waits behind the lock
    GameClient onSecond(second.port());
    ASSERT_TRUE(onSecond.send(secondLogin));
    EXPECT_TRUE(onFirst.waitFor(R"({"c":200})")) << "the first server drops the older connection";
    EXPECT_TRUE(onFirst.waitClosed());
    // Nothing to wait for here but a while: a second server that read the record now would have answered.
    EXPECT_FALSE(onSecond.waitFor(R"({"s":)", std::chrono::seconds(1)))
        << "answered before the first committed";
    accounts.release();
    EXPECT_EQ(firstState(onSecond), R"({"s":[2350,3,false,false,false,0,0,0]})")
        << "the last bomb bought on the first server, the web's 500 credited once";
    ASSERT_TRUE(onSecond.send(kBuyOneBomb));
    ASSERT_TRUE(onSecond.waitFor(R"({"r":104,"d":[true,2300,4,)"));
    onSecond.vanish();
    confirm(250); // paid for while alice is on no server
    GameClient again(first.port());
    ASSERT_TRUE(again.send(first.loginOf("alice")));
    EXPECT_EQ(firstState(again), R"({"s":[2550,4,false,false,false,0,0,0]})");
    ASSERT_TRUE(again.send(R"({"r":105,"d":"saved?"})")); // the credit's save is queued before this answer's
    ASSERT_TRUE(again.waitFor(R"({"r":108,)"));
    first.stop();
    EXPECT_EQ(first.store().loadRecord("alice")->coin, 2550);
    EXPECT_TRUE(first.store().confirmedPurchases("alice").empty());
}

TEST_F(LoginClusterSocketTest, AMatchOnTheFirstServerEndsAsALeaveBeforeTheSecondAnswers) {
    GameClient alice(first.port()), bob(first.port());
    first.startMatch(alice, bob);
    GameClient onSecond(second.port());
    ASSERT_TRUE(onSecond.send(second.loginOf("alice")));
    EXPECT_TRUE(alice.waitFor(R"({"c":200})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":209,)")) << "the match ends as alice leaves";
    EXPECT_EQ(firstState(onSecond), R"({"s":[1000,0,false,false,false,0,0,1]})")
        << "the lost match is on her record";
    ASSERT_TRUE(bob.send(R"({"r":105,"d":"gone?"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"gone?"]})")) << "bob plays on, alone in the room";
}

TEST_F(LoginClusterSocketTest, ASecondServerTakesOverFromOneThatWasKilled) {
    servertest::ServerProcess doomed({"--database", database.connection(), "--no-bots"});
    ASSERT_TRUE(doomed.waitForPorts()) << doomed.output();
    GameClient onDoomed(doomed.gamePort());
    ASSERT_TRUE(onDoomed.send(first.loginOf("alice")));
    ASSERT_TRUE(onDoomed.waitFor(R"({"h":2})"));
    ASSERT_EQ(::kill(doomed.pid(), SIGKILL), 0);
    doomed.waitForEnd();
    GameClient onSecond(second.port());
    ASSERT_TRUE(onSecond.send(second.loginOf("alice")));
    EXPECT_TRUE(onSecond.waitFor(R"({"h":2})")) << "once the dead server's lease ran out";
}

} // namespace
