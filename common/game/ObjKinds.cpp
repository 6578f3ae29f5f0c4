#include "common/game/ObjKinds.h"

#include <array>

namespace {

// Sizes are those of the sprite frames the asset generator draws. Gold is worth 30% more with the
// solution; every other kind is unchanged by it.
constexpr std::array<ObjKind, 15> kKinds{{
    {ObjType::STONE_BIG, "stone-2", 92, 78, 9.0f, 20, 20},
    {ObjType::STONE_SMALL, "stone-1", 58, 48, 8.5f, 10, 10},
    {ObjType::GOLD_BIG, "gold-1", 110, 98, 9.0f, 600, 780},
    {ObjType::GOLD_MEDIUM, "gold-2", 72, 64, 8.0f, 300, 390},
    {ObjType::GOLD_SMALL, "gold-3", 44, 38, 6.5f, 100, 130},
    {ObjType::DIAMOND, "diamond", 42, 36, 6.0f, 1000, 1000},
    {ObjType::SKULL, "skull", 54, 50, 5.0f, 10, 10},
    {ObjType::BONE, "bone", 66, 36, 5.0f, 5, 5},
    {ObjType::JEWELRY, "jewelry", 50, 46, 6.0f, 800, 800},
    {ObjType::TNT, "TNT", 62, 64, 1.0f, 0, 0},
    {ObjType::BAG_BOMB, "bag", 56, 62, 6.0f, 0, 0},
    {ObjType::BAG_STRENGTH, "bag", 56, 62, 6.0f, 0, 0},
    {ObjType::BAG_CLOVER, "bag", 56, 62, 6.0f, 0, 0},
    {ObjType::BAG_SOLUTION, "bag", 56, 62, 6.0f, 0, 0},
    {ObjType::BAG_COINS, "bag", 56, 62, 6.0f, 0, 0},
}};

} // namespace

std::optional<ObjKind> findObjKind(char letter) {
    if (letter < 'a' || letter > 'o') return std::nullopt;
    return kKinds[static_cast<std::size_t>(letter - 'a')];
}

std::optional<ObjKind> findObjKindOfId(std::string_view id) {
    if (id.empty()) return std::nullopt;
    return findObjKind(id.front());
}
