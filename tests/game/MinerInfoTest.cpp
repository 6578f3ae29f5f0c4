// The player panel: a copy of the record, its name shrunk from eight bytes on, its score.

#include "game/MinerInfo.h"

#include "tests/game/MatchFixture.h"

#include <gtest/gtest.h>

namespace {

class MinerInfoTest : public MatchFixture {
protected:
    // The base set-up registers the sprite sheets, so it has to run before the panel is created
    // with its picture.
    void SetUp() override {
        MatchFixture::SetUp();
        info = MinerInfo::create();
        scene().addChild(info);
    }
    engine::RefPtr<MinerInfo> info;
};

// Until a record is pushed the labels show question marks rather than the values of the empty
// record.
TEST_F(MinerInfoTest, StartsWithPlaceholdersAndAnEmptyRecord) {
    EXPECT_EQ(info->getNameLabel().getString(), "???");
    EXPECT_EQ(info->getScoreLabel().getString(), "???");
    EXPECT_EQ(info->getData(), MPlayer{});
}

TEST_F(MinerInfoTest, NamesOfEightBytesOrMoreShrink) {
    struct Case {
        const char* name;
        float scale;
    };
    // The limit lies between seven and eight bytes. Length is counted in bytes and not in
    // characters, so three kana shrink although seven Latin letters do not.
    for (const Case& c : {Case{"", 1.0f}, Case{"abcdefg", 1.0f}, Case{"abcdefgh", 0.8f},
                          Case{"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 0.8f}}) { // three kana, nine bytes
        MPlayer player;
        player.name = c.name;
        info->pushData(player);
        EXPECT_EQ(info->getNameLabel().getString(), c.name);
        EXPECT_FLOAT_EQ(info->getNameLabel().getScale(), c.scale) << c.name;
    }
}

TEST_F(MinerInfoTest, KeepsAWholeCopyAndUpdatesTheScore) {
    MPlayer player;
    player.name = "digger";
    player.score = 120;
    player.coin = 7;
    player.strength = true;
    info->pushData(player);
    EXPECT_EQ(info->getScoreLabel().getString(), "120");
    player.score = 999;
    EXPECT_EQ(info->getData().score, 120) << "a copy, not a view";

    // The new score goes into the label and the stored record alike, minus sign included, and the
    // other fields keep what pushData() gave them.
    info->updateScore(-40);
    EXPECT_EQ(info->getScoreLabel().getString(), "-40");
    MPlayer expected = info->getData();
    EXPECT_EQ(expected.score, -40);
    EXPECT_EQ(expected.coin, 7);
    EXPECT_TRUE(expected.strength);
}

TEST_F(MinerInfoTest, SidePicksThePanelPicture) {
    auto* left = info->getSpriteFrame();
    info->setPos(1);
    auto* right = info->getSpriteFrame();
    EXPECT_NE(left, right);
    // The right picture is showing at this point, so a side outside 0 and 1 that fell back to the
    // left one would be noticed.
    info->setPos(2);
    info->setPos(-1);
    EXPECT_EQ(info->getSpriteFrame(), right) << "other sides change nothing";
    info->setPos(0);
    EXPECT_EQ(info->getSpriteFrame(), left);
    EXPECT_EQ(info->getContentSize(), frameSize("holder-info-1.png"));
}

} // namespace
