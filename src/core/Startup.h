#pragma once
// Startup: whether the process-wide state has been set up. The start-up sequence
// (AppDelegate::setUpProcess, or its first step alone in test rigs) resets every owner's statics to
// their start values and then marks it. Code that reads those statics asserts it in debug builds, so a
// read that comes before the set-up fails loudly instead of taking a silent default.
// Any thread may ask; only the start-up sequence marks it, on the main thread, before the first frame.

#include <atomic>

// The one "set up yet?" switch of the process.
class Startup {
public:
    static void markSetUp() { setUp_ = true; }
    static bool isSetUp() { return setUp_; }

private:
    static inline std::atomic<bool> setUp_{false};
};
