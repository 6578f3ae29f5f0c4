// The miner's hook through real frames: the swing, the flight, the catch by contact, the reel-in at
// the speed of each weight, the pull sound, freezing, the shot angle and the resets.

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/MapObjects.h"
#include "tests/game/MinerRig.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using State = Miner::State;
constexpr const char* kPull = "raw/so-pull-hook.mp3";
constexpr const char* kThrow = "raw/so-throw-hook.mp3";

class MinerMotionTest : public MinerRig {
protected:
    int soundsNamed(const char* file) const {
        // The list is returned by value, so it is kept in a variable: two separate calls would
        // give a begin and an end from different vectors.
        const auto played = playedSounds();
        return int(std::count(played.begin(), played.end(), file));
    }
    // Shoots straight down (or at `angle`) and reels in holding `weight` after `flightFrames` frames.
    void shootAndCatch(float weight, int flightFrames, int angle = 0) {
        // The angle is set before the shot because the hook flies along it.
        miner->setShotRotation(angle);
        miner->setState(State::SHOOT);
        frames(flightFrames);
        // A weight of 0 stands for an empty hook and skips the catch. Otherwise the weight has to
        // be known before PULL begins, since the pull animation depends on it. A failed ASSERT
        // here leaves this helper but not the test that called it.
        if (weight > 0) {
            ASSERT_TRUE(miner->checkCatched(weight));
        }
        miner->setState(State::PULL);
    }
    const engine::SkeletonAnimation& figure() const { return miner->getMonkey(); }
};

// At 150 degrees a second the whole-degree angle moves 2 a frame away from the vertical and 3 toward
// it, and turns on the frame after it passes 79: the peaks are 80 or 81 on either side.
TEST_F(MinerMotionTest, SwingPeaksAtEightyOrEightyOne) {
    // 150 degrees a second is 2.5 a frame. The whole-degree angle fits dropping the fraction each
    // time: 2.5 becomes 2 on the way out, and 80 - 2.5 = 77.5 becomes 77 on the way back.
    miner->setRotationSpeed(2);
    EXPECT_EQ(miner->getRotationSpeed(), 150);
    miner->setState(State::SWING);
    std::vector<int> angles;
    for (int frame = 0; frame < 400; ++frame) {
        frames(1);
        angles.push_back(miner->getAngle());
        ASSERT_FLOAT_EQ(hook->getRotation(), float(miner->getAngle()));
        ASSERT_FLOAT_EQ(hookSprite->getRotation(), float(miner->getAngle()));
    }
    EXPECT_EQ(std::vector<int>(angles.begin(), angles.begin() + 3), (std::vector<int>{2, 4, 6}));
    // Forty frames of 2 degrees reach 80, the first value past 79.
    EXPECT_EQ(angles[39], 80);
    EXPECT_EQ(angles[40], 77) << "turns on the frame after passing 79, then 3 a frame back";
    int peaks = 0;
    // A peak is a frame whose angle is beyond both neighbours, so the first and last frames are
    // left out. With peaks at 80, one comes at frame 40 and then every 67 frames: 26 down to 2
    // degrees, one to 0 and 40 out to the other side. That puts the sixth at frame 375 of 400.
    for (std::size_t i = 1; i + 1 < angles.size(); ++i) {
        const int a = angles[i];
        if ((a > angles[i - 1] && a > angles[i + 1]) || (a < angles[i - 1] && a < angles[i + 1])) {
            ++peaks;
            EXPECT_TRUE(std::abs(a) == 80 || std::abs(a) == 81) << "peak " << a << " at frame " << i;
        }
    }
    EXPECT_GE(peaks, 6);
}

// A shot that touches nothing flies 7 points a frame to the edge of the field, then comes back empty
// at full strength with the plain pull; back at rest the miner swings again before onHookBack runs.
TEST_F(MinerMotionTest, EmptyShotReturnsFromTheEdgeOfTheField) {
    for (bool strong : {false, true}) {
        SCOPED_TRACE(strong);
        // The second pass starts from the same state as the first, and strength is added after the
        // reset because the reset takes it away.
        miner->reset();
        if (strong) miner->upgradeStrength();
        miner->setRotationSpeed(2);
        miner->setState(State::SWING);
        // The lock is set here so that the return can be seen to release it. It does not stop the
        // setState() call below.
        miner->setLock(true);
        State seenByCallback = State::IDLE;
        int backs = 0;
        // The callback notes the state at the moment it runs. Reading it after the loop could not
        // tell whether the swing began before or after the callback.
        miner->onHookBack = [&] { seenByCallback = miner->getState(), ++backs; };

        miner->setState(State::SHOOT);
        const int angle = miner->getAngle();
        frames(1);
        EXPECT_NEAR(miner->getHookPos().distance(kRest), 7.0f, 1e-3f);
        EXPECT_TRUE(rope->isShown());
        EXPECT_EQ(rope->getFrom(), kRest);
        EXPECT_EQ(rope->getTo(), miner->getHookPos());
        EXPECT_EQ(hook->getPosition(), miner->getHookPos());
        EXPECT_EQ(hookSprite->getPosition(), miner->getHookPos());

        int flight = 1;
        // The bound ends the loop if the hook never turns back, and the ASSERT below then reports
        // it.
        while (miner->isState(State::SHOOT) && flight < 1000)
            frames(1), ++flight;
        ASSERT_TRUE(miner->isState(State::PULL));
        // The hook turns on the frame that carries it over the edge, so its position is already
        // just outside the field when the pull begins.
        const engine::Vec2 edge = miner->getHookPos();
        EXPECT_TRUE(edge.y < 0 || edge.x < 0 || edge.x > 1280) << edge.x << "," << edge.y;
        EXPECT_FALSE(miner->isPullingObject());
        EXPECT_EQ(figure().getCurrentAnimationName(), "pull");

        frames(1);
        // An empty hook comes back at the full pull strength, 10 points a frame, and the upgrade
        // adds 2.
        EXPECT_NEAR(miner->getHookPos().distance(edge), strong ? 12.0f : 10.0f, 1e-3f);
        EXPECT_EQ(miner->getAngle(), angle);
        while (miner->isState(State::PULL) && backs == 0)
            frames(1);
        EXPECT_EQ(backs, 1);
        EXPECT_EQ(seenByCallback, State::SWING);
        EXPECT_FALSE(miner->isLock());
        EXPECT_EQ(miner->getHookPos(), kRest);
        EXPECT_EQ(hook->getPosition(), kRest);
        EXPECT_FALSE(rope->isShown());
    }
}

// The speeds are the pull strength less the weight: a small stone of 8.5 gives 10 - 8.5 = 1.5 and,
// with strength, 12 - 8.5 = 3.5. The rows marked heavy are those that come up at 2 points a frame
// or slower. With strength the slowest is 3, and the plain pull is expected throughout.
struct ReelCase {
    const char* holding;
    float weight;
    float speed;       // points per frame without strength
    float strongSpeed; // with strength
    bool heavy;        // "heavy pull" without strength
};

// The motion fixture already is a gtest Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class MinerReelIn : public MinerMotionTest, public ::testing::WithParamInterface<ReelCase> {};

TEST_P(MinerReelIn, SpeedAndAnimationFollowWeightAndStrength) {
    const ReelCase& c = GetParam();
    for (bool strong : {false, true}) {
        SCOPED_TRACE(strong ? "with strength" : "without strength");
        miner->reset();
        if (strong) miner->upgradeStrength();
        // Thirty frames at 7 points take the hook 210 points out, so the single frame measured
        // below, 12 points at most, cannot reach the rest position and be cut short.
        shootAndCatch(c.weight, 30, 20);
        EXPECT_EQ(miner->isPullingObject(), c.weight != 0);
        EXPECT_EQ(figure().getCurrentAnimationName(), (c.heavy && !strong) ? "heavy pull" : "pull");
        EXPECT_TRUE(figure().isLooping());
        const engine::Vec2 before = miner->getHookPos();
        frames(1);
        const engine::Vec2 after = miner->getHookPos();
        EXPECT_NEAR(after.distance(before), strong ? c.strongSpeed : c.speed, 1e-3f);
        EXPECT_GT(after.y, before.y);
        // A positive angle sends the hook toward smaller x, so coming back raises x as well as y.
        EXPECT_GT(after.x, before.x) << "back along the 20 degree line";
    }
}

// The first field doubles as the test's name, so it has no blanks and no two rows share it.
INSTANTIATE_TEST_SUITE_P(Weights, MinerReelIn,
                         ::testing::Values(ReelCase{"Nothing", 0.0f, 10, 12, false},
                                           ReelCase{"BigStoneOrBigGold", 9.0f, 1, 3, true},
                                           ReelCase{"SmallStone", 8.5f, 1.5f, 3.5f, true},
                                           ReelCase{"MediumGold", 8.0f, 2, 4, true},
                                           ReelCase{"SmallGold", 6.5f, 3.5f, 5.5f, false},
                                           ReelCase{"DiamondJewelleryBag", 6.0f, 4, 6, false},
                                           ReelCase{"SkullBone", 5.0f, 5, 7, false},
                                           ReelCase{"Tnt", 1.0f, 9, 11, false}),
                         [](const auto& info) { return std::string(info.param.holding); });

// The practice match's contact handler in miniature: the first object the flying hook touches is
// caught and hung under the hook; one touched in the same physics step finds the miner pulling and is
// ignored; at the top the caught object is taken away.
TEST_F(MinerMotionTest, CatchesTheFirstObjectTouchedAndBringsItUp) {
    // The two nuggets stand 20 points apart under the hook, near enough to be touched in one step,
    // and the bone is out of its way.
    MapObjects map(*layer);
    map.saveMapData({"e0,640,400", "e1,660,400", "c0,300,100"});
    auto listener = engine::PhysicsContactListener::create();
    listener->onContactBegin = [&](engine::PhysicsContact& contact) {
        engine::PhysicsBody* object = contact.getBodyA();
        engine::PhysicsBody* other = contact.getBodyB();
        // The handler does not rely on which body the contact names first: after the swap the
        // object, tag 100, is in the first variable.
        if (object->getTag() != 100) std::swap(object, other);
        // The state check is what turns away the second nugget, because the first has already
        // moved the miner to PULL.
        if (object->getTag() != 100 || other->getTag() != 300 || !miner->isState(State::SHOOT)) return true;
        Obj* obj = map.getObject(object->getName());
        if (!obj) return true;
        // The miner has to accept the weight before anything changes, so a refused object stays
        // free and the hook flies on.
        if (obj->isCatched() || !miner->checkCatched(obj->getWeight())) return true;
        miner->setState(State::PULL);
        obj->setCatched();
        // The object gets the shot angle and the height of the rest position, the line it travels
        // along and the level where its trip ends.
        obj->hangFromHook(float(miner->getShotRotation()), miner->getInitPos().y);
        return true;
    };
    layer->addEventListener(listener);
    // Pulled objects are updated from the hook's position after the miner has moved, which lets
    // the check below expect exactly 20 points between them in the same frame. Marked objects are
    // removed after the loop, since removing them inside it would change the list being walked.
    afterMiner = [&] {
        for (const auto& obj : map.getObjects())
            if (obj->isPulled()) obj->update(miner->getHookPos());
        map.removeMarked();
    };
    int backs = 0;
    miner->onHookBack = [&] { ++backs; };

    // The reference outlives the removal at the top, so the object can still be asked whether it
    // was killed and detached.
    engine::RefPtr<Obj> caught = map.getObject("e0");
    miner->setState(State::SHOOT);
    int flight = 0;
    while (miner->isState(State::SHOOT) && flight < 200)
        frames(1), ++flight;
    // Eighteen frames of 7 points are 126 points of fall.
    EXPECT_EQ(flight, 18) << "the hook's box (50 tall) meets the nugget's top at y 419";
    EXPECT_TRUE(caught->isCatched());
    EXPECT_FALSE(map.getObject("e1")->isCatched());
    EXPECT_FLOAT_EQ(miner->getPulledWeight(), 6.5f);

    frames(1);
    EXPECT_EQ(caught->getPosition(), miner->getHookPos() - engine::Vec2(0, 20));
    // The flight counter runs on as a bound, so a catch that never arrives ends the loop and fails
    // the checks below.
    while (backs == 0 && flight < 1000)
        frames(1), ++flight;
    EXPECT_TRUE(caught->isKilled());
    EXPECT_EQ(caught->getParent(), nullptr);
    EXPECT_EQ(map.getObject("e0"), nullptr);
    EXPECT_NE(map.getObject("e1"), nullptr);
    EXPECT_TRUE(miner->isState(State::SWING));
}

TEST_F(MinerMotionTest, SettingTheCurrentStateRestartsNothing) {
    miner->setMySkin(true);
    miner->enableSound();
    miner->setRotationSpeed(2);
    miner->setState(State::SWING);
    frames(40); // 0.67 s into the looping idle of 0.3 s frames
    const std::size_t shown = figure().getCurrentFrameIndex();
    // The figure must be past its first picture, or a restart would look the same as no restart.
    ASSERT_GT(shown, 0u);
    miner->setState(State::SWING);
    EXPECT_EQ(figure().getCurrentFrameIndex(), shown);

    miner->setState(State::SHOOT);
    miner->setState(State::SHOOT);
    EXPECT_EQ(soundsNamed(kThrow), 1);
    frames(5);
    ASSERT_TRUE(miner->checkCatched(9.0f));
    miner->setState(State::PULL);
    // Six frames move the sound timer off zero, to about 0.1 seconds, so a second PULL that reset
    // it would show.
    frames(6);
    const float timer = miner->getPullSoundTimer();
    const std::size_t pulling = figure().getCurrentFrameIndex();
    miner->setState(State::PULL);
    EXPECT_EQ(soundsNamed(kPull), 1);
    EXPECT_FLOAT_EQ(miner->getPullSoundTimer(), timer);
    EXPECT_EQ(figure().getCurrentFrameIndex(), pulling);
    EXPECT_EQ(soundsNamed(kThrow), 1);
}

TEST_F(MinerMotionTest, PullSoundRestartsEverySecondAndWaitsWhileFrozen) {
    miner->enableSound();
    // Forty frames at 7 points make 280 points of rope. At 1 point a frame that is far more than
    // the 120 unfrozen frames counted before the hook is allowed to reach the top.
    shootAndCatch(9.0f, 40); // 1 point a frame: a long way up
    EXPECT_EQ(soundsNamed(kPull), 1);
    EXPECT_EQ(stoppedSounds().size(), 1u) << "the throw sound stops";
    frames(30);
    const float timer = miner->getPullSoundTimer();
    const engine::Vec2 hookPoint = miner->getHookPos();
    EXPECT_NEAR(timer, 0.5f, 1e-4f);

    miner->setFreeze(true);
    frames(100);
    EXPECT_FLOAT_EQ(miner->getPullSoundTimer(), timer);
    EXPECT_EQ(miner->getHookPos(), hookPoint);
    EXPECT_EQ(soundsNamed(kPull), 1);

    miner->setFreeze(false);
    // Thirty frames ran before the freeze, so 29 bring the count to 59 and the next one completes
    // the second. The 100 frozen frames add nothing.
    frames(29);
    EXPECT_EQ(soundsNamed(kPull), 1);
    frames(1);
    EXPECT_EQ(soundsNamed(kPull), 2) << "a second of unfrozen frames";
    EXPECT_FLOAT_EQ(miner->getPullSoundTimer(), 0.0f);
    frames(60);
    EXPECT_EQ(soundsNamed(kPull), 3);

    while (miner->isState(State::PULL))
        frames(1);
    // A timer of -1 means that no pull sound is running, whereas 0 is the moment one starts.
    EXPECT_FLOAT_EQ(miner->getPullSoundTimer(), -1.0f);
    EXPECT_EQ(stoppedSounds().size(), 1u + std::size_t(soundsNamed(kPull)))
        << "the throw sound, and each pull sound before the next and the last at the top";
}

// Sound is never enabled here. The hook is 70 points out and returns at 4 a frame, about 18
// frames, so 120 frames cover the whole way and the swing after it.
TEST_F(MinerMotionTest, SilentMinerPlaysNoHookSounds) {
    shootAndCatch(6.0f, 10);
    frames(120);
    EXPECT_TRUE(playedSounds().empty());
    EXPECT_FLOAT_EQ(miner->getPullSoundTimer(), -1.0f);
}

TEST_F(MinerMotionTest, ShotAngleIsBroughtBackFromBeyondTheTurn) {
    struct Case {
        int set;
        int shot;
    };
    // Two limits apply. The drawn angle is held within 81 either way, and a shot angle of 80 or
    // more becomes 75 on the same side: 120 is drawn at 81 and shot at 75, while 79 is kept as it
    // is.
    for (const Case& c : {Case{81, 75}, Case{80, 75}, Case{79, 79}, Case{0, 0}, Case{-79, -79},
                          Case{-81, -75}, Case{120, 75}, Case{-200, -75}}) {
        miner->setShotRotation(c.set);
        EXPECT_FLOAT_EQ(hook->getRotation(), float(std::clamp(c.set, -81, 81)));
        EXPECT_EQ(miner->getShotRotation(), c.shot) << c.set;
        EXPECT_EQ(miner->getAngle(), c.shot) << "the replacement is stored";
    }
}

// The practice match reads the shot angle only when it hangs the object: a shot at 81 comes back
// along 75.
TEST_F(MinerMotionTest, ReturnFollowsTheReplacedAngle) {
    shootAndCatch(5.0f, 10, 81);
    // This call matters beyond its result: the stored angle changes with it, and the pull below
    // uses the new one.
    EXPECT_EQ(miner->getShotRotation(), 75);
    const engine::Vec2 before = miner->getHookPos();
    frames(1);
    const engine::Vec2 step = miner->getHookPos() - before;
    // A weight of 5 leaves 5 points a frame. Along 75 degrees that is about 4.83 across and 1.29
    // up, while along 81 it would be 4.94 and 0.78, well outside the tolerance. The factor turns
    // degrees into radians.
    EXPECT_NEAR(step.x, 5.0f * std::sin(75.0f * 0.017453292f), 1e-3f);
    EXPECT_NEAR(step.y, 5.0f * std::cos(75.0f * 0.017453292f), 1e-3f);
}

TEST_F(MinerMotionTest, ResetsStraightenTheDrawingOrKeepIt) {
    miner->setRotationSpeed(2);
    miner->setState(State::SWING);
    frames(10);
    const int angle = miner->getAngle();
    // The argument decides whether the drawing is straightened. The swing angle is kept both
    // times, so the next frame turns the hook and its sprite back to where the swing had got to,
    // one step of 2 degrees further.
    miner->resetHook(false);
    EXPECT_FLOAT_EQ(hook->getRotation(), float(angle));
    miner->resetHook(true);
    EXPECT_FLOAT_EQ(hook->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(hookSprite->getRotation(), 0.0f);
    EXPECT_EQ(miner->getAngle(), angle);
    frames(1);
    EXPECT_EQ(hook->getRotation(), float(miner->getAngle()));
    EXPECT_EQ(std::abs(miner->getAngle() - angle), 2);

    // Everything that reset() should undo is changed first, so no check below passes just because
    // a value was never touched.
    miner->enableSound();
    miner->upgradeStrength();
    miner->setFreeze(true);
    miner->setLock(true);
    miner->setState(State::SHOOT);
    ASSERT_TRUE(miner->checkCatched(8.0f));
    miner->reset();
    EXPECT_TRUE(miner->isState(State::IDLE));
    EXPECT_FALSE(miner->isFrozen() || miner->isLock());
    EXPECT_FLOAT_EQ(miner->getPullStrength(), 10.0f);
    EXPECT_FLOAT_EQ(miner->getPulledWeight(), 0.0f);
    EXPECT_EQ(miner->getHookPos(), kRest);
    // The shot above played with sound on, so its record is cleared before the silent shot is
    // checked.
    clearSounds();
    miner->setState(State::SHOOT);
    EXPECT_TRUE(playedSounds().empty()) << "reset silences the miner";
    // The hook holds one weight at a time: 5 is accepted, 9 is refused while 5 hangs there, and
    // clearing brings the weight back to 0.
    miner->clearPullingObject();
    EXPECT_TRUE(miner->checkCatched(5.0f));
    EXPECT_FALSE(miner->checkCatched(9.0f));
    miner->clearPullingObject();
    EXPECT_FLOAT_EQ(miner->getPulledWeight(), 0.0f);
}

} // namespace
