// The room screen's private-room controls against a scripted game server on loopback: hidden, and
// never a request of theirs, when discovery announced no private rooms; when it did, the button asks
// for a room, the server's code is shown, a friend's code goes out as typed in the real field, and the
// server's refusals and lapses reach the player.

#include "core/LanguageManager.h"
#include "tests/ui/OnlineScreensFixture.h"

namespace {

constexpr const char* kDiscovery = R"({"accessable":true,"force_update":3,"host":"127.0.0.1","port":1,"gift":"")";

class PrivateRoomPanelSocketTest : public testsupport::OnlineScreensFixture {
protected:
    // Discovery as `features` (a JSON array, or nothing) tells it, then the room alone.
    void enterRoom(const std::string& features) {
        mainScene().onGameInfoHttp(std::string(kDiscovery) + (features.empty() ? "" : ",\"features\":" + features) + "}");
        ASSERT_TRUE(received(R"({"o":"1","u":"alice")"));
        send(R"({"s":[600,2,false,false,false,5,1,2]})");
        send(R"({"r":109,"d":["7"]})");
        send(R"({"r":100,"d":["0,alice,1,5"]})");
        send(R"({"r":104,"d":[true,600,2,false,false,false]})");
        ASSERT_TRUE(mainScene().isInCurLayer("room"));
    }
    // One event, then frames until what the dispatch posted for it has run (a marker behind it is
    // traced once the event's own handling is over).
    void send(const std::string& event) {
        ++markers;
        ASSERT_TRUE(server.send(event));
        ASSERT_TRUE(server.send(R"({"z":)" + std::to_string(markers) + "}"));
        ASSERT_TRUE(trace->waitFor(R"("event":"recv","z":)" + std::to_string(markers) + "}"));
        step(3);
    }
    void typeIntoCodeField(const std::string& typed) {
        press(panel().getCodeField());
        text(typed);
        step();
    }
    std::size_t privateRequests() const {
        return server.count(R"({"r":160)") + server.count(R"({"r":161)");
    }
    PrivateRoomPanel& panel() { return room().getPrivateRoom(); }
    static std::string words(const char* key) { return LanguageManager::getString(key); }

    int markers = 0;
};

TEST_F(PrivateRoomPanelSocketTest, AServerThatAnnouncesNothingSeesNoControlsAndNoneOfTheirRequests) {
    enterRoom("");
    EXPECT_FALSE(panel().isVisible());
    ASSERT_TRUE(screenshot(screenshotFolder() + "/room-without-private.png"));
    // Where the controls would be, taps and typing do nothing; the room's own buttons still work.
    press(panel().getCreateButton());
    typeIntoCodeField("abc234");
    key(engine::KeyCode::Enter);
    step();
    press(room().getFindButton());
    EXPECT_TRUE(received(R"({"r":104})"));
    EXPECT_EQ(privateRequests(), 0u) << testing::PrintToString(server.requests());
}

TEST_F(PrivateRoomPanelSocketTest, TheCodeIsAskedForShownTypedAndRefused) {
    enterRoom(R"(["resume","private-room"])");
    ASSERT_TRUE(panel().isVisible());
    press(panel().getCreateButton());
    ASSERT_TRUE(received(R"({"r":160})"));
    send(R"({"r":109,"d":["12"]})");
    send(R"({"r":100,"d":["0,alice,1,5"]})");
    send(R"({"r":160,"d":["K7M2PQ"]})");
    EXPECT_TRUE(panel().getCodeLabel().isVisible());
    EXPECT_EQ(panel().getCodeLabel().getString(), words("txt_private_code") + " K7M2PQ");
    ASSERT_TRUE(screenshot(screenshotFolder() + "/room-private-code.png"));

    // The field takes six characters; the return key sends them as typed and empties the field.
    serverAnswered();
    typeIntoCodeField("h3x9abzz");
    key(engine::KeyCode::Enter);
    step();
    EXPECT_TRUE(received(R"({"r":161,"d":"h3x9ab"})"));
    EXPECT_EQ(panel().getCodeField().getText(), "");
    serverAnswered();
    press(panel().getJoinButton());
    EXPECT_EQ(server.count(R"({"r":161)"), 1u) << "an empty field sends nothing";

    const std::pair<int, const char*> refusals[] = {{1, "txt_wrong_code"}, {2, "txt_room_full"}, {3, "txt_too_many_codes"}};
    for (const auto& [reason, key] : refusals) {
        send(R"({"r":161,"d":[)" + std::to_string(reason) + "]}");
        EXPECT_EQ(toasts(words(key)), 1u) << reason;
    }
    send(R"({"r":161,"d":[9]})"); // a reason this client does not know: nothing to show
    send(R"({"r":162,"d":["K7M2PQ"]})");
    EXPECT_FALSE(panel().getCodeLabel().isVisible());
    EXPECT_EQ(toasts(words("txt_code_expired")), 1u);

    send(R"({"r":160,"d":["K7M2PQ"]})");
    send(R"({"r":109,"d":["13"]})");
    EXPECT_FALSE(panel().getCodeLabel().isVisible()) << "a new room is not private until its code comes";
}

} // namespace
