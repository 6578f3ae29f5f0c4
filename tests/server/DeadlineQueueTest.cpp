// The deadline queue: keys come out earliest first, ties in the order they were scheduled; a moved key
// comes out once, at its new time; a cancelled one never, even after the heap drops its stale entries.

#include "server/game/DeadlineQueue.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Queue = server::DeadlineQueue<int>;
const Queue::Clock::time_point t0{};

TEST(DeadlineQueueTest, KeysComeOutEarliestFirstAndOnlyOnceDue) {
    Queue queue;
    queue.schedule(3, t0 + 30ms);
    queue.schedule(1, t0 + 10ms);
    queue.schedule(2, t0 + 20ms);
    EXPECT_EQ(queue.next(), t0 + 10ms);
    EXPECT_TRUE(queue.takeDue(t0 + 9ms).empty());
    EXPECT_EQ(queue.takeDue(t0 + 20ms), (std::vector{1, 2}));
    EXPECT_EQ(queue.takeDue(t0 + 1s), (std::vector{3}));
    EXPECT_FALSE(queue.next());
}

TEST(DeadlineQueueTest, ManyAtOneInstantComeOutInTheOrderScheduled) {
    Queue queue;
    std::vector<int> scheduled;
    for (int key = 0; key < 1000; ++key) {
        const int shuffled = (key * 7919) % 1000;
        queue.schedule(shuffled, t0 + 5ms);
        scheduled.push_back(shuffled);
    }
    queue.schedule(-1, t0 + 1ms);
    std::vector<int> expected{-1};
    expected.insert(expected.end(), scheduled.begin(), scheduled.end());
    EXPECT_EQ(queue.takeDue(t0 + 5ms), expected);
}

// Each case moves or cancels one of three keys scheduled at 10, 20 and 30 ms. Bringing a key forward
// never makes it later.
struct Change {
    const char* what;
    void (*apply)(Queue&);
    std::vector<int> dueBy25ms;
    std::vector<int> dueLater;
};

const Change kChanges[] = {
    {"moved later", [](Queue& q) { q.schedule(1, t0 + 40ms); }, {2}, {3, 1}},
    {"moved earlier", [](Queue& q) { q.schedule(1, t0 + 5ms); }, {1, 2}, {3}},
    {"moved to another's instant", [](Queue& q) { q.schedule(1, t0 + 30ms); }, {2}, {3, 1}},
    {"brought forward", [](Queue& q) { q.bringForward(3, t0 + 15ms); }, {1, 3, 2}, {}},
    {"brought forward to a later time", [](Queue& q) { q.bringForward(1, t0 + 40ms); }, {1, 2}, {3}},
    {"cancelled", [](Queue& q) { q.cancel(1); }, {2}, {3}},
    {"cancelled, then scheduled again", [](Queue& q) { q.cancel(1), q.schedule(1, t0 + 25ms); }, {2, 1}, {3}},
};

TEST(DeadlineQueueTest, AMovedKeyComesOutOnceAtItsNewTimeAndACancelledOneNever) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        Queue queue;
        queue.schedule(1, t0 + 10ms);
        queue.schedule(2, t0 + 20ms);
        queue.schedule(3, t0 + 30ms);
        change.apply(queue);
        EXPECT_EQ(queue.takeDue(t0 + 25ms), change.dueBy25ms);
        EXPECT_EQ(queue.takeDue(t0 + 1s), change.dueLater);
        EXPECT_EQ(queue.size(), 0u);
    }
}

// An idle time-out moves at every request: the heap is rebuilt many times meanwhile.
TEST(DeadlineQueueTest, AKeyMovedOftenComesOutOnceBesideOneThatNeverMoved) {
    Queue queue;
    queue.schedule(7, t0 + 1s);
    for (int i = 0; i < 100000; ++i) queue.schedule(1, t0 + std::chrono::milliseconds(i));
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.takeDue(t0 + 100s), (std::vector{7, 1}));
    EXPECT_TRUE(queue.takeDue(t0 + 200s).empty());
}

} // namespace
