/*
 * Turns each logged event into a line on standard error and a JSON copy kept in memory. The level
 * and format are atomics, so a call reads them without the lock. Both texts are built before the
 * mutex is taken; it covers only the write and the list of recent lines. Outside text passes
 * through printable on its way into either form.
 */
#include "server/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

namespace {
std::atomic<int> currentLevel{static_cast<int>(LogLevel::Info)};
std::atomic<LogFormat> currentFormat{LogFormat::Text};
std::mutex logMutex;               // keeps lines whole when threads log at once; guards recent
std::deque<std::string> recent;    // JSON lines, oldest first, at most kRecentEvents

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Info: return "info";
    case LogLevel::Debug: return "debug";
    }
    return "info";
}

// "2027-01-02T03:04:05.678Z"
std::string utcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the caller's own struct, so threads logging at once do not share gmtime's
    // static one.
    gmtime_r(&seconds, &utc);
    char text[64]; // room for any int the format could meet
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

std::string jsonLine(LogLevel level, std::string_view event, std::string_view text,
                     std::initializer_list<LogField> fields) {
    std::string line = "{\"time\":\"" + utcNow() + "\",\"level\":\"" + levelName(level) + "\",\"event\":";
    line += jsonString(event);
    line += ",\"msg\":";
    line += jsonString(text);
    for (const LogField& field : fields) {
        line += ',';
        line += jsonString(field.key);
        line += ':';
        // A number goes in bare: key "port" with 80 adds ,"port":80, while the string "80" would
        // keep its quotes.
        line += field.quoted ? jsonString(field.value) : field.value;
    }
    line += '}';
    return line;
}
} // namespace

void setLogLevel(LogLevel level) {
    currentLevel.store(static_cast<int>(level));
}

void setLogFormat(LogFormat format) {
    currentFormat.store(format);
}

bool logs(LogLevel level) {
    // A higher value is more detailed: at Info (1), Error (0) passes and Debug (2) does not.
    return static_cast<int>(level) <= currentLevel.load();
}

void logLine(LogLevel level, std::string_view event, std::string_view text, std::initializer_list<LogField> fields) {
    if (!logs(level)) return;
    std::string json = jsonLine(level, event, text, fields);
    std::string line = currentFormat.load() == LogFormat::Json ? json : "oremarsh-server: " + printable(text);
    line += '\n';
    std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // The JSON is kept whichever format was written; line holds its own copy, so json can be moved
    // from.
    recent.push_back(std::move(json));
    if (recent.size() > kRecentEvents) recent.pop_front();
}

std::vector<std::string> recentLogEvents() {
    std::lock_guard lock(logMutex);
    return {recent.begin(), recent.end()};
}

std::string printable(std::string_view text) {
    std::string safe(text);
    // Bytes from 0x80 up are replaced whether char is signed (negative, below 0x20) or unsigned
    // (above 0x7E).
    for (char& c : safe)
        if (c < 0x20 || c > 0x7E) c = '?';
    return safe;
}

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    // Control bytes are already '?' here, so only quotes and backslashes need escaping.
    for (const char c : printable(text)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace server
