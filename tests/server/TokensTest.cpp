// Session tokens in a real database file: only their digests are kept, expired ones go when a new one
// is issued, a logout on the game port ends its token, and a file of the older schema (tokens in
// clear) is brought up to date with its accounts kept and its tokens dropped.

#include "server/store/SqliteStore.h"
#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;

// The first column of the first row `sql` gives, as text ("" for none).
std::string queryText(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    std::string value;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = text ? text : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

void execute(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(TokensTest, ALogoutOnTheGamePortEndsItsToken) {
    GameServerRig rig;
    const std::string login = rig.loginOf("alice");
    const std::string token = login.substr(login.find(R"("s":")") + 5, 64);
    ASSERT_EQ(rig.store().accountOfToken(token, server::Store::Clock::now()), "alice");
    {
        GameClient alice(rig.port());
        ASSERT_TRUE(alice.send(login));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        ASSERT_TRUE(alice.send(R"({"r":999})"));
        ASSERT_TRUE(alice.waitClosed());
    }
    // The writer keeps its queue's order: once a later save is answered, the logout is committed.
    GameClient bob(rig.port());
    ASSERT_TRUE(bob.send(rig.loginOf("bob")));
    ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
    ASSERT_TRUE(bob.send(R"({"r":102,"d":"1`false`false`false"})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":104,"d":[true,)"));
    EXPECT_FALSE(rig.store().accountOfToken(token, server::Store::Clock::now()));
    GameClient again(rig.port());
    ASSERT_TRUE(again.send(login));
    EXPECT_TRUE(again.waitFor(R"({"c":)")) << "the logged-out token still logs in";
}

TEST(TokensTest, AFileOfTheOlderSchemaKeepsItsAccountsAndDropsItsClearTokens) {
    testsupport::TempDirectory folder;
    const auto file = folder.path() / "oremarsh.db";
    execute(file, R"sql(
        CREATE TABLE accounts (name TEXT PRIMARY KEY COLLATE NOCASE, hash TEXT NOT NULL, coin INTEGER NOT NULL,
            bomb INTEGER NOT NULL DEFAULT 0, clover INTEGER NOT NULL DEFAULT 0, strength INTEGER NOT NULL DEFAULT 0,
            solution INTEGER NOT NULL DEFAULT 0, win INTEGER NOT NULL DEFAULT 0, draw INTEGER NOT NULL DEFAULT 0,
            lose INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE tokens (token TEXT PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE, expires INTEGER NOT NULL);
        CREATE TABLE purchases (id TEXT PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE, pack INTEGER NOT NULL DEFAULT 0,
            coins INTEGER NOT NULL DEFAULT 0,
            state TEXT NOT NULL CHECK (state IN ('requested', 'confirmed', 'credited')));
        INSERT INTO accounts (name, hash, coin, win) VALUES ('alice', 'hash', 1234, 5);
        INSERT INTO tokens VALUES ('clear-token', 'alice', 99999999999);
        INSERT INTO purchases VALUES ('p1', 'alice', 1, 1000, 'confirmed');
    )sql");
    server::SqliteStore store(file);
    EXPECT_EQ(queryText(file, "PRAGMA user_version"), std::to_string(server::SqliteStore::kSchemaVersion));
    const auto record = store.loadRecord("alice");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->coin, 1234);
    EXPECT_EQ(record->win, 5);
    EXPECT_EQ(store.confirmedPurchases("alice").size(), 1u);
    EXPECT_EQ(queryText(file, "SELECT count(*) FROM tokens"), "0");
    EXPECT_FALSE(store.accountOfToken("clear-token", server::Store::Clock::now()));
    const std::string token = store.issueToken("alice", server::Store::Clock::now() + std::chrono::hours(1));
    EXPECT_EQ(store.accountOfToken(token, server::Store::Clock::now()), "alice");
}

} // namespace
