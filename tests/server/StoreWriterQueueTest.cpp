// The store writer on both databases (a real SQLite file, a fresh PostgreSQL database): changes queued
// while another connection holds the tables locked go out in order, grouped into fewer transactions; a change that fails fails alone; whatever is
// queued when the writer goes is committed.

#include "server/store/StoreWriter.h"
#include "tests/server/StoreBackends.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using WriteLock = servertest::BackendWriteLock;

// Completions as they come from the writer's thread: which change, and whether it was committed.
class Results {
public:
    // Completions run at once on the thread that posts them, so doneFor's callback writes seen_
    // from outside the test's thread and has to take the mutex.
    server::StoreWriter::Post post() {
        return [](std::function<void()> completion) { completion(); };
    }
    // The callback keeps a bare pointer to this object, so a Results must outlive the writer that
    // reports to it. The tests get this by using the fixture's member or by declaring their own
    // before the writer.
    server::StoreWriter::Done doneFor(int change) {
        return [this, change](bool committed) {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(change, committed);
            arrived_.notify_all();
        };
    }
    std::vector<std::pair<int, bool>> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The count is checked under the lock before the first sleep too, so completions that came
        // before this call are not missed.
        EXPECT_TRUE(arrived_.wait_for(lock, servertest::kWaitLimit, [&] { return seen_.size() >= count; }));
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::pair<int, bool>> seen_;
};

server::StoreWrite saving(const std::string& name, int coin) {
    server::StoreWrite change;
    change.records.push_back({name, coin});
    return change;
}

class StoreWriterQueueTest : public servertest::StoreBackendTest {
protected:
    StoreWriterQueueTest() {
        web.createAccount("alice", "x");
        web.createAccount("bob", "x");
    }
    // These members depend on their order: opened needs database, and web refers to what opened
    // owns. All are ready before the constructor body creates the accounts.
    const server::StoreAddress file = database.address();
    std::unique_ptr<server::Store> opened = database.open();
    server::Store& web = *opened;
    Results results;
};

INSTANTIATE_TEST_SUITE_P(Databases, StoreWriterQueueTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

TEST_P(StoreWriterQueueTest, InterleavedSavesOfTwoPlayersKeepTheirOrderInFewerTransactions) {
    constexpr int kChanges = 10;
    server::StoreWriter writer(file, results.post());
    // The lock is taken before the first submit. Without it the writer could commit each change as
    // it came, and commits() could reach kChanges.
    WriteLock lock(database);
    // Even numbers save alice and odd ones bob, so alice's last save is change 8 with 108 coins
    // and bob's is change 9 with 109.
    for (int i = 0; i < kChanges; ++i) writer.submit(saving(i % 2 ? "bob" : "alice", 100 + i), results.doneFor(i));
    lock.release();
    const auto seen = results.waitFor(kChanges);
    for (int i = 0; i < kChanges; ++i) EXPECT_EQ(seen[std::size_t(i)], std::make_pair(i, true));
    // Fewer commits than changes means that at least two changes shared a transaction, even if the
    // writer had picked up the first one alone.
    EXPECT_LT(writer.commits(), std::uint64_t{kChanges});
    EXPECT_GE(writer.commits(), 1u);
    EXPECT_EQ(web.loadRecord("alice")->coin, 108) << "the last of alice's saves wins";
    EXPECT_EQ(web.loadRecord("bob")->coin, 109);
}

TEST_P(StoreWriterQueueTest, AChangeThatFailsFailsAloneInItsGroup) {
    const std::string token = web.issueToken("alice", server::Store::Clock::now() + std::chrono::hours(1));
    const std::string requested = web.openPurchase("alice");
    struct Bad {
        const char* what;
        server::StoreWrite change;
    };
    std::vector<Bad> bad(2);
    bad[0].what = "a token that exists";
    // The token was issued above and is already stored, so adding it again clashes.
    bad[0].change.token = server::StoreWrite::Token{token, "alice", server::Store::Clock::now()};
    bad[1].what = "a credit of a purchase never confirmed";
    bad[1].change.credited = {requested};
    // This record would give alice 5000 coins. Finding 7 afterwards shows that a failed change
    // leaves none of its parts behind.
    bad[1].change.records.push_back({"alice", 5000});
    testing::internal::CaptureStderr(); // the failures are logged: never with a purchase id or a token
    for (Bad& failing : bad) {
        SCOPED_TRACE(failing.what);
        Results seen;
        server::StoreWriter writer(file, seen.post());
        WriteLock lock(database);
        // A good change goes in on either side of the bad one while the lock is held, so the three
        // can end up in one group.
        writer.submit(saving("alice", 7), seen.doneFor(0));
        writer.submit(std::move(failing.change), seen.doneFor(1));
        writer.submit(saving("bob", 8), seen.doneFor(2));
        lock.release();
        const std::vector<std::pair<int, bool>> expected{{0, true}, {1, false}, {2, true}};
        EXPECT_EQ(seen.waitFor(3), expected);
        EXPECT_EQ(web.loadRecord("alice")->coin, 7);
        EXPECT_EQ(web.loadRecord("bob")->coin, 8);
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("a write failed"), std::string::npos) << logged;
    // The digest is looked for as well, since a database's error text can quote the value it
    // refused.
    for (const std::string& secret : {requested, token, server::tokenDigest(token)})
        EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
}

TEST_P(StoreWriterQueueTest, EverythingQueuedIsCommittedBeforeTheWriterGoes) {
    constexpr int kChanges = 50;
    {
        // The writer is destroyed at the end of this block, possibly with changes still queued.
        // The results belong to the fixture and outlive it.
        server::StoreWriter writer(file, results.post());
        for (int i = 0; i < kChanges; ++i) writer.submit(saving("alice", i), results.doneFor(i));
    }
    EXPECT_EQ(results.waitFor(kChanges).size(), std::size_t{kChanges});
    // Read through a newly opened store, the last save must be there: 49 coins.
    EXPECT_EQ(database.open()->loadRecord("alice")->coin, kChanges - 1);
}

} // namespace
