/*
 * Each function joins its values with fixed separators. format handles the numeric and flag parts,
 * while ids are appended as std::string, outside any "%s".
 */
#include "common/net/RequestTexts.h"

#include <cstdio>

namespace {
const char* trueFalse(bool value) {
    return value ? "true" : "false";
}

// The first snprintf only measures; the second fills a string of that exact length, its closing
// zero landing on the string's own terminator, hence size() + 1.
template <typename... Args> std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}
} // namespace

std::string shotText(int angle, const std::vector<MCatchedObj>& objs) {
    std::string list;
    for (const MCatchedObj& obj : objs) {
        list += obj.id;
        // Every entry ends with its colon, the last one too: "7" at 12.5 gives "7,12.500000:".
        list += format(",%f:", static_cast<double>(obj.distance));
    }
    // "%d`%s" with the list appended as bytes: an id is not cut at a zero byte.
    return format("%d`", angle) + (objs.empty() ? std::string("null") : list);
}

std::string shoppingText(int bombs, bool strength, bool solution, bool clover) {
    return format("%d`%s`%s`%s", bombs, trueFalse(strength), trueFalse(solution), trueFalse(clover));
}

std::string tntTableText(const std::vector<std::vector<std::string>>& groups) {
    std::string table;
    // Separators go before every item but the first: {{"1","2"},{"3"}} becomes "1,2:3".
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) table += ':';
        const auto& group = groups[g];
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i > 0) table += ',';
            table += group[i];
        }
    }
    return table;
}
