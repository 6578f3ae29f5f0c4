/*
 * Turns each callback of a client into one line of text. Every line passes through add(), which
 * appends it under mutex_ and wakes the waiters; waitFor() then recounts the whole log, so lines
 * logged before the wait count too. The callbacks capture this, so the recorder must outlive their
 * last call.
 */
#include "SocketRecorder.h"

namespace testsupport {

SocketRecorder::SocketRecorder(SocketClient& client) {
    client.connectCallback = [this](bool connected) { add(connected ? "connect:true" : "connect:false"); };
    client.messageCallback = [this](std::unique_ptr<MessageDocument>& message) {
        add("message:" + (message->parseFailed() ? std::string("!failed") : serializeJson(*message)));
        // add() has released mutex_ by now, so the hook may cause further log lines.
        if (afterMessage) afterMessage();
    };
    client.disconnectCallback = [this] {
        {
            // Stored before "disconnect" is logged, so a waiter woken by that line finds the id.
            // The block unlocks first because add() takes mutex_ again.
            std::lock_guard lock(mutex_);
            disconnectThread_ = std::this_thread::get_id();
        }
        add("disconnect");
    };
    client.readCallback = [this](std::size_t bytes) { add("read:" + std::to_string(bytes)); };
}

void SocketRecorder::add(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
    changed_.notify_all();
}

std::vector<std::string> SocketRecorder::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::size_t SocketRecorder::countLocked(const std::string& line) const {
    std::size_t found = 0;
    for (const std::string& entry : log_) {
        const bool prefix = !line.empty() && line.back() == ':';
        if (prefix ? entry.rfind(line, 0) == 0 : entry == line) ++found;
    }
    return found;
}

std::size_t SocketRecorder::count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return countLocked(line);
}

bool SocketRecorder::waitFor(const std::string& line, std::size_t times, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return countLocked(line) >= times; });
}

std::thread::id SocketRecorder::disconnectThread() const {
    std::lock_guard lock(mutex_);
    return disconnectThread_;
}

} // namespace testsupport
