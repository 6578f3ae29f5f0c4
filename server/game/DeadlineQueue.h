#pragma once
// DeadlineQueue: the moments at which something keyed by `Key` is due, earliest first, so that a step
// touches only what is due instead of scanning everything it might have to. Each key has at most one
// deadline: scheduling it again moves it, cancelling removes it. Keys due at the same instant come out
// in the order they were scheduled.
//
// A binary heap whose moved or cancelled entries stay behind, marked stale by a number, until they
// reach the top or outnumber the live ones (then the heap is rebuilt): scheduling is O(log n), a due
// key O(log n), nothing is ever scanned. Times are the steady clock's.
//
// Not thread-safe: each owner uses its own from one thread (the game loop's).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace server {

// Deadlines by key, earliest first.
template <typename Key, typename Hash = std::hash<Key>>
class DeadlineQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Sets the key's deadline to `at`, in place of any it had.
    void schedule(const Key& key, Clock::time_point at) {
        const std::uint64_t ticket = nextTicket_++;
        live_[key] = {ticket, at};
        heap_.push_back({at, ticket, key});
        std::push_heap(heap_.begin(), heap_.end(), later);
        compactIfStale();
    }

    // Schedules the key at `at` unless it is already due then or sooner: its owner checks, when the key
    // comes out, whether anything is due yet.
    void bringForward(const Key& key, Clock::time_point at) {
        const auto found = live_.find(key);
        if (found == live_.end() || at < found->second.at) schedule(key, at);
    }

    void cancel(const Key& key) {
        live_.erase(key);
        compactIfStale();
    }

    bool contains(const Key& key) const { return live_.contains(key); }
    std::size_t size() const { return live_.size(); }

    // The earliest deadline, if any.
    std::optional<Clock::time_point> next() {
        dropStaleTop();
        if (heap_.empty()) return std::nullopt;
        return heap_.front().at;
    }

    // Removes and returns every key due by `now`, earliest first. What its owner schedules for `now`
    // or earlier while handling them comes out of the next call, so a step always ends.
    std::vector<Key> takeDue(Clock::time_point now) {
        std::vector<Key> due;
        dropStaleTop();
        while (!heap_.empty() && heap_.front().at <= now) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            live_.erase(heap_.back().key);
            due.push_back(std::move(heap_.back().key));
            heap_.pop_back();
            dropStaleTop();
        }
        return due;
    }

private:
    struct Entry {
        Clock::time_point at;
        std::uint64_t ticket; // scheduling order; stale unless live_ holds it for the key
        Key key;
    };
    // The heap keeps the earliest (then first scheduled) entry on top.
    static bool later(const Entry& a, const Entry& b) { return a.at != b.at ? a.at > b.at : a.ticket > b.ticket; }

    bool isLive(const Entry& entry) const {
        const auto found = live_.find(entry.key);
        return found != live_.end() && found->second.ticket == entry.ticket;
    }

    void dropStaleTop() {
        while (!heap_.empty() && !isLive(heap_.front())) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            heap_.pop_back();
        }
    }

    // Moved and cancelled entries may not take more than half the heap (and a little): memory stays
    // proportional to the live keys however often they move.
    void compactIfStale() {
        if (heap_.size() <= 2 * live_.size() + 64) return;
        std::erase_if(heap_, [this](const Entry& entry) { return !isLive(entry); });
        std::make_heap(heap_.begin(), heap_.end(), later);
    }

    std::vector<Entry> heap_;
    struct Live {
        std::uint64_t ticket;
        Clock::time_point at;
    };
    std::unordered_map<Key, Live, Hash> live_; // each scheduled key's current entry
    std::uint64_t nextTicket_ = 0;
};

} // namespace server
