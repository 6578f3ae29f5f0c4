// Task: a closure runs with its captures intact after any number of moves, and every capture is
// ended exactly once — whether the closure sits inside the task or on the heap.

#include "engine/platform/Task.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Task;

// Counts the live copies of itself, so a leaked or twice-ended capture shows.
struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    Counted(const Counted& other) : alive(other.alive) { ++*alive; }
    Counted(Counted&& other) noexcept : alive(other.alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
};

// What the game posts: a shot (plain numbers, moved as bytes), a catch (a string), a list (a vector),
// something already wrapped in a std::function, and one too big to sit inside. Each closure records
// what it saw in `ran`; `counted` is how many Counted captures it holds.
struct ClosureCase {
    const char* name;
    int counted;
    const char* runs;
    Task (*make)(int* alive, std::vector<std::string>* ran);
};

template <typename F> constexpr bool inlineFor(F&&) {
    return Task::fitsInline<std::decay_t<F>>();
}

const ClosureCase kCases[] = {
    {"plainBytes", 0, "shot 1 30",
     [](int*, std::vector<std::string>* ran) {
         return Task([ran, seat = 1, angle = 30] {
             ran->push_back("shot " + std::to_string(seat) + " " + std::to_string(angle));
         });
     }},
    {"string", 1, "a gold nugget id longer than the short-string buffer",
     [](int* alive, std::vector<std::string>* ran) {
         return Task([ran, id = std::string("a gold nugget id longer than the short-string buffer"),
                      counted = Counted(alive)] { ran->push_back(id); });
     }},
    {"vector", 1, "a1b2",
     [](int* alive, std::vector<std::string>* ran) {
         return Task([ran, ids = std::vector<std::string>{"a1", "b2"}, counted = Counted(alive)] {
             ran->push_back(ids[0] + ids[1]);
         });
     }},
    {"function", 1, "f",
     [](int* alive, std::vector<std::string>* ran) {
         std::function<void()> wrapped = [ran, counted = std::make_shared<Counted>(alive)] { ran->push_back("f"); };
         return Task(std::move(wrapped));
     }},
    {"big", 1, "z",
     [](int* alive, std::vector<std::string>* ran) {
         std::array<char, 200> bytes{};
         bytes[199] = 'z';
         return Task([ran, bytes, counted = Counted(alive)] { ran->push_back(std::string(1, bytes[199])); });
     }},
};

class TaskTest : public testing::TestWithParam<ClosureCase> {};

TEST_P(TaskTest, RunsAfterMovesAndEndsItsCapturesOnce) {
    const ClosureCase& c = GetParam();
    int alive = 0;
    std::vector<std::string> ran;
    {
        Task first = c.make(&alive, &ran);
        EXPECT_EQ(alive, c.counted);
        Task second(std::move(first));
        Task third;
        third = std::move(second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        ASSERT_TRUE(third);
        EXPECT_EQ(alive, c.counted) << "moves leave exactly one capture";
        third();
        third();
        EXPECT_EQ(ran, (std::vector<std::string>{c.runs, c.runs}));
    }
    EXPECT_EQ(alive, 0);
}

TEST_P(TaskTest, MovingOntoATaskEndsTheClosureItHeld) {
    const ClosureCase& c = GetParam();
    int oldAlive = 0, newAlive = 0;
    std::vector<std::string> ran;
    Task held = c.make(&oldAlive, &ran);
    held = c.make(&newAlive, &ran);
    EXPECT_EQ(oldAlive, 0);
    EXPECT_EQ(newAlive, c.counted);
    held();
    EXPECT_EQ(ran, (std::vector<std::string>{c.runs}));
}

INSTANTIATE_TEST_SUITE_P(Closures, TaskTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskStorageTest, TheGamesSmallClosuresNeedNoAllocation) {
    int seat = 0;
    std::string id;
    std::vector<std::string> ids;
    EXPECT_TRUE(inlineFor([&seat, seat2 = 1, angle = 2] { (void)seat, (void)seat2, (void)angle; }));
    EXPECT_TRUE(inlineFor([&seat, seat2 = 1, angle = 2, id] { (void)seat, (void)seat2, (void)angle, (void)id; }));
    EXPECT_TRUE(inlineFor([&seat, ids] { (void)seat, (void)ids; }));
    EXPECT_TRUE(inlineFor(std::function<void()>()));
    EXPECT_FALSE(inlineFor([bytes = std::array<char, Task::kInlineBytes + 1>{}] { (void)bytes; }));
}

TEST(TaskStorageTest, AMoveOnlyCaptureIsKept) {
    auto value = std::make_unique<int>(7);
    int seen = 0;
    Task task([&seen, value = std::move(value)] { seen = *value; });
    Task moved(std::move(task));
    moved();
    EXPECT_EQ(seen, 7);
}

} // namespace
