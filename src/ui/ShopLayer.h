#pragma once
// ShopLayer: the "shop" screen, where an online player stands between matches and buys for the next
// one: bombs (any number) and the strength drink, the clover and the solution (one each; one bought
// on this visit may be given back on the same visit). Buying changes only DataHolder::_player here;
// go commits the whole visit with one shoppingDone request, and the server answers by moving the
// player to the room or by keeping the shop with corrected values. The prices are the server's; 0 or
// less means not on sale (and is what they are until the first price list). Back logs out.
//
// Threads: the methods under "server events" may be called on the socket's receive thread; they copy
// their arguments into work posted to the main thread and return. Everything else runs on the main
// thread. DataHolder::_player is changed there by each purchase as one guarded step (its read and its
// write together), so a record the receive thread writes meanwhile is never half overwritten.

#include "engine/platform/Task.h"
#include "engine/scene/Sprite.h"
#include "ui/ShopScreen.h"

#include <functional>

// The between-round shop screen.
class ShopLayer : public ShopScreen {
public:
    static constexpr float kBlinkSeconds = 0.5f; // the go mark fades this long each way

    static engine::RefPtr<ShopLayer> create();
    ShopLayer();

    // --- server events (any thread) ---
    // The four prices in coins, in this order.
    void pushItemsValue(int bomb, int strength, int solution, int clover);
    // The item buttons again from DataHolder::_player's flags, then `record`'s bombs, coins and card.
    void pushPlayerData(const MPlayer& record);
    // true: the go mark blinks (something happened in the room); false: it stops and hides.
    void hasMessage(bool on);
    // The player card's seat mark from the own seat; resetPlayerPos shows seat 0.
    void showPlayerPos();
    void resetPlayerPos();

    // --- main thread ---
    // Enters the shop: a fresh visit (nothing bought yet), held items shown selected and not
    // pressable. Nothing when visible.
    void show(float) override;
    // Nothing when hidden. The bought flags stay until the next show.
    void hide(float) override;
    // As the back button: log out.
    void onKeyBackReleased() override;
    // The bombs and coins labels and the player card from `record`.
    void updatePlayerData(const MPlayer& record);

    int getBombPrice() const { return bombPrice; }
    int getPrice(ShopItem item) const { return prices[index(item)]; }
    bool isBought(ShopItem item) const { return bought[index(item)]; }
    engine::Sprite& getGoAlert() const { return *goAlert; }

protected:
    ~ShopLayer() override = default;

private:
    void addGoAlert();
    void post(engine::Task&& work);
    void refresh();

    void onItem(ShopItem item) override;
    void onBomb() override;
    void onGo() override;
    void onBack() override;
    bool pay(int price, const std::function<void(MPlayer&)>& take);

    engine::RefPtr<engine::Sprite> goAlert; // on the go button

    // Prices in coins, from the server; 0 or less: not on sale.
    int bombPrice = 0;
    std::array<int, kShopItemCount> prices{}; // by ShopItem
    std::array<bool, kShopItemCount> bought{}; // bought on this visit, so it may be given back
};
