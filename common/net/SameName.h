#pragma once
// sameName: whether two names are equal but for the case of their ASCII letters — account names, and
// the names of HTTP header fields and options. Pure function on any thread.

#include <string_view>
#include <strings.h>

inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
