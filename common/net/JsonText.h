#pragma once
// JSON text helpers for the writers that build JSON by hand: the engine's trace lines, the message
// codec's serializer, the game server's web answers. Its own small library with no dependency, so the
// engine, which stands below the game, can use it too. Pure functions on any thread.

#include <string>
#include <string_view>

// Appends `text` as a quoted JSON string: quotes, backslashes and control characters escaped; other
// bytes, UTF-8 included, copied as they are.
void appendJsonString(std::string& out, std::string_view text);
