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

#include "engine/scene/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "scene/BaseLayer.h"
#include "ui/ItemInfo.h"
#include "ui/PlayerInfo.h"

#include <array>

// The practice shop screen.
class ShopLayerPractice : public BaseLayer {
public:
    // The items bought one at a time; the numbers index the item arrays.
    enum class ShopItem { Strength = 0, Clover = 1, Solution = 2 };
    static constexpr std::size_t kShopItemCount = 3;

    // Prices in practice coins.
    static constexpr int kBombPrice = 150;
    static constexpr int kStrengthPrice = 500;
    static constexpr int kSolutionPrice = 350;
    static constexpr int kCloverPrice = 200;
    static constexpr float kToastSeconds = 2.0f;
    // The bobbing of an owned item's button: design points up from where it rests, and seconds a way.
    static constexpr float kSelectedY = 250, kUnselectedY = 245;
    static constexpr float kBobHeight = 10, kBobSeconds = 1.0f;

    static engine::RefPtr<ShopLayerPractice> create();
    ShopLayerPractice();

    // Enters the shop: owned items shown selected, a fresh count of bombs bought. Nothing when visible.
    void show(float) override;
    // Leaves the shop and stores the practice record. Nothing when hidden.
    void hide(float) override;
    void onKeyBackReleased() override;
    void enable() override;
    void disable() override;

    void showItemSelected(ShopItem item);
    void showItemUnselected(ShopItem item);
    // The bombs, coins and player card from DataHolder::_practice.
    void updatePlayerData();

    int getBombsBought() const { return bombsBought; }
    engine::Menu& getMenu() const { return *menu; }
    engine::MenuItemImage& getItemButton(ShopItem item) const { return *itemButtons[index(item)]; }
    ItemInfo& getItemCard(ShopItem item) const { return *itemCards[index(item)]; }
    engine::MenuItemImage& getBombButton() const { return *bombButton; }
    engine::MenuItemImage& getGoButton() const { return *goButton; }
    engine::MenuItemImage& getBackButton() const { return *backButton; }
    engine::MenuItemToggle& getSoundToggle() const { return *soundToggle; }
    PlayerInfo& getPlayerCard() const { return *playerCard; }
    engine::Label& getBombsLabel() const { return *bombsLabel; }
    engine::Label& getCoinsLabel() const { return *coinsLabel; }
    engine::Label& getBombsBoughtLabel() const { return *bombsBoughtLabel; }

protected:
    ~ShopLayerPractice() override = default;

private:
    static constexpr std::size_t index(ShopItem item) { return static_cast<std::size_t>(item); }

    void initialize();
    void createBG();
    void addHolders();
    void addItems();
    void addButtons();
    void addItem(ShopItem item);
    void addBomb();

    void onItem(ShopItem item);
    void onBomb();
    void onGo();
    void onBack();
    void onSound();
    void notEnoughCoins();

    // Children: the layer keeps them; these references only name them.
    engine::RefPtr<engine::Menu> menu;
    std::array<engine::RefPtr<engine::MenuItemImage>, kShopItemCount> itemButtons;
    std::array<engine::RefPtr<ItemInfo>, kShopItemCount> itemCards;
    engine::RefPtr<engine::MenuItemImage> bombButton;
    engine::RefPtr<ItemInfo> bombCard;
    engine::RefPtr<engine::MenuItemImage> goButton;
    engine::RefPtr<engine::MenuItemImage> backButton;
    engine::RefPtr<engine::MenuItemToggle> soundToggle; // index 0 sound on, 1 off
    engine::RefPtr<PlayerInfo> playerCard;
    engine::RefPtr<engine::Label> bombsLabel;
    engine::RefPtr<engine::Label> coinsLabel;
    engine::RefPtr<engine::Label> bombsBoughtLabel; // on bombCard: "x3", empty before the first bomb

    int bombsBought = 0; // on this visit
};
