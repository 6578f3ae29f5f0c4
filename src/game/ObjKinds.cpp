/*
 * Finds the fixed properties of a map object kind from its letter, or from the first letter of an
 * id, and answers nullopt for text that names no kind.
 */
#include "game/ObjKinds.h"

#include <array>

namespace {

// Gold is worth 30% more with the solution; every other kind is unchanged by it.
constexpr std::array<ObjKind, 15> kKinds{{
    {ObjType::STONE_BIG, "stone-2", 9.0f, 20, 20},
    {ObjType::STONE_SMALL, "stone-1", 8.5f, 10, 10},
    {ObjType::GOLD_BIG, "gold-1", 9.0f, 600, 780},
    {ObjType::GOLD_MEDIUM, "gold-2", 8.0f, 300, 390},
    {ObjType::GOLD_SMALL, "gold-3", 6.5f, 100, 130},
    {ObjType::DIAMOND, "diamond", 6.0f, 1000, 1000},
    {ObjType::SKULL, "skull", 5.0f, 10, 10},
    {ObjType::BONE, "bone", 5.0f, 5, 5},
    {ObjType::JEWELRY, "jewelry", 6.0f, 800, 800},
    {ObjType::TNT, "TNT", 1.0f, 0, 0},
    {ObjType::BAG_BOMB, "bag", 6.0f, 0, 0},
    {ObjType::BAG_STRENGTH, "bag", 6.0f, 0, 0},
    {ObjType::BAG_CLOVER, "bag", 6.0f, 0, 0},
    {ObjType::BAG_SOLUTION, "bag", 6.0f, 0, 0},
    {ObjType::BAG_COINS, "bag", 6.0f, 0, 0},
}};

} // namespace

std::optional<ObjKind> findObjKind(char letter) {
    // The row is picked by position, not by the ObjType stored in it: 'a' reads row 0 and 'o' row
    // 14. Rows must stay in letter order, and this range must match their number.
    if (letter < 'a' || letter > 'o') return std::nullopt;
    return kKinds[static_cast<std::size_t>(letter - 'a')];
}

std::optional<ObjKind> findObjKindOfId(std::string_view id) {
    if (id.empty()) return std::nullopt;
    return findObjKind(id.front());
}
