/*
 * Turns layout text into objects in two cuts: convertMap splits it into entries, and parseMapEntry
 * splits each entry into fields, reading the numbers with readDecimal. Both cut with splitRuns, so
 * empty pieces vanish at either level. parseLayout runs the two in turn.
 */
#include "common/game/MapLayout.h"

#include <climits>

namespace {

// Pieces of `text` between runs of `separator`, empty pieces dropped.
std::vector<std::string_view> splitRuns(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // With no separator left, find gives npos; min turns that into the text's end, so the last
        // piece is kept.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value stays under 2.2e10 and cannot overflow; "-2147483648"
        // also leaves here, as INT_MIN.
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

std::vector<std::string> convertMap(std::string_view layout) {
    std::vector<std::string> entries;
    for (std::string_view piece : splitRuns(layout, kEntrySeparator))
        entries.emplace_back(piece);
    return entries;
}

MObj parseMapEntry(std::string_view entry) {
    // An empty field shifts later ones left: "c0,,104" gives x 104 and y 0.
    const auto fields = splitRuns(entry, kFieldSeparator);
    MObj obj;
    if (fields.size() > 0) obj.id = std::string(fields[0]);
    if (fields.size() > 1) obj.x = readDecimal(fields[1]);
    if (fields.size() > 2) obj.y = readDecimal(fields[2]);
    return obj;
}

std::vector<MObj> parseLayout(std::string_view layout) {
    std::vector<MObj> objs;
    for (const std::string& entry : convertMap(layout)) {
        MObj obj = parseMapEntry(entry);
        if (!obj.id.empty()) objs.push_back(std::move(obj));
    }
    return objs;
}
