// The limits on tries over both databases (a real SQLite file, a fresh PostgreSQL database), on a clock the test sets: how long a login waits after
// each failure, that a restart keeps the count, and when failures are forgotten.

#include "server/web/AttemptLimits.h"

#include "tests/server/StoreBackends.h"

#include <gtest/gtest.h>

namespace {

using server::AttemptLimits;
using namespace std::chrono_literals;

// Checks AttemptLimits first as a plain formula and then against each store backend. Time is an
// argument of every call that depends on it, so hours and days pass without sleeping. Within a
// store test the calls build on one another: each expectation depends on the failures and
// registrations recorded above it. Names and addresses are counted separately, and the limits of
// each test are chosen so that only the count under test can cause a wait.
TEST(AttemptLimitsTest, TheWaitDoublesFromOneSecondUpToFifteenMinutes) {
    // At the allowed count the wait is 1 s, doubled for each failure beyond it: 7 failures with 5
    // allowed give 1 s * 2 * 2 = 4 s. 15 would give 1024 s and is capped at 900 s; 100000 checks
    // that the doubling does not overflow.
    const std::pair<int, std::chrono::milliseconds> waits[] = {
        {0, 0ms}, {4, 0ms}, {5, 1s}, {6, 2s}, {7, 4s}, {14, 512s}, {15, 900s}, {40, 900s}, {100000, 900s},
    };
    for (const auto& [failures, wait] : waits)
        EXPECT_EQ(AttemptLimits::waitAfter(failures, 5), wait) << failures;
    EXPECT_EQ(AttemptLimits::waitAfter(100, 0), 0ms) << "0 allowed: no limit";
}

class AttemptLimitsStoreTest : public servertest::StoreBackendTest {};

INSTANTIATE_TEST_SUITE_P(Databases, AttemptLimitsStoreTest, testing::ValuesIn(servertest::kStoreBackends),
                         servertest::backendName);

TEST_P(AttemptLimitsStoreTest, FailuresOutliveARestartAndAreForgottenADayAfterTheLast) {
    const server::AccountLimits numbers{
        .accountFailures = 2, .addressFailures = 0, .registrationsPerHour = 0};
    const auto start = AttemptLimits::Clock::now();
    {
        // The block ends the limits and then the store, so the code after it reads only what was
        // saved.
        const auto store = database.open();
        AttemptLimits limits(*store, numbers);
        limits.loginFailed("alice", "10.1.2.3", start);
        EXPECT_FALSE(limits.loginWaits("alice", "10.1.2.3", start));
        // The other spelling counts for the same name. This second failure starts a 1 s wait that
        // ends at start + 1010 ms, between the 900 ms and 1011 ms checks below.
        limits.loginFailed("ALICE", "10.1.2.3", start + 10ms);
    }
    const auto store = database.open();
    AttemptLimits limits(*store, numbers);
    EXPECT_TRUE(limits.loginWaits("alice", "10.9.9.9", start + 900ms)) << "counted by name, kept on disk";
    EXPECT_FALSE(limits.loginWaits("bob", "10.1.2.3", start + 900ms)) << "no address limit set";
    EXPECT_FALSE(limits.loginWaits("alice", "10.1.2.3", start + 1011ms));
    limits.loginFailed("alice", "10.1.2.3", start + 2s);
    EXPECT_TRUE(limits.loginWaits("alice", "10.1.2.3", start + 3900ms)) << "the third failure waits 2 s";
    EXPECT_FALSE(limits.loginWaits("alice", "10.1.2.3", start + 4001ms));

    // The previous failure was at start + 2 s, a day and 1 ms earlier. Had the count survived,
    // this would be the fourth failure and cost 4 s.
    limits.loginFailed("alice", "10.1.2.3", start + 24h + 2s + 1ms);
    EXPECT_FALSE(limits.loginWaits("alice", "10.1.2.3", start + 24h + 2s + 2ms))
        << "a day later it counts as the first";
    limits.loginFailed("alice", "10.1.2.3", start + 24h + 3s);
    EXPECT_TRUE(limits.loginWaits("alice", "10.1.2.3", start + 24h + 3s + 500ms));
    limits.loginSucceeded("Alice");
    EXPECT_FALSE(limits.loginWaits("alice", "10.1.2.3", start + 24h + 3s + 500ms))
        << "a success clears the name";
}

TEST_P(AttemptLimitsStoreTest, AnAddressCountsRegistrationsForAnHourAndFailuresOfEveryName) {
    const auto store = database.open();
    AttemptLimits limits(*store, {.accountFailures = 100, .addressFailures = 2, .registrationsPerHour = 2});
    const auto start = AttemptLimits::Clock::now();
    EXPECT_TRUE(limits.admitRegistration("10.1.2.3", start));
    EXPECT_TRUE(limits.admitRegistration("10.1.2.3", start + 1s));
    EXPECT_FALSE(limits.admitRegistration("10.1.2.3", start + 2s));
    EXPECT_TRUE(limits.admitRegistration("10.4.5.6", start + 2s));
    EXPECT_FALSE(limits.admitRegistration("10.1.2.3", start + 1h - 1ms)) << "the refused one was not counted";
    // The registration made at `start` is now over an hour old, which leaves room for one more.
    EXPECT_TRUE(limits.admitRegistration("10.1.2.3", start + 1h + 1ms));

    limits.loginFailed("ann", "10.1.2.3", start);
    limits.loginFailed("ben", "10.1.2.3", start);
    // Two names failed once each, which together reach the address limit of 2, so a third name
    // waits 1 s from there.
    EXPECT_TRUE(limits.loginWaits("cat", "10.1.2.3", start + 500ms));
    EXPECT_FALSE(limits.loginWaits("cat", "10.4.5.6", start + 500ms));
    limits.loginSucceeded("ann");
    EXPECT_TRUE(limits.loginWaits("cat", "10.1.2.3", start + 500ms))
        << "a success does not clear the address";
}

} // namespace
