// The settings and how-to-play dialogs through the real game: the volumes reach the stored settings
// and the sound the audio engine is asked for, a stored value the dialog could not have written reads
// as its default, a new language re-labels the home screen at once, the help is offered on the first
// start only, its pages turn, and over a paused practice match both lead back to the pause.

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "scene/BaseLayer.h"
#include "scene/MainScene.h"
#include "ui/DialogWidget.h"
#include "ui/HelpDialog.h"
#include "ui/HomeLayer.h"
#include "tests/support/GameFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using testsupport::GameFixture;

// Design points: the home screen's settings button, and the settings dialog's controls once it rests
// (its panel's bottom left corner at (250, 124)).
const engine::Vec2 kHomeSettings{1200, 590};
// The rows of the settings dialog lie 80 apart, from 496 for the music down to 176 for the help
// button. The tests press bare points, not widgets, so a control moved in the dialog has to be
// moved here too, or a press lands on nothing or on a neighbour.
const engine::Vec2 kMusicMinus{540, 496}, kMusicPlus{720, 496}, kEffectsMinus{540, 416};
const engine::Vec2 kVietnamese{665, 336}, kFullscreen{550, 256}, kHelpButton{520, 176};
// The help dialog's buttons.
const engine::Vec2 kPreviousPage{340, 176}, kNextPage{940, 176};
constexpr int kDialogSettleFrames = 40; // the posting frame, the slide in, and frames to spare

// Each test boots the real game itself, drives it by touches and keys, and reads the outcome from
// three places: the stored settings, the calls the silent audio backend recorded, and the trace
// lines gathered here. SetUp does not boot, so a test can prepare the store or the start options
// first.
class SettingsDialogTest : public GameFixture {
protected:
    // The new-player start is asked for before the base SetUp runs. The listener goes in before a
    // test calls boot(), so the lines of the boot itself are collected as well.
    void SetUp() override {
        startAsNewPlayer();
        GameFixture::SetUp();
        engine::Trace::setListener([this](const std::string& line) {
            std::lock_guard lock(traceMutex);
            trace.push_back(line);
        });
    }
    // The listener holds `this`, so it must be gone before the fixture is destroyed; otherwise the
    // next traced line would write into a dead object. Removing it after the base TearDown is
    // fine, as the members still live then.
    void TearDown() override {
        GameFixture::TearDown();
        engine::Trace::setListener(nullptr);
    }
    // Boots; the first start's help is closed with the back key, as a player might.
    void bootPastHelp() {
        // Counts on the new-player start: the back key is meant for the help dialog, which needs
        // its settle frames before and after.
        boot();
        step(kDialogSettleFrames);
        back();
        step(kDialogSettleFrames);
    }
    // One frame is enough for a button that changes something in place; a press that opens, closes
    // or swaps a dialog needs kDialogSettleFrames.
    void press(engine::Vec2 at, int frames = 1) {
        tap(at.x, at.y);
        step(frames);
    }
    // Needs the home screen in front with no dialog over it, as bootPastHelp leaves it.
    void openSettings() {
        press(kHomeSettings, kDialogSettleFrames);
        ASSERT_EQ(openDialogType(), dialogNumber(DialogType::Settings));
    }
    // -1 means no dialog is showing. A hidden widget counts as closed even if it still has a
    // current dialog.
    int openDialogType() {
        Dialog* dialog = dialogWidget().getCurrentDialog();
        return dialogWidget().isVisible() && dialog ? dialog->getType() : -1;
    }
    DialogWidget& dialogWidget() { return *mainScene().getDialogWidget(); }
    // The cast is unchecked: it holds as long as the game under test runs on the silent backend.
    engine::SilentAudioBackend& audio() {
        return static_cast<engine::SilentAudioBackend&>(engine::AudioEngine::getInstance().backend());
    }
    // The volume of the last SetMusicVolume call and the gain of the last effect, as the backend saw them.
    float lastMusicVolume() { return lastOf(engine::AudioCallKind::SetMusicVolume, [](auto& c) { return c.volume; }); }
    float lastEffectGain() { return lastOf(engine::AudioCallKind::PlayEffect, [](auto& c) { return c.params.gain; }); }
    // Walks the recorded calls from the newest back, so after volumes 1.0, 0.9 and 0.8 it gives
    // 0.8. With no call of that kind it gives -1, which matches no expected level and so fails the
    // check.
    float lastOf(engine::AudioCallKind kind, const std::function<float(const engine::AudioCall&)>& field) {
        const auto& calls = audio().calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind) return field(*it);
        return -1;
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds 1.
    int count(const std::string& fragment) {
        std::lock_guard lock(traceMutex);
        int n = 0;
        for (const auto& line : trace)
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Called just before the step under test, so that count() leaves out what booting and opening
    // dialogs traced.
    void clearTrace() {
        std::lock_guard lock(traceMutex);
        trace.clear();
    }
    engine::Settings& store() { return engine::Settings::getInstance(); }

    // Guards `trace`, which the listener appends to; hold it for every read or write of the list.
    std::mutex traceMutex;
    std::vector<std::string> trace;
};

TEST_F(SettingsDialogTest, VolumeButtonsStoreTheLevelAndTheAudioEngineAppliesIt) {
    bootPastHelp();
    openSettings();
    press(kMusicPlus); // already full: stays 100
    EXPECT_EQ(AudioManager::musicVolume(), 100);
    press(kMusicMinus);
    press(kMusicMinus);
    // A step is 10, so two presses take 100 to 80. The fallback of -1 makes a missing key fail
    // instead of passing for a level.
    EXPECT_EQ(store().getIntegerForKey(settings::kMusicVolume, -1), 80);
    EXPECT_FLOAT_EQ(lastMusicVolume(), 0.8f) << "the room music playing now is turned down";
    press(kEffectsMinus);
    EXPECT_EQ(store().getIntegerForKey(settings::kEffectsVolume, -1), 90);
    press(kEffectsMinus); // its click is the first effect at the new level
    // The click sounds before its own press lowers the level: the gain is 0.9, from the 90 set by
    // the press before, while the store already reads 80.
    EXPECT_FLOAT_EQ(lastEffectGain(), 0.9f);
    EXPECT_EQ(store().getIntegerForKey(settings::kEffectsVolume, -1), 80);

    restart();
    EXPECT_EQ(AudioManager::musicVolume(), 80);
    EXPECT_EQ(AudioManager::effectsVolume(), 80);
    EXPECT_FLOAT_EQ(lastMusicVolume(), 0.8f) << "the next run starts its music at the stored level";
}

TEST_F(SettingsDialogTest, StoredValuesTheDialogCouldNotHaveWrittenReadAsDefaults) {
    struct Case {
        const char* what;
        std::function<void(engine::Settings&)> write;
        std::int32_t music, effects;
        int language;
    };
    // The accepted range is 0 to 100 with both ends included, so -1 and 101 are the nearest values
    // outside. 55 is kept although the buttons move in tens. A value of another type is not
    // converted: the string "50" reads as 100, not 50.
    const Case cases[] = {
        {"in range", [](engine::Settings& s) { s.setIntegerForKey(settings::kMusicVolume, 0);
                                               s.setIntegerForKey(settings::kEffectsVolume, 55);
                                               s.setStringForKey(settings::kLanguage, "vi"); },
         0, 55, LanguageManager::kVietnamese},
        {"out of range", [](engine::Settings& s) { s.setIntegerForKey(settings::kMusicVolume, -1);
                                                   s.setIntegerForKey(settings::kEffectsVolume, 101);
                                                   s.setStringForKey(settings::kLanguage, "fr"); },
         100, 100, LanguageManager::kEnglish},
        {"wrong types", [](engine::Settings& s) { s.setStringForKey(settings::kMusicVolume, "50");
                                                  s.setBoolForKey(settings::kEffectsVolume, true);
                                                  s.setIntegerForKey(settings::kLanguage, 1); },
         100, 100, LanguageManager::kEnglish},
    };
    boot();
    for (const Case& c : cases) {
        // Each case writes all three keys, so nothing carries over from the one before. The
        // restart is what makes the game read them; the first case leaves Vietnamese, so English
        // in the second is a real fallback.
        c.write(store());
        restart();
        EXPECT_EQ(AudioManager::musicVolume(), c.music) << c.what;
        EXPECT_EQ(AudioManager::effectsVolume(), c.effects) << c.what;
        EXPECT_EQ(LanguageManager::_lang, c.language) << c.what;
    }
}

TEST_F(SettingsDialogTest, ALanguageChosenRelabelsTheHomeScreenAtOnceAndIsKept) {
    bootPastHelp();
    openSettings();
    // Copied before the switch, since the same key gives the Vietnamese text afterwards.
    const std::string english = LanguageManager::getString("bt_practice");
    clearTrace();
    press(kVietnamese, kDialogSettleFrames);
    EXPECT_EQ(LanguageManager::_lang, LanguageManager::kVietnamese);
    EXPECT_NE(LanguageManager::getString("bt_practice"), english);
    EXPECT_EQ(count("\"event\":\"screen\",\"name\":\"home\""), 1) << "the home screen is built again and shown";
    EXPECT_EQ(openDialogType(), dialogNumber(DialogType::Settings)) << "the dialog comes back in Vietnamese";
    EXPECT_TRUE(screenshot(OREMARSH_BINARY_DIR "/tests/settings-vi.png"));
    back();
    step(kDialogSettleFrames);
    // The home screen's practice caption is a label on the practice button: find the new text there.
    bool relabelled = false;
    // A std::function rather than a plain lambda, because it calls itself for the children.
    std::function<void(engine::Node&)> look = [&](engine::Node& node) {
        if (auto* label = dynamic_cast<engine::Label*>(&node))
            relabelled |= label->getString() == LanguageManager::getString("bt_practice");
        for (const auto& child : node.getChildren()) look(*child);
    };
    // The layer is fetched after the switch, because the change of language replaced the one that
    // stood here before.
    look(*mainScene().getLayer(ScreenName::Home));
    EXPECT_TRUE(relabelled);
    EXPECT_TRUE(screenshot(OREMARSH_BINARY_DIR "/tests/home-vi.png"));

    restart();
    EXPECT_EQ(LanguageManager::_lang, LanguageManager::kVietnamese) << "the choice is stored";
}

class LanguageOptionTest : public SettingsDialogTest {
protected:
    // The option has to be set before the base SetUp, just as a command line is there before the
    // game starts.
    void SetUp() override {
        startInLanguage(LanguageManager::kJapanese); // as --lang ja
        SettingsDialogTest::SetUp();
    }
};

TEST_F(LanguageOptionTest, TheLanguageOptionWinsOverTheStoredChoiceForItsRun) {
    boot();
    // Written after the first boot, so the restart meets both the option and a differing stored
    // choice.
    store().setStringForKey(settings::kLanguage, "vi");
    restart();
    EXPECT_EQ(LanguageManager::_lang, LanguageManager::kJapanese);
}

TEST_F(SettingsDialogTest, TheFirstStartOffersTheHelpOnceAndNeverAgain) {
    boot();
    step(kDialogSettleFrames);
    EXPECT_EQ(openDialogType(), dialogNumber(DialogType::Help));
    // The mark is already stored while the help is still open, so it does not depend on how the
    // player leaves it.
    EXPECT_TRUE(store().getBoolForKey(settings::kHelpSeen, false));
    back();
    step(kDialogSettleFrames);
    EXPECT_EQ(openDialogType(), -1);
    clearTrace();
    restart();
    step(kDialogSettleFrames);
    EXPECT_EQ(openDialogType(), -1);
    // The check before sees just the state after the last frame; the trace would also show a
    // dialog that opened and closed in between.
    EXPECT_EQ(count("\"event\":\"dialog\",\"type\":16"), 0);
}

TEST_F(SettingsDialogTest, HelpPagesTurnByButtonKeySwipeAndTapAndStopAtTheEnds) {
    bootPastHelp();
    openSettings();
    // Drops the lines of the help shown at the first start, so the total at the end covers this
    // opening alone.
    clearTrace();
    press(kHelpButton, kDialogSettleFrames);
    ASSERT_EQ(openDialogType(), dialogNumber(DialogType::Help));
    // The cast relies on the type asserted just above, and the pointer is good while this dialog
    // stays open.
    auto* help = static_cast<DialogHelp*>(dialogWidget().getCurrentDialog());
    EXPECT_EQ(help->getPage(), 0);
    press(kPreviousPage);
    EXPECT_EQ(help->getPage(), 0) << "nothing before the first page";
    press(kNextPage);
    EXPECT_EQ(help->getPage(), 1);
    key(engine::KeyCode::Right);
    step();
    EXPECT_EQ(help->getPage(), 2);
    key(engine::KeyCode::Left);
    step();
    EXPECT_EQ(help->getPage(), 1);
    touchDown(800, 300); // a swipe from right to left: the next page
    touchMove(600, 300);
    touchUp(600, 300);
    step();
    EXPECT_EQ(help->getPage(), 2);
    press({800, 300}); // a tap on the right half
    EXPECT_EQ(help->getPage(), 3);
    press(kNextPage);
    EXPECT_EQ(help->getPage(), 3) << "nothing after the last page";
    // The turns are 0 to 1 by button, 1 to 2 and back by the keys, 1 to 2 by the swipe and 2 to 3
    // by the tap. The two presses at the ends change no page and trace nothing.
    EXPECT_EQ(count("\"event\":\"help-page\""), 6); // the first page on opening, then five turns
}

TEST_F(SettingsDialogTest, TheFullscreenSwitchIsTheWindowsOwn) {
    bootPastHelp();
    openSettings();
    press(kFullscreen);
    // Asks the window's backend rather than the dialog, so a switch that changed just its own look
    // would fail.
    EXPECT_TRUE(backend().isFullscreen());
    press(kFullscreen);
    EXPECT_FALSE(backend().isFullscreen());
}

TEST_F(SettingsDialogTest, OverAPausedPracticeMatchEveryWayOutLeadsBackToThePause) {
    bootPastHelp();
    mainScene().showLayer(ScreenName::PracticeGame);
    step(kDialogSettleFrames);
    mainScene().showDialog(DialogType::PracticePause);
    step(kDialogSettleFrames);
    press({640 + 255, 124 + 110}, kDialogSettleFrames); // the pause dialog's settings button
    ASSERT_EQ(openDialogType(), dialogNumber(DialogType::Settings));
    back();
    step(kDialogSettleFrames);
    EXPECT_EQ(openDialogType(), dialogNumber(DialogType::PracticePause)) << "the back key";
    press({640 + 255, 124 + 110}, kDialogSettleFrames);
    // The panel's left edge is at x = 250, so x = 100 is clear of it.
    press({100, 700}, kDialogSettleFrames); // a touch outside
    EXPECT_EQ(openDialogType(), dialogNumber(DialogType::PracticePause)) << "a touch outside";
}

TEST_F(SettingsDialogTest, ALanguageChosenOverAPausedMatchKeepsTheMatchAndRelabelsItOnceLeft) {
    bootPastHelp();
    mainScene().showLayer(ScreenName::PracticeGame);
    step(kDialogSettleFrames);
    BaseLayer* match = mainScene().getLayer(ScreenName::PracticeGame);
    // Kept for comparing addresses; this layer is replaced below, so the pointer must not be
    // followed after the language changes.
    BaseLayer* home = mainScene().getLayer(ScreenName::Home);
    mainScene().showDialog(DialogType::PracticePause);
    step(kDialogSettleFrames);
    press({640 + 255, 124 + 110}, kDialogSettleFrames);
    press(kVietnamese, kDialogSettleFrames);
    ASSERT_EQ(LanguageManager::_lang, LanguageManager::kVietnamese);
    EXPECT_EQ(mainScene().getLayer(ScreenName::PracticeGame), match) << "the match in progress is kept";
    EXPECT_TRUE(mainScene().isInCurLayer(ScreenName::PracticeGame));
    EXPECT_NE(mainScene().getLayer(ScreenName::Home), home) << "the screens not shown are built again";

    mainScene().showLayer(ScreenName::Home);
    step(kDialogSettleFrames);
    // The match on screen is spared while it is being played, and its layer is replaced once
    // another screen takes over, which is when its labels can change without losing a game.
    EXPECT_NE(mainScene().getLayer(ScreenName::PracticeGame), match) << "built again once left";
    EXPECT_TRUE(mainScene().isInCurLayer(ScreenName::Home));
}

} // namespace
