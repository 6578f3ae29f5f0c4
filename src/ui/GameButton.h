#pragma once
// The game's buttons: a frame of the sprite sheets whose pressed look is the same frame tinted grey,
// and the sound a button's action starts with. The pictures carry no words: a button whose picture
// leaves room for one under its pictogram (FIND, LEAVE, ...) gets it written in the player's language.
// Main thread only.

#include "engine/ui/MenuItemImage.h"

#include <string>

inline constexpr engine::Color3B kButtonPressedTint{193, 193, 193};
inline constexpr const char* kButtonSound = "raw/so-button.mp3";          // every button
inline constexpr const char* kItemSelectSound = "raw/so-item-select.mp3"; // shop items

// `frameName` as registered, ".png" included.
engine::RefPtr<engine::MenuItemImage> createGameButton(const std::string& frameName, engine::MenuCallback callback = {});

// The text key of the word written on the button of `frameName`, or nullptr when it has none.
const char* captionKeyOf(const std::string& frameName);
