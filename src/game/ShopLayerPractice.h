#pragma once
// ShopLayerPractice: the "pshop" screen, where the practice player spends practice coins before each
// match: the strength drink, the clover and the solution (one of each, given back for the full price
// when pressed again) and bombs (any number, never given back). Go starts the match; back returns home.
//
// What it stores: the eight practice keys, when the shop is left (hide). Purchases live only in
// DataHolder::_practice until then, so closing the game in the shop loses them. The items then last
// one match: leaving the match screen clears them (GameLayerPractice). Nothing here talks to a server.
//
// Main thread only: the buttons, the back key, show and hide all run there.

#include "ui/ShopScreen.h"

// The practice shop screen.
class ShopLayerPractice : public ShopScreen {
public:
    // Prices in practice coins.
    static constexpr int kBombPrice = 150;
    static constexpr int kStrengthPrice = 500;
    static constexpr int kSolutionPrice = 350;
    static constexpr int kCloverPrice = 200;

    static engine::RefPtr<ShopLayerPractice> create();
    ShopLayerPractice();

    // Enters the shop: owned items shown selected, a fresh count of bombs bought. Nothing when visible.
    void show(float) override;
    // Leaves the shop and stores the practice record. Nothing when hidden.
    void hide(float) override;
    void onKeyBackReleased() override;

    // The bombs, coins and player card from DataHolder::_practice.
    void updatePlayerData();

protected:
    ~ShopLayerPractice() override = default;

private:
    void onItem(ShopItem item) override;
    void onBomb() override;
    void onGo() override;
    void onBack() override;
    void notEnoughCoins();
};
