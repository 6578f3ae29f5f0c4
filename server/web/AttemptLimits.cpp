#include "server/web/AttemptLimits.h"

#include "server/store/Records.h"
#include "server/store/Store.h"

#include <algorithm>

namespace server {

namespace {
// The doubling stops here: 2^10 s is already past the longest wait.
constexpr int kMaxDoublings = 10;

std::string accountKey(const std::string& name) {
    return "name:" + nameKey(name);
}

std::string addressKey(const std::string& address) {
    return "address:" + address;
}
} // namespace

std::chrono::milliseconds AttemptLimits::waitAfter(int failures, int free) {
    if (free <= 0 || failures < free) return std::chrono::milliseconds(0);
    const int doublings = std::min(failures - free, kMaxDoublings);
    return std::min(kFirstWait * (1 << doublings), kLongestWait);
}

bool AttemptLimits::waits(const std::string& key, int free, Clock::time_point now) {
    if (free <= 0) return false;
    // Failures a day old are only dropped by the next failure, but their wait (15 minutes at most)
    // has long passed by then.
    const FailureCount count = store_.failures(key);
    return now < count.last + waitAfter(count.failures, free);
}

bool AttemptLimits::loginWaits(const std::string& name, const std::string& address, Clock::time_point now) {
    return waits(accountKey(name), limits_.accountFailures, now) ||
           waits(addressKey(address), limits_.addressFailures, now);
}

void AttemptLimits::loginFailed(const std::string& name, const std::string& address, Clock::time_point now) {
    store_.addFailure(accountKey(name), now, now - kMemory);
    if (limits_.addressFailures > 0) store_.addFailure(addressKey(address), now, now - kMemory);
}

void AttemptLimits::loginSucceeded(const std::string& name) {
    store_.clearFailures(accountKey(name));
}

bool AttemptLimits::admitRegistration(const std::string& address, Clock::time_point now) {
    if (limits_.registrationsPerHour <= 0) return true;
    return store_.admitRegistration(address, now, now - kRegistrationWindow, limits_.registrationsPerHour);
}

} // namespace server
