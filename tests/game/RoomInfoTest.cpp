// The match clock: whole-second ticks, the red last ten seconds with their tick sound, and time-up.

#include "game/RoomInfo.h"

#include "tests/game/MatchFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr engine::Color3B kBrown{56, 29, 10};
constexpr engine::Color3B kRed{221, 27, 28};
constexpr const char* kTick = "raw/so-timing.mp3";

class RoomInfoTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        info = RoomInfo::create();
        info->onTimeUp = [this] { ++timeUps; };
        scene().addChild(info);
    }
    std::string clock() const { return info->getClockLabel().getString(); }
    engine::Color3B clockColour() const { return info->getClockLabel().getColor(); }
    // Counts from the start of the test, so later expectations include the ticks of earlier steps.
    int ticks() const {
        const auto played = playedSounds();
        return int(std::count(played.begin(), played.end(), kTick));
    }

    engine::RefPtr<RoomInfo> info;
    int timeUps = 0;
};

TEST_F(RoomInfoTest, StartsStoppedWithPlaceholders) {
    EXPECT_EQ(info->getSecondsLeft(), -1);
    EXPECT_EQ(clock(), "???");
    EXPECT_EQ(info->getCaptionLabel().getString(), "???");
    // Five seconds pass without effect because -1 means stopped: no countdown, no time-up and the
    // placeholder stays.
    info->update(5.0f);
    EXPECT_EQ(clock(), "???");
    EXPECT_EQ(timeUps, 0);
}

// Sixty seconds of real frames: 00:59 after the first second, 00:00 after the sixtieth, time-up on the
// tick after that, the tick sound on 10 down to 1.
TEST_F(RoomInfoTest, ClockOfSixtySecondsThroughRealFrames) {
    info->setGameTime(60);
    EXPECT_EQ(clock(), "01:00");
    EXPECT_EQ(clockColour(), kBrown);
    const auto stepFrame = [this] { info->update(1.0f / 60.0f), step(); };

    // One frame short of a second, to pin the change to the sixtieth frame.
    for (int frame = 0; frame < 59; ++frame)
        stepFrame();
    EXPECT_EQ(clock(), "01:00");
    stepFrame();
    EXPECT_EQ(clock(), "00:59") << "a second is sixty frames";
    EXPECT_EQ(info->getSecondsLeft(), 59);

    // 49 more seconds take the clock from 59 to 10, the first red value and the first tick.
    for (int frame = 0; frame < 49 * 60; ++frame)
        stepFrame();
    EXPECT_EQ(clock(), "00:10");
    EXPECT_EQ(clockColour(), kRed);
    EXPECT_EQ(ticks(), 1);

    // Nine more ticks, on 9 down to 1, join the one already heard; reaching 0 is silent and does
    // not yet end the match.
    for (int frame = 0; frame < 10 * 60; ++frame)
        stepFrame();
    EXPECT_EQ(clock(), "00:00");
    EXPECT_EQ(ticks(), 10) << "ticks on 10 down to 1, none on 0";
    EXPECT_EQ(timeUps, 0);

    // Zero is shown for a full second before time-up. The seconds then drop to -1, but the label
    // keeps 00:00.
    for (int frame = 0; frame < 60; ++frame)
        stepFrame();
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(info->getSecondsLeft(), -1);
    EXPECT_EQ(clock(), "00:00");
    for (int frame = 0; frame < 120; ++frame)
        stepFrame();
    EXPECT_EQ(timeUps, 1) << "fires once, then stays stopped";
    EXPECT_EQ(ticks(), 10);
}

TEST_F(RoomInfoTest, RedFromTenSecondsOn) {
    struct Case {
        int seconds;
        const char* text;
        engine::Color3B colour;
    };
    // Setting a time repaints text and colour at once, without an update. The cases sit on both
    // sides of the red limit, and 125 shows the split into 2 minutes and 5 seconds. The last case
    // also proves that red is undone when a longer time is set.
    for (const Case& c : {Case{11, "00:11", kBrown}, Case{10, "00:10", kRed}, Case{0, "00:00", kRed},
                          Case{125, "02:05", kBrown}}) {
        info->setGameTime(c.seconds);
        EXPECT_EQ(clock(), c.text);
        EXPECT_EQ(clockColour(), c.colour) << c.seconds;
    }
    info->setGameTime(11);
    info->update(1.0f);
    EXPECT_EQ(clock(), "00:10");
    EXPECT_EQ(clockColour(), kRed);
    // Only the countdown from 11 to 10 sounded. Setting the clock straight to 10 above made no
    // tick, or this would be 2.
    EXPECT_EQ(ticks(), 1);
}

TEST_F(RoomInfoTest, ClockAtZeroEndsOnTheFirstFullSecond) {
    info->setGameTime(0);
    // Two halves add up to exactly 1.0 in floating point, so the second update completes the
    // second.
    info->update(0.5f);
    EXPECT_EQ(timeUps, 0);
    info->update(0.5f);
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(clock(), "00:00");
    EXPECT_EQ(ticks(), 0);
    EXPECT_EQ(info->getSecondsLeft(), -1);
}

// Long frames: the fraction beyond a second is dropped, so 0.7 s frames tick every second frame.
TEST_F(RoomInfoTest, FramesOfSevenTenthsTickEverySecondFrame) {
    info->setGameTime(20);
    // Each value is read before its update. After two frames 1.4 s have gathered: one second is
    // taken and 0.4 is lost. Were it carried over, the third frame would reach 1.1 and the fourth
    // value would be 18 instead of 19.
    const int expected[] = {20, 20, 19, 19, 18, 18, 17};
    for (int left : expected) {
        EXPECT_EQ(info->getSecondsLeft(), left);
        info->update(0.7f);
    }
}

TEST_F(RoomInfoTest, RestartsAndStopsOnANegativeTime) {
    info->setGameTime(3);
    info->update(1.0f);
    // A new time replaces the running one, with no stop needed in between.
    info->setGameTime(45);
    EXPECT_EQ(clock(), "00:45");
    info->update(1.0f);
    EXPECT_EQ(info->getSecondsLeft(), 44);
    // A negative time stops the clock and is stored as -1 whatever its value. The label reads
    // 00:00 as after a time-up, yet the callback stays silent.
    info->setGameTime(-5);
    EXPECT_EQ(info->getSecondsLeft(), -1);
    EXPECT_EQ(clock(), "00:00");
    info->update(1.0f);
    EXPECT_EQ(timeUps, 0);
}

TEST_F(RoomInfoTest, CaptionTextAndScale) {
    info->setRoom("Target: 2000");
    info->setRoomProf(0.9f);
    EXPECT_EQ(info->getCaptionLabel().getString(), "Target: 2000");
    EXPECT_FLOAT_EQ(info->getCaptionLabel().getScale(), 0.9f);
    EXPECT_EQ(info->getCaptionLabel().getOutlineWidth(), 2);
    // The node takes its size from its background frame, not from the caption's text or scale.
    EXPECT_EQ(info->getContentSize(), frameSize("holder-room.png"));
}

} // namespace
