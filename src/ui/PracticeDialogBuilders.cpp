/*
 * Builds the practice pause and result dialogs and connects their buttons to screen changes. The
 * pause builder halts the match, and its resume action is what restarts it. The result builder
 * judges the score first, so the level has already moved on before any button can be pressed.
 */
#include "ui/PracticeDialogBuilders.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "ui/DialogButtons.h"
#include "ui/DialogWidget.h"
#include "ui/PracticeDialogs.h"

#include <cstdlib>

namespace {

constexpr const char* kMatchMusic = "raw/mu-game.mp3";
constexpr const char* kWinSound = "raw/so-win.mp3";
constexpr const char* kFailSound = "raw/so-fail.mp3";

// Leaving the match screen for another one clears the match and stores the practice record.
DialogAction goTo(ScreenName screen, bool withAdvert) {
    // Both values are captured by copy because the action runs long after goTo returns.
    return [screen, withAdvert] {
        if (withAdvert) Natives::showIntertitialByChance();
        scene().showLayer(screen);
    };
}

// Stored now, not when the screen is left: a game closed on the result dialog keeps the new level.
void advancePracticeLevel() {
    // With 10 maps, index 3 becomes 4, while 9 gives 10 and wraps to 0. The >= also brings an
    // index beyond the count back to 0.
    std::int32_t next = DataHolder::_practiceMap + 1;
    if (next >= scene()._practiceMapCount) next = 0;
    DataHolder::_practiceMap = next;
    engine::Settings::getInstance().setIntegerForKey(settings::kPracticeMap, next);
}

} // namespace

engine::RefPtr<Dialog> buildPracticePause(DialogWidget& widget, const DialogRequest&) {
    AudioManager::pauseMusic(false);
    auto dialog = DialogPracticePause::create();
    scene().pausePracticeGame(true);
    dialog->replay(closes(widget, goTo(ScreenName::PracticeShop, true)));
    dialog->resume(closes(widget, [] {
        AudioManager::playMusic(kMatchMusic, 1.0f, true);
        scene().pausePracticeGame(false);
    }));
    dialog->exit(closes(widget, goTo(ScreenName::Home, true)));
    // Does not lift the pause, so the match stays halted behind the settings.
    dialog->settings(clicked([] { scene().showDialog(DialogType::Settings); }));
    return dialog;
}

engine::RefPtr<Dialog> buildPracticeResult(DialogWidget& widget, const DialogRequest&) {
    AudioManager::pauseMusic(false);
    const std::int32_t score = DataHolder::_practice.score, target = scene()._practiceTarget;
    if (judgePractice(score, target) == PracticeOutcome::Loss) {
        AudioManager::playSound(kFailSound, 1.0f, false);
    } else {
        AudioManager::playSound(kWinSound, 1.0f, false);
        advancePracticeLevel();
    }
    auto dialog = DialogPracticeResult::create(score, target);
    // After a win or draw the level is already advanced, so replay differs from next only in
    // skipping the advert chance.
    dialog->replay(closes(widget, goTo(ScreenName::PracticeShop, false)));
    dialog->next(closes(widget, goTo(ScreenName::PracticeShop, true)));
    dialog->exit(closes(widget, goTo(ScreenName::Home, true)));
    return dialog;
}
