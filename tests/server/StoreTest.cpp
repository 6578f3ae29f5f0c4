// The store on a real SQLite file in a temporary folder: what was committed is there after a reopen,
// and outside text never changes what a statement does.

#include "server/store/Passwords.h"
#include "server/store/Store.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(StoreTest, EverythingCommittedSurvivesAReopen) {
    testsupport::TempDirectory folder;
    const auto file = folder.path() / "oremarsh.db";
    std::string token, purchase;
    {
        server::Store store(file);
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
    server::Store store(file);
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
    server::Store store(folder.path() / "oremarsh.db");
    const std::string sly = "x'; DROP TABLE accounts; --";
    EXPECT_TRUE(store.createAccount(sly, "hash"));
    EXPECT_TRUE(store.createAccount("bob", "hash"));
    EXPECT_EQ(store.findAccount(sly)->second, sly);
    EXPECT_FALSE(store.accountOfToken("' OR '1'='1", server::Store::Clock::now()));
    EXPECT_EQ(store.topPlayers(10).size(), 2u);
}

TEST(StoreTest, AFileThatIsNotADatabaseIsReportedByName) {
    testsupport::TempDirectory folder;
    const auto file = folder.path() / "oremarsh.db";
    std::ofstream(file) << "this is not a database, it is a text file of some length to be sure";
    try {
        server::Store store(file);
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

// A database deleted or replaced under an open store: every change is refused, none goes into the
// file that is gone (the web API's connection answers with an error then).
TEST(StoreTest, ChangesToAFileDeletedOrReplacedAreRefused) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        testsupport::TempDirectory folder;
        const auto file = folder.path() / "oremarsh.db";
        server::Store store(file);
        ASSERT_TRUE(store.createAccount("alice", "hash"));
        server::StoreWrite save;
        save.records = {*store.loadRecord("alice")};
        if (replace) {
            const auto other = folder.path() / "other.db";
            { server::Store made(other); }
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
