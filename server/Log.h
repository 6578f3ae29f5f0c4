#pragma once
// The server's log: one line a call on standard error. Every line is an event: a name ("game.login"),
// the words a person reads, and the event's fields. The text form (the default) writes
// "oremarsh-server: " and the words; the JSON form writes one object a line: time (UTC, milliseconds),
// level, event, msg and the fields. Callers never pass a password, a token or a purchase id; outside
// text (names) is made printable in both forms. The last kRecentEvents lines logged are kept, in the
// JSON form, for the operator's console. Any thread: lines never interleave.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class LogLevel { Error = 0, Info = 1, Debug = 2 };
enum class LogFormat { Text, Json };

// One field of an event: a string or a whole number.
struct LogField {
    LogField(std::string_view fieldKey, std::string_view text) : key(fieldKey), value(text), quoted(true) {}
    LogField(std::string_view fieldKey, const char* text) : LogField(fieldKey, std::string_view(text)) {}
    LogField(std::string_view fieldKey, const std::string& text) : LogField(fieldKey, std::string_view(text)) {}
    template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number>>>
    LogField(std::string_view fieldKey, Number number)
        : key(fieldKey), value(std::to_string(number)), quoted(false) {}

    std::string_view key;
    std::string value;
    bool quoted;
};

inline constexpr std::size_t kRecentEvents = 50;

// Lines above this level are dropped. Set once at start-up; Info and Text until then.
void setLogLevel(LogLevel level);
void setLogFormat(LogFormat format);
bool logs(LogLevel level);
void logLine(LogLevel level, std::string_view event, std::string_view text,
             std::initializer_list<LogField> fields = {});
// The last kRecentEvents lines logged, oldest first, each a JSON object.
std::vector<std::string> recentLogEvents();
// Outside text made safe for one log line: bytes outside printable ASCII become '?'.
std::string printable(std::string_view text);
// `text` as a JSON string, quotes included; bytes outside printable ASCII become '?'.
std::string jsonString(std::string_view text);

} // namespace server
