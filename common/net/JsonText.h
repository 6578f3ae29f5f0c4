#pragma once
// JSON text helpers for the writers that build JSON by hand (the message codec's serializer, the game
// server's web answers). The engine's trace has its own copy because the engine stands below this
// library and cannot use it. Pure functions on any thread.

#include <string>
#include <string_view>

// Appends `text` as a quoted JSON string: quotes, backslashes and control characters escaped; other
// bytes, UTF-8 included, copied as they are.
void appendJsonString(std::string& out, std::string_view text);
