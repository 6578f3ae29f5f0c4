// TNT and bombs in the practice match, played through the game: what a blast takes, what it leaves,
// the bomb's flight onto a caught object, its hint, and a bomb that lands after the match is over.

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "game/Bomb.h"
#include "game/Explosion.h"
#include "scene/MainScene.h"
#include "tests/game/MatchFixture.h"
#include "tests/game/PracticeRig.h"

#include <gtest/gtest.h>

namespace {

using State = Miner::State;
constexpr const char* kExplode = "raw/so-explode.mp3";
constexpr const char* kScoreSound = "raw/so-get-score.mp3";
constexpr const char* kThrowBomb = "raw/so-throw-bomb.mp3";
constexpr const char* kHint = "raw/so-item-select.mp3";
constexpr int kBombFlightFrames = 12; // 0.2 s

// The blast rule on its own: distances centre to centre, caught objects spared, the TNT first.
class BlastRuleTest : public MatchFixture {};

TEST_F(BlastRuleTest, ABlastTakesFreeObjectsWithinTwoHundredPoints) {
    auto tnt = Obj::create("j0", {600, 300}, true);
    std::vector<engine::RefPtr<Obj>> objects{
        Obj::create("e0", {800, 300}, true), // exactly 200: taken
        Obj::create("e1", {800, 301}, true), // 200.0025: left
        Obj::create("c0", {600, 100}, true), // 200 straight below, a big nugget: taken
        tnt,
        Obj::create("d0", {650, 320}, true),  // near, but on the hook: left
        Obj::create("j1", {480, 140}, true),  // another TNT, 200: taken
        Obj::create("a0", {1100, 300}, true), // far: left
    };
    objects[4]->setCatched();
    EXPECT_FLOAT_EQ(getObjsRange(*objects[0], *tnt), 200.0f);
    EXPECT_GT(getObjsRange(*objects[1], *tnt), 200.0f);
    EXPECT_EQ(objIdsEffectByTNT(objects, *tnt), (std::vector<std::string>{"j0", "e0", "c0", "j1"}));
}

// Practice rounds that count blasts and flying bombs on the match layer.
class PracticeBlastTest : public PracticeRig {
protected:
    // Live effects and flying bombs on the match layer.
    int childrenOf(bool bombs) {
        int n = 0;
        for (const auto& child : layer().getChildren()) {
            const bool isBomb = dynamic_cast<Bomb*>(child.get()) != nullptr;
            const bool isEffect = dynamic_cast<engine::SkeletonAnimation*>(child.get()) != nullptr;
            n += bombs ? isBomb : isEffect;
        }
        return n;
    }
    void pressBombButton() {
        const engine::Rect box = layer().getBombButton().getBoundingBox();
        tap(box.midX(), box.midY()); // down and up on the button in the next frame
        step();
    }
    // Plays `map` with one bomb, catches the stone "a0" on a straight-down shot and throws the bomb
    // at it (B key, one frame stepped). Returns the stone, or null (and a failure) when it was not caught.
    engine::RefPtr<Obj> throwBombAtCaughtStone(const MMap& map) {
        DataHolder::_practice.bomb = 1;
        play(map);
        shootAt(0);
        if (!stepUntil([&] { return miner().isState(State::PULL); })) {
            ADD_FAILURE() << "the stone was never caught";
            return nullptr;
        }
        engine::RefPtr<Obj> target(object("a0"));
        key(engine::KeyCode::B);
        step();
        return target;
    }
};

// Touching TNT: it and what lies within 200 points go, with a blast each for the TNTs; nothing
// further away is touched; the hook comes back empty at 9 points a frame and nothing scores.
TEST_F(PracticeBlastTest, TntClearsWithinTwoHundredPointsAndScoresNothing) {
    const engine::Vec2 tnt = along(0, 250);
    play(mapOf({entry("j0", tnt), entry("e0", tnt + engine::Vec2(200, 0)),
                entry("e1", tnt + engine::Vec2(-200, -1)), entry("g0", tnt + engine::Vec2(0, -200)),
                entry("c0", {100, 60})}));
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    EXPECT_EQ(sounds(kExplode), 1) << "the touch";
    EXPECT_EQ(layer().getCaughtType(), "");
    const float before = miner().getHookPos().y;
    step();
    EXPECT_FLOAT_EQ(miner().getHookPos().y - before, 9.0f);
    EXPECT_EQ(object("j0"), nullptr);
    EXPECT_EQ(object("e0"), nullptr);
    EXPECT_EQ(object("g0"), nullptr);
    EXPECT_NE(object("e1"), nullptr);
    EXPECT_NE(object("c0"), nullptr);
    EXPECT_EQ(sounds(kExplode), 2) << "and the blast";
    EXPECT_EQ(childrenOf(false), 1);
    waitForHookBack();
    EXPECT_EQ(DataHolder::_practice.score, 0);
    EXPECT_EQ(sounds(kScoreSound), 0);
    EXPECT_FALSE(layer().isEnded());
    step(120);
    EXPECT_EQ(childrenOf(false), 0) << "blasts go after 2 seconds";
}

// Two TNT 150 points apart and a nugget 150 beyond the second: the first blast takes both TNT (two
// blasts, three explosion sounds) and the nugget stays. A map emptied by a blast ends the match.
TEST_F(PracticeBlastTest, BlastsDoNotChain) {
    const engine::Vec2 first = along(0, 250);
    play(mapOf({entry("j0", first), entry("j1", first + engine::Vec2(150, 0)),
                entry("e0", first + engine::Vec2(300, 0))}));
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    step();
    EXPECT_EQ(sounds(kExplode), 3);
    EXPECT_EQ(childrenOf(false), 2);
    EXPECT_EQ(object("j1"), nullptr);
    ASSERT_NE(object("e0"), nullptr);
    EXPECT_FALSE(layer().isEnded());
}

// A blast that takes the last objects ends the match on that frame step.
TEST_F(PracticeBlastTest, ABlastThatEmptiesTheMapEndsTheMatch) {
    play(mapOf({entry("j0", along(0, 250)), entry("e0", along(0, 250) + engine::Vec2(120, -60))}));
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    step();
    EXPECT_TRUE(layer().isEnded());
    step();
    EXPECT_EQ(count("\"event\":\"dialog\",\"type\":13"), 1);
}

// A bomb thrown at a caught stone (B on the desktop) or diamond (the bomb button): the object is
// destroyed where it hangs, nothing scores, and the hook, still during the 0.2 s flight, comes back
// empty at 10 points a frame. Pressing while the hook flies out does nothing and keeps the bomb.
TEST_F(PracticeBlastTest, ABombOnACaughtObjectScoresNothingAndFreesTheHook) {
    for (const bool stone : {true, false}) {
        SCOPED_TRACE(stone ? "stone, B key" : "diamond, button");
        const std::string id = stone ? "a0" : "f0";
        DataHolder::_practice.bomb = 1;
        play(mapOf({entry(id, along(0, 300)), entry("e9", {100, 60})}));
        const std::size_t from = trace.size();
        shootAt(0);
        key(engine::KeyCode::B);
        step();
        EXPECT_EQ(DataHolder::_practice.bomb, 1) << "nothing on the hook yet";
        ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
        EXPECT_EQ(sounds(kHint, from), stone ? 1 : 0) << "the hint is for stones";
        engine::RefPtr<Obj> target(object(id));
        step(5);

        if (stone) {
            key(engine::KeyCode::B);
            step();
        } else {
            pressBombButton();
        }
        EXPECT_EQ(sounds(kThrowBomb, from), 1);
        EXPECT_EQ(DataHolder::_practice.bomb, 0);
        EXPECT_EQ(layer().getBombLabel().getString(), "x0");
        EXPECT_FALSE(layer().getBombButton().isEnabled());
        EXPECT_EQ(layer().getCaughtType(), "");
        EXPECT_EQ(miner().getMonkey().getCurrentAnimationName(), "throw");
        EXPECT_EQ(childrenOf(true), 1);
        const engine::Vec2 hook = miner().getHookPos();
        step(kBombFlightFrames - 2);
        EXPECT_EQ(miner().getHookPos(), hook) << "the hook waits for the bomb";
        EXPECT_FALSE(target->isKilled());
        ASSERT_TRUE(stepUntil([&] { return target->isKilled(); }));
        EXPECT_EQ(sounds(kExplode, from), 1);
        EXPECT_EQ(childrenOf(true), 0);
        EXPECT_TRUE(layer().getBombButton().isEnabled());
        step();
        EXPECT_EQ(object(id), nullptr);
        const float y = miner().getHookPos().y;
        step();
        EXPECT_FLOAT_EQ(miner().getHookPos().y - y, 10.0f);
        waitForHookBack();
        EXPECT_EQ(DataHolder::_practice.score, 0);
        EXPECT_EQ(sounds(kScoreSound, from), 0);
        EXPECT_FALSE(miner().getScoreLabel().isVisible());
        mainScene().showLayer("pshop");
        step();
    }
}

// With no bomb left a caught stone plays no hint and the bomb button does nothing.
TEST_F(PracticeBlastTest, NoBombLeftNoHintAndNoThrow) {
    DataHolder::_practice.bomb = 0;
    play(mapOf({entry("a0", along(0, 200)), entry("e9", {100, 60})}));
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    step(3);
    pressBombButton();
    key(engine::KeyCode::B);
    step();
    EXPECT_EQ(sounds(kHint), 0);
    EXPECT_EQ(sounds(kThrowBomb), 0);
    EXPECT_EQ(layer().getCaughtType(), "a");
    waitForHookBack();
    EXPECT_EQ(DataHolder::_practice.score, 20);
}

// Pausing stops the clock and the miner, but a bomb already in flight still lands and destroys its
// target; the match picks up from there on resume.
TEST_F(PracticeBlastTest, ABombInFlightLandsWhileThePauseHoldsTheMatch) {
    engine::RefPtr<Obj> target =
        throwBombAtCaughtStone(mapOf({entry("a0", along(0, 300)), entry("e9", {100, 60})}));
    ASSERT_NE(target, nullptr);
    mainScene().pausePracticeGame(true);
    const int seconds = layer().getRoomInfo().getSecondsLeft();
    const engine::Vec2 hook = miner().getHookPos();
    step(90);
    EXPECT_TRUE(target->isKilled());
    EXPECT_EQ(childrenOf(true), 0);
    EXPECT_EQ(layer().getRoomInfo().getSecondsLeft(), seconds);
    EXPECT_EQ(miner().getHookPos(), hook);
    EXPECT_EQ(sounds(kExplode), 1);

    mainScene().pausePracticeGame(false);
    step();
    EXPECT_EQ(object("a0"), nullptr);
    step();
    EXPECT_GT(miner().getHookPos().y, hook.y);
    waitForHookBack();
    EXPECT_EQ(DataHolder::_practice.score, 0);
}

// Bombing the last object ends the match on the next frame step, with nothing scored.
TEST_F(PracticeBlastTest, BombingTheLastObjectEndsTheMatch) {
    engine::RefPtr<Obj> target = throwBombAtCaughtStone(mapOf({entry("a0", along(0, 300))}));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(stepUntil([&] { return target->isKilled(); }));
    EXPECT_TRUE(layer().isEnded()) << "the bomb lands in the actions step, before that frame's match step";
    step();
    EXPECT_EQ(count("\"event\":\"dialog\",\"type\":13"), 1);
    EXPECT_EQ(DataHolder::_practice.score, 0);
}

// A bomb still flying when the match is cleared (here by leaving the screen) lands on nothing: its
// target was discarded with the map and is left alone; the bomb just goes away.
TEST_F(PracticeBlastTest, ABombLandingAfterTheMatchWasClearedTouchesNothing) {
    engine::RefPtr<Obj> target =
        throwBombAtCaughtStone(mapOf({entry("a0", along(0, 300)), entry("e9", {100, 60})}));
    ASSERT_NE(target, nullptr);
    mainScene().showLayer("pshop");
    step();
    const std::size_t left = trace.size();
    step(kBombFlightFrames + 5);
    EXPECT_EQ(childrenOf(true), 0);
    EXPECT_FALSE(target->isKilled() || target->isMarked());
    EXPECT_EQ(sounds(kExplode, left), 0);
    EXPECT_EQ(engine::Settings::getInstance().getIntegerForKey(settings::kPracticeBomb, -1), 0);

    DataHolder::_practice.bomb = 1;
    play(mapOf({entry("a0", along(0, 300)), entry("e9", {100, 60})}));
    EXPECT_TRUE(layer().getBombButton().isEnabled());
    EXPECT_FALSE(miner().isFrozen());
}

} // namespace
