// What a running two-player match looks like: both miners and panels, a caught object on each hook,
// then the quick-chat menu open, then the finish dialog, and the result of a round the competitor gave
// up with a toast beside it. The pictures are written to screens/online/
// in the build folder for a person to look at; the test checks what a picture can show for certain.
#include "OnlineMatchRig.h"

#include "core/DataHolder.h"
#include "scene/MainScene.h"
#include "ui/DialogWidget.h"
#include "ui/Toast.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testsupport::Picture;

int brightness(engine::Color4B c) {
    return c.r + c.g + c.b;
}

class OnlineScreenshotsSocketTest : public OnlineMatchRig {
protected:
    static std::string folder() { return OREMARSH_BINARY_DIR "/screens/online"; }
    Picture shoot(const std::string& name) {
        std::filesystem::create_directories(folder());
        const std::string path = folder() + "/" + name + ".png";
        EXPECT_TRUE(screenshot(path)) << path;
        auto picture = testsupport::readPicture(path);
        EXPECT_TRUE(picture) << path;
        return picture.value_or(Picture{});
    }
};

TEST_F(OnlineScreenshotsSocketTest, ARunningMatchTheQuickChatAndTheFinish) {
    play({"c1,355,420", "d2,925,430", "e3,640,300", "f4,500,150", "a5,800,200", "k6,1100,300", "j7,200,250"});
    deliver(R"({"r":206,"d":[1,"e",50,350]})");
    step(200); // the start notice has come and gone
    tapAtAngle(0);
    deliver({R"({"r":205,"d":[0,0,"c1"]})", R"({"r":205,"d":[1,0,"d2"]})"});
    ASSERT_TRUE(stepUntil([&] { return miner(0).isState(Miner::State::PULL) && miner(1).isState(Miner::State::PULL); }));
    step(20);
    const Picture match = shoot("match");
    ASSERT_GT(match.width, 0);
    // Each caught object hangs under its hook, off the field's background.
    for (const char* id : {"c1", "d2"}) {
        const Obj* caught = object(id);
        ASSERT_NE(caught, nullptr) << id;
        EXPECT_TRUE(caught->isCatched()) << id;
    }
    EXPECT_TRUE(miner(0).isVisible());
    EXPECT_TRUE(miner(1).isVisible());

    game().showQuickChat(true);
    const Picture chat = shoot("quick-chat");
    // The shade darkens the field where no emotion button lies.
    EXPECT_LT(brightness(chat.at(900, 100)), brightness(match.at(900, 100)));

    game().showQuickChat(false);
    deliver(R"({"r":209,"d":[1,1,900,300]})");
    step(32);
    const Picture finish = shoot("finish");
    EXPECT_TRUE(mainScene().isShowDialog());
    EXPECT_LT(brightness(finish.at(100, 700)), brightness(match.at(100, 700)));
}

// bob surrendered: "You Win!" in the banner under the crown, the coins and the surrender under the
// scores; bob's "ready" toast that comes while the result is up stands below the panel.
TEST_F(OnlineScreenshotsSocketTest, TheResultSaysWhoWonAndWhyWithTheToastBesideIt) {
    play({"c1,355,420"});
    step(200); // the start notice has come and gone
    const int coins = DataHolder::_player.get().coin;
    deliver({R"({"r":211,"d":[1]})", R"({"r":209,"d":[0,1,900,300]})",
             "{\"r\":212,\"d\":[" + std::to_string(coins + 45) + ",2,1,0,0]}"});
    step(200); // the surrender's toast has gone
    deliver(R"({"r":101,"d":[1]})");
    step(31);
    const Picture result = shoot("finish-surrender");
    ASSERT_GT(result.width, 0);
    const engine::Rect toast = mainScene().getToast()->getBoundingBox();
    const engine::Rect panel = *mainScene().getDialogWidget()->getRestingBox();
    EXPECT_LE(toast.maxY(), panel.minY());
    // The title's white letters in the banner's dark red, under the crown.
    int white = 0;
    for (float x = 560; x < 720; x += 2)
        for (float y = 545; y < 565; y += 2)
            white += brightness(result.at(x, y)) > 700;
    EXPECT_GT(white, 20);
}

// The "+N" of a catch floats up into the score panel's corner: it is drawn over the panel. Held there
// at full strength, its letters show their own colour on the panel's picture.
TEST_F(OnlineScreenshotsSocketTest, TheFloatingScoreIsDrawnOverTheScorePanel) {
    play({"c1,355,420"});
    step(200); // the start notice has come and gone
    deliver(R"({"r":206,"d":[0,"e",500,500]})");
    engine::Label& points = miner(0).getScoreLabel();
    const auto onScreen = [](const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        const engine::Vec2 a = node.getParent()->convertToWorldSpace(box.origin);
        const engine::Vec2 b = node.getParent()->convertToWorldSpace({box.maxX(), box.maxY()});
        return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    const engine::Rect panel = onScreen(game().getMinerInfo(0));
    ASSERT_TRUE(stepUntil([&] { return onScreen(points).intersectsRect(panel); }));
    step(3);
    ASSERT_TRUE(points.isVisible());
    points.stopAllActions(); // held where it is, for both pictures
    points.setOpacity(255);
    const Picture with = shoot("score-over-panel");
    points.setVisible(false);
    const Picture without = shoot("score-hidden");
    game().getMinerInfo(0).setVisible(false);
    const Picture bare = shoot("score-and-panel-hidden");
    ASSERT_GT(with.width, 0);
    ASSERT_GT(without.width, 0);
    ASSERT_GT(bare.width, 0);
    // Where the panel's picture shows (its box has clear margins), the points' letters in their colour.
    const engine::Color4B letters = points.getTextColor();
    const engine::Rect label = onScreen(points);
    int shown = 0;
    for (float x = std::max(label.minX(), panel.minX()); x < std::min(label.maxX(), panel.maxX()); x += 1)
        for (float y = std::max(label.minY(), panel.minY()); y < std::min(label.maxY(), panel.maxY()); y += 1)
            shown += without.at(x, y) != bare.at(x, y) && with.at(x, y) == letters;
    EXPECT_GT(shown, 20) << "the points' own colour where they lie over the panel";
}

} // namespace
