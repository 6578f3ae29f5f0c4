// The room, the shop and the chat driven by a scripted game server on loopback, through the client's
// real event dispatch: what the server sends is what changes the screens, and what the player presses
// is checked in the bytes the server received.

#include "core/LanguageManager.h"
#include "tests/ui/OnlineScreensFixture.h"
#include "ui/DialogWidget.h"

#include <algorithm>

namespace {

using Item = ShopLayer::ShopItem;
constexpr int kFps = testsupport::kFramesPerSecond;

class OnlineRoomSocketTest : public testsupport::OnlineScreensFixture {
protected:
    void SetUp() override {
        OnlineScreensFixture::SetUp();
        ASSERT_TRUE(received(R"({"o":"1","u":"alice")")); // the login the connection sends first
        // The player's state: 600 coins, 2 bombs, no items, 5-1-2; room 7; the shop.
        send(R"({"s":[600,2,false,false,false,5,1,2]})");
        send(R"({"r":109,"d":["7"]})");
        send(R"({"h":2})");
        ASSERT_TRUE(waitUntil([this] { return mainScene().isInCurLayer("shop"); }));
    }
    // One event, and frames until the main thread has done what the dispatch posted for it. Messages
    // are handled one after another, so once a marker message behind it is received the event's own
    // handling is over; what it posted (and what that posts in turn) runs in the next frames.
    void send(const std::string& event) {
        ++markers;
        ASSERT_TRUE(server.send(event));
        ASSERT_TRUE(server.send(R"({"z":)" + std::to_string(markers) + "}"));
        ASSERT_TRUE(trace->waitFor(R"("event":"recv","z":)" + std::to_string(markers) + "}"));
        step(3);
    }
    void aloneInRoom() {
        send(R"({"r":100,"d":["0,alice,1,5"]})");
        press(shop().getGoButton());
        ASSERT_TRUE(received(R"({"r":102,"d":"0`false`false`false"})"));
        send(R"({"r":104,"d":[true,600,2,false,false,false]})");
        ASSERT_TRUE(mainScene().isInCurLayer("room"));
    }
    void competitorJoins() { send(R"({"r":100,"d":["0,alice,1,5","1,bob,1,7"]})"); }
    std::vector<engine::Rect> bubbleBoxes() {
        std::vector<engine::Rect> boxes;
        engine::Node& list = chat().getContainer();
        for (const auto& bubble : list.getChildren()) {
            const engine::Rect box = bubble->getBoundingBox();
            const engine::Vec2 a = list.convertToWorldSpace(box.origin);
            const engine::Vec2 b = list.convertToWorldSpace({box.maxX(), box.maxY()});
            boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)});
        }
        return boxes;
    }
    static std::string words(const char* key) { return LanguageManager::getString(key); }

    int markers = 0;
};

TEST_F(OnlineRoomSocketTest, ACompetitorComesAndGoesWhileThePlayerWaitsInTheRoom) {
    aloneInRoom();
    EXPECT_EQ(room().getRoomNumberLabel().getString(), "007");
    EXPECT_TRUE(room().getCard(0).isVisible());
    EXPECT_FALSE(room().getCard(1).isVisible());
    EXPECT_TRUE(room().getCompFind().isRunning());

    competitorJoins();
    EXPECT_TRUE(room().getCard(1).isVisible());
    EXPECT_EQ(room().getCard(1).getWinsLabel().getString(), "7");
    EXPECT_EQ(room().getCard(1).getNameLabel().getString(), "bob");
    EXPECT_FALSE(room().getCompFind().isRunning());
    EXPECT_EQ(room().getHintSeconds(), RoomLayer::kHintStopped);

    mainScene().showChatWidget();
    step(5 * kFps);
    send(R"({"r":106,"d":["bob"]})");
    EXPECT_FALSE(room().getCard(1).isVisible());
    EXPECT_EQ(room().getCard(0).getSkin(), PlayerStatus::RoomInfo::Own);
    EXPECT_TRUE(room().getCompFind().isRunning() || !room().isVisible());
    EXPECT_LT(room().getHintSeconds(), 1); // counting again from 0
    EXPECT_NE(room().getHintSeconds(), RoomLayer::kHintStopped);
    EXPECT_EQ(chat().getCount(), 1); // the system line in the open chat
    EXPECT_EQ(toasts(words("txt_competitor_left")), 1u);
}

TEST_F(OnlineRoomSocketTest, TheFindHintComesOnceThirtySecondsAfterTheRoomShows) {
    aloneInRoom();
    step(29 * kFps);
    EXPECT_EQ(toasts(words("txt_suggest_find")), 0u);
    step(2 * kFps);
    EXPECT_EQ(toasts(words("txt_suggest_find")), 1u);
    step(35 * kFps);
    EXPECT_EQ(toasts(words("txt_suggest_find")), 1u);
}

// The bot (or anyone) who sat down while the player was still in the shop: the room shows with the
// competitor's card and never suggests finding one.
TEST_F(OnlineRoomSocketTest, TheFindHintNeverComesWhileACompetitorSits) {
    struct Case {
        const char* name;
        std::vector<std::string> seats; // the room joins heard in the shop
    };
    const Case cases[] = {
        {"a competitor joined the player's room", {R"({"r":100,"d":["0,alice,1,5"]})",
                                                   R"({"r":100,"d":["0,alice,1,5","1,bob,1,7"]})"}},
        {"the player joined the competitor's room", {R"({"r":100,"d":["0,bob,1,7","1,alice,1,5"]})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace->clear();
        for (const std::string& seats : c.seats)
            send(seats);
        press(shop().getGoButton());
        send(R"({"r":104,"d":[true,600,2,false,false,false]})");
        ASSERT_TRUE(mainScene().isInCurLayer("room"));
        ASSERT_TRUE(room().getCard(0).isVisible() && room().getCard(1).isVisible());
        step(31 * kFps);
        EXPECT_EQ(toasts(words("txt_suggest_find")), 0u);
        EXPECT_FALSE(room().getFindAlert().isVisible());
        send(R"({"h":2})");
    }
}

TEST_F(OnlineRoomSocketTest, APlayerWaitingInTheShopAtSeatZeroIsToldOfANewCompetitor) {
    send(R"({"r":100,"d":["0,alice,1,5"]})");
    competitorJoins();
    EXPECT_EQ(toasts(words("txt_new_competitor")), 1u);
    EXPECT_TRUE(shop().getGoAlert().isVisible());
}

TEST_F(OnlineRoomSocketTest, BothGetReadyAndTheCountdownIsToasted) {
    aloneInRoom();
    competitorJoins();
    press(room().getReadyButton());
    ASSERT_TRUE(received(R"({"r":100})"));
    send(R"({"r":101,"d":[0]})");
    EXPECT_TRUE(room().getCard(0).isReady());
    press(room().getReadyButton()); // already ready: nothing
    send(R"({"r":101,"d":[1]})");
    EXPECT_TRUE(room().getCard(1).isReady());
    EXPECT_EQ(toasts(words("txt_competitor_ready")), 1u);
    send(R"({"r":107,"d":[3]})");
    EXPECT_EQ(toasts(words("txt_game_start") + " 3 " + words("txt_seconds")), 1u);

    press(room().getBackButton()); // read by the server after anything the second ready sent
    ASSERT_TRUE(received(R"({"r":101})"));
    EXPECT_EQ(server.count(R"({"r":100})"), 1u);
}

TEST_F(OnlineRoomSocketTest, AShopVisitWithEveryPurchasePathAndARefusedGo) {
    // bomb 50, clover 0 (not on sale), solution 300, strength 250 as the shop takes them
    send(R"({"r":102,"d":[50,0,300,250]})");
    press(shop().getItemButton(Item::Strength)); // 600 -> 350
    press(shop().getItemButton(Item::Strength)); // given back: 600
    for (int i = 0; i < 3; ++i)
        press(shop().getBombButton()); // 450
    press(shop().getItemButton(Item::Clover));
    step();
    EXPECT_EQ(toasts(words("txt_cannot_buy")), 1u);
    press(shop().getItemButton(Item::Solution)); // 150
    press(shop().getItemButton(Item::Strength)); // 250 > 150: the coin packs
    step();
    EXPECT_EQ(trace->count(R"("event":"dialog","type":7)"), 1u);
    EXPECT_EQ(shop().getCoinsLabel().getString(), "150");
    EXPECT_EQ(shop().getBombsLabel().getString(), "5");
    mainScene().getDialogWidget()->hide(0);
    step(19); // 0.3 s of slide-out and a frame: the shop's buttons answer again once the packs are gone

    press(shop().getGoButton());
    ASSERT_TRUE(received(R"({"r":102,"d":"3`false`true`false"})"));
    // The server counts otherwise: it keeps the shop and puts the coins and bombs right.
    send(R"({"r":104,"d":[false,400,4,false,false,false]})");
    EXPECT_TRUE(mainScene().isInCurLayer("shop"));
    EXPECT_EQ(shop().getCoinsLabel().getString(), "400");
    EXPECT_EQ(shop().getBombsLabel().getString(), "4");
    EXPECT_TRUE(DataHolder::_player.get().solution); // the flags stay
}

TEST_F(OnlineRoomSocketTest, ChatGoesBothWaysAndALongMessageAndASystemLineTakeTheirOwnSlots) {
    aloneInRoom();
    competitorJoins();
    send(R"({"r":108,"d":[1,"psst"]})"); // the chat is closed: the marks tell of it
    EXPECT_TRUE(room().getChatAlert().isVisible());
    EXPECT_TRUE(room().getCard(1).getBubble().isVisible());
    EXPECT_EQ(sounds("raw/so-has-message.mp3"), 1u);

    press(room().getChatButton());
    EXPECT_FALSE(room().getChatAlert().isVisible());
    text("hello bob");
    key(engine::KeyCode::Enter);
    step();
    ASSERT_TRUE(received(R"({"r":105,"d":"hello bob"})"));
    send(R"({"r":108,"d":[0,"hello bob"]})");
    send(R"({"r":108,"d":[1,"this one is long enough to wrap over more than one line of the chat panel, )"
         R"(which is nine hundred points wide, so its bubble is taller than the rest"]})");
    send(R"({"r":106,"d":["bob"]})");
    ASSERT_EQ(chat().getCount(), 4);
    EXPECT_EQ(sounds("raw/so-has-message.mp3"), 1u); // none while the chat is open
    const auto boxes = bubbleBoxes();
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_GT(boxes[i].minY(), boxes[i + 1].maxY()) << i;
    EXPECT_NEAR(boxes[1].minX(), 30, 1);        // own, at the panel's left edge
    EXPECT_NEAR(boxes[2].maxX(), 30 + 1022, 1); // the competitor's, at its right edge
}

TEST_F(OnlineRoomSocketTest, LoggingOutOfTheShopClosesTheSocketAndGoesHome) {
    press(shop().getBackButton());
    ASSERT_TRUE(received(R"({"r":999})"));
    EXPECT_TRUE(server.waitForClientEnd());
    ASSERT_TRUE(waitUntil([this] { return mainScene().isInCurLayer("home"); }));
    EXPECT_EQ(toasts(words("txt_log_out")), 1u);
}

} // namespace
