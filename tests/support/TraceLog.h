#pragma once
// TraceLog: the trace lines of a test, caught through the trace listener while it lives. Lines come
// from any thread (the receive thread traces "recv"); reads and waits are guarded and bounded.
//
//   TraceLog trace;
//   ... run the game ...
//   EXPECT_EQ(trace.count(R"("event":"toast")"), 1u);

#include "engine/platform/Trace.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Every trace line written while it exists, in order.
class TraceLog {
public:
    TraceLog() {
        engine::Trace::setListener([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
        });
    }
    ~TraceLog() { engine::Trace::setListener(nullptr); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that contain every one of `parts`.
    std::vector<std::string> matching(std::initializer_list<std::string_view> parts) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_)
            if (containsAll(line, parts)) found.push_back(line);
        return found;
    }
    std::size_t count(std::string_view part) const { return matching({part}).size(); }
    bool waitFor(std::string_view part, std::size_t times = 1,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            std::size_t found = 0;
            for (const std::string& line : lines_)
                if (line.find(part) != std::string::npos) ++found;
            return found >= times;
        });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    static bool containsAll(const std::string& line, std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts)
            if (line.find(part) == std::string::npos) return false;
        return true;
    }

    mutable std::mutex mutex_; // guards lines_
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

} // namespace testsupport
