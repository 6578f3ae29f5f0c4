// The offline game played with a controller alone: the d-pad moves the focus over the buttons in
// front, A presses the focused one (or throws the hook), X throws a bomb, B is the back key. The
// controller's buttons arrive as the keys the window backend makes of them.

#include "core/DataHolder.h"
#include "engine/platform/Trace.h"
#include "engine/ui/MenuItem.h"
#include "scene/GamepadFocus.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::KeyCode;

class GamepadPlayTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Trace::setListener([this](const std::string& line) { trace_.push_back(line); });
        boot();
        step(4 * 60); // the start-up notice comes and goes
    }
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        GameFixture::TearDown();
    }
    GamepadFocus& focus() {
        for (const auto& child : mainScene().getChildren())
            if (auto* found = dynamic_cast<GamepadFocus*>(child.get())) return *found;
        throw std::logic_error("the main scene has no controller focus");
    }
    void pad(KeyCode button, int frames = 2) {
        key(button);
        step(frames);
    }
    int count(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : trace_)
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // The focused button's middle, in design points (nothing focused: far off the screen).
    engine::Vec2 focusedAt() {
        engine::MenuItem* item = focus().getFocused();
        if (!item) return {-1000, -1000};
        const engine::Size size = item->getContentSize();
        return item->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    std::vector<std::string> trace_;
};

TEST_F(GamepadPlayTest, TheFocusStartsInTheMiddleAndFollowsTheDpad) {
    EXPECT_EQ(focus().getFocused(), nullptr) << "no focus until the d-pad is used";
    pad(KeyCode::PadDown);
    EXPECT_NEAR(focusedAt().x, 640, 1) << "the play button, nearest the middle";
    EXPECT_NEAR(focusedAt().y, 230, 40);
    pad(KeyCode::PadDown);
    EXPECT_NEAR(focusedAt().y, 100, 40) << "practice, below it";
    pad(KeyCode::PadDown);
    EXPECT_NEAR(focusedAt().y, 100, 40) << "nothing further down: the focus stays";
    pad(KeyCode::PadUp);
    pad(KeyCode::PadLeft);
    EXPECT_LT(focusedAt().x, 200) << "a button of the left column";

    // The focus is seen: a gold outline just outside the button (written for a person to look at).
    std::filesystem::create_directories(OREMARSH_BINARY_DIR "/screens/gamepad");
    ASSERT_TRUE(screenshot(OREMARSH_BINARY_DIR "/screens/gamepad/home-focus.png"));
    auto picture = testsupport::readPicture(OREMARSH_BINARY_DIR "/screens/gamepad/home-focus.png");
    ASSERT_TRUE(picture);
    engine::MenuItem* item = focus().getFocused();
    ASSERT_TRUE(item);
    const engine::Vec2 top = item->convertToWorldSpace({item->getContentSize().width / 2, item->getContentSize().height});
    const engine::Color4B edge = picture->at(top.x, top.y + 6);
    EXPECT_GT(edge.r, 220);
    EXPECT_GT(edge.g, 180);
    EXPECT_LT(edge.b, 110);
}

TEST_F(GamepadPlayTest, APracticeRoundFromHomeWithoutAMouse) {
    pad(KeyCode::PadDown);
    pad(KeyCode::PadDown); // practice
    pad(KeyCode::PadA, 60);
    ASSERT_EQ(mainScene().getCurLayerName(), "pshop");
    EXPECT_EQ(focus().getFocused(), nullptr) << "the press took the focus away";

    // To the go button, the one at the bottom right.
    pad(KeyCode::PadRight);
    for (int i = 0; i < 4 && focusedAt().x < 1000; ++i)
        pad(KeyCode::PadRight);
    pad(KeyCode::PadDown);
    ASSERT_GT(focusedAt().x, 1000);
    ASSERT_LT(focusedAt().y, 200);
    pad(KeyCode::PadA, 5 * 60); // the match and its start delay
    ASSERT_EQ(mainScene().getCurLayerName(), "pgame");

    const int throwsBefore = count("so-throw-hook");
    pad(KeyCode::PadA, 90); // no focus in the match: A throws the hook
    EXPECT_EQ(count("so-throw-hook"), throwsBefore + 1);
    pad(KeyCode::B, 10); // X arrives as B: a bomb when there is one to throw and a catch to blow up
    pad(KeyCode::Back, 60);
    EXPECT_EQ(count("\"event\":\"dialog\",\"type\":12"), 1) << "B is the back key: the pause dialog";

    // The focus now moves over the dialog's buttons only, and A presses one of them.
    pad(KeyCode::PadDown);
    ASSERT_NE(focus().getFocused(), nullptr);
    const int closedBefore = count("dialog-closed");
    pad(KeyCode::PadA, 60);
    EXPECT_EQ(count("dialog-closed"), closedBefore + 1);
}

} // namespace
