#pragma once
// Helpers for the net tests' tables: hex text in, raw bytes out, and back, so rows read like a dump.

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

inline int hexDigit(char c) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return static_cast<int>(kDigits.find(static_cast<char>(c >= 'a' ? c - ('a' - 'A') : c)));
}

// "82 A1 72" -> the three bytes; spaces between bytes are ignored. (Written this way on purpose: an
// earlier form with a carried "high digit" was miscompiled by clang 14 at -O2 with ThreadSanitizer.)
inline std::string bytes(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); ++i) {
        if (hex[i] == ' ') continue;
        out.push_back(static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
        ++i;
    }
    return out;
}

inline std::string hex(std::string_view raw) {
    std::string out;
    char digits[4];
    for (unsigned char c : raw) {
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", c);
        out += digits;
    }
    return out;
}

// The frame that carries `body`: its length big-endian, then the body.
inline std::string frame(std::string_view body) {
    std::string out;
    out += static_cast<char>(body.size() >> 8);
    out += static_cast<char>(body.size() & 0xFF);
    out += body;
    return out;
}

// A table row's description as a test name: "cut inside a string" -> "cut_inside_a_string".
inline std::string caseName(const char* description) {
    std::string name;
    for (const char* c = description; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace testsupport
