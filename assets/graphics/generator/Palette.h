// The game's colours: warm underground browns, amber and gold, deep reds, with a few cool accents
// for the sky, water-blue gems and the competitor's side.
#pragma once

#include "Canvas.h"

namespace gfx::palette {

constexpr Rgb kInk = rgb(44, 24, 12); // outlines and lettering shadows
constexpr Rgb kWoodDark = rgb(78, 44, 20);
constexpr Rgb kWood = rgb(132, 82, 40);
constexpr Rgb kWoodLight = rgb(184, 124, 66);
constexpr Rgb kParchment = rgb(250, 234, 196);
constexpr Rgb kParchmentDark = rgb(226, 196, 144);
constexpr Rgb kCream = rgb(255, 248, 226);
constexpr Rgb kGoldLight = rgb(255, 240, 140);
constexpr Rgb kGold = rgb(248, 194, 42);
constexpr Rgb kGoldDark = rgb(170, 106, 14);
constexpr Rgb kAmber = rgb(242, 152, 32);
constexpr Rgb kAmberDark = rgb(186, 94, 16);
constexpr Rgb kRed = rgb(212, 62, 42);
constexpr Rgb kDeepRed = rgb(140, 32, 26);
constexpr Rgb kGreen = rgb(104, 184, 54);
constexpr Rgb kGreenDark = rgb(42, 110, 34);
constexpr Rgb kBlue = rgb(48, 124, 214);
constexpr Rgb kBlueDark = rgb(24, 62, 140);
constexpr Rgb kTeal = rgb(34, 164, 152);
constexpr Rgb kPurple = rgb(128, 60, 200);
constexpr Rgb kSlate = rgb(58, 46, 44); // dark insets for light lettering
constexpr Rgb kStone = rgb(128, 140, 138);
constexpr Rgb kBone = rgb(236, 226, 200);
constexpr Rgb kWhite = rgb(255, 255, 255);
constexpr Rgb kClear = rgb(0, 0, 0, 0.0);

} // namespace gfx::palette
