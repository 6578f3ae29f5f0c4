// The practice match played through the game: the start delay, shots by tap and Space, catches and
// their scores, bags with clover, the two endings, and leaving the screen.

#include "common/game/PracticeMaps.h"
#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "tests/game/PracticeRig.h"

#include <gtest/gtest.h>

namespace {

using State = Miner::State;
constexpr const char* kScoreSound = "raw/so-get-score.mp3";
constexpr const char* kThrowHook = "raw/so-throw-hook.mp3";
constexpr const char* kResultDialog = "\"event\":\"dialog\",\"type\":13";

// Practice rounds on maps laid out by each test.
class PracticeMatchTest : public PracticeRig {};

// The objects appear at once and the target is announced; the hook starts swinging 3 seconds later.
// Until then, and while the hook is out, taps and Space do nothing.
TEST_F(PracticeMatchTest, ShotsWaitForTheStartAndForTheHookToBeBack) {
    layer().setLevels({mapOf({entry("e0", along(0, 250)), entry("e1", along(40, 250))}, 60, 1234)});
    mainScene().showLayer("pgame");
    step(2); // the switch, then the toast it asked for
    EXPECT_EQ(mainScene().getCurLayerName(), "pgame");
    EXPECT_EQ(layer().getMap().getObjects().size(), 2u);
    EXPECT_EQ(count("\"event\":\"toast\",\"text\":\"Target : 1234\""), 1);
    EXPECT_EQ(layer().getRoomInfo().getCaptionLabel().getString(), "Target: 1234");
    EXPECT_EQ(mainScene()._practiceTarget, 1234);

    tap(kField.x, kField.y);
    key(engine::KeyCode::Space);
    step(kStartDelayFrames - 11);
    EXPECT_TRUE(miner().isState(State::IDLE));
    EXPECT_EQ(count("Start! Grab that gold!"), 0);
    step(10);
    EXPECT_TRUE(miner().isState(State::SWING));
    EXPECT_EQ(count("Start! Grab that gold!"), 1);

    shootAt(0);
    tap(kField.x, kField.y); // the hook is flying out
    step();
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    key(engine::KeyCode::Space); // the hook is reeling in
    step();
    EXPECT_TRUE(miner().isState(State::PULL));
    waitForHookBack();
    EXPECT_EQ(sounds(kThrowHook), 1);
    EXPECT_EQ(DataHolder::_practice.score, 100);

    // Space on the desktop is the same as a tap.
    ASSERT_TRUE(stepUntil([&] { return miner().getAngle() == 40; }));
    key(engine::KeyCode::Space);
    step();
    EXPECT_TRUE(miner().isState(State::SHOOT));
}

// What reaches the top scores the value of its kind; gold is worth more with solution.
TEST_F(PracticeMatchTest, ACatchScoresItsValueWhenTheHookIsBack) {
    struct Case {
        const char* id;
        bool solution;
        int value;
    };
    const Case cases[] = {
        {"c0", false, 600}, {"c0", true, 780}, {"d0", false, 300}, {"d0", true, 390},
        {"e0", false, 100}, {"e0", true, 130}, {"f0", true, 1000}, {"i0", false, 800},
        {"a0", false, 20},  {"b0", false, 10}, {"g0", false, 10},  {"h1", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + std::string(c.solution ? " with solution" : ""));
        DataHolder::_practice.solution = c.solution;
        DataHolder::_practice.score = 250;
        play(mapOf({entry(c.id, along(0, 200)), entry("e9", along(-60, 300))}));
        const std::size_t from = trace.size();
        shootAt(0);
        waitForHookBack();
        EXPECT_EQ(DataHolder::_practice.score, 250 + c.value);
        EXPECT_EQ(layer().getMinerInfo().getScoreLabel().getString(), std::to_string(250 + c.value));
        EXPECT_EQ(miner().getScoreLabel().getString(), "+" + std::to_string(c.value));
        EXPECT_EQ(sounds(kScoreSound, from), 1);
        step(2);
        EXPECT_EQ(object(c.id), nullptr) << "taken off the map";
        EXPECT_NE(object("e9"), nullptr);
        mainScene().showLayer("pshop");
        step();
    }
}

// A big nugget straight below comes back to exactly the rest height a frame before the hook counts as
// back; as the last object of the map it still scores before the match ends.
TEST_F(PracticeMatchTest, TheLastObjectReachingTheTopEndsTheMatchWithItsScore) {
    play(mapOf({entry("c0", along(0, 300))}));
    shootAt(0);
    waitForEnd();
    EXPECT_EQ(DataHolder::_practice.score, 600);
    const std::size_t scored = find(kScoreSound);
    ASSERT_LT(scored, trace.size());
    EXPECT_LT(scored, find(kResultDialog)) << "the score comes first";
    EXPECT_EQ(count(kResultDialog), 1);
    EXPECT_FALSE(layer().isRunning());
    EXPECT_TRUE(layer().getMap().getObjects().empty());
    EXPECT_TRUE(miner().isState(State::IDLE));
}

// The clock running out while a nugget is reeled in ends the match: the nugget is not scored, then or
// in the next match.
TEST_F(PracticeMatchTest, TimeUpWhileReelingInScoresNothing) {
    const MMap map = mapOf({entry("c0", along(0, 450)), entry("e0", along(-60, 300))}, 3);
    play(map);
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    EXPECT_EQ(layer().getCaughtType(), "c");
    waitForEnd();
    EXPECT_EQ(count(kResultDialog), 1);
    EXPECT_EQ(DataHolder::_practice.score, 0);
    EXPECT_EQ(layer().getCaughtType(), "");
    EXPECT_EQ(layer().getRoomInfo().getClockLabel().getString(), "00:00");
    step(60);
    EXPECT_EQ(sounds(kScoreSound), 0);

    mainScene().showLayer("pshop");
    step();
    play(map);
    shootAt(60); // into nothing
    waitForHookBack();
    EXPECT_EQ(DataHolder::_practice.score, 0);
    EXPECT_EQ(sounds(kScoreSound), 0);
}

// The hook touching two objects at once takes the first the engine reports (the earlier made). The
// small nugget (38 points high) and the medium one (64) are placed with their tops level.
TEST_F(PracticeMatchTest, TwoObjectsTouchedAtOnceTheFirstIsTaken) {
    play(mapOf({entry("e0", {640, 343}), entry("d0", {640, 330}), entry("g0", along(50, 250))}));
    shootAt(0);
    ASSERT_TRUE(stepUntil([&] { return miner().isState(State::PULL); }));
    EXPECT_TRUE(object("e0")->isCatched());
    EXPECT_FALSE(object("d0")->isCatched());
    EXPECT_FLOAT_EQ(miner().getPulledWeight(), 6.5f);
    waitForHookBack();
    EXPECT_EQ(DataHolder::_practice.score, 100);
    EXPECT_NE(object("d0"), nullptr);
}

// Bags: a bomb bag before clover gives 1 bomb, after it 3; coins after clover 600; solution raises the
// gold caught afterwards; strength reels faster at once. Leaving the screen ends the items, zeroes the
// score and stores the eight practice keys.
TEST_F(PracticeMatchTest, BagsGiveTheirItemsAndCloverOnlyHelpsLaterBags) {
    DataHolder::_practice.bomb = 1;
    DataHolder::_practice.coin = 300;
    const int angles[] = {0, 24, -24, 48, -48, 72, -72};
    const char* ids[] = {"k0", "m0", "k1", "o0", "n0", "d0", "l0"};
    std::vector<std::string> entries;
    for (int i = 0; i < 7; ++i)
        entries.push_back(entry(ids[i], along(angles[i], 220)));
    entries.push_back(entry("e0", {100, 60})); // keeps the match going
    play(mapOf(entries));

    struct Shot {
        int bombs, coins;
        bool clover, solution, strength;
        int score;
    };
    const Shot after[] = {
        {2, 300, false, false, false, 0}, {2, 300, true, false, false, 0}, {5, 300, true, false, false, 0},
        {5, 900, true, false, false, 0},  {5, 900, true, true, false, 0},  {5, 900, true, true, false, 390},
        {5, 900, true, true, true, 390},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(ids[i]);
        const std::size_t from = trace.size();
        shootAt(angles[i]);
        waitForHookBack();
        const MPlayer& practice = DataHolder::_practice;
        EXPECT_EQ(practice.bomb, after[i].bombs);
        EXPECT_EQ(practice.coin, after[i].coins);
        EXPECT_EQ(practice.clover, after[i].clover);
        EXPECT_EQ(practice.solution, after[i].solution);
        EXPECT_EQ(practice.strength, after[i].strength);
        EXPECT_EQ(practice.score, after[i].score);
        const bool bag = ids[i][0] != 'd';
        EXPECT_EQ(sounds("raw/so-get-special.mp3", from), bag ? 1 : 0);
        EXPECT_EQ(miner().getMonkey().getCurrentAnimationName(), bag ? "happy" : "idle");
    }
    EXPECT_EQ(layer().getBombLabel().getString(), "x5");
    EXPECT_FLOAT_EQ(miner().getPullStrength(), Miner::kStrongStrength);

    mainScene().showLayer("pshop");
    step();
    const MPlayer& practice = DataHolder::_practice;
    EXPECT_FALSE(practice.clover || practice.solution || practice.strength);
    EXPECT_EQ(practice.score, 0);
    auto& store = engine::Settings::getInstance();
    EXPECT_EQ(store.getIntegerForKey(settings::kPracticeCoin, 0), 900);
    EXPECT_EQ(store.getIntegerForKey(settings::kPracticeBomb, 0), 5);
    EXPECT_FALSE(store.getBoolForKey(settings::kPracticeClover, true));
    EXPECT_FALSE(store.getBoolForKey(settings::kPracticeStrength, true));
    EXPECT_FALSE(layer().isVisible());
    EXPECT_FALSE(miner().isVisible());
}

// The whole map taken ends the match; a stored level index that names no level plays level 0.
TEST_F(PracticeMatchTest, AStoredLevelOutsideTheTablePlaysLevelZero) {
    DataHolder::_practiceMap = 99;
    mainScene().showLayer("pgame");
    step(2);
    EXPECT_EQ(DataHolder::_practiceMap, 0);
    EXPECT_EQ(count("\"event\":\"toast\",\"text\":\"Target : 2000\""), 1);
    EXPECT_EQ(count("\"method\":\"traceScene\",\"map\":\"0\""), 1);
    EXPECT_EQ(layer().getMap().getObjects().size(), 15u);
    EXPECT_EQ(layer().getLevels().size(), std::size_t(kPracticeMapCount));
    EXPECT_EQ(mainScene()._practiceMapCount, kPracticeMapCount);
}

// The back key and the pause button ask for the pause dialog while the match is played, not before;
// the pause itself (the dialog's doing, through the main scene) stops the clock and the miner.
TEST_F(PracticeMatchTest, PauseIsAskedForWhilePlayingAndStopsClockAndMiner) {
    const std::string pauseDialog = "\"event\":\"dialog\",\"type\":12";
    const MMap map = mapOf({entry("e0", along(0, 250))});
    layer().setLevels({map});
    mainScene().showLayer("pgame");
    step();
    back();
    step();
    EXPECT_EQ(count(pauseDialog), 0) << "not during the start delay";
    step(kStartDelayFrames);
    ASSERT_TRUE(layer().isRunning());
    back();
    step(2);
    EXPECT_EQ(count(pauseDialog), 1);

    mainScene().showLayer("pshop");
    step();
    play(map);
    const engine::Rect pause = layer().getPauseButton().getBoundingBox();
    tap(pause.midX(), pause.midY());
    step(2);
    EXPECT_EQ(count(pauseDialog), 2);
    EXPECT_EQ(sounds("raw/so-button.mp3"), 2);
    EXPECT_TRUE(miner().isState(State::SWING)) << "the pause button does not shoot";

    mainScene().pausePracticeGame(true);
    const int angle = miner().getAngle();
    const int seconds = layer().getRoomInfo().getSecondsLeft();
    step(150);
    EXPECT_EQ(miner().getAngle(), angle);
    EXPECT_EQ(layer().getRoomInfo().getSecondsLeft(), seconds);
    key(engine::KeyCode::Space);
    step();
    EXPECT_TRUE(miner().isState(State::SWING));
    mainScene().pausePracticeGame(false);
    step(61);
    EXPECT_NE(miner().getAngle(), angle);
    EXPECT_EQ(layer().getRoomInfo().getSecondsLeft(), seconds - 1);
}

} // namespace
