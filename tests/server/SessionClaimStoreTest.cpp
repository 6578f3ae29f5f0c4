// Session rows on both databases: which server an account is on, taken over only when free, already
// the same server's, or its lease has run out; a release takes only the claim it names.

#include "tests/server/StoreBackends.h"

#include <gtest/gtest.h>

namespace {

using Clock = server::Store::Clock;
using std::chrono::seconds;

class SessionClaimStoreTest : public servertest::StoreBackendTest {
protected:
    void SetUp() override {
        store = database.open();
        ASSERT_TRUE(store->createAccount("Alice", "hash"));
    }
    server::SessionClaim claim(const std::string& server, const std::string& id, Clock::time_point now) {
        return store->claimSession("alice", server, id, now, now + seconds(3));
    }
    void release(const std::string& server, const std::string& id) {
        server::StoreWrite change;
        change.release = server::StoreWrite::Release{"ALICE", server, id};
        store->write({&change});
    }

    std::unique_ptr<server::Store> store;
    const Clock::time_point now = Clock::now();
};

INSTANTIATE_TEST_SUITE_P(Databases, SessionClaimStoreTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

TEST_P(SessionClaimStoreTest, ARowIsTakenOnlyWhenFreeOwnOrItsLeaseHasRunOut) {
    EXPECT_TRUE(claim("a", "a1", now).claimed) << "free";
    EXPECT_TRUE(claim("a", "a2", now).claimed) << "already a's: a newer login there";
    const server::SessionClaim held = claim("b", "b1", now + seconds(1));
    EXPECT_FALSE(held.claimed) << "a's lease lasts";
    EXPECT_EQ(held.owner, "a");
    EXPECT_EQ(store->renewSessions("a", now + seconds(5)), std::vector<std::string>{"alice"}) << "b wants it";
    EXPECT_FALSE(claim("b", "b1", now + seconds(4)).claimed) << "the renewal moved the lease on";
    EXPECT_TRUE(claim("b", "b1", now + seconds(5)).claimed) << "a stopped renewing";
    EXPECT_TRUE(store->renewSessions("b", now + seconds(9)).empty()) << "nobody wants it from b";
    EXPECT_TRUE(store->renewSessions("a", now + seconds(9)).empty()) << "a holds nothing now";
}

TEST_P(SessionClaimStoreTest, AReleaseTakesOnlyTheClaimItNames) {
    ASSERT_TRUE(claim("a", "a1", now).claimed);
    ASSERT_TRUE(claim("a", "a2", now).claimed);
    release("a", "a1"); // the older login's, queued late
    release("b", "");   // not b's to give up
    EXPECT_FALSE(claim("b", "b1", now).claimed) << "a's newer login still holds it";
    release("a", "a2");
    EXPECT_TRUE(claim("b", "b1", now).claimed);
    release("b", ""); // whatever b holds
    EXPECT_TRUE(claim("c", "c1", now).claimed);
}

} // namespace
