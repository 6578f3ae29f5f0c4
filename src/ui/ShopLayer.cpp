#include "ui/ShopLayer.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/ResourceManager.h"
#include "engine/director/Director.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "ui/AlertMark.h"
#include "ui/GameButton.h"

namespace {

constexpr const char* kMusic = "raw/mu-room.mp3";
// The go mark sits this far in from the go button's top right corner, design points.
constexpr float kGoAlertInsetX = 20, kGoAlertInsetY = 10;

void playSound(const char* file) {
    AudioManager::playSound(file, 1.0f, false);
}

} // namespace

engine::RefPtr<ShopLayer> ShopLayer::create() {
    auto layer = engine::make<ShopLayer>();
    layer->initialize(DataHolder::_player.get());
    layer->addGoAlert();
    return layer;
}

ShopLayer::ShopLayer() : ShopScreen(ScreenName::Shop) {}

void ShopLayer::addGoAlert() {
    goAlert = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame("ic-alert"));
    goAlert->setPosition(goButton->getContentSize().width - kGoAlertInsetX,
                         goButton->getContentSize().height - kGoAlertInsetY);
    goAlert->setVisible(false);
    goButton->addChild(goAlert);
}

// --- server events ---

// The screen lives as long as the main scene, which outlives every frame that runs posted work.
void ShopLayer::post(engine::Task&& work) {
    engine::Director::getInstance().runOnMainThread(std::move(work));
}

void ShopLayer::pushItemsValue(int bomb, int strength, int solution, int clover) {
    post([this, bomb, strength, solution, clover] {
        bombPrice = bomb;
        prices[index(ShopItem::Strength)] = strength;
        prices[index(ShopItem::Solution)] = solution;
        prices[index(ShopItem::Clover)] = clover;
        bombCard->setCost(bomb);
        for (ShopItem item : kShopItems)
            itemCards[index(item)]->setCost(prices[index(item)]);
    });
}

void ShopLayer::pushPlayerData(const MPlayer& record) {
    post([this, record] {
        refresh();
        updatePlayerData(record);
    });
}

void ShopLayer::hasMessage(bool on) {
    post([this, on] { showAlertMark(*goAlert, on, kBlinkSeconds); });
}

void ShopLayer::showPlayerPos() {
    post([this] { playerCard->setPos(DataHolder::_player.get().pos); });
}

void ShopLayer::resetPlayerPos() {
    post([this] { playerCard->setPos(0); });
}

// --- main thread ---

void ShopLayer::show(float) {
    if (isVisible()) return;
    clearBombsBought();
    bought.fill(false);
    AudioManager::playMusic(kMusic, 1.0f, true);
    scene().sendPurchaseConfirm(); // a coin purchase paid but not confirmed yet, even before a restart
    makeCurrent();
    enable();
    showSoundState();
    refresh();
    playerCard->show();
    setVisible(true);
}

void ShopLayer::hide(float) {
    if (!isVisible()) return;
    disable();
    for (ShopItem item : kShopItems)
        showItemUnselected(item);
    playerCard->hide();
    setVisible(false);
}

// A held item cannot be pressed, so one held when the shop opened cannot be given back; one bought on
// this visit stays pressable until the next refresh.
void ShopLayer::refresh() {
    const MPlayer player = DataHolder::_player.get();
    for (ShopItem item : {ShopItem::Strength, ShopItem::Solution, ShopItem::Clover}) {
        const bool held = player.*heldFlag(item);
        itemButtons[index(item)]->setEnabled(!held);
        if (held)
            showItemSelected(item);
        else
            showItemUnselected(item);
    }
}

void ShopLayer::updatePlayerData(const MPlayer& record) {
    showRecord(record);
}

void ShopLayer::onKeyBackReleased() {
    onBack();
}

// --- buying ---

// Takes `price` from the player's coins and applies `take`, as one guarded step; otherwise tells the
// player why not: not on sale (a toast) or too few coins (the coin packs). True when paid.
bool ShopLayer::pay(int price, const std::function<void(MPlayer&)>& take) {
    bool paid = false;
    DataHolder::_player.update([&](MPlayer& player) {
        paid = price > 0 && player.coin - price >= 0;
        if (!paid) return;
        player.coin -= price;
        take(player);
    });
    if (paid) return true;
    if (price <= 0)
        scene().showToast(LanguageManager::getString("txt_cannot_buy"), kToastSeconds);
    else
        scene().showDialog(DialogType::Purchase);
    return false;
}

void ShopLayer::onItem(ShopItem item) {
    const int price = prices[index(item)];
    bool MPlayer::*held = heldFlag(item);
    if (bought[index(item)]) { // given back on the visit it was bought
        playSound(kButtonSound);
        DataHolder::_player.update([&](MPlayer& player) {
            player.coin += price;
            player.*held = false;
        });
        bought[index(item)] = false;
        showItemUnselected(item);
    } else if (pay(price, [held](MPlayer& player) { player.*held = true; })) {
        playSound(kItemSelectSound);
        showItemSelected(item);
        bought[index(item)] = true;
    } else {
        return;
    }
    updatePlayerData(DataHolder::_player.get());
}

void ShopLayer::onBomb() {
    if (!pay(bombPrice, [](MPlayer& player) { ++player.bomb; })) return;
    playSound(kItemSelectSound);
    countBombBought();
    updatePlayerData(DataHolder::_player.get());
}

// --- go and back ---

void ShopLayer::onGo() {
    playSound(kButtonSound);
    scene().showProgress();
    const MPlayer player = DataHolder::_player.get();
    SocketClient::getInstance()->shoppingDone(bombsBought, player.strength, player.solution, player.clover);
    hasMessage(false);
}

// The disconnection takes the player home (the socket's disconnect callback is backToHome).
void ShopLayer::onBack() {
    playSound(kButtonSound);
    Natives::showIntertitialByChance();
    scene().showProgress();
    scene().showToast(LanguageManager::getString("txt_log_out"), kToastSeconds);
    SocketClient::getInstance()->logOut();
    SocketClient::getInstance()->disconnect();
}
