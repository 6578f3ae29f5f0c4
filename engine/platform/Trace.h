#pragma once
// Trace: the observable-event log written with --trace FILE, one JSON object a line.
//
// Every line has "frame" (the director's frame number when the event happened) and "event",
// then the event's own fields in the order given. Tests read the same file a person would.
// Thread-safe: emit() may be called from any thread (the socket's receive thread sends requests).
// When no trace is open, emit() costs one relaxed atomic load.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using TraceValue = std::variant<bool, std::int64_t, double, std::string>;

// One named value of a trace line.
struct TraceField {
    std::string key;
    TraceValue value;

    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, int v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, long v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, long long v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, unsigned v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, float v) : key(std::move(k)), value(double{v}) {}
    TraceField(std::string k, double v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
};

// The process-wide trace file: open, emit, close.
class Trace {
public:
    // Opens (truncates) the trace file; false when it cannot be created.
    static bool open(const std::string& path);
    static void close();
    static bool enabled() { return enabled_.load(std::memory_order_relaxed); }

    // The frame counter read for each line; the director installs its own.
    static void setFrameSource(std::function<std::uint64_t()> source);

    static void emit(std::string_view event, std::initializer_list<TraceField> fields = {});
    static void emit(std::string_view event, const std::vector<TraceField>& fields);

    // Extra listener for tests that check events without a file; called under the trace lock,
    // with the finished JSON line (no newline). Pass nullptr to remove.
    static void setListener(std::function<void(const std::string&)> listener);

private:
    template <typename It> static void emitRange(std::string_view event, It begin, It end);

    static std::atomic<bool> enabled_;
};

} // namespace engine
