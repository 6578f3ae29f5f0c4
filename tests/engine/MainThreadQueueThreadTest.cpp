// runOnMainThread from several threads: every closure runs on the main thread, in posting order per
// thread, in the posted-closure step of a frame; a closure posted while the queue runs waits a frame.
// The queue's lane: one holder at a time, its posts wake a waiting drainer and keep the order of
// cause and effect with the posts under the lock.

#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "tests/support/HeadlessFixture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class MainThreadQueueThreadTest : public testsupport::HeadlessFixture {};

TEST_F(MainThreadQueueThreadTest, ClosuresFromManyThreadsRunOnTheMainThreadInPostingOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> received(kThreads); // main thread only
    int offMainThread = 0;
    std::atomic<bool> go{false};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                director().runOnMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    received[t].push_back(i);
                });
            }
        });
    }
    go.store(true);
    // Frames run while the threads post; no sleeping, just a bound on the frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto total = [&] {
        std::size_t n = 0;
        for (const auto& r : received)
            n += r.size();
        return n;
    };
    while (total() < std::size_t(kThreads * kPerThread) && std::chrono::steady_clock::now() < deadline)
        step();
    for (auto& poster : posters)
        poster.join();
    step();

    EXPECT_EQ(offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), std::size_t(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(received[t][i], i) << "thread " << t;
    }
}

TEST_F(MainThreadQueueThreadTest, AClosurePostedWhileTheQueueRunsWaitsForTheNextFrame) {
    std::vector<std::uint64_t> ranAt;
    director().runOnMainThread([&] {
        ranAt.push_back(director().getFrameCount());
        director().runOnMainThread([&] { ranAt.push_back(director().getFrameCount()); });
    });
    step(3);
    EXPECT_EQ(ranAt, (std::vector<std::uint64_t>{1, 2}));
}

// A post wakes only threads that wait; one that waits must be woken at once, not at its limit.
TEST_F(MainThreadQueueThreadTest, APostWakesAThreadWaitingForIt) {
    constexpr auto kLimit = std::chrono::seconds(60);
    engine::MainThreadQueue queue;
    std::atomic<bool> waiting{false};
    bool woke = false;
    std::chrono::steady_clock::duration waited{};
    std::thread waiter([&] {
        waiting.store(true);
        const auto start = std::chrono::steady_clock::now();
        woke = queue.waitForPending(kLimit);
        waited = std::chrono::steady_clock::now() - start;
    });
    while (!waiting.load())
        std::this_thread::yield();
    queue.post([] {});
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, kLimit / 2);
    EXPECT_EQ(queue.runPending(), 1u);
}

// The same from a thread that holds the lane, which the drainer waits on.
TEST_F(MainThreadQueueThreadTest, ALanePostWakesTheDrainerWaitingForIt) {
    constexpr auto kLimit = std::chrono::seconds(60);
    engine::MainThreadQueue queue;
    std::atomic<bool> waiting{false};
    std::thread poster([&] {
        const auto lane = queue.claimLane();
        ASSERT_TRUE(lane);
        while (!waiting.load())
            std::this_thread::yield();
        queue.post([] {});
    });
    waiting.store(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.waitForPending(kLimit));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit / 2);
    poster.join();
    EXPECT_EQ(queue.runPending(), 1u);
}

// One thread holds the lane at a time; a thread refused it posts under the lock, and its closures
// still run. Once let go, another thread may take it.
TEST_F(MainThreadQueueThreadTest, TheLaneIsHeldByOneThreadAtATime) {
    engine::MainThreadQueue queue;
    std::vector<int> ran;
    {
        const auto held = queue.claimLane();
        ASSERT_TRUE(held);
        EXPECT_FALSE(queue.claimLane()) << "the holder asked again";
        std::thread refused([&] {
            EXPECT_FALSE(queue.claimLane());
            queue.post([&] { ran.push_back(1); });
        });
        refused.join();
        queue.post([&] { ran.push_back(2); });
    }
    std::thread next([&] {
        const auto lane = queue.claimLane();
        EXPECT_TRUE(lane);
        queue.post([&] { ran.push_back(3); });
    });
    next.join();
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// A closure posted under the lock that leads the lane's thread to post (a request, then its answer)
// runs before the answer, in the same drain or an earlier one.
TEST_F(MainThreadQueueThreadTest, AClosureRunsBeforeTheLanePostItLedTo) {
    constexpr int kRounds = 2'000;
    engine::MainThreadQueue queue;
    std::vector<int> ran; // main thread only
    std::atomic<int> asked{0};
    std::thread answerer([&] {
        const auto lane = queue.claimLane();
        for (int round = 0; round < kRounds; ++round) {
            while (asked.load(std::memory_order_acquire) <= round)
                std::this_thread::yield();
            queue.post([&ran, round] { ran.push_back(2 * round + 1); });
        }
    });
    std::thread asker([&] {
        for (int round = 0; round < kRounds; ++round) {
            queue.post([&ran, round] { ran.push_back(2 * round); });
            asked.store(round + 1, std::memory_order_release);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ran.size() < std::size_t(2 * kRounds) && std::chrono::steady_clock::now() < deadline)
        queue.runPending();
    asker.join();
    answerer.join();

    ASSERT_EQ(ran.size(), std::size_t(2 * kRounds));
    std::vector<std::size_t> placeOf(ran.size());
    for (std::size_t i = 0; i < ran.size(); ++i) placeOf[std::size_t(ran[i])] = i;
    for (int round = 0; round < kRounds; ++round)
        ASSERT_LT(placeOf[std::size_t(2 * round)], placeOf[std::size_t(2 * round + 1)]) << "round " << round;
}

TEST_F(MainThreadQueueThreadTest, ClearDropsWhatWasNotRun) {
    engine::MainThreadQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    {
        const auto lane = queue.claimLane();
        queue.post([&] { ++ran; });
    }
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(ran, 0);
}

} // namespace
