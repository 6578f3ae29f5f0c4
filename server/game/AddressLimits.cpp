/*
 * Keeps a count of open connections and a refilling allowance for each address. Admitting refills
 * the entry, checks both limits and spends one unit; releasing lowers the count but gives no
 * allowance back. Entries that have become equal to a fresh one can be dropped without changing
 * any later answer.
 */
#include "server/game/AddressLimits.h"

#include <algorithm>
#include <iterator>

namespace server {

bool AddressLimits::admit(const asio::ip::address& address, Clock::time_point now) {
    const auto [found, added] = entries_.try_emplace(address);
    Entry& entry = found->second;
    if (added) {
        entry.allowance = static_cast<double>(limits_.loginsPerMinute);
        entry.updated = now;
    }
    refill(entry, now);
    // A refused attempt spends no allowance.
    if (entry.open >= limits_.perAddress || entry.allowance < 1.0) return false;
    ++entry.open;
    entry.allowance -= 1.0;
    return true;
}

void AddressLimits::release(const asio::ip::address& address, Clock::time_point now) {
    const auto found = entries_.find(address);
    if (found == entries_.end() || found->second.open == 0) return;
    refill(found->second, now);
    --found->second.open;
}

void AddressLimits::forgetSettled(Clock::time_point now) {
    const auto full = static_cast<double>(limits_.loginsPerMinute);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        refill(entry->second, now);
        const bool settled = entry->second.open == 0 && entry->second.allowance >= full;
        entry = settled ? entries_.erase(entry) : std::next(entry);
    }
}

void AddressLimits::refill(Entry& entry, Clock::time_point now) const {
    const std::chrono::duration<double, std::ratio<60>> minutes = now - entry.updated;
    const auto full = static_cast<double>(limits_.loginsPerMinute);
    // With 60 a minute, an allowance of 10 becomes 25 after 15 s (0.25 * 60 more); after 55 s it
    // would be 65 and is cut to 60.
    entry.allowance = std::min(full, entry.allowance + minutes.count() * full);
    entry.updated = now;
}

} // namespace server
