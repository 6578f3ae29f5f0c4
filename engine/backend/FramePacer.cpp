/*
 * Keeps one deadline and moves it on at each wait. At a 16.7 ms interval, being 5 ms late keeps
 * the original rhythm, while 20 ms late restarts it from now.
 */
#include "engine/backend/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(std::chrono::nanoseconds interval)
    : interval_(interval), next_(std::chrono::steady_clock::now() + interval) {}

void FramePacer::wait() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) {
        std::this_thread::sleep_until(next_);
        next_ += interval_;
    } else if (now - next_ > interval_) {
        next_ = now + interval_; // fell behind (a stall, a debugger): start afresh
    } else {
        next_ += interval_;
    }
}

} // namespace engine
