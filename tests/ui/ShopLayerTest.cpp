// The between-round shop: the server's prices, buying and giving back on one visit, bombs, too few
// coins, the refresh of held items (by the match totals too), go with its one shoppingDone request,
// the seat mark and logging out, checked on the screen, in the trace and in what the scripted server
// received.

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "tests/ui/OnlineScreensFixture.h"
#include "ui/DialogWidget.h"

namespace {

using Item = ShopLayer::ShopItem;

class ShopLayerTest : public testsupport::OnlineScreensFixture {
protected:
    // The prices the server sends: bomb 50, strength 250, solution 300, clover 200.
    void pricesArrive() {
        shop().pushItemsValue(50, 250, 300, 200);
        step();
    }
    void coins(int amount) {
        DataHolder::_player.update([amount](MPlayer& player) { player.coin = amount; });
    }
    MPlayer player() const { return DataHolder::_player.get(); }
    // The button of `item`, or the bomb's with no item.
    engine::Node& button(std::optional<Item> item) {
        return item ? static_cast<engine::Node&>(shop().getItemButton(*item)) : shop().getBombButton();
    }
    std::size_t coinPacksOpened() const { return trace->count(R"("event":"dialog","type":7)"); }
};

struct ItemCase {
    const char* name;
    std::optional<Item> item; // none: the bomb
    int price;                // as pricesArrive sets it
};
const ItemCase kItems[] = {{"Strength", Item::Strength, 250},
                           {"Clover", Item::Clover, 200},
                           {"Solution", Item::Solution, 300},
                           {"Bomb", std::nullopt, 50}};

class ShopItemTest : public ShopLayerTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ShopItemTest, NothingIsOnSaleBeforeThePriceList) {
    coins(1000);
    open("shop");
    press(button(GetParam().item));
    step();
    EXPECT_EQ(toasts(LanguageManager::getString("txt_cannot_buy")), 1u);
    EXPECT_EQ(player().coin, 1000);
    EXPECT_EQ(sounds("raw/so-item-select.mp3"), 0u);
}

// One coin short opens the coin packs and changes nothing; the exact price buys and leaves 0 coins.
TEST_P(ShopItemTest, OneCoinShortOpensTheCoinPacksAndTheExactPriceBuys) {
    const ItemCase& c = GetParam();
    pricesArrive();
    coins(c.price - 1);
    open("shop");
    press(button(c.item));
    step();
    EXPECT_EQ(coinPacksOpened(), 1u);
    EXPECT_EQ(player(), (MPlayer{.name = "alice", .coin = c.price - 1}));

    mainScene().getDialogWidget()->hide(0);
    step(19); // 0.3 s of slide-out and a frame: the shop's buttons answer again once the packs are gone
    coins(c.price);
    press(button(c.item));
    EXPECT_EQ(sounds("raw/so-item-select.mp3"), 1u);
    EXPECT_EQ(player().coin, 0);
    EXPECT_EQ(shop().getCoinsLabel().getString(), "0");
    if (c.item) {
        EXPECT_TRUE(player().*ShopLayer::heldFlag(*c.item));
        EXPECT_TRUE(shop().getItemCard(*c.item).getStatus());
    } else {
        EXPECT_EQ(player().bomb, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, ShopItemTest, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopLayerTest, PricesShowOnTheirCardsInTheServersOrder) {
    pricesArrive();
    EXPECT_EQ(shop().getBombPrice(), 50);
    EXPECT_EQ(shop().getPrice(Item::Strength), 250);
    EXPECT_EQ(shop().getPrice(Item::Solution), 300);
    EXPECT_EQ(shop().getPrice(Item::Clover), 200);
}

TEST_F(ShopLayerTest, AnItemBoughtOnThisVisitIsGivenBackButOneHeldSinceTheLastCannotBe) {
    pricesArrive();
    coins(500);
    open("shop");
    press(shop().getItemButton(Item::Clover));
    ASSERT_TRUE(player().clover);
    EXPECT_EQ(player().coin, 300);
    step(30); // it bobs
    EXPECT_GT(shop().getItemButton(Item::Clover).getPosition().y, ShopLayer::kSelectedY);

    press(shop().getItemButton(Item::Clover));
    EXPECT_FALSE(player().clover);
    EXPECT_EQ(player().coin, 500);
    EXPECT_FALSE(shop().getItemCard(Item::Clover).getStatus());
    EXPECT_FLOAT_EQ(shop().getItemButton(Item::Clover).getPosition().y, ShopLayer::kUnselectedY);

    press(shop().getItemButton(Item::Clover)); // bought again, then the shop is left and entered again
    open("room");
    open("shop");
    EXPECT_TRUE(shop().getItemCard(Item::Clover).getStatus());
    EXPECT_FALSE(shop().getItemButton(Item::Clover).isEnabled());
    EXPECT_TRUE(shop().getItemButton(Item::Strength).isEnabled());
    press(shop().getItemButton(Item::Clover));
    EXPECT_TRUE(player().clover);
    EXPECT_EQ(player().coin, 300);
}

TEST_F(ShopLayerTest, ThreeBombsAndGoSendOneShoppingDoneWithTheFlags) {
    pricesArrive();
    coins(1000);
    DataHolder::_player.update([](MPlayer& player) {
        player.bomb = 2;
        player.name = "maximilian_the_third"; // a long name stays inside the card
        player.win = 128;
    });
    shop().pushPlayerData(player());
    open("shop");
    shop().hasMessage(true);
    step();
    EXPECT_TRUE(shop().getGoAlert().isVisible());
    for (int i = 0; i < 3; ++i)
        press(shop().getBombButton());
    press(shop().getItemButton(Item::Solution));
    EXPECT_EQ(shop().getBombsBoughtLabel().getString(), "x3");
    EXPECT_EQ(shop().getBombsLabel().getString(), "5");
    EXPECT_EQ(shop().getCoinsLabel().getString(), "550");
    ASSERT_TRUE(screenshot(screenshotFolder() + "/shop-bought.png"));

    press(shop().getGoButton());
    EXPECT_TRUE(received(R"({"r":102,"d":"3`false`true`false"})"));
    EXPECT_EQ(trace->count(R"("event":"busy","on":true)"), 1u);
    EXPECT_FALSE(shop().getGoAlert().isVisible());
}

TEST_F(ShopLayerTest, ServerDataRefreshesTheButtonsAndTheLabels) {
    open("shop");
    DataHolder::_player.update([](MPlayer& player) { player.strength = true; });
    shop().pushPlayerData(MPlayer{.name = "alice", .coin = 1200, .bomb = 4, .win = 9, .draw = 1, .lose = 2});
    step();
    EXPECT_TRUE(shop().getItemCard(Item::Strength).getStatus());
    EXPECT_FALSE(shop().getItemButton(Item::Strength).isEnabled());
    EXPECT_EQ(shop().getCoinsLabel().getString(), "1200");
    EXPECT_EQ(shop().getBombsLabel().getString(), "4");
    EXPECT_EQ(shop().getPlayerCard().getWinsLabel().getString(), "9");
    EXPECT_EQ(shop().getPlayerCard().getLossesLabel().getString(), "2");
}

// The match's totals arrive over the socket: the one-match items are used up, so the shop offers
// them again.
TEST_F(ShopLayerTest, TheMatchTotalsClearTheHeldItemsAndEnableTheirButtons) {
    pricesArrive();
    DataHolder::_player.update([](MPlayer& player) { player.strength = player.clover = player.solution = true; });
    open("shop");
    for (Item item : ShopLayer::kShopItems) ASSERT_FALSE(shop().getItemButton(item).isEnabled());
    ASSERT_TRUE(server.send(R"({"r":212,"d":[1500,2,3,1,4]})"));
    ASSERT_TRUE(waitUntil([this] { return shop().getCoinsLabel().getString() == "1500"; }));
    EXPECT_EQ(player(), (MPlayer{.name = "alice", .coin = 1500, .bomb = 2, .win = 3, .draw = 1, .lose = 4}));
    for (Item item : ShopLayer::kShopItems) {
        EXPECT_TRUE(shop().getItemButton(item).isEnabled());
        EXPECT_FALSE(shop().getItemCard(item).getStatus());
    }
}

TEST_F(ShopLayerTest, TheSeatMarkFollowsTheOwnSeat) {
    const auto& frames = ResourceManager::getInstance();
    DataHolder::_player.update([](MPlayer& player) { player.pos = 1; });
    shop().showPlayerPos();
    step();
    EXPECT_EQ(shop().getPlayerCard().getSeatMark().getSpriteFrame(), frames.getFrame("ic-sq"));
    shop().resetPlayerPos();
    step();
    EXPECT_EQ(shop().getPlayerCard().getSeatMark().getSpriteFrame(), frames.getFrame("ic-o"));
}

TEST_F(ShopLayerTest, BackLogsOutAndClosesTheSocket) {
    open("shop");
    press(shop().getBackButton());
    EXPECT_TRUE(received(R"({"r":999})"));
    EXPECT_TRUE(server.waitForClientEnd());
    EXPECT_EQ(SocketClient::getInstance()->getSocketHandle(), 0);
    step();
    EXPECT_EQ(toasts(LanguageManager::getString("txt_log_out")), 1u);
}

} // namespace
