/*
 * Runs a shop whose purse and goods are the shared record DataHolder::_practice. A press on an
 * item or bomb changes that record in memory and then redraws it through updatePlayerData().
 * show() rebuilds the screen from the record, and hide() saves it.
 */
#include "game/ShopLayerPractice.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "scene/MainScene.h"
#include "ui/GameButton.h"

namespace {

using Shop = ShopLayerPractice;
// In ShopItem order: the price, and whether a refusal plays the alert itself besides the toast's (the
// strength drink does not).
struct PracticePrice {
    int price;
    bool alertWhenShort;
};
// Read by index(item), so a row out of order would still compile but charge one item at another's
// price.
constexpr PracticePrice kPrices[Shop::kShopItemCount] = {
    {Shop::kStrengthPrice, false}, {Shop::kCloverPrice, true}, {Shop::kSolutionPrice, true}};

constexpr const char* kMusic = "raw/mu-room.mp3";
constexpr const char* kAlertSound = "raw/so-has-alert.mp3";

void playSound(const char* file) {
    AudioManager::playSound(file, 1.0f, false);
}

} // namespace

engine::RefPtr<ShopLayerPractice> ShopLayerPractice::create() {
    auto layer = engine::make<ShopLayerPractice>();
    layer->initialize(DataHolder::_practice);
    // The cards show the same constants that onItem() and onBomb() charge, so a price changed
    // there changes in both places.
    for (ShopItem item : kShopItems)
        layer->getItemCard(item).setCost(kPrices[index(item)].price);
    layer->getBombCard().setCost(kBombPrice);
    return layer;
}

ShopLayerPractice::ShopLayerPractice() : ShopScreen(ScreenName::PracticeShop) {}

// --- entering and leaving ---

void ShopLayerPractice::show(float) {
    // Without this check a repeated call would clear the count of bombs bought in the visit under
    // way.
    if (isVisible()) return;
    clearBombsBought();
    AudioManager::playMusic(kMusic, 1.0f, true);
    makeCurrent();
    enable();
    showSoundState();
    // hide() unselects every card, so the selection is worked out again from the record's flags on
    // each entry.
    for (ShopItem item : kShopItems) {
        if (DataHolder::_practice.*heldFlag(item))
            showItemSelected(item);
        else
            showItemUnselected(item);
    }
    playerCard->show();
    updatePlayerData();
    setVisible(true);
}

void ShopLayerPractice::hide(float) {
    if (!isVisible()) return;
    disable();
    for (ShopItem item : kShopItems)
        showItemUnselected(item);
    DataHolder::savePractice();
    playerCard->hide();
    setVisible(false);
}

// The back key takes the same path as the back button, click sound included.
void ShopLayerPractice::onKeyBackReleased() {
    onBack();
}

void ShopLayerPractice::updatePlayerData() {
    showRecord(DataHolder::_practice);
}

// --- buttons ---

void ShopLayerPractice::onItem(ShopItem item) {
    const PracticePrice& price = kPrices[index(item)];
    MPlayer& practice = DataHolder::_practice;
    // A reference into the shared record, so assigning to it below changes the player's own flag.
    bool& owned = practice.*heldFlag(item);
    if (owned) { // given back for what it cost, whenever it was bought
        playSound(kButtonSound);
        owned = false;
        practice.coin += price.price;
        showItemUnselected(item);
    } else if (practice.coin - price.price < 0) {
        // Reached when the coins would fall below zero: 499 coins are refused the 500 strength
        // drink, while exactly 500 buy it and leave 0. Nothing has changed, so the redraw is
        // skipped.
        notEnoughCoins();
        if (price.alertWhenShort) playSound(kAlertSound);
        return;
    } else {
        playSound(kItemSelectSound);
        practice.coin -= price.price;
        owned = true;
        showItemSelected(item);
    }
    updatePlayerData();
}

void ShopLayerPractice::onBomb() {
    MPlayer& practice = DataHolder::_practice;
    // Checked anew for each bomb: 320 coins buy two at 150 and leave 20, and the third press is
    // refused.
    if (practice.coin - kBombPrice < 0) {
        playSound(kAlertSound);
        notEnoughCoins();
        return;
    }
    playSound(kItemSelectSound);
    practice.coin -= kBombPrice;
    ++practice.bomb;
    // Kept apart from the record's bomb total, since show() resets this count at each visit while
    // the total carries on.
    countBombBought();
    updatePlayerData();
}

void ShopLayerPractice::notEnoughCoins() {
    scene().showToast(LanguageManager::getString("txt_not_enough_coin"), kToastSeconds);
}

void ShopLayerPractice::onGo() {
    playSound(kButtonSound);
    scene().showLayer(ScreenName::PracticeGame);
}

void ShopLayerPractice::onBack() {
    playSound(kButtonSound);
    Natives::showIntertitialByChance();
    scene().backToHome();
}
