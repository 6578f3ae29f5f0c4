// What shows around the miner: its figure, the emotion bubble, the floating score and the bag icon.

#include "core/ResourceManager.h"
#include "tests/game/MinerRig.h"

#include <gtest/gtest.h>

namespace {

class MinerDisplayTest : public MinerRig {
protected:
    // Pictures are compared by pointer: a sprite must show the very frame object that the resource
    // manager returns for the name.
    static engine::SpriteFrame* frame(const char* name) {
        return ResourceManager::getInstance().getFrame(name);
    }
};

TEST_F(MinerDisplayTest, ChildrenSitOnTheSideOfTheMiner) {
    // Each row holds what depends on the side. The heights, the emotion's place and its scale are
    // the same for both and are written into the checks.
    struct Case {
        int side;
        float bubbleX, scoreX, specialX;
        const char* bubbleFrame;
        bool mirrored;
    };
    for (const Case& c :
         {Case{0, 15, -170, -160, "ic-chat-right", false}, Case{1, -140, 80, 85, "ic-chat-left", true}}) {
        SCOPED_TRACE(c.side);
        // The rig's own miner serves as side 0, and side 1 gets a new one, so both are examined
        // before anything has been shown on them.
        auto made = c.side == 0 ? miner : makeMiner(1);
        EXPECT_EQ(made->getBubble().getPosition(), engine::Vec2(c.bubbleX, 60));
        EXPECT_EQ(made->getBubble().getSpriteFrame(), frame(c.bubbleFrame));
        EXPECT_EQ(made->getBubble().getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(made->getEmotion().getPosition(), engine::Vec2(65, 40));
        EXPECT_FLOAT_EQ(made->getEmotion().getScale(), 0.6f);
        EXPECT_EQ(made->getScoreLabel().getPosition(), engine::Vec2(c.scoreX, 30));
        EXPECT_EQ(made->getSpecialIcon().getPosition(), engine::Vec2(c.specialX, 30));
        EXPECT_EQ(made->getMonkey().isFlippedX(), c.mirrored);
        EXPECT_EQ(made->getWolf().isFlippedX(), c.mirrored);
        EXPECT_EQ(made->getOpacity(), 0) << "only the children show";
        EXPECT_FALSE(made->getBubble().isVisible() || made->getScoreLabel().isVisible() ||
                     made->getSpecialIcon().isVisible() || made->getMonkey().isVisible() ||
                     made->getWolf().isVisible());
        EXPECT_EQ(made->getMonkey().getCurrentAnimationName(), "idle");
    }
}

TEST_F(MinerDisplayTest, SkinPicksTheFigureThatPlays) {
    miner->setMySkin(false);
    EXPECT_TRUE(miner->getWolf().isVisible());
    EXPECT_FALSE(miner->getMonkey().isVisible());
    // The figure is put into a running swing first, so the reactions below replace an animation in
    // use.
    miner->setRotationSpeed(1);
    miner->setState(Miner::State::SWING);
    miner->showOtherState(6);
    EXPECT_EQ(miner->getWolf().getCurrentAnimationName(), "happy");
    EXPECT_FALSE(miner->getWolf().isLooping());
    miner->showOtherState(5);
    EXPECT_EQ(miner->getWolf().getCurrentAnimationName(), "throw");
    // The name is already "throw" from the call before, so this shows that 4 does not switch the
    // wolf to another animation.
    miner->showOtherState(4);
    EXPECT_EQ(miner->getWolf().getCurrentAnimationName(), "throw");
    EXPECT_EQ(miner->getMonkey().getCurrentAnimationName(), "idle") << "the hidden figure is left alone";

    miner->setMySkin(true);
    EXPECT_TRUE(miner->getMonkey().isVisible());
    EXPECT_FALSE(miner->getWolf().isVisible());
}

TEST_F(MinerDisplayTest, ShowAndHideTakeHookRopeAndMinerTogether) {
    miner->hide();
    // The four pointers have different types, and a braced list in a range-for needs a single one,
    // hence the casts to Node.
    for (engine::Node* node :
         {static_cast<engine::Node*>(hook.get()), static_cast<engine::Node*>(hookSprite.get()),
          static_cast<engine::Node*>(rope.get()), static_cast<engine::Node*>(miner.get())})
        EXPECT_FALSE(node->isVisible());
    miner->show();
    for (engine::Node* node :
         {static_cast<engine::Node*>(hook.get()), static_cast<engine::Node*>(hookSprite.get()),
          static_cast<engine::Node*>(rope.get()), static_cast<engine::Node*>(miner.get())})
        EXPECT_TRUE(node->isVisible());
}

// At 60 frames a second an emotion lasts 180 frames. The second starts after 120, so 179 frames
// later the first one's time has long run out and only a restarted timer keeps the bubble up. Two
// more frames make 181 and hide it.
TEST_F(MinerDisplayTest, EmotionShowsForThreeSecondsAndRestartsItsTime) {
    miner->showEmotion(3);
    EXPECT_TRUE(miner->getBubble().isVisible());
    EXPECT_EQ(miner->getEmotion().getSpriteFrame(), frame("emo-3"));
    frames(120);
    miner->showEmotion(5);
    EXPECT_EQ(miner->getEmotion().getSpriteFrame(), frame("emo-5"));
    frames(179);
    EXPECT_TRUE(miner->getBubble().isVisible()) << "the second emotion has its own three seconds";
    frames(2);
    EXPECT_FALSE(miner->getBubble().isVisible());

    miner->showEmotion(42);
    EXPECT_EQ(miner->getEmotion().getSpriteFrame(), frame("emo-5")) << "no picture: the last one stays";
}

// No frames run inside the loop, so each call replaces the text and colours of a score that has
// not begun to move. The timing checked afterwards counts from the last call, the one for "k".
TEST_F(MinerDisplayTest, ScoreIsColouredByKindAndFloatsAway) {
    struct Case {
        const char* kind;
        engine::Color3B text, outline;
    };
    for (const Case& c :
         {Case{"c", {255, 163, 2}, {157, 42, 0}}, Case{"e", {255, 163, 2}, {157, 42, 0}},
          Case{"a", {108, 143, 147}, {30, 57, 48}}, Case{"b", {108, 143, 147}, {30, 57, 48}},
          Case{"i", {83, 205, 42}, {7, 108, 42}}, Case{"f", {5, 164, 229}, {27, 39, 147}},
          Case{"h", {198, 197, 193}, {63, 35, 23}}, Case{"k", {198, 197, 193}, {63, 35, 23}}}) {
        SCOPED_TRACE(c.kind);
        miner->showGotScore(c.kind, 600);
        const engine::Label& label = miner->getScoreLabel();
        EXPECT_EQ(label.getString(), "+600");
        EXPECT_EQ(label.getTextColor(), engine::Color4B(c.text, 255));
        EXPECT_EQ(label.getOutlineColor(), engine::Color4B(c.outline, 255));
        EXPECT_EQ(label.getOutlineWidth(), 2);
    }

    const engine::Label& label = miner->getScoreLabel();
    EXPECT_TRUE(label.isVisible());
    frames(60);
    EXPECT_NEAR(label.getPosition().y, 30, 0.01f) << "waits a second";
    EXPECT_EQ(label.getOpacity(), 255);
    // After the 60 frames of waiting, 30 more are half of the one-second float: the label has
    // risen 25 of 50 points, from 30 to 55, and its opacity is half of 255. A frame changes
    // opacity by about 4.25, so the tolerance of 3 catches a start that is one frame early or
    // late.
    frames(30);
    EXPECT_NEAR(label.getPosition().y, 55, 1.0f);
    EXPECT_NEAR(label.getOpacity(), 128, 3);
    // The total is now 121 frames, one past the second of waiting and the second of floating.
    frames(31);
    EXPECT_FALSE(label.isVisible());

    // The finished float left the label raised, faded and hidden, so a new score has to put back
    // both the position and the opacity.
    miner->showGotScore("d", 300);
    EXPECT_EQ(label.getPosition(), engine::Vec2(-170, 30)) << "starts over from its place";
    EXPECT_EQ(label.getOpacity(), 255);
}

TEST_F(MinerDisplayTest, BagIconPopsUpForTheBagItem) {
    struct Case {
        const char* bag;
        const char* frame;
    };
    // The five letters are shown one after another without a frame between them, so a new item
    // must replace the picture even while the previous icon is still popping up.
    for (const Case& c : {Case{"k", "b-bomb"}, Case{"m", "b-clover"}, Case{"o", "b-coin"},
                          Case{"n", "b-solution"}, Case{"l", "b-strength"}}) {
        miner->showGotSpecial(c.bag, 0);
        EXPECT_EQ(miner->getSpecialIcon().getSpriteFrame(), frame(c.frame)) << c.bag;
    }
    // The picture before this call is the one for "l", the last row, so an unknown letter must
    // leave exactly that one.
    miner->showGotSpecial("z", 0);
    EXPECT_EQ(miner->getSpecialIcon().getSpriteFrame(), frame("b-strength"))
        << "other letters keep the picture";

    const engine::Sprite& icon = miner->getSpecialIcon();
    EXPECT_TRUE(icon.isVisible());
    EXPECT_FLOAT_EQ(icon.getScale(), 0.0f);
    // The icon grows from 0 to full size in 30 frames, half a second. It is still there after 149
    // frames and gone after 151, which puts its end at 150 frames, or two and a half seconds.
    frames(30);
    EXPECT_FLOAT_EQ(icon.getScale(), 1.0f);
    frames(119);
    EXPECT_TRUE(icon.isVisible());
    frames(2);
    EXPECT_FALSE(icon.isVisible());
}

} // namespace
