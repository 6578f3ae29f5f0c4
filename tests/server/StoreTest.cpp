// The store on both databases (a real SQLite file in a temporary folder, a fresh PostgreSQL database):
// what was committed is there after a reopen, outside text never changes what a statement does, and a
// purchase is credited once even by two servers. Then what only the SQLite file has.

#include "server/store/Passwords.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "tests/server/StoreBackends.h"
#include "tests/support/TempDirectory.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using servertest::StoreBackend;

class StoreDatabaseTest : public servertest::StoreBackendTest {};

INSTANTIATE_TEST_SUITE_P(Databases, StoreDatabaseTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

TEST_P(StoreDatabaseTest, EverythingCommittedSurvivesAReopen) {
    std::string token, purchase;
    {
        auto opened = database.open();
        server::Store& store = *opened;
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
    auto opened = database.open();
    server::Store& store = *opened;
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

TEST_P(StoreDatabaseTest, QuotesAndSqlInNamesAreJustText) {
    auto opened = database.open();
    server::Store& store = *opened;
    const std::string sly = "x'; DROP TABLE accounts; --";
    EXPECT_TRUE(store.createAccount(sly, "hash"));
    EXPECT_TRUE(store.createAccount("bob", "hash"));
    EXPECT_EQ(store.findAccount(sly)->second, sly);
    EXPECT_FALSE(store.accountOfToken("' OR '1'='1", server::Store::Clock::now()));
    EXPECT_TRUE(store.findAccount("bob"));
}

// Accounts that never finished a match (a new player, a bot that never played) stand in no place,
// and push nobody down: a player with losses only is ranked right after the others.
TEST_P(StoreDatabaseTest, OnlyAccountsWithAFinishedMatchAreRanked) {
    auto opened = database.open();
    server::Store& store = *opened;
    struct Account {
        std::string name;
        int win, draw, lose;
        int rank; // expected; 0 = unranked
    };
    // Two alike in wins and losses stand in the order of their names, whatever their case.
    const std::vector<Account> accounts = {
        {"newcomer", 0, 0, 0, 0}, {"Ada Flint", 0, 0, 0, 0}, {"loser", 0, 0, 3, 5}, {"drawer", 0, 1, 0, 4},
        {"tied b", 1, 0, 1, 3},   {"Tied a", 1, 2, 1, 2},    {"winner", 2, 0, 1, 1},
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
    EXPECT_EQ(listed, (std::vector<std::string>{"winner", "Tied a", "tied b", "drawer", "loser"}));
    for (const Account& account : accounts) {
        const auto own = store.rankOf(account.name);
        ASSERT_TRUE(own) << account.name;
        EXPECT_EQ(own->rank, account.rank) << account.name;
    }
}

TEST_P(StoreDatabaseTest, OnlyDigestsAreKeptAndExpiredTokensGoWhenANewOneIsIssued) {
    auto store = database.open();
    ASSERT_TRUE(store->createAccount("alice", "hash"));
    const auto now = server::Store::Clock::now();
    const std::string expired = store->issueToken("alice", now - std::chrono::seconds(1));
    const std::string live = store->issueToken("Alice", now + std::chrono::hours(1));
    EXPECT_EQ(database.query("SELECT count(*) FROM tokens"), "1") << "the expired token is still there";
    EXPECT_EQ(database.query("SELECT digest FROM tokens"), server::tokenDigest(live));
    EXPECT_NE(server::tokenDigest(live), live);
    EXPECT_EQ(store->accountOfToken(live, now), "alice") << "the name as it was registered";
    EXPECT_FALSE(store->accountOfToken(server::tokenDigest(live), now)) << "the stored digest is not a token";
    EXPECT_FALSE(store->accountOfToken(expired, now - std::chrono::hours(1)));
}

// The store's reports of paid purchases and their nonces: the first report of an id stands.
TEST_P(StoreDatabaseTest, TheFirstReportOfAPurchaseStandsAndANonceIsUsedOnce) {
    auto store = database.open();
    ASSERT_TRUE(store->createAccount("alice", "hash"));
    const std::string id = store->openPurchase("alice");
    EXPECT_EQ(store->paymentOf("alice", id).paidPack, std::nullopt);
    EXPECT_TRUE(store->paymentOf("alice", id).exists);
    EXPECT_FALSE(store->paymentOf("bob", id).exists) << "another account's purchase";
    const std::pair<int, server::ReportResult> reports[] = {
        {2, server::ReportResult::Recorded},
        {2, server::ReportResult::AlreadyRecorded},
        {3, server::ReportResult::OtherPack},
    };
    for (const auto& [pack, result] : reports) EXPECT_EQ(store->reportPaid(id, pack), result) << pack;
    EXPECT_EQ(store->reportPaid("no such id", 2), server::ReportResult::UnknownPurchase);
    EXPECT_EQ(store->paymentOf("ALICE", id).paidPack, 2);

    const auto now = server::Store::Clock::now();
    EXPECT_TRUE(store->useNonce("n1", now, now - std::chrono::hours(1)));
    EXPECT_FALSE(store->useNonce("n1", now, now - std::chrono::hours(1)));
    EXPECT_TRUE(store->useNonce("n1", now + std::chrono::hours(2), now + std::chrono::hours(1)))
        << "forgotten once older than the limit";
}

// A change that fails part-way leaves nothing of itself: its token, written before the credit that
// fails, is not kept either.
TEST_P(StoreDatabaseTest, AChangeIsCommittedWholeOrNotAtAll) {
    auto store = database.open();
    ASSERT_TRUE(store->createAccount("alice", "hash"));
    server::StoreWrite change;
    change.token = server::StoreWrite::Token{"a token", "alice", server::Store::Clock::now() + std::chrono::hours(1)};
    change.credited = {store->openPurchase("alice")}; // requested, never confirmed
    EXPECT_THROW(store->write({&change}), std::runtime_error);
    EXPECT_FALSE(store->accountOfToken("a token", server::Store::Clock::now()));
    EXPECT_TRUE(store->createAccount("bob", "hash")) << "the connection is usable after the rollback";
}

// The readiness check: the database answers while it is there, and no longer once it is gone.
TEST_P(StoreDatabaseTest, APingAnswersWhileTheDatabaseIsThere) {
    auto store = database.open();
    EXPECT_TRUE(store->ping());
    database.remove();
    EXPECT_FALSE(store->ping());
}

// A database whose schema is newer than this server's is refused, naming both versions.
TEST_P(StoreDatabaseTest, ANewerSchemaIsRefusedNamingBothVersions) {
    database.open();
    const bool postgres = GetParam() == StoreBackend::Postgres;
    database.query(postgres ? "UPDATE schema_version SET version = 9" : "PRAGMA user_version = 9");
    const int ours = postgres ? server::PostgresStore::kSchemaVersion : server::SqliteStore::kSchemaVersion;
    try {
        database.open();
        FAIL() << "opened a newer schema";
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("schema version is 9"), std::string::npos) << what;
        EXPECT_NE(what.find("this server's " + std::to_string(ours)), std::string::npos) << what;
    }
}

// Two servers on one database (two writer connections) that both saw a purchase confirmed: the first
// save that credits it commits, the other's fails whole, so the coins go into one record only. The
// first connection's later saves, which carry the id until it knows of the commit, still go through.
TEST(PostgresStoreTest, APurchaseIsCreditedByOneServerOnly) {
    servertest::PostgresDatabase shared;
    server::PostgresStore first(shared.connection()), second(shared.connection());
    ASSERT_TRUE(first.createAccount("alice", "hash"));
    const std::string id = first.openPurchase("alice");
    ASSERT_EQ(first.confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::Confirmed);
    ASSERT_EQ(second.confirmedPurchases("alice").size(), 1u);

    server::StoreWrite credit;
    credit.credited = {id};
    credit.records = {*first.loadRecord("alice")};
    credit.records[0].coin += 1000;
    credit.records[0].win = 1;
    first.write({&credit});
    EXPECT_THROW(second.write({&credit}), std::runtime_error);
    EXPECT_NO_THROW(first.write({&credit})) << "its own credit, carried by a save queued before the commit";
    EXPECT_EQ(second.loadRecord("alice")->coin, server::Store::kStartCoins + 1000);
    EXPECT_TRUE(second.confirmedPurchases("alice").empty());
}

// A connection the database ended (a restart, a cut): the call that meets it fails, and the next one
// connects again and finds everything there, the read-only connection still read-only.
TEST(PostgresStoreTest, AConnectionTheDatabaseEndedIsOpenedAgainByTheNextCall) {
    servertest::BackendDatabase database(StoreBackend::Postgres);
    auto writer = database.open();
    ASSERT_TRUE(writer->createAccount("alice", "hash"));
    server::PostgresStore reader(database.address().connection, server::StoreAccess::ReadOnly);
    database.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    EXPECT_THROW(writer->findAccount("alice"), std::runtime_error);
    EXPECT_TRUE(writer->findAccount("alice"));
    EXPECT_THROW(reader.loadRecord("alice"), std::runtime_error);
    EXPECT_EQ(reader.loadRecord("alice")->coin, server::Store::kStartCoins);
    EXPECT_THROW(reader.createAccount("bob", "hash"), std::runtime_error) << "read-only after the reconnect";
}

// Servers that start together on an empty database set its schema up one at a time.
TEST(PostgresStoreTest, ServersStartingTogetherShareOneSchema) {
    servertest::PostgresDatabase shared;
    std::vector<std::thread> starts;
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i)
        starts.emplace_back([&] {
            try {
                server::PostgresStore store(shared.connection());
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (std::thread& start : starts) start.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(PostgresStoreTest, ADatabaseOutOfReachIsNamedWithoutItsPassword) {
    testsupport::TempDirectory nowhere;
    try {
        server::PostgresStore store("host=" + nowhere.path().string() + " dbname=oremarsh password=s3cret");
        FAIL() << "connected to nothing";
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("dbname=oremarsh"), std::string::npos) << what;
        EXPECT_NE(what.find(nowhere.path().string()), std::string::npos) << what;
        EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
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
    // The stored text must not contain the password itself.
    EXPECT_EQ(hash->find("a,pass:b}c"), std::string::npos);
    EXPECT_TRUE(server::verifyPassword(*hash, "a,pass:b}c"));
    // Only the last character is missing here, so the whole password has to count. Text that is no
    // hash at all, as in the next check, gives false.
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
