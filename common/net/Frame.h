#pragma once
// The frame of the game-server connection, both directions: a 2-byte big-endian body length, then the
// body (one MessagePack map). RecvStream splits frames; this builds them. Pure functions on any thread.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kFrameHeaderLength = 2;      // bytes, big-endian body length
inline constexpr std::size_t kMaxFrameBodyLength = 65535; // bytes, the most a 16-bit header can announce

// Appends the header and the body to `out`. False (and `out` unchanged) when the body is too long to
// frame.
bool appendFrame(std::string& out, std::string_view body);
