#pragma once
// The server's log: one line a call on standard error, "oremarsh-server: " first. Callers never pass a
// password or a token. Any thread: lines never interleave.

#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Error = 0, Info = 1, Debug = 2 };

// Lines above this level are dropped. Set once at start-up; Info until then.
void setLogLevel(LogLevel level);
bool logs(LogLevel level);
void logLine(LogLevel level, std::string_view text);
// Outside text made safe for one log line: bytes outside printable ASCII become '?'.
std::string printable(std::string_view text);

} // namespace server
