// The store on a real SQLite file in a temporary folder: what was committed is there after a reopen,
// and outside text never changes what a statement does.

#include "server/store/Passwords.h"
#include "server/store/SqliteStore.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(StoreTest, EverythingCommittedSurvivesAReopen) {
    testsupport::TempDirectory folder;
    const auto file = folder.path() / "oremarsh.db";
    std::string token, purchase;
    {
        server::SqliteStore store(file);
        ASSERT_TRUE(store.createAccount("alice", "hash"));
        auto record = *store.loadRecord("alice");
        record.win = 3;
        record.coin = 77;
        record.clover = true;
        server::StoreWrite save;
        save.records = {record};
        store.write({&save});
        token = store.issueToken("alice", server::Store::Clock::now() + std::chrono::hours(1));
        purchase = store.openPurchase("alice");
        ASSERT_EQ(store.confirmPurchase("alice", purchase, 1, 1000), server::ConfirmResult::Confirmed);
    }
    server::SqliteStore store(file);
    const auto record = store.loadRecord("ALICE");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "alice");
    EXPECT_EQ(record->win, 3);
    EXPECT_EQ(record->coin, 77);
    EXPECT_TRUE(record->clover);
    EXPECT_EQ(store.accountOfToken(token, server::Store::Clock::now()), "alice");
    EXPECT_EQ(store.confirmPurchase("alice", purchase, 1, 1000), server::ConfirmResult::AlreadyConfirmed);
    const auto waiting = store.confirmedPurchases("alice");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, purchase);
    EXPECT_EQ(waiting[0].coins, 1000);
    // The credit: the coins in the record and the purchase marked, in one change.
    server::StoreWrite credit;
    credit.credited = {purchase};
    credit.records = {*record};
    credit.records[0].coin += 1000;
    store.write({&credit});
    EXPECT_TRUE(store.confirmedPurchases("alice").empty());
    EXPECT_EQ(store.loadRecord("alice")->coin, 1077);
}

TEST(StoreTest, QuotesAndSqlInNamesAreJustText) {
    testsupport::TempDirectory folder;
    server::SqliteStore store(folder.path() / "oremarsh.db");
    const std::string sly = "x'; DROP TABLE accounts; --";
    EXPECT_TRUE(store.createAccount(sly, "hash"));
    EXPECT_TRUE(store.createAccount("bob", "hash"));
    EXPECT_EQ(store.findAccount(sly)->second, sly);
    EXPECT_FALSE(store.accountOfToken("' OR '1'='1", server::Store::Clock::now()));
    EXPECT_TRUE(store.findAccount("bob"));
}

// Accounts that never finished a match (a new player, a bot that never played) stand in no place,
// and push nobody down: a player with losses only is ranked right after the others.
TEST(StoreTest, OnlyAccountsWithAFinishedMatchAreRanked) {
    testsupport::TempDirectory folder;
    server::SqliteStore store(folder.path() / "oremarsh.db");
    struct Account {
        std::string name;
        int win, draw, lose;
        int rank; // expected; 0 = unranked
    };
    const std::vector<Account> accounts = {
        {"newcomer", 0, 0, 0, 0}, {"Ada Flint", 0, 0, 0, 0}, {"loser", 0, 0, 3, 3},
        {"drawer", 0, 1, 0, 2},   {"winner", 2, 0, 1, 1},
    };
    server::StoreWrite save;
    for (const Account& account : accounts) {
        ASSERT_TRUE(store.createAccount(account.name, "hash"));
        auto record = *store.loadRecord(account.name);
        record.win = account.win, record.draw = account.draw, record.lose = account.lose;
        save.records.push_back(record);
    }
    store.write({&save});

    std::vector<std::string> listed;
    for (const server::RankRow& row : store.topPlayers(10)) listed.push_back(row.name);
    EXPECT_EQ(listed, (std::vector<std::string>{"winner", "drawer", "loser"}));
    for (const Account& account : accounts) {
        const auto own = store.rankOf(account.name);
        ASSERT_TRUE(own) << account.name;
        EXPECT_EQ(own->rank, account.rank) << account.name;
    }
}

TEST(StoreTest, AFileThatIsNotADatabaseIsReportedByName) {
    testsupport::TempDirectory folder;
    const auto file = folder.path() / "oremarsh.db";
    std::ofstream(file) << "this is not a database, it is a text file of some length to be sure";
    try {
        server::SqliteStore store(file);
        FAIL() << "opened a text file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
}

TEST(StoreTest, PasswordsAreArgon2idHashesThatVerify) {
    const auto hash = server::hashPassword("a,pass:b}c");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(hash->starts_with("$argon2id$"));
    EXPECT_EQ(hash->find("a,pass:b}c"), std::string::npos);
    EXPECT_TRUE(server::verifyPassword(*hash, "a,pass:b}c"));
    EXPECT_FALSE(server::verifyPassword(*hash, "a,pass:b}"));
    EXPECT_FALSE(server::verifyPassword("not a hash", "x"));
}

// An unknown name's login is checked against the dummy hash: it must cost what a real one costs, so
// it is made with the same algorithm and limits ("$argon2id$v=19$m=65536,t=2,p=1$").
TEST(StoreTest, TheDummyHashHasTheLimitsOfARealOne) {
    const auto hash = server::hashPassword("pw");
    ASSERT_TRUE(hash);
    const std::string& dummy = server::dummyPasswordHash();
    const auto limitsOf = [](const std::string& text) {
        return text.substr(0, text.find('$', text.find("p=")) + 1);
    };
    EXPECT_EQ(limitsOf(dummy), limitsOf(*hash));
    EXPECT_FALSE(server::verifyPassword(dummy, ""));
}

// A database deleted or replaced under an open store: every change is refused, none goes into the
// file that is gone (the web API's connection answers with an error then).
TEST(StoreTest, ChangesToAFileDeletedOrReplacedAreRefused) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        testsupport::TempDirectory folder;
        const auto file = folder.path() / "oremarsh.db";
        server::SqliteStore store(file);
        ASSERT_TRUE(store.createAccount("alice", "hash"));
        server::StoreWrite save;
        save.records = {*store.loadRecord("alice")};
        if (replace) {
            const auto other = folder.path() / "other.db";
            { server::SqliteStore made(other); }
            std::filesystem::rename(other, file);
        } else {
            std::filesystem::remove(file);
        }
        EXPECT_THROW(store.createAccount("bob", "hash"), server::StoreFileLost);
        EXPECT_THROW(store.issueToken("alice", server::Store::Clock::now()), server::StoreFileLost);
        EXPECT_THROW(store.openPurchase("alice"), server::StoreFileLost);
        EXPECT_THROW(store.confirmPurchase("alice", "id", 1, 1000), server::StoreFileLost);
        EXPECT_THROW(store.write({&save}), server::StoreFileLost);
    }
}

} // namespace
