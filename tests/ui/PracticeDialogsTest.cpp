// The practice pause and result dialogs, reached the way a player reaches them: a match played on a
// small map until the last object is reeled in (the result), or the pause button and the back key in
// the middle of a round (the pause); and their buttons pressed where they are on the panel.

#include "ui/PracticeDialogs.h"

#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "tests/ui/DialogFixture.h"
#include "ui/Toast.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using State = Miner::State;
using testsupport::DialogFixture;

// In the dialog's menu: the result dialog's three buttons, and the pause dialog's (leave, resume, replay,
// then the settings); a tap at kLeave lands on both dialogs' leave.
const engine::Vec2 kLeave{-220, 110}, kReplayOrNext{220, 110};
const engine::Vec2 kResume{-85, 110}, kPauseReplay{85, 110};
constexpr engine::Vec2 kHookRest{640, 593};
constexpr engine::Vec2 kField{640, 200}; // a tap here is a shot and hits no button
constexpr int kFrameLimit = 3000;        // no wait of a test is longer than this
constexpr int kFramesPerSecond = 60;
constexpr int kLevelCount = 26;
constexpr int kSwingFactor = 2, kMatchSeconds = 60;
constexpr const char* kMatchMusic = "\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-game.mp3\"";
constexpr const char* kMusicPaused = "\"event\":\"music\",\"action\":\"pause\"";

int brightness(engine::Color4B c) {
    return c.r + c.g + c.b;
}

class PracticeDialogsTest : public DialogFixture {
protected:
    GameLayerPractice& match() { return static_cast<GameLayerPractice&>(*mainScene().getLayer("pgame")); }
    ShopLayerPractice& shop() { return static_cast<ShopLayerPractice&>(*mainScene().getLayer("pshop")); }
    Miner& miner() { return match().getMiner(); }
    engine::Settings& store() { return engine::Settings::getInstance(); }

    // Plays level `index` of a full list of levels, each one small gold straight below the hook, and
    // steps through the start delay: the miner swings on return.
    void play(int index, int target) {
        const std::string gold =
            "e0," + std::to_string(int(kHookRest.x)) + "," + std::to_string(int(kHookRest.y) - 250) + "`";
        match().setLevels(std::vector<MMap>(kLevelCount, MMap{gold, kSwingFactor, kMatchSeconds, target}));
        DataHolder::_practiceMap = index;
        mainScene().showLayer("pgame");
        ASSERT_TRUE(stepUntil([this] { return match().isRunning(); }));
    }
    // Throws the hook straight down and steps until the match has ended on the empty map and the
    // result dialog rests.
    void catchTheGold() {
        ASSERT_TRUE(stepUntil([this] { return miner().isState(State::SWING) && miner().getAngle() == 0; }));
        tapAt(kField);
        ASSERT_TRUE(stepUntil([this] { return match().isEnded(); }));
        step(kSettleFrames);
        ASSERT_EQ(shownType(), dialogNumber(DialogType::PracticeResult));
    }
    DialogPracticeResult& result() {
        return static_cast<DialogPracticeResult&>(*widget().getCurrentDialog());
    }

    // A tap on the middle of `node` where it is on screen now, and the frame that handles it.
    void press(const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        tapAt(node.getParent()->convertToWorldSpace({box.midX(), box.midY()}));
    }
    bool stepUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < kFrameLimit; ++frame) {
            if (done()) return true;
            step();
        }
        ADD_FAILURE() << "gave up after " << kFrameLimit << " frames";
        return false;
    }
    void expectScreen(const char* name) {
        step(kGoneFrames);
        EXPECT_FALSE(mainScene().isShowDialog());
        EXPECT_TRUE(mainScene().isInCurLayer(name));
    }
};

// Small gold is worth 100 in practice; the target sets the outcome.
TEST_F(PracticeDialogsTest, TheResultJudgesTheScoreCountsItPaysAndAdvancesTheLevel) {
    struct Case {
        const char* name;
        int level, target;
        const char* title;
        const char* names;
        const char* numbers;
        int coins, wins, draws, losses;
        int levelAfter;
        const char* sound;
    };
    const Case cases[] = {
        {"below", 4, 200, "You Lose", "Target\nMiner", "200\n100", 50, 0, 0, 1, 4, "raw/so-fail.mp3"},
        {"equal", 4, 100, "Draw!", "Miner\nTarget", "100\n100", 100, 0, 1, 0, 5, "raw/so-win.mp3"},
        {"above", 4, 50, "You Win!", "Miner\nTarget", "100\n50", 150, 1, 0, 0, 5, "raw/so-win.mp3"},
        {"last level", 25, 50, "You Win!", "Miner\nTarget", "100\n50", 150, 1, 0, 0, 0, "raw/so-win.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MPlayer before = DataHolder::_practice;
        const int sounds = count(std::string("\"file\":\"") + c.sound + "\"");
        const int pauses = count(kMusicPaused);
        const int storedMap = store().getIntegerForKey(settings::kPracticeMap, -1);
        const int storedCoins = store().getIntegerForKey(settings::kPracticeCoin, -1);
        play(c.level, c.target);
        catchTheGold();

        EXPECT_EQ(count(std::string("\"file\":\"") + c.sound + "\""), sounds + 1);
        EXPECT_EQ(count(kMusicPaused), pauses + 1);
        EXPECT_EQ(result().titleLabel->getString(), c.title);
        EXPECT_EQ(result().namesLabel->getString(), c.names);
        EXPECT_EQ(result().numbersLabel->getString(), c.numbers);
        EXPECT_EQ(result().rewardLabel->getString(), "+" + std::to_string(c.coins));
        EXPECT_EQ(result().holder != nullptr, c.wins + c.losses == 1) << "the plate is not shown for a draw";
        const bool lost = c.losses == 1;
        EXPECT_EQ(result().replayButton->isVisible(), lost);
        EXPECT_EQ(result().nextButton->isVisible(), !lost);

        const MPlayer& after = DataHolder::_practice;
        EXPECT_EQ(after.coin, before.coin + c.coins);
        EXPECT_EQ(after.win, before.win + c.wins);
        EXPECT_EQ(after.draw, before.draw + c.draws);
        EXPECT_EQ(after.lose, before.lose + c.losses);
        EXPECT_EQ(DataHolder::_practiceMap, c.levelAfter);
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeMap, -1), lost ? storedMap : c.levelAfter)
            << "a new level is stored at once";
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeCoin, -1), storedCoins) << "not before leaving";

        tapInMenu(kReplayOrNext); // replay after the loss, next after the others: both go to the shop
        expectScreen("pshop");
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeCoin, -1), after.coin);
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeWin, -1), after.win);
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeDraw, -1), after.draw);
        EXPECT_EQ(store().getIntegerForKey(settings::kPracticeLose, -1), after.lose);
        EXPECT_EQ(DataHolder::_practice.score, 0);
    }
}

// The level is stored as the dialog opens; the coins and counters only when the match screen is left.
TEST_F(PracticeDialogsTest, ClosingTheGameOnTheResultKeepsTheLevelButNotTheCoins) {
    const int coins = DataHolder::_practice.coin;
    play(7, 50);
    catchTheGold();
    EXPECT_EQ(DataHolder::_practice.coin, coins + DialogPracticeResult::kWinCoins);
    restart();
    EXPECT_EQ(DataHolder::_practiceMap, 8);
    EXPECT_EQ(DataHolder::_practice.coin, coins);
    EXPECT_EQ(DataHolder::_practice.win, 0);
}

TEST_F(PracticeDialogsTest, LeaveGoesHomeFromBothDialogs) {
    play(0, 50);
    catchTheGold();
    tapInMenu(kLeave);
    expectScreen("home");

    play(0, 50);
    tapAt(kField); // a shot in flight when the player pauses
    back();
    step(kSettleFrames);
    ASSERT_EQ(shownType(), dialogNumber(DialogType::PracticePause));
    tapInMenu(kLeave);
    expectScreen("home");
    EXPECT_FALSE(match().isVisible());
    EXPECT_TRUE(match().getMap().getObjects().empty());
    EXPECT_EQ(DataHolder::_practice.score, 0);
}

// The pause button and the back key both open the question; the back key does nothing while it is up.
TEST_F(PracticeDialogsTest, PauseStopsTheMatchAndResumeGoesOnWhereItStopped) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "pause button");
        play(0, 1000);
        // Step to the middle of a clock second: the first tick, then 20 frames.
        const int started = match().getRoomInfo().getSecondsLeft();
        ASSERT_TRUE(stepUntil([&] { return match().getRoomInfo().getSecondsLeft() == started - 1; }));
        step(20);
        const int pauses = count(kMusicPaused), plays = count(kMatchMusic);
        if (byKey) {
            back();
            step();
        } else {
            press(match().getPauseButton());
        }
        step(kSettleFrames);
        ASSERT_EQ(shownType(), dialogNumber(DialogType::PracticePause));
        EXPECT_FALSE(match().isRunning());
        EXPECT_EQ(count(kMusicPaused), pauses + 1);

        const int seconds = match().getRoomInfo().getSecondsLeft();
        const auto angle = miner().getAngle();
        back(); // no second question
        step(10 * kFramesPerSecond);
        EXPECT_EQ(count(dialogEvent(dialogNumber(DialogType::PracticePause))), byKey ? 2 : 1);
        EXPECT_EQ(match().getRoomInfo().getSecondsLeft(), seconds);
        EXPECT_EQ(miner().getAngle(), angle);

        // Frames the match ran before the pause (the 20, the pressing frame, the settling frames up to
        // the one that opened the dialog) and after the resume (from the pressing frame on) make up one
        // second between the two ticks.
        const int ranBefore = 20 + 1;
        tapInMenu(kResume);
        EXPECT_TRUE(match().isRunning());
        EXPECT_EQ(count(kMatchMusic), plays + 1);
        int ranAfter = 1;
        ASSERT_TRUE(stepUntil([&] {
            ++ranAfter;
            return match().getRoomInfo().getSecondsLeft() == seconds - 1;
        }));
        EXPECT_EQ(ranBefore + ranAfter - 1, kFramesPerSecond);
        step(kGoneFrames);
        EXPECT_FALSE(mainScene().isShowDialog());
        EXPECT_TRUE(match().getMenu().isEnabled());
        mainScene().showLayer("pshop"); // a fresh match for the next round

        step();
    }
}

// The abandoned match's items are gone; its coins are not given back, and no new match has started.
TEST_F(PracticeDialogsTest, ReplayFromThePauseGoesToTheShopWithTheItemsGone) {
    DataHolder::_practice.coin = 800;
    mainScene().showLayer("pshop");
    step();
    press(shop().getItemButton(ShopLayerPractice::ShopItem::Strength));
    ASSERT_TRUE(DataHolder::_practice.strength);
    press(shop().getGoButton());
    step();
    ASSERT_TRUE(mainScene().isInCurLayer("pgame"));
    ASSERT_TRUE(stepUntil([this] { return match().isRunning(); }));

    press(match().getPauseButton());
    step(kSettleFrames);
    ASSERT_EQ(shownType(), dialogNumber(DialogType::PracticePause));
    tapInMenu(kPauseReplay);
    expectScreen("pshop");
    EXPECT_FALSE(match().isVisible());
    EXPECT_FALSE(DataHolder::_practice.strength);
    EXPECT_FALSE(store().getBoolForKey(settings::kPracticeStrength, true));
    EXPECT_FALSE(shop().getItemCard(ShopLayerPractice::ShopItem::Strength).getStatus());
    EXPECT_EQ(DataHolder::_practice.coin, 300);
    EXPECT_EQ(store().getIntegerForKey(settings::kPracticeCoin, -1), 300);
}

// Pictures of both dialogs resting over the dimmed match screen, written to screens/dialogs/ in the
// build folder for a person to look at. Checked here: the field behind is dimmed, the panel is not.
TEST_F(PracticeDialogsTest, BothDialogsRestWholeOverTheDimmedMatch) {
    const std::string folder = OREMARSH_BINARY_DIR "/screens/dialogs";
    std::filesystem::create_directories(folder);
    const engine::Vec2 panel{280, 200}; // inside the resting panel, clear of its texts and buttons
    // The field's left edge below the panels and buttons: only the still background is there.
    const auto fieldBrightness = [](const testsupport::Picture& picture) {
        double sum = 0;
        int samples = 0;
        for (float x = 0; x < 150; x += 8)
            for (float y = 0; y < 500; y += 8, ++samples)
                sum += brightness(picture.at(x, y));
        return sum / samples;
    };
    const auto shoot = [&](const std::string& name, const std::function<void()>& open) {
        SCOPED_TRACE(name);
        const auto bare = capture();
        ASSERT_TRUE(bare);
        open();
        const std::string path = folder + "/" + name + ".png";
        ASSERT_TRUE(screenshot(path));
        const auto shot = testsupport::readPicture(path);
        ASSERT_TRUE(shot);
        // 178 of 255 black over the screen leaves 30 % of its light.
        EXPECT_NEAR(fieldBrightness(*shot), fieldBrightness(*bare) * (255 - DialogWidget::kDimOpacity) / 255,
                    4);
        EXPECT_GT(brightness(shot->at(panel)), brightness(bare->at(panel)) / 2 + 40);
        tapInMenu(kLeave);
        step(kGoneFrames);
    };

    play(0, 1000);
    step(3 * kFramesPerSecond); // the start notice has come and gone
    shoot("practice-pause", [&] {
        press(match().getPauseButton());
        step(kSettleFrames);
    });
    for (const auto& [name, target] : {std::pair{"practice-result-win", 50},
                                       {"practice-result-draw", 100},
                                       {"practice-result-lose", 1000}}) {
        play(0, target);
        step(3 * kFramesPerSecond);
        shoot(name, [&] { catchTheGold(); });
    }
}

// Pausing at once as the match starts: "Start! Grab that gold!" is still dropping in. It moves below
// the pause dialog, clear of its text, and stays its time there. The picture goes to screens/dialogs/.
TEST_F(PracticeDialogsTest, TheStartNoticeStandsClearOfThePauseDialog) {
    play(0, 1000);
    step();
    EXPECT_EQ(count("\"event\":\"toast\",\"text\":\"" + LanguageManager::getString("txt_start_game") + "\""), 1);
    press(match().getPauseButton());
    step(kSettleFrames);
    ASSERT_EQ(shownType(), dialogNumber(DialogType::PracticePause));
    const std::string folder = OREMARSH_BINARY_DIR "/screens/dialogs";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(screenshot(folder + "/practice-pause-start-notice.png"));
    const engine::Rect toast = mainScene().getToast()->getBoundingBox();
    EXPECT_FALSE(toast.intersectsRect(*widget().getRestingBox()));
    EXPECT_GE(toast.minY(), 0);
}

} // namespace
