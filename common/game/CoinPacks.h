#pragma once
// The coin packs on sale: what the game server's shop announces (four title and coin pairs, in this
// order) and what the web API credits for a confirmed purchase of pack 1 to 4. The game reads exactly
// kCoinPackCount of them. Plain data: any thread.

#include <array>
#include <string>

// One coin pack: what the shop offers and what a confirmed purchase of it credits.
struct CoinPack {
    std::string title;
    int coins = 0;
};
inline constexpr int kCoinPackCount = 4;
using CoinPacks = std::array<CoinPack, kCoinPackCount>;
const CoinPacks& coinPacks();
