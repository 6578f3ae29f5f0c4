// The whole game, headless, against the real game server and web API on loopback, with a friend who
// is a protocol client of the test: discovery announces private rooms, so the room screen offers
// them; the code the server gives is the one the player sees, the friend's code typed into the real
// field seats the player beside the friend, and a match starts between the two.

#include "core/DataHolder.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "server/web/WebApi.h"
#include "tests/server/ServerRig.h"
#include "tests/support/GameFixture.h"
#include "ui/ProgressWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;

constexpr std::string_view kCodeEvent = R"({"r":160,"d":[")";

class PrivateRoomGameTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        webPort = web.start("127.0.0.1", 0);
        ASSERT_GT(webPort, 0);
    }
    void TearDown() override {
        SocketClient& client = *SocketClient::getInstance();
        client.disconnect();
        client.waitUntilStopped(std::chrono::seconds(30));
        web.stop();
        GameFixture::TearDown();
    }

    // Discovery as the real web API answers it, then alice's login on the game port, and the shop's
    // go button: alice waits in her room.
    void enterRoom() {
        httplib::Client http("127.0.0.1", webPort);
        const auto answer = http.Get("/v1/client/?command=9&module=oremarsh&platform=1&version=1");
        ASSERT_TRUE(answer);
        mainScene().onGameInfoHttp(answer->body);
        DataHolder::_userName.set("alice");
        DataHolder::_signature.set(tokenIn(rig.loginOf("alice")));
        ASSERT_TRUE(SocketClient::getInstance()->connectServer("127.0.0.1", rig.port()));
        ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("shop") && !busy(); }));
        press(shop().getGoButton());
        ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("room") && !busy(); }));
        ASSERT_TRUE(room().getPrivateRoom().isVisible());
    }
    void logIn(GameClient& client, const std::string& name) {
        ASSERT_TRUE(client.send(rig.loginOf(name)));
        ASSERT_TRUE(client.waitFor(R"({"h":2})"));
    }
    static std::string tokenIn(const std::string& login) {
        rapidjson::Document document;
        document.Parse(login.c_str());
        return document["s"].GetString();
    }
    // Frames until `done` holds, at most thirty seconds of them.
    template <typename F> bool stepUntil(F done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            step();
        }
        return true;
    }
    void press(const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        const engine::Vec2 centre = node.getParent()->convertToWorldSpace({box.midX(), box.midY()});
        tap(centre.x, centre.y);
        step();
    }
    bool busy() { return mainScene().getProgressWidget()->isVisible(); }
    bool seatedBeside(const std::string& name) {
        return room().getCard(0).isVisible() && room().getCard(1).isVisible() &&
               (room().getCard(0).getNameLabel().getString() == name ||
                room().getCard(1).getNameLabel().getString() == name);
    }
    // Both ready (alice through her button): the match begins on both sides.
    void playTogether(GameClient& friendClient) {
        ASSERT_TRUE(friendClient.send(R"({"r":100})"));
        ASSERT_TRUE(stepUntil([this] { return !busy(); }));
        press(room().getReadyButton());
        EXPECT_TRUE(friendClient.waitFor(R"({"r":203})"));
        EXPECT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("game"); }));
    }
    RoomLayer& room() { return static_cast<RoomLayer&>(*mainScene().getLayer("room")); }
    ShopLayer& shop() { return static_cast<ShopLayer&>(*mainScene().getLayer("shop")); }

    GameServerRig rig;
    server::WebApi web{rig.store(), server::Discovery{"127.0.0.1", rig.port(), "", "", {"private-room"}, std::nullopt}};
    int webPort = 0;
};

TEST_F(PrivateRoomGameTest, TheCodeShownInTheRoomBringsTheFriend) {
    enterRoom();
    press(room().getPrivateRoom().getCreateButton());
    PrivateRoomPanel& panel = room().getPrivateRoom();
    ASSERT_TRUE(stepUntil([&] { return panel.getCodeLabel().isVisible(); }));
    const std::string shown = panel.getCodeLabel().getString();
    const std::string code = shown.substr(shown.size() - server::PrivateCodes::kLength);

    GameClient bob(rig.port());
    logIn(bob, "bob");
    ASSERT_TRUE(bob.send(R"({"r":161,"d":")" + code + R"("})"));
    ASSERT_TRUE(bob.waitFor(std::string(kCodeEvent) + code + R"("]})"));
    ASSERT_TRUE(stepUntil([this] { return seatedBeside("bob"); }));
    EXPECT_TRUE(panel.getCodeLabel().isVisible()) << "the room is still the private one";
    playTogether(bob);
}

TEST_F(PrivateRoomGameTest, TheFriendsCodeTypedIntoTheFieldSeatsThePlayer) {
    GameClient bob(rig.port());
    logIn(bob, "bob");
    ASSERT_TRUE(bob.send(R"({"r":160})"));
    const auto event = bob.waitFor(kCodeEvent);
    ASSERT_TRUE(event);
    const std::string code = event->substr(kCodeEvent.size(), server::PrivateCodes::kLength);

    enterRoom();
    ASSERT_FALSE(seatedBeside("bob")) << "matchmaking never seats alice in bob's private room";
    PrivateRoomPanel& panel = room().getPrivateRoom();
    press(panel.getCodeField());
    text(code);
    step();
    press(panel.getJoinButton());
    ASSERT_TRUE(stepUntil([this] { return seatedBeside("bob"); }));
    ASSERT_TRUE(bob.waitFor(R"({"r":100,"d":["0,bob,1,0","1,alice,)"));
    EXPECT_TRUE(stepUntil([&] { return panel.getCodeLabel().getString().ends_with(code); }));
    step(3 * 60); // three seconds: the start-up toasts have gone
    const std::filesystem::path folder = OREMARSH_BINARY_DIR "/screens/online";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(screenshot((folder / "room-private-friend.png").string()));
    playTogether(bob);
}

} // namespace
