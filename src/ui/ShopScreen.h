#pragma once
// ShopScreen: what the online shop and the practice shop share — the layout (the item table, the title,
// the player card, the bombs and coins held, the four items with their cards, go, back and the sound
// switch), the selected look of an item and the sound switch. What the buttons do, and which record
// the screen shows, is each shop's own.
//
// Main thread only: built, shown and pressed there.

#include "core/Records.h"
#include "engine/scene/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "scene/BaseLayer.h"
#include "ui/ItemInfo.h"
#include "ui/PlayerInfo.h"

#include <array>
#include <string>

// The common screen of the two shops.
class ShopScreen : public BaseLayer {
public:
    // The items bought one at a time; the numbers index the item arrays. The bomb is not one of them.
    enum class ShopItem { Strength = 0, Clover = 1, Solution = 2 };
    static constexpr std::size_t kShopItemCount = 3;
    static constexpr ShopItem kShopItems[kShopItemCount] = {ShopItem::Strength, ShopItem::Clover,
                                                            ShopItem::Solution};
    // The bobbing of a selected item's button: where it rests, how far up it bobs and the seconds a
    // way, in design points and seconds.
    static constexpr float kSelectedY = 250, kUnselectedY = 245;
    static constexpr float kBobHeight = 10, kBobSeconds = 1.0f;
    static constexpr float kToastSeconds = 2.0f;

    // The flag of MPlayer that says the item is held.
    static bool MPlayer::*heldFlag(ShopItem item);

    // The card lit and the button bobbing, or the card on sale and the button at rest.
    void showItemSelected(ShopItem item);
    void showItemUnselected(ShopItem item);
    void enable() override;
    void disable() override;

    int getBombsBought() const { return bombsBought; }
    engine::Menu& getMenu() const { return *menu; }
    engine::MenuItemImage& getItemButton(ShopItem item) const { return *itemButtons[index(item)]; }
    ItemInfo& getItemCard(ShopItem item) const { return *itemCards[index(item)]; }
    engine::MenuItemImage& getBombButton() const { return *bombButton; }
    ItemInfo& getBombCard() const { return *bombCard; }
    engine::MenuItemImage& getGoButton() const { return *goButton; }
    engine::MenuItemImage& getBackButton() const { return *backButton; }
    engine::MenuItemToggle& getSoundToggle() const { return *soundToggle; }
    PlayerInfo& getPlayerCard() const { return *playerCard; }
    engine::Label& getBombsLabel() const { return *bombsLabel; }
    engine::Label& getCoinsLabel() const { return *coinsLabel; }
    engine::Label& getBombsBoughtLabel() const { return *bombsBoughtLabel; }

protected:
    explicit ShopScreen(ScreenName screen) : BaseLayer(screen) {}
    ~ShopScreen() override = default;

    static constexpr std::size_t index(ShopItem item) { return static_cast<std::size_t>(item); }

    // Builds the screen with the player card showing `record`; leaves it disabled and hidden.
    void initialize(const MPlayer& record);
    // The sound switch's state from AudioManager::SOUND_ENABLE.
    void showSoundState();
    // The bombs, coins and player card from `record`.
    void showRecord(const MPlayer& record);
    // One more bomb bought on this visit, shown on the bomb card.
    void countBombBought();
    void clearBombsBought();

    virtual void onItem(ShopItem item) = 0;
    virtual void onBomb() = 0;
    virtual void onGo() = 0;
    virtual void onBack() = 0;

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

private:
    void createBG(const MPlayer& record);
    void addHolders();
    void addItems();
    void addButtons();
    void onSound();
};
