#pragma once
// The six screens by name. The names are the game's own: a screen registers under its name in the
// main scene, the current-screen name is one of them, and the "screen" trace and --screen carry them.

#include <optional>
#include <string_view>

// Every screen of the main scene.
enum class ScreenName { Home, Shop, Room, Game, PracticeShop, PracticeGame };

// One row of the name table.
struct ScreenNaming {
    ScreenName screen;
    const char* name;
};

// The table, in the order the back key tests the screens.
inline constexpr ScreenNaming kScreenNaming[] = {
    {ScreenName::Home, "home"}, {ScreenName::Shop, "shop"},          {ScreenName::Room, "room"},
    {ScreenName::Game, "game"}, {ScreenName::PracticeShop, "pshop"}, {ScreenName::PracticeGame, "pgame"},
};

constexpr const char* screenName(ScreenName screen) {
    for (const auto& row : kScreenNaming)
        if (row.screen == screen) return row.name;
    return "";
}

// The screen of `name`; none when it is not one of the six names.
constexpr std::optional<ScreenName> screenNamed(std::string_view name) {
    for (const auto& row : kScreenNaming)
        if (row.name == name) return row.screen;
    return std::nullopt;
}
