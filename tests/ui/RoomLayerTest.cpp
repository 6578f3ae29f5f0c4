// The room screen: the seat cards built from the room's list, the matchmaking animation, the buttons
// and the requests they send, the find hint, the chat marks and what a seat index out of range does.
// The screen is driven through the entry points the server events reach, as the server would.

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "tests/ui/OnlineScreensFixture.h"

#include <thread>

namespace {

using Info = PlayerStatus::RoomInfo;
constexpr int kFps = testsupport::kFramesPerSecond;

class RoomLayerTest : public testsupport::OnlineScreensFixture {
protected:
    // The room's numbers as the server's first events set them.
    void SetUp() override {
        OnlineScreensFixture::SetUp();
        DataHolder::_roomNumber.set("042");
        room().updateCCU(1500);
    }
    // alice alone in seat `seat`, as a room join with one seat leaves her.
    void sitAlone(int seat = 0) {
        DataHolder::_player.update([seat](MPlayer& player) { player.pos = seat; });
        room().playerJoinRoom({{seat, "alice", PlayerStatus::kShopping, 5}});
        room().finding(true);
    }
    // alice in seat 0, bob (7 wins) in seat 1.
    void seatBoth(int bobStatus = PlayerStatus::kShopping) {
        DataHolder::_player.update([](MPlayer& player) { player.pos = 0; });
        DataHolder::_competitor.update([](MPlayer& bob) { bob = MPlayer{.name = "bob", .pos = 1, .win = 7}; });
        room().playerJoinRoom({{0, "alice", PlayerStatus::kShopping, 5}, {1, "bob", bobStatus, 7}});
        room().finding(false);
    }
    static bool showsFrame(const engine::Sprite& sprite, const char* frame) {
        return sprite.getSpriteFrame() == ResourceManager::getInstance().getFrame(frame);
    }
    static bool blinking(const engine::Sprite& mark) {
        return mark.isVisible() && mark.getNumberOfRunningActions() == 1;
    }
};

TEST_F(RoomLayerTest, AloneTheOwnCardShowsAndTheMatchmakingAnimationRuns) {
    sitAlone();
    open("room");
    PlayerStatus& own = room().getCard(0);
    EXPECT_TRUE(own.isVisible());
    EXPECT_EQ(own.getSkin(), Info::Own);
    EXPECT_TRUE(own.getMonkey().isVisible());
    EXPECT_FALSE(own.getWolf().isVisible());
    EXPECT_EQ(own.getNameLabel().getString(), "alice");
    EXPECT_FALSE(room().getCard(1).isVisible());
    EXPECT_TRUE(room().getCompFind().isRunning());
    EXPECT_EQ(room().getCompFind().getOpacity(), 0);
    step(kFps);
    EXPECT_NEAR(room().getCompFind().getRedCircle().getRotation(), 120, 1); // a third of a turn a second
    EXPECT_NEAR(room().getCompFind().getBlueCircle().getRotation(), -90, 1);
    ASSERT_TRUE(screenshot(screenshotFolder() + "/room-alone.png"));
}

TEST_F(RoomLayerTest, ACompetitorFillsTheOtherCardWithWinsAndStopsTheAnimation) {
    sitAlone();
    open("room");
    DataHolder::_player.update([](MPlayer& player) {
        player.strength = player.solution = true;
        player.bomb = 2;
    });
    seatBoth(PlayerStatus::kReady);
    step();
    PlayerStatus& other = room().getCard(1);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(other.getSkin(), Info::Competitor);
    EXPECT_TRUE(other.getWolf().isVisible());
    EXPECT_TRUE(other.getWinsPanel().isVisible());
    EXPECT_FALSE(other.getItemsPanel().isVisible());
    EXPECT_EQ(other.getWinsLabel().getString(), "7");
    EXPECT_TRUE(other.isReady());
    EXPECT_EQ(other.getStatusLabel().getColor(), (engine::Color3B{255, 210, 0}));
    EXPECT_EQ(room().getCard(0).getStatusLabel().getColor(), (engine::Color3B{104, 54, 76}));
    EXPECT_EQ(room().getCard(0).getItemIcons().size(), 3u);
    EXPECT_FALSE(room().getCompFind().isRunning());
    EXPECT_EQ(room().getCompFind().getOpacity(), 255);
    ASSERT_TRUE(screenshot(screenshotFolder() + "/room-full.png"));
}

struct ItemsCase {
    const char* name;
    bool strength, clover, solution;
    int bombs;
    std::vector<const char*> icons;
};

class RoomItemsTest : public RoomLayerTest, public ::testing::WithParamInterface<ItemsCase> {};

// The own card's icons come in a fixed order, 50 apart, and the row is centred by moving its panel.
TEST_P(RoomItemsTest, TheOwnCardShowsTheHeldItemsInOrderCentred) {
    const ItemsCase& c = GetParam();
    DataHolder::_player.update([&](MPlayer& player) {
        player.strength = c.strength;
        player.clover = c.clover;
        player.solution = c.solution;
        player.bomb = c.bombs;
    });
    sitAlone();
    open("room");
    PlayerStatus& own = room().getCard(0);
    const auto& icons = own.getItemIcons();
    ASSERT_EQ(icons.size(), c.icons.size());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_TRUE(showsFrame(*icons[i], c.icons[i])) << i;
        EXPECT_FLOAT_EQ(icons[i]->getPosition().x, own.getContentSize().width / 2 - 75 + 50 * float(i));
    }
    EXPECT_FLOAT_EQ(own.getItemsPanel().getPosition().x, 100 - 25 * float(c.icons.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Holdings, RoomItemsTest,
    ::testing::Values(ItemsCase{"Nothing", false, false, false, 0, {}},
                      ItemsCase{"CloverOnly", false, true, false, 0, {"b-clover"}},
                      ItemsCase{"Everything", true, true, true, 3, {"b-strength", "b-clover", "b-solution", "b-bomb"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomLayerTest, NamesOfNineBytesOrMoreShowAt80Percent) {
    const std::pair<const char*, float> cases[] = {
        {"abcdefgh", 1.0f}, {"abcdefghi", 0.8f}, {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1.0f}, // 4 letters, 8 bytes
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0.8f}};                                 // 5 letters, 10 bytes
    for (const auto& [name, scale] : cases) {
        room().getCard(0).setName(name);
        EXPECT_FLOAT_EQ(room().getCard(0).getNameLabel().getScale(), scale) << name;
    }
}

TEST_F(RoomLayerTest, ReadySendsOnceAndASecondPressWhileReadyDoesNothing) {
    sitAlone();
    open("room");
    press(room().getReadyButton());
    EXPECT_TRUE(received(R"({"r":100})"));
    EXPECT_EQ(trace->count(R"("event":"busy","on":true)"), 1u);
    serverAnswered();
    room().setPlayerReady(0);
    step();
    ASSERT_TRUE(room().getCard(0).isReady());

    const std::size_t clicks = sounds("raw/so-button.mp3");
    press(room().getReadyButton());
    EXPECT_EQ(sounds("raw/so-button.mp3"), clicks); // not even the click
    press(room().getBackButton());                  // a request the server reads after any ready
    ASSERT_TRUE(received(R"({"r":101})"));
    EXPECT_EQ(server.count(R"({"r":100})"), 1u);
}

TEST_F(RoomLayerTest, TheFindHintFiresOnceThirtySecondsAfterTheCountStarts) {
    sitAlone();
    open("room");
    const std::string hint = LanguageManager::getString("txt_suggest_find");
    step(29 * kFps);
    EXPECT_EQ(toasts(hint), 0u);
    step(2 * kFps);
    EXPECT_EQ(toasts(hint), 1u);
    EXPECT_TRUE(blinking(room().getFindAlert()));
    step(40 * kFps);
    EXPECT_EQ(toasts(hint), 1u); // once per start

    // Find clears the mark and starts the count again, before its request goes out.
    press(room().getFindButton());
    EXPECT_FALSE(room().getFindAlert().isVisible());
    EXPECT_TRUE(received(R"({"r":104})"));
    serverAnswered();
    step(31 * kFps);
    EXPECT_EQ(toasts(hint), 2u);
}

TEST_F(RoomLayerTest, ACompetitorSeatedBeforeThirtySecondsStopsTheHint) {
    sitAlone();
    open("room");
    step(20 * kFps);
    seatBoth();
    room().stopTimeShowHint(); // what a room join with both seats does while the room is current
    step(20 * kFps);
    EXPECT_EQ(toasts(LanguageManager::getString("txt_suggest_find")), 0u);
    EXPECT_EQ(room().getHintSeconds(), RoomLayer::kHintStopped);

    room().playerLeaveRoom(); // the competitor left, as the dispatch tells it
    room().startTimeShowHint();
    step(31 * kFps);
    EXPECT_EQ(toasts(LanguageManager::getString("txt_suggest_find")), 1u);
}

TEST_F(RoomLayerTest, WhenTheCompetitorLeavesTheOwnCardIsCardZeroEvenFromSeatOne) {
    DataHolder::_player.update([](MPlayer& player) { player.pos = 1; });
    DataHolder::_competitor.update([](MPlayer& bob) { bob = MPlayer{.name = "bob", .pos = 0, .win = 3}; });
    room().playerJoinRoom({{0, "bob", PlayerStatus::kReady, 3}, {1, "alice", PlayerStatus::kShopping, 5}});
    room().hasMessage(1);
    open("room");
    ASSERT_EQ(room().getCard(1).getSkin(), Info::Own);

    room().playerLeaveRoom();
    step();
    EXPECT_EQ(DataHolder::_player.get().pos, 0);
    PlayerStatus& own = room().getCard(0);
    EXPECT_EQ(own.getSkin(), Info::Own);
    EXPECT_EQ(own.getNameLabel().getString(), "alice");
    EXPECT_EQ(own.getStatus(), PlayerStatus::kShopping);
    EXPECT_FALSE(own.getBubble().isVisible());
    EXPECT_FALSE(room().getCard(1).isVisible());
}

TEST_F(RoomLayerTest, AMessageMarksItsSeatAndTheChatButtonUntilTheChatOpens) {
    seatBoth();
    open("room");
    room().hasMessage(1);
    step();
    const engine::Sprite& bubble = room().getCard(1).getBubble();
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_TRUE(showsFrame(bubble, "ic-msg-right"));
    EXPECT_EQ(bubble.getPosition(), engine::Vec2(310, 130));
    EXPECT_TRUE(blinking(room().getChatAlert()));
    room().hasMessage(0);
    step();
    EXPECT_TRUE(showsFrame(room().getCard(0).getBubble(), "ic-msg-left"));
    EXPECT_EQ(room().getCard(0).getBubble().getPosition(), engine::Vec2(-60, 130));

    press(room().getChatButton());
    step();
    EXPECT_TRUE(mainScene().isShowChatWidget());
    EXPECT_FALSE(room().getChatAlert().isVisible());
    EXPECT_FALSE(room().getCard(0).getBubble().isVisible());
    EXPECT_FALSE(room().getCard(1).getBubble().isVisible());
    EXPECT_FALSE(room().getMenu().isEnabled()); // the chat is over the screen

    // The back key closes the open chat and asks for nothing; then it goes to the shop.
    back();
    step();
    EXPECT_FALSE(mainScene().isShowChatWidget());
    EXPECT_TRUE(room().getMenu().isEnabled());
    back();
    step();
    ASSERT_TRUE(received(R"({"r":101})"));
    EXPECT_EQ(server.count(R"({"r":)"), 1u); // nothing for the back key that closed the chat
}

TEST_F(RoomLayerTest, NumbersComeFromTheSessionAndTheServer) {
    open("room");
    EXPECT_EQ(room().getRoomNumberLabel().getString(), "042");
    EXPECT_EQ(room().getOnlineLabel().getString(), "1500");
    DataHolder::_roomNumber.set("1234");
    room().showRoomNumber();
    room().updateCCU(2);
    EXPECT_EQ(room().getOnlineLabel().getString(), "1500"); // posted: nothing changes inside the call
    step();
    EXPECT_EQ(room().getRoomNumberLabel().getString(), "1234");
    EXPECT_EQ(room().getOnlineLabel().getString(), "2");
}

// Only two cards exist: a seat index other than 0 or 1 changes nothing and breaks nothing.
TEST_F(RoomLayerTest, SeatIndexesOutOfRangeAreIgnored) {
    seatBoth();
    open("room");
    for (int seat : {-2, 2, 7}) {
        room().setPlayerReady(seat);
        room().setPlayerPlaying(seat);
        room().setPlayerShopping(seat);
        room().hasMessage(seat);
        chat().roomChat(seat, "from nowhere");
    }
    room().playerJoinRoom({{0, "alice", PlayerStatus::kShopping, 5}, {5, "bob", PlayerStatus::kReady, 7}});
    step();
    EXPECT_TRUE(room().getCard(0).isVisible());
    EXPECT_FALSE(room().getCard(1).isVisible());
    EXPECT_EQ(room().getCard(0).getStatus(), PlayerStatus::kShopping);
    EXPECT_FALSE(room().getChatAlert().isVisible());
    EXPECT_EQ(chat().getCount(), 0);

    DataHolder::_player.update([](MPlayer& player) { player.pos = 5; }); // a room join seated her there
    press(room().getReadyButton());
    EXPECT_TRUE(received(R"({"r":100})"));
}

// The server's events arrive on the receive thread: nothing changes there, and the main thread
// applies them in the order they were made.
TEST_F(RoomLayerTest, EventsFromAnotherThreadTakeEffectOnTheMainThreadInOrder) {
    open("room");
    std::thread receiver([this] {
        DataHolder::_player.update([](MPlayer& player) { player.pos = 0; });
        room().playerJoinRoom({{0, "alice", PlayerStatus::kShopping, 5}});
        room().finding(true);
        room().setPlayerReady(0);
        room().updateCCU(3);
        room().updateCCU(4);
    });
    receiver.join();
    EXPECT_TRUE(room().isFinding()); // stored at once
    EXPECT_FALSE(room().getCard(0).isVisible());
    step();
    EXPECT_TRUE(room().getCard(0).isVisible());
    EXPECT_TRUE(room().getCard(0).isReady()); // the join came first, so the ready was not undone
    EXPECT_TRUE(room().getCompFind().isRunning());
    EXPECT_EQ(room().getOnlineLabel().getString(), "4");
}

TEST_F(RoomLayerTest, TheSoundSwitchFlipsAndStoresTheSetting) {
    AudioManager::SOUND_ENABLE = AudioManager::MUSIC_ENABLE = true;
    open("room");
    EXPECT_EQ(room().getSoundToggle().getSelectedIndex(), 0);
    press(room().getSoundToggle());
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    EXPECT_EQ(room().getSoundToggle().getSelectedIndex(), 1);
    mainScene().showLayer("shop");
    step();
    mainScene().showLayer("room");
    step();
    EXPECT_EQ(room().getSoundToggle().getSelectedIndex(), 1);
}

} // namespace
