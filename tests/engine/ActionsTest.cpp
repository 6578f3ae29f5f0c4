// Actions through real frames: when tweens land, how sequences hand time on, how repeats count, and
// what a callback may do to the actions and nodes around it. Every frame is exactly 1/60 s.

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CatmullRom.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace engine;

// A node that reports its own destruction, to show who keeps it alive.
class WatchedNode : public Node {
public:
    // The node keeps a reference to the caller's flag and writes it from its destructor, so the
    // flag must be declared where it outlives the last owner of the node.
    explicit WatchedNode(bool& destroyed) : destroyed_(destroyed) {}

protected:
    ~WatchedNode() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

class ActionsTest : public testsupport::HeadlessFixture {
protected:
    RefPtr<Node> addNode(Vec2 position = {}) {
        auto node = Node::create();
        node->setPosition(position);
        scene().addChild(node);
        return node;
    }

    // Steps frames until the node has no running action; returns how many frames that took.
    int framesUntilIdle(Node& node, int limit = 600) {
        // The count is checked after a step, so the result is at least 1, even for a node that was
        // idle from the start. The default limit of 600 frames is 10 s.
        for (int frame = 1; frame <= limit; ++frame) {
            step();
            if (node.getNumberOfRunningActions() == 0) return frame;
        }
        // No expected frame count is negative, so an action that does not end fails the caller's
        // comparison instead of hanging the test.
        return -1;
    }

    // A CallFunc that records the number of the frame it ran in.
    RefPtr<CallFunc> recordFrame(std::vector<std::uint64_t>& frames) {
        // The frame number is the director's running total, so callers subtract the count they
        // took before running the action. The vector is captured by reference and must outlive the
        // action.
        return CallFunc::create([this, &frames] { frames.push_back(director().getFrameCount()); });
    }
};

struct TweenCase {
    const char* what;
    // A factory rather than a finished tween, so the loop creates the action right where it runs
    // it.
    std::function<RefPtr<Tween>()> make; // every case lasts 0.5 s = 30 frames
    std::function<void(Node&)> expectEnd;
};

TEST_F(ActionsTest, TweensTakeTheirDurationAndLandExactlyOnTheirEndValue) {
    const std::vector<TweenCase> cases = {
        {"move to",
         [] {
             return MoveTo::create(0.5f, {100.3f, -7.1f});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100.3f, -7.1f)); }},
        {"move by",
         [] {
             // The expected end repeats the float sum of start and offset, 0.1f + 0.3f, because a
             // rounded literal such as 0.4f need not compare equal to it.
             return MoveBy::create(0.5f, {0.3f, 0.7f});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(0.1f + 0.3f, 0.2f + 0.7f)); }},
        {"scale to", [] { return ScaleTo::create(0.5f, 2.7f); },
         [](Node& n) {
             EXPECT_EQ(n.getScaleX(), 2.7f);
             EXPECT_EQ(n.getScaleY(), 2.7f);
         }},
        {"scale to x, y", [] { return ScaleTo::create(0.5f, 0.3f, 1.9f); },
         [](Node& n) {
             EXPECT_EQ(n.getScaleX(), 0.3f);
             EXPECT_EQ(n.getScaleY(), 1.9f);
         }},
        {"fade out", [] { return FadeOut::create(0.5f); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"fade to", [] { return FadeTo::create(0.5f, 77); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 77); }},
        {"rotate by", [] { return RotateBy::create(0.5f, -33.3f); },
         [](Node& n) { EXPECT_EQ(n.getRotation(), 12.5f - 33.3f); }},
        {"spline to",
         [] {
             return CatmullRomTo::create(0.5f, {{50, 60}, {-20, 300}, {1300.7f, 521.3f}});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(1300.7f, 521.3f)); }},
        {"spline by",
         [] {
             // The points are offsets from where the node starts, so the end is the start plus the
             // last point: x is 0.1f + -10.5f.
             return CatmullRomBy::create(0.5f, {{0, 0}, {40, 90}, {-10.5f, 3.25f}});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(0.1f + -10.5f, 0.2f + 3.25f)); }},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = addNode({0.1f, 0.2f});
        // Starting values away from the defaults let the relative tweens show that they add to
        // what is there: -33.3 degrees from 12.5, not from 0.
        node->setRotation(12.5f);
        node->setOpacity(200);
        node->runAction(c.make());
        // 29 frames are about 0.483 s, so a 0.5 s tween must still be running. The 30th frame has
        // to end it, although thirty float steps of 1/60 need not add up to exactly 0.5.
        step(29);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "done a frame early";
        step();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "needed an extra frame";
        c.expectEnd(*node);
    }
}

TEST_F(ActionsTest, TweensInterpolateFromTheValueTheNodeHasWhenTheyStart) {
    auto node = addNode({10, 20});
    node->runAction(MoveTo::create(1.0f, {70, -40}));
    // 15 frames are a quarter of the second, so x is 10 + 60 * 0.25 = 25 and y is 20 - 60 * 0.25 =
    // 5.
    step(15);
    EXPECT_NEAR(node->getPosition().x, 25, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, 5, 1e-3f);

    auto fading = addNode();
    fading->setOpacity(0);
    fading->runAction(FadeIn::create(1.0f));
    step(30);
    // Half of 255 is 127.5, and the tolerance of 1 accepts it rounded either way.
    EXPECT_NEAR(fading->getOpacity(), 128, 1);
}

TEST_F(ActionsTest, SplinePassesThroughEveryPoint) {
    const std::vector<Vec2> points = {{0, 0}, {100, 200}, {300, -50}, {400, 400}, {500, 0}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points are evenly spaced in t: with five of them, t runs through 0, 0.25, 0.5, 0.75 and
        // 1, so both ends are checked too.
        const float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        const Vec2 p = catmullRomPoint(points, t);
        EXPECT_NEAR(p.x, points[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(p.y, points[i].y, 1e-3f) << "point " << i;
    }
    // Between two points the curve bends towards the neighbours rather than following the chord.
    const Vec2 middle = catmullRomPoint({{0, 0}, {100, 0}, {200, 100}}, 0.25f);
    // t = 0.25 is halfway along the first of two segments, whose chord lies at y = 0. The standard
    // spline gives the third point a weight of -1/16 there, so its y of 100 pulls the curve to
    // about -6.25.
    EXPECT_LT(middle.y, 0.0f);
    // One point makes no segment, so any t gives that point. An empty list gives the zero vector.
    EXPECT_EQ(catmullRomPoint({{7, 8}}, 0.4f), Vec2(7, 8));
    EXPECT_EQ(catmullRomPoint({}, 0.4f), Vec2());
}

// A sequence hands on the time its members leave over, so short members do not each cost a frame.
TEST_F(ActionsTest, SequenceCarriesLeftOverTimeIntoItsNextMemberWithinAFrame) {
    auto node = addNode();
    std::vector<std::uint64_t> frames;
    const std::uint64_t start = director().getFrameCount();
    // 0.025 s is a frame and a half: the second delay ends after 3 frames in all, not 4.
    node->runAction(Sequence::create({DelayTime::create(0.025f), DelayTime::create(0.025f),
                                      recordFrame(frames), MoveBy::create(0.1f, {60, 0}), recordFrame(frames),
                                      DelayTime::create(0.1f), recordFrame(frames)}));
    // The timed members add up to 0.25 s, which is 15 frames. The callbacks take no time, so they
    // fire in the frame in which the member before them ends: after 0.05 s (3), 0.15 s (9) and
    // 0.25 s (15).
    EXPECT_EQ(framesUntilIdle(*node), 15);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 3u);
    EXPECT_EQ(frames[1] - start, 9u);
    EXPECT_EQ(frames[2] - start, 15u);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

TEST_F(ActionsTest, SequenceMembersStartFromWhereThePreviousOneLeftTheNode) {
    auto node = addNode({5, 5});
    node->runAction(Sequence::create(
        {MoveTo::create(0.1f, {100, 0}), MoveBy::create(0.1f, {0, 50}), MoveBy::create(0.1f, {-30, 0})}));
    framesUntilIdle(*node);
    // The path is (5, 5), (100, 0), (100, 50), (70, 50). Had the moves taken their start when the
    // sequence was run, the last one would have ended at x = -25.
    EXPECT_EQ(node->getPosition(), Vec2(70, 50));
}

TEST_F(ActionsTest, ZeroDurationActionsCompleteInTheFrameTheyStart) {
    auto node = addNode();
    int calls = 0;
    // The callbacks enclose the two instant tweens, so a count of 2 after one step shows that
    // neither tween held the sequence up for a frame.
    node->runAction(Sequence::create({CallFunc::create([&] { ++calls; }), MoveTo::create(0, {9, 9}),
                                      ScaleTo::create(0, 3), CallFunc::create([&] { ++calls; })}));
    // An empty sequence must also finish and be removed, or the running count below would stay at
    // 1.
    node->runAction(Sequence::create({}));
    step();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(9, 9));
    EXPECT_EQ(node->getScale(), 3.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsMembersTogetherAndEndsWithTheLongest) {
    auto node = addNode();
    std::vector<std::uint64_t> frames;
    const std::uint64_t start = director().getFrameCount();
    // The members last 6, 12 and 3 frames. The callback comes after the spawn in the sequence, so
    // its frame tells when the whole spawn ended.
    node->runAction(Sequence::create(
        {Spawn::create({MoveTo::create(0.1f, {10, 0}), FadeTo::create(0.2f, 0), RotateBy::create(0.05f, 90)}),
         recordFrame(frames)}));
    // After 6 frames the move has just landed, the rotation has held its end value since frame 3,
    // and the fade is about halfway.
    step(6);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(node->getRotation(), 90.0f);
    EXPECT_GT(node->getOpacity(), 0);
    step(6);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0] - start, 12u);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    auto node = addNode();
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.05f, {10, 0}), CallFunc::create([&] { ++calls; })}), 3));
    // A round is 0.05 s, or 3 frames, so three rounds take 9 with no frame lost between them.
    EXPECT_EQ(framesUntilIdle(*node), 9);
    EXPECT_EQ(calls, 3);
    // The same MoveBy starts afresh from the node's position in each round: x goes 10, 20, 30.
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    step(10);
    EXPECT_EQ(calls, 3);

    // The count already stands at 3, so four instant rounds bring it to 7 and the repeat of zero
    // adds nothing.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 0));
    step();
    EXPECT_EQ(calls, 7) << "instant repeats all run in one frame; zero times runs nothing";
}

TEST_F(ActionsTest, RepeatForeverKeepsTimeAcrossRoundsAndNeverEnds) {
    auto node = addNode({0, 430});
    int rounds = 0;
    // The logo's bob: down 20 and back up, once a second, for ever.
    node->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(0.5f, {0, -20}), MoveBy::create(0.5f, {0, 20}),
                                                CallFunc::create([&] { ++rounds; })})));
    // 600 frames are ten rounds of one second. Dropping the time left over at the end of a round
    // would let the count fall behind.
    step(600);
    EXPECT_EQ(rounds, 10);
    // The position is compared with a tolerance because twenty relative moves may each add a
    // little float rounding.
    EXPECT_NEAR(node->getPosition().y, 430, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // An instant action repeated for ever runs once a frame instead of looping inside one.
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    step(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, StoppingByHandleByTagOrAll) {
    auto node = addNode();
    // This bare pointer serves as a handle to stop the action later, and it is not used once the
    // action has been stopped.
    Action* plain = node->runAction(MoveBy::create(1, {100, 0}));
    auto tagged = RotateBy::create(1, 90);
    tagged->setTag(7);
    node->runAction(tagged);
    auto alsoTagged = FadeOut::create(1);
    alsoTagged->setTag(7);
    node->runAction(alsoTagged);
    node->runAction(ScaleTo::create(1, 4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);

    step(6);
    // Two actions carry tag 7 and both must go, which takes the count from 4 to 2.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAction(plain);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // After 6 frames of 60 the node has moved about 10 units and turned about 9 degrees, so a
    // stopped action that still stepped would show. The scale tween keeps running meanwhile.
    const Vec2 stoppedAt = node->getPosition();
    const float stoppedRotation = node->getRotation();
    step(6);
    EXPECT_EQ(node->getPosition(), stoppedAt);
    EXPECT_EQ(node->getRotation(), stoppedRotation);

    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A stopped action can be run again, from the node's current values.
    node->runAction(tagged);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, ACallbackStoppingItsOwnSequenceEndsItThere) {
    auto node = addNode();
    auto other = addNode();
    int later = 0;
    node->runAction(Sequence::create({CallFunc::create([&] {
                                          node->stopAllActions();
                                          other->stopAllActions();
                                      }),
                                      CallFunc::create([&] { ++later; }), MoveTo::create(0.1f, {50, 50})}));
    // Run after the sequence, so the callback stops it before its turn in the same pass.
    other->runAction(MoveBy::create(1, {100, 0}));
    // 30 frames are far more than the 0.1 s move needs, so a sequence that carried on after the
    // callback would have moved the node by now.
    step(30);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getPosition(), Vec2());
    EXPECT_EQ(other->getPosition(), Vec2()) << "stopped before its first step";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, AnActionRunFromACallbackStartsInTheNextFrame) {
    auto node = addNode();
    node->runAction(CallFunc::create([&] { node->runAction(MoveBy::create(0.05f, {30, 0})); }));
    step();
    // Had the new move been stepped in the frame that added it, the node would already be at x =
    // 10. It takes its 3 frames after this one.
    EXPECT_EQ(node->getPosition(), Vec2());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "counted as soon as it is run";
    step(3);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RunningActionsKeepTheirNodeAliveUntilTheyEnd) {
    bool destroyed = false;
    {
        // The node has no parent, so when this pointer leaves the block, the running action is all
        // that keeps the node alive.
        auto node = make<WatchedNode>(destroyed);
        node->runAction(MoveBy::create(0.1f, {1, 1}));
    }
    EXPECT_FALSE(destroyed);
    // The move lasts 6 frames: the node must survive five of them and be released in the sixth.
    step(5);
    EXPECT_FALSE(destroyed);
    step();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionsTest, ACallbackMayRemoveItsOwnNodeFromTheTree) {
    bool destroyed = false;
    int after = 0;
    {
        auto node = make<WatchedNode>(destroyed);
        scene().addChild(node);
        // The callback captures a bare pointer, because a counted one would itself keep the node
        // alive and hide who else holds it.
        Node* raw = node.get();
        node->runAction(Sequence::create(
            {CallFunc::create([raw] { raw->removeFromParent(); }), CallFunc::create([&] { ++after; })}));
        // This second action would hold the node for 60 frames, so removing the node has to stop
        // it as well as the sequence whose callback is running.
        node->runAction(MoveBy::create(1, {5, 5}));
    }
    step();
    EXPECT_TRUE(destroyed) << "cleanup stopped its actions and nothing else holds it";
    EXPECT_EQ(after, 0);
    // More frames run with the node gone, to exercise the manager after a target has vanished
    // during its pass.
    step(3);
}

TEST_F(ActionsTest, ManagerWithoutNodesInATreeStepsDirectly) {
    // The manager on its own, as a benchmark or tool would drive it.
    ActionManager manager;
    auto node = Node::create();
    manager.addAction(MoveTo::create(0.5f, {10, 0}), node.get());
    // A null action is ignored, so the count at the end is still 0.
    manager.addAction(nullptr, node.get());
    manager.update(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 0));
    // One second is more than the 0.25 s that remain. The tween stops at its end value of 10 and
    // does not run on to 25.
    manager.update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node.get()), 0u);
}

} // namespace
