// Mutex: threads that take it in turns never overlap, and one that finds it held sleeps until it is
// let go. Run under ThreadSanitizer, an overlap would also show as a race on the counter.

#include "engine/platform/Mutex.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(MutexThreadTest, ThreadsTakingItInTurnsNeverOverlap) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20'000;
    engine::Mutex mutex;
    long counter = 0; // guarded by mutex, on purpose not atomic
    int inside = 0;   // guarded by mutex
    bool overlapped = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard lock(mutex);
                overlapped = overlapped || ++inside != 1;
                ++counter;
                --inside;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(MutexThreadTest, AThreadThatFindsItHeldWaitsForItsRelease) {
    engine::Mutex mutex;
    mutex.lock();
    EXPECT_FALSE(mutex.try_lock());
    std::atomic<bool> started{false}, acquired{false};
    std::thread waiter([&] {
        started = true;
        std::lock_guard lock(mutex);
        acquired = true;
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_FALSE(acquired);
    mutex.unlock();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

} // namespace
