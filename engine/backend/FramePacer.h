#pragma once
// FramePacer: sleeps so that loop iterations start 1/60 s apart on the wall clock.
//
// A frame that ran late is not made up for with a burst: the next deadline starts from now when the
// loop fell more than a frame behind. Main thread only.

#include <chrono>

namespace engine {

constexpr std::chrono::nanoseconds kFramePeriod{16'666'667}; // 1/60 s

// Real-time pacing of the main loop.
class FramePacer {
public:
    explicit FramePacer(std::chrono::nanoseconds interval);
    // Sleeps until the next frame is due.
    void wait();

private:
    std::chrono::nanoseconds interval_;
    std::chrono::steady_clock::time_point next_;
};

} // namespace engine
