// Ease curves at their end points and on the way, and eased tweens through real frames.

#include "engine/actions/Ease.h"

#include "engine/actions/Tweens.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace engine;

// Checks ease curves first as plain functions of time from 0 to 1, then wrapped around tweens that
// run on a node in the scene. The curve table pairs a function with a time and its value, and
// other tests cover the exact end points and the overshoot. The tween tests start an action and
// advance it with step(), where 30 frames make half a second, so the positions expected midway
// follow from the curve values. Midway values get a small tolerance, while the end of a tween is
// compared exactly.
struct CurveCase {
    const char* what;
    float (*curve)(float);
    float t;
    float expected;
};

// The table stores functions of one float, so this wrapper fixes the second argument, the period.
float elasticDefault(float t) {
    return ease::elasticOut(t, EaseElasticOut::kDefaultPeriod);
}

class EaseCurveTest : public ::testing::TestWithParam<CurveCase> {};

// The quartic values follow from 0.5^4 = 0.0625 and, for the mirrored curve, 1 - 0.0625 = 0.9375.
TEST_P(EaseCurveTest, HasItsValue) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5f) << c.what << " at " << c.t;
}

INSTANTIATE_TEST_SUITE_P(OnTheWay, EaseCurveTest,
                         ::testing::Values(CurveCase{"quartic in", ease::quarticIn, 0.5f, 0.0625f},
                                           CurveCase{"quartic out", ease::quarticOut, 0.5f, 0.9375f},
                                           // a quarter period in, the swing crosses 1 on its way up
                                           CurveCase{"elastic out", elasticDefault, 0.075f, 1}));

// Compared with EXPECT_EQ on purpose. The usual elastic curve decays as 2^(-10t), which can leave
// a swing of about 0.001 at t = 1, and a tween that multiplied its distance by that would stop
// beside its target.
TEST(EaseCurve, EndPointsAreExactSoEasedTweensLandOnTheirEnd) {
    EXPECT_EQ(ease::quarticIn(0), 0.0f);
    EXPECT_EQ(ease::quarticOut(0), 0.0f);
    for (float period : {0.3f, 0.45f, 1.0f}) {
        EXPECT_EQ(ease::elasticOut(0, period), 0.0f);
        EXPECT_EQ(ease::elasticOut(1, period), 1.0f);
    }
    EXPECT_EQ(ease::quarticIn(1), 1.0f);
    EXPECT_EQ(ease::quarticOut(1), 1.0f);
}

// At t = 0.15 a period of 0.3 is half done and the curve is near its first peak, about 1.35. With
// period 0.6 only a quarter is done, so the value is still about 1.
TEST(EaseCurve, ElasticOvershootsThenSettles) {
    float highest = 0;
    for (int i = 1; i < 100; ++i)
        highest = std::max(highest, elasticDefault(static_cast<float>(i) / 100));
    EXPECT_GT(highest, 1.2f);
    // By now the swing has shrunk to at most 2^-9, about 0.002, well within the tolerance.
    EXPECT_NEAR(elasticDefault(0.9f), 1.0f, 0.01f);
    // A longer period swings fewer times: the first peak comes later.
    EXPECT_GT(ease::elasticOut(0.15f, 0.3f), ease::elasticOut(0.15f, 0.6f));
}

class EasedTweenTest : public testsupport::HeadlessFixture {};

// Half of the time gives 0.9375 of the 768 points, so the node is at y = 432 after 15 frames, 48
// points short of its target. The start position is set before the action runs because the move
// begins from wherever the node is.
TEST_F(EasedTweenTest, QuarticOutMoveIsMostlyThereAtHalfTimeAndExactAtTheEnd) {
    auto node = Node::create();
    scene().addChild(node);
    node->setPosition(640, 1152);
    // The toast's entrance: from above the screen to its middle in half a second.
    node->runAction(EaseQuarticActionOut::create(MoveTo::create(0.5f, {640, 384})));
    step(15);
    EXPECT_NEAR(node->getPosition().y, 1152 - 768 * 0.9375f, 1e-2f);
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(640, 384));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Half of the time covers just 0.5^4 of the distance: 100 * 0.0625 = 6.25.
TEST_F(EasedTweenTest, QuarticInMoveIsSlowAtFirst) {
    auto node = Node::create();
    scene().addChild(node);
    node->runAction(EaseQuarticActionIn::create(MoveTo::create(1.0f, {100, 0})));
    step(30);
    EXPECT_NEAR(node->getPosition().x, 6.25f, 1e-2f);
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

// At a curve value of 1.35 the opacity would be about 344, which an 8-bit value would turn into
// 88. The lower bound of 200 catches that, yet leaves room for the genuine dip to about 0.875 *
// 255 = 223 after the first peak.
TEST_F(EasedTweenTest, ElasticScaleOvershootsAndFadeClampsInsteadOfWrapping) {
    auto icon = Node::create();
    scene().addChild(icon);
    icon->setScale(0);
    icon->setOpacity(0);
    // The bag icon pops in: scale 0 to 1 in half a second, elastic with period 0.3.
    icon->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 1)));
    icon->runAction(EaseElasticOut::create(FadeIn::create(0.5f)));
    float largest = 0;
    int smallestOpacityAfterStart = 255;
    for (int frame = 1; frame <= 30; ++frame) {
        step();
        largest = std::max(largest, icon->getScale());
        // The first frames are still climbing from opacity 0 and would hide a later wrap.
        if (frame > 3)
            smallestOpacityAfterStart = std::min<int>(smallestOpacityAfterStart, icon->getOpacity());
    }
    EXPECT_GT(largest, 1.1f);
    EXPECT_GT(smallestOpacityAfterStart, 200) << "an overshoot past 255 must not wrap round to a low value";
    EXPECT_EQ(icon->getScale(), 1.0f);
    EXPECT_EQ(icon->getOpacity(), 255);
}

// Stopping leaves the node where the last frame put it, neither jumping to the end nor going back
// to the start.
TEST_F(EasedTweenTest, EasedActionsStopLikeAnyOther) {
    auto node = Node::create();
    scene().addChild(node);
    node->runAction(EaseQuarticActionIn::create(MoveTo::create(1.0f, {100, 0})));
    step(30);
    node->stopAllActions();
    const Vec2 stoppedAt = node->getPosition();
    step(30);
    EXPECT_EQ(node->getPosition(), stoppedAt);
}

} // namespace
