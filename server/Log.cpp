/*
 * Filters lines by one process-wide level and writes those that pass to standard error, a whole
 * line at a time under a lock.
 */
#include "server/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace server {

namespace {
std::atomic<int> currentLevel{static_cast<int>(LogLevel::Info)};
std::mutex logMutex; // keeps lines whole when threads log at once
} // namespace

void setLogLevel(LogLevel level) {
    currentLevel.store(static_cast<int>(level));
}

bool logs(LogLevel level) {
    return static_cast<int>(level) <= currentLevel.load();
}

void logLine(LogLevel level, std::string_view text) {
    if (!logs(level)) return;
    std::string line = "oremarsh-server: ";
    line += text;
    line += '\n';
    std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string printable(std::string_view text) {
    std::string safe(text);
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, the second test catches them.
    for (char& c : safe)
        if (c < 0x20 || c > 0x7E) c = '?';
    return safe;
}

} // namespace server
