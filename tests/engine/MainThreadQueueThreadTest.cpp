// runOnMainThread from several threads: every closure runs on the main thread, in posting order per
// thread, in the posted-closure step of a frame; a closure posted while the queue runs waits a frame.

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

TEST_F(MainThreadQueueThreadTest, ClearDropsWhatWasNotRun) {
    engine::MainThreadQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(ran, 0);
}

} // namespace
