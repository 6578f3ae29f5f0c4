// The chat panel: sending from the field (button and return key), the list that fills only when the
// server relays, where own, competitor and system bubbles stand, wrapping, slots that never overlap,
// clearing, closing, and the keyboard.

#include "tests/ui/OnlineScreensFixture.h"

#include <algorithm>

namespace {

class ChatWidgetTest : public testsupport::OnlineScreensFixture {
protected:
    void SetUp() override {
        OnlineScreensFixture::SetUp();
        DataHolder::_player.update([](MPlayer& player) { player.pos = 1; });
        open("room");
        mainScene().showChatWidget();
    }
    // The bubbles' boxes on the screen, in arrival order.
    std::vector<engine::Rect> bubbleBoxes() const {
        std::vector<engine::Rect> boxes;
        auto& list = const_cast<ChatWidgetTest*>(this)->chat().getContainer();
        for (const auto& bubble : list.getChildren()) {
            const engine::Rect box = bubble->getBoundingBox();
            const engine::Vec2 a = list.convertToWorldSpace(box.origin);
            const engine::Vec2 b = list.convertToWorldSpace({box.maxX(), box.maxY()});
            boxes.push_back(engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                                         std::abs(a.y - b.y)));
        }
        return boxes;
    }
    void type(const std::string& text) {
        this->text(text);
        step();
    }
};

TEST_F(ChatWidgetTest, AnEmptyFieldSendsNothingAndPlaysNothing) {
    press(chat().getSendButton());
    key(engine::KeyCode::Enter);
    step();
    mainScene().closeChatWidget();
    press(room().getBackButton()); // a request the server reads after any chat
    ASSERT_TRUE(received(R"({"r":101})"));
    EXPECT_EQ(server.count(R"({"r":105)"), 0u);
    EXPECT_EQ(sounds("raw/so-item-select.mp3"), 0u);
}

TEST_F(ChatWidgetTest, TheKeyboardTypesIntoTheFieldAndEnterOrSendSendsIt) {
    ASSERT_TRUE(chat().getInputField().isEditing()); // opening the panel gave the field the keyboard
    type("hi bob");
    key(engine::KeyCode::Enter);
    step();
    EXPECT_TRUE(received(R"({"r":105,"d":"hi bob"})"));
    EXPECT_EQ(chat().getInputField().getText(), "");
    EXPECT_EQ(sounds("raw/so-item-select.mp3"), 1u);
    EXPECT_EQ(trace->count(R"("event":"busy")"), 0u); // chat does not wait for an answer
    EXPECT_EQ(chat().getCount(), 0);                  // listed only when the server relays it
    EXPECT_TRUE(chat().getInputField().isEditing());  // ready for the next one

    type("and again");
    press(chat().getSendButton());
    EXPECT_TRUE(received(R"({"r":105,"d":"and again"})"));
    type(std::string(70, 'x'));
    EXPECT_EQ(chat().getInputField().getText().size(), 60u);
}

TEST_F(ChatWidgetTest, OwnBubblesStandLeftTheCompetitorsRightSystemLinesInTheMiddle) {
    chat().roomChat(1, "mine");   // the player's seat
    chat().roomChat(0, "theirs"); // the other seat
    chat().pushSysMsg("bob left");
    step();
    const auto boxes = bubbleBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].minX(), 30, 1);        // the panel's left edge
    EXPECT_NEAR(boxes[1].maxX(), 30 + 1022, 1); // its right edge
    EXPECT_NEAR(boxes[2].midX(), 30 + 511, 1);
    // Upside down: the newest lowest, just above the panel's bottom.
    EXPECT_LT(boxes[2].maxY(), boxes[1].minY());
    EXPECT_LT(boxes[1].maxY(), boxes[0].minY());
    EXPECT_GE(boxes[2].minY(), 150);
}

// A long message wraps at 900 and takes a taller slot; a message, a system line and a message in a
// row (posted in one frame) take three slots, none over another.
TEST_F(ChatWidgetTest, ALongMessageWrapsAndEverySlotIsAsTallAsItsBubble) {
    const std::string longText =
        "this message is long enough to need more than one line in the chat panel, so it wraps at nine "
        "hundred points and its bubble grows taller than the others";
    chat().roomChat(0, longText);
    chat().pushSysMsg("system line");
    chat().roomChat(1, "short");
    step();
    ASSERT_EQ(chat().getCount(), 3);
    const auto boxes = bubbleBoxes();
    EXPECT_NEAR(boxes[0].size.width, 900 + 20, 1);
    EXPECT_GT(boxes[0].size.height, 2 * boxes[2].size.height);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersectsRect(boxes[j])) << i << " and " << j;
}

TEST_F(ChatWidgetTest, MessagesCollectWhileClosedAndAfterClearingTheNextTakesSlotZero) {
    press(chat().getCloseButton());
    EXPECT_FALSE(mainScene().isShowChatWidget());
    EXPECT_TRUE(room().getMenu().isEnabled());
    EXPECT_FALSE(chat().getInputField().isEditing());
    chat().pushCompMsg("while closed");
    chat().pushMeMsg("me too");
    step();
    EXPECT_EQ(chat().getCount(), 2);

    mainScene().showChatWidget();
    press(chat().getClearButton());
    EXPECT_EQ(chat().getCount(), 0);
    EXPECT_TRUE(chat().getContainer().getChildren().empty());
    chat().pushCompMsg("fresh");
    step();
    ASSERT_EQ(chat().getContainer().getChildren().size(), 1u);
    EXPECT_FLOAT_EQ(chat().getContainer().getChildren()[0]->getPosition().y, 0);
}

TEST_F(ChatWidgetTest, ATouchOnTheFieldOpensTheKeyboardAndAnyOtherClosesIt) {
    tap(900, 600);
    step();
    EXPECT_FALSE(chat().getInputField().isEditing());
    press(chat().getInputField());
    EXPECT_TRUE(chat().getInputField().isEditing());
}

TEST_F(ChatWidgetTest, ADozenBubblesOfMixedLengthsLookFinished) {
    const char* texts[] = {"hello!",
                           "ready when you are",
                           "gl hf",
                           "that diamond was mine, you know it was, I aimed for it from the very start",
                           "ok",
                           "one more round?",
                           "sure",
                           "the gold nugget on the left keeps slipping away every single time I throw",
                           "lol",
                           "bombs bought",
                           "go go go",
                           "nice catch"};
    int n = 0;
    for (const char* text : texts) {
        if (n == 6)
            chat().pushSysMsg("Player [bob] left the room");
        else
            chat().roomChat(n % 3 == 0 ? 0 : 1, text);
        ++n;
    }
    step();
    const auto boxes = bubbleBoxes();
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_GT(boxes[i].minY(), boxes[i + 1].maxY()) << i;
    ASSERT_TRUE(screenshot(screenshotFolder() + "/chat-dozen.png"));
}

} // namespace
