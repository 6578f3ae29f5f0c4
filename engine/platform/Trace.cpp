/*
 * Turns each event into one JSON line and hands it to an open file, a listener, or both. Opening,
 * closing and changing the listener each recompute one atomic flag, which emitting reads before it
 * takes the lock, so a disabled trace builds no line. Lines are built and written under the mutex,
 * so those of different threads never mix. The frame source and the listener run while it is held,
 * so neither may emit or call another method here that locks.
 */
#include "engine/platform/Trace.h"

#include "common/net/JsonText.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {
// Guarded by traceMutex: the file, the frame source and the listener.
std::mutex traceMutex;
std::ofstream traceFile;
std::function<std::uint64_t()> frameSource;
std::function<void(const std::string&)> traceListener;

void appendValue(std::string& out, const TraceValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        // JSON has no spelling for infinity or NaN; null keeps the line parseable.
        if (!std::isfinite(*d)) {
            out += "null";
            return;
        }
        char buffer[32];
        // Six significant digits: 1234567.0 is written as 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%.6g", *d);
        out += buffer;
    } else {
        appendJsonString(out, std::get<std::string>(value));
    }
}
} // namespace

std::atomic<bool> Trace::enabled_{false};

bool Trace::open(const std::string& path) {
    std::lock_guard lock(traceMutex);
    // Opening a stream that still holds a file fails, so a second open() has to close the first
    // file.
    traceFile.close();
    traceFile.open(path, std::ios::out | std::ios::trunc);
    enabled_.store(traceFile.is_open() || traceListener != nullptr);
    return traceFile.is_open();
}

void Trace::close() {
    std::lock_guard lock(traceMutex);
    traceFile.close();
    enabled_.store(traceListener != nullptr);
}

void Trace::setFrameSource(std::function<std::uint64_t()> source) {
    std::lock_guard lock(traceMutex);
    frameSource = std::move(source);
}

void Trace::setListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(traceMutex);
    traceListener = std::move(listener);
    enabled_.store(traceFile.is_open() || traceListener != nullptr);
}

template <typename It> void Trace::emitRange(std::string_view event, It begin, It end) {
    if (!enabled()) return;
    std::lock_guard lock(traceMutex);
    std::string line = "{\"frame\":";
    line += std::to_string(frameSource ? frameSource() : 0);
    line += ",\"event\":";
    appendJsonString(line, event);
    for (It it = begin; it != end; ++it) {
        line += ',';
        appendJsonString(line, it->key);
        line += ':';
        appendValue(line, it->value);
    }
    line += '}';
    // Both outputs are tested again under the lock: the trace may have been closed since the
    // unlocked check above.
    if (traceFile.is_open()) {
        traceFile << line << '\n';
        traceFile.flush(); // a crash or a kill must not lose the events before it
    }
    if (traceListener) traceListener(line);
}

void Trace::emit(std::string_view event, std::initializer_list<TraceField> fields) {
    emitRange(event, fields.begin(), fields.end());
}

void Trace::emit(std::string_view event, const std::vector<TraceField>& fields) {
    emitRange(event, fields.begin(), fields.end());
}

} // namespace engine
