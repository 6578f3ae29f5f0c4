#include "ui/DialogTable.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "net/MGameInfo.h"
#include "scene/MainScene.h"
#include "ui/DialogButtons.h"
#include "ui/DialogWidget.h"
#include "ui/GameButton.h"
#include "ui/MatchDialogBuilders.h"
#include "ui/MessageDialogs.h"
#include "ui/OpenPage.h"
#include "ui/PracticeDialogBuilders.h"
#include "ui/SettingsDialogBuilders.h"
#include "ui/WebDialogBuilders.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kMessageSound = "raw/so-has-message.mp3";
constexpr const char* kUpdateNotification = "Please update the new version";
constexpr const char* kShareText = "Can you beat me?";
constexpr float kPurchaseRestY = 384; // design points: the coin packs' table is centred on the screen
constexpr std::int32_t kNeverAskToRate = -1;

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

void quitGame() {
    scene().quit();
}

void storeCountRate(std::int32_t value) {
    // The value in memory and the stored setting are written together, so that they agree both now
    // and after a restart.
    DataHolder::_countRate = value;
    engine::Settings::getInstance().setIntegerForKey(settings::kCountRate, value);
}

engine::RefPtr<Dialog> buildExit(DialogWidget&, const DialogRequest&) {
    auto dialog = DialogExit::create();
    // Uses clicked rather than closes: the button quits the game, so the dialog is not asked to
    // hide.
    dialog->ok(clicked(quitGame));
    return dialog;
}

// The alert text is shown once: it is emptied as the dialog takes it.
engine::RefPtr<Dialog> buildAlert(DialogWidget& widget, const DialogRequest&) {
    auto dialog = DialogAlert::create(scene()._alertText);
    scene()._alertText.clear();
    dialog->ok(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildReconnect(DialogWidget& widget, const DialogRequest&) {
    auto dialog = DialogReconnect::create();
    // The ping goes out before the dialog is told to hide, because closes runs its first action
    // ahead of hide.
    dialog->ok(closes(widget, [] { scene().pingServer(); }));
    dialog->exit(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildMaintain(DialogWidget&, const DialogRequest&) {
    // Unlike buildAlert, this leaves the text in the scene: checkWarning may ask for this dialog
    // again and again, and each opening needs the text. No button action is set.
    return DialogMaintain::create(scene()._alertText);
}

engine::RefPtr<Dialog> buildUpdate(DialogWidget& widget, const DialogRequest&) {
    AudioManager::playSound(kMessageSound, 1.0f, false);
    Natives::showNotification(kUpdateNotification, scene()._updateUrl);
    auto dialog = DialogUpdate::create();
    dialog->ok(closes(widget, [] { openPage(scene()._updateUrl); }));
    dialog->exit(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildWaitingUpdate(DialogWidget&, const DialogRequest&) {
    return DialogWaitingUpdate::create();
}

// Opening the question starts the launch count again; rating stops the question for good.
engine::RefPtr<Dialog> buildRate(DialogWidget&, const DialogRequest&) {
    storeCountRate(0);
    auto dialog = DialogRate::create();
    dialog->share(clicked([] { Natives::share(kShareText, GameConfig::storePageUrl); }));
    dialog->rate([] {
        storeCountRate(kNeverAskToRate); // stored before the store page can take the player away
        click();
        openPage(GameConfig::storePageUrl);
    });
    dialog->exit(clicked(quitGame));
    return dialog;
}

// The online match's result and leave question (4, 5) are built in MatchDialogBuilders.cpp, the
// practice pause and result (12, 13) in PracticeDialogBuilders.cpp, the account dialogs (1, 2), the
// coin packs (7) and the leaderboard (11) in WebDialogBuilders.cpp, the settings and the help (15, 16)
// in SettingsDialogBuilders.cpp.
constexpr DialogKind kDialogKinds[] = {
    {DialogType::Exit, DialogGate::None, &buildExit, DialogWidget::kRestY},
    {DialogType::Login, DialogGate::Online, &buildLogin, DialogWidget::kRestY},
    {DialogType::Register, DialogGate::Online, &buildRegister, DialogWidget::kRestY},
    {DialogType::Alert, DialogGate::None, &buildAlert, DialogWidget::kRestY},
    {DialogType::FinishGame, DialogGate::None, &buildFinishGame, DialogWidget::kRestY},
    {DialogType::LeaveGame, DialogGate::None, &buildLeaveGame, DialogWidget::kRestY},
    {DialogType::Reconnect, DialogGate::None, &buildReconnect, DialogWidget::kRestY},
    {DialogType::Purchase, DialogGate::None, &buildPurchase, kPurchaseRestY},
    {DialogType::Maintain, DialogGate::None, &buildMaintain, DialogWidget::kRestY},
    {DialogType::Update, DialogGate::None, &buildUpdate, DialogWidget::kRestY},
    {DialogType::WaitingUpdate, DialogGate::None, &buildWaitingUpdate, DialogWidget::kRestY},
    {DialogType::Rank, DialogGate::None, &buildRank, DialogWidget::kRestY},
    {DialogType::PracticePause, DialogGate::None, &buildPracticePause, DialogWidget::kRestY},
    {DialogType::PracticeResult, DialogGate::None, &buildPracticeResult, DialogWidget::kRestY},
    {DialogType::Rate, DialogGate::None, &buildRate, DialogWidget::kRestY},
    {DialogType::Settings, DialogGate::None, &buildSettings, DialogWidget::kRestY},
    {DialogType::Help, DialogGate::None, &buildHelp, DialogWidget::kRestY},
};

} // namespace

namespace {

// Answers true in one case only: the server is accessible and the update state is kMayPlay.
// Accessibility is tested first, so during maintenance the player sees that dialog even if an
// update is required as well.
bool checkWarning() {
    MainScene& main = scene();
    if (!main._accessible) {
        main.showDialog(DialogType::Maintain);
        return false;
    }
    switch (main._forceUpdate) {
    case MGameInfo::kMayPlay:
        return true;
    case MGameInfo::kUpdateRequired:
        main.showDialog(DialogType::Update);
        return false;
    case MGameInfo::kUpdateAnnounced:
        main.showDialog(DialogType::WaitingUpdate);
        return false;
    default:
        return false; // an answer this version does not understand allows nothing and shows nothing
    }
}

// The gate of the login and registration dialogs: true when they may be built.
bool passOnlineGate() {
    // Tested before checkWarning, so a player without server info is asked to reconnect rather
    // than told about maintenance or an update.
    if (!scene()._hasServerInfo) {
        scene().showDialog(DialogType::Reconnect);
        return false;
    }
    return checkWarning();
}

constexpr DialogTable kTable{&findDialogKind, &passOnlineGate, &checkWarning};

} // namespace

// The table and its rows are constants that live for the whole run, so callers may keep this
// reference and the row pointers that find returns.
const DialogTable& dialogTable() {
    return kTable;
}

const DialogKind* findDialogKind(DialogType type) {
    // Searches by type instead of indexing by number, so the rows may stand in any order. Were a
    // type listed twice, the first row would win; a type without a row gives nullptr, which
    // callers must check.
    auto it = std::find_if(std::begin(kDialogKinds), std::end(kDialogKinds),
                           [type](const DialogKind& kind) { return kind.type == type; });
    return it == std::end(kDialogKinds) ? nullptr : &*it;
}
