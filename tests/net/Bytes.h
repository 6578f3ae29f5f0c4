#pragma once
// Helpers for the net tests' tables: hex text in, raw bytes out, and back, so rows read like a dump.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace net_test {

// "82 A1 72" -> the three bytes; spaces are ignored.
inline std::string bytes(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out += static_cast<char>(high * 16 + digit);
            high = -1;
        }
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

} // namespace net_test
