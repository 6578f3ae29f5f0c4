#pragma once
// The kinds of catchable map objects, shared by the game and the game server.
//
// An object's kind is the first letter of its id ("c3" is a big gold nugget). This table is the one
// place that says what each letter looks like, how big it is, how much it brakes the reel-in and what
// it is worth in practice. It does not say what a bag gives or how TNT explodes; the matches decide
// that. Plain data: usable from any thread.

#include <optional>
#include <string_view>

// What a map object is; the value is its id letter.
enum class ObjType : char {
    STONE_BIG = 'a',
    STONE_SMALL = 'b',
    GOLD_BIG = 'c',
    GOLD_MEDIUM = 'd',
    GOLD_SMALL = 'e',
    DIAMOND = 'f',
    SKULL = 'g',
    BONE = 'h',
    JEWELRY = 'i',
    TNT = 'j',
    BAG_BOMB = 'k',
    BAG_STRENGTH = 'l',
    BAG_CLOVER = 'm',
    BAG_SOLUTION = 'n',
    BAG_COINS = 'o',
};

// One row of the kind table.
struct ObjKind {
    ObjType type;
    std::string_view frame; // sprite-frame base name, looked up as frame + ".png"
    float width;            // design points: the sprite frame's size, and so the contact box's
    float height;           // design points
    float weight;           // reel-in brake, points per frame taken off the pull strength
    int practiceValue;      // score added when it reaches the top in practice
    int solutionValue;      // the same while the player owns the solution item
};

// The kind of an id letter, or nothing for a letter outside 'a' to 'o'.
std::optional<ObjKind> findObjKind(char letter);
// The kind named by the first letter of `id`; nothing for an empty id or an unknown letter.
std::optional<ObjKind> findObjKindOfId(std::string_view id);
