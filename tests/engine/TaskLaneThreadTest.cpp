// The lane from one producer thread to one consumer: every task runs once, in pushing order, across
// many blocks and with closures kept inline and on the heap; what is pushed while the consumer runs
// waits for its next call; what is never run is destroyed.

#include "engine/platform/TaskLane.h"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using engine::TaskLane;

TEST(TaskLaneThreadTest, TasksFromAnotherThreadRunOnceInPushingOrder) {
    constexpr int kTasks = 20'000; // a few hundred blocks
    TaskLane lane;
    std::vector<int> ran; // consumer only
    std::thread producer([&] {
        for (int i = 0; i < kTasks; ++i) {
            if (i % 7 == 0) {
                std::array<char, 200> tooBigToKeepInline{};
                lane.push([&ran, i, tooBigToKeepInline] { ran.push_back(i + tooBigToKeepInline[0]); });
            } else {
                lane.push([&ran, i] { ran.push_back(i); });
            }
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ran.size() < std::size_t(kTasks) && std::chrono::steady_clock::now() < deadline)
        lane.runUntil(lane.published());
    producer.join();

    ASSERT_EQ(ran.size(), std::size_t(kTasks));
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ(ran[std::size_t(i)], i);
    EXPECT_TRUE(lane.empty());
}

TEST(TaskLaneThreadTest, ATaskPushedWhileTheLaneRunsWaitsForTheNextRun) {
    TaskLane lane;
    std::vector<int> ran;
    lane.push([&] {
        ran.push_back(1);
        lane.push([&] { ran.push_back(2); });
    });
    EXPECT_EQ(lane.runUntil(lane.published()), 1u);
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(lane.runUntil(lane.published()), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A capture held by a task shows whether the task still exists.
TEST(TaskLaneThreadTest, TasksNeverRunAreDestroyedByDropAndWithTheLane) {
    const auto capture = std::make_shared<int>(0);
    {
        TaskLane lane;
        for (int i = 0; i < 100; ++i) lane.push([capture] { ++*capture; });
        lane.drop();
        EXPECT_EQ(capture.use_count(), 1);
        EXPECT_TRUE(lane.empty());
        for (int i = 0; i < 100; ++i) lane.push([capture] { ++*capture; });
        EXPECT_EQ(capture.use_count(), 101);
    }
    EXPECT_EQ(capture.use_count(), 1);
    EXPECT_EQ(*capture, 0);
}

} // namespace
