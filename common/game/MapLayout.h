#pragma once
// Map layouts: the text form of a map and its parsed entries.
//
// A layout is a list of entries "id,x,y" joined by backquotes ("c0,396,104`d0,601,212`"). The
// practice levels and the map tools keep layouts as text; the online match gets the entries one by
// one from the server. Parsing never fails: what cannot be read becomes 0 or is dropped, so a broken
// layout gives fewer objects, never a crash. Building the objects is MapObjects' job, not this one's.
// Pure functions: usable from any thread.

#include <string>
#include <string_view>
#include <vector>

// One parsed layout entry: an object id and where its sprite is centred (design points).
struct MObj {
    std::string id;
    int x = 0;
    int y = 0;
    bool operator==(const MObj&) const = default;
};

// One built-in practice level.
struct MMap {
    std::string layout;
    int swingSpeed = 0; // swing factor: the hook swings at 75 x factor degrees per second
    int time = 0;       // match length, seconds
    int target = 0;     // score to reach
};

inline constexpr char kEntrySeparator = '`';
inline constexpr char kFieldSeparator = ',';

// The entry texts of a layout, in order; runs of separators count as one, empty pieces are dropped.
std::vector<std::string> convertMap(std::string_view layout);
// One entry: the id, then x and y read as decimal integers (0 when missing or unreadable); fields after
// the third are ignored. An entry with no fields at all gives an empty id.
MObj parseMapEntry(std::string_view entry);
// Every entry of a layout, in order; entries without an id are dropped.
std::vector<MObj> parseLayout(std::string_view layout);
// Reads like C's atoi, but saturates instead of overflowing: optional leading blanks and sign, then
// digits up to the first other character; 0 when there are none.
int readDecimal(std::string_view text);
