/*
 * Issues room codes, resolves typed ones and lets them lapse, and keeps a sliding record of wrong
 * tries per connection. The two maps, code to room and room to code, change together in issue()
 * and forget(), and the deadline queue holds a room only while its code can lapse. roomOf() counts
 * nothing itself: wrongTry() records a failure and mayTry() judges the record.
 */
#include "server/game/PrivateCodes.h"

#include <random>

namespace server {

namespace {
// Only the outer spaces go; one inside the code stays and makes the lookup fail. Blank input
// becomes an empty string, which matches no code.
std::string normalised(std::string_view typed) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    std::string code(typed);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}
} // namespace

std::string PrivateCodes::issue(int room, Clock::time_point now) {
    // The old code must leave byCode_ first, or it would still lead to the room.
    forget(room);
    // Unpredictable, so that a code cannot be guessed from another; 31^6 codes, so a draw that is in
    // use is rare and simply drawn again.
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string code;
    do {
        code.clear();
        for (std::size_t i = 0; i < kLength; ++i) code += kAlphabet[pick(source)];
    } while (byCode_.contains(code));
    byCode_.emplace(code, room);
    byRoom_[room] = code;
    lapses_.schedule(room, now + lifetime_);
    return code;
}

std::optional<int> PrivateCodes::roomOf(std::string_view typed) const {
    const auto found = byCode_.find(normalised(typed));
    if (found == byCode_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> PrivateCodes::codeOf(int room) const {
    const auto found = byRoom_.find(room);
    if (found == byRoom_.end()) return std::nullopt;
    return found->second;
}

void PrivateCodes::hold(int room) {
    lapses_.cancel(room);
}

void PrivateCodes::restart(int room, Clock::time_point now) {
    // A room without a code must stay out of the queue: expire() looks each due room up with at(),
    // which throws when there is none.
    if (byRoom_.contains(room)) lapses_.schedule(room, now + lifetime_);
}

void PrivateCodes::forget(int room) {
    const auto found = byRoom_.find(room);
    if (found == byRoom_.end()) return;
    // The code is read from the byRoom_ entry, so that entry is erased second.
    byCode_.erase(found->second);
    byRoom_.erase(found);
    lapses_.cancel(room);
}

std::vector<std::pair<int, std::string>> PrivateCodes::expire(Clock::time_point now) {
    std::vector<std::pair<int, std::string>> lapsed;
    for (int room : lapses_.takeDue(now)) lapsed.emplace_back(room, byRoom_.at(room));
    for (const auto& [room, code] : lapsed) forget(room);
    return lapsed;
}

bool PrivateCodes::mayTry(Connection connection, Clock::time_point now) {
    const auto found = wrongTries_.find(connection);
    if (found == wrongTries_.end()) return true;
    std::deque<Clock::time_point>& tries = found->second;
    while (!tries.empty() && now - tries.front() >= kTryWindow) tries.pop_front();
    if (tries.empty()) {
        wrongTries_.erase(found);
        return true;
    }
    return tries.size() < static_cast<std::size_t>(kMaxWrongTries);
}

void PrivateCodes::wrongTry(Connection connection, Clock::time_point now) {
    wrongTries_[connection].push_back(now);
}

} // namespace server
