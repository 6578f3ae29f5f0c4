#include "ui/DialogTable.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "net/MGameInfo.h"
#include "scene/MainScene.h"
#include "ui/DialogButtons.h"
#include "ui/DialogWidget.h"
#include "ui/GameButton.h"
#include "ui/MessageDialogs.h"
#include "ui/PracticeDialogBuilders.h"
#include "ui/WebDialogBuilders.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kMessageSound = "raw/so-has-message.mp3";
constexpr const char* kUpdateNotification = "Please update the new version";
constexpr const char* kShareText = "Can you beat me?";
constexpr float kPurchaseRestY = 434; // design points: the coin packs rest 50 points above the middle
constexpr std::int32_t kNeverAskToRate = -1;
constexpr int kReconnectDialog = 6, kMaintainDialog = 8, kUpdateDialog = 9, kWaitingUpdateDialog = 10;

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

void quitGame() {
    scene().quit();
}

void storeCountRate(std::int32_t value) {
    DataHolder::_countRate = value;
    engine::Settings::getInstance().setIntegerForKey(settings::kCountRate, value);
}

engine::RefPtr<Dialog> buildExit(DialogWidget&, const DialogRequest&) {
    auto dialog = DialogExit::create();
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
    dialog->ok(closes(widget, [] { scene().pingServer(); }));
    dialog->exit(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildMaintain(DialogWidget&, const DialogRequest&) {
    return DialogMaintain::create(scene()._alertText);
}

engine::RefPtr<Dialog> buildUpdate(DialogWidget& widget, const DialogRequest&) {
    AudioManager::playSound(kMessageSound, 1.0f, false);
    Natives::showNotification(kUpdateNotification, scene()._updateUrl);
    auto dialog = DialogUpdate::create();
    dialog->ok(closes(widget, [] { engine::System::openUrl(scene()._updateUrl); }));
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
        engine::System::openUrl(GameConfig::storePageUrl);
    });
    dialog->exit(clicked(quitGame));
    return dialog;
}

// Rows without a builder belong to dialogs wired elsewhere: the online match's result and leave
// question (4, 5), the coin packs (7) and the leaderboard (11). The practice pause and result (12, 13)
// are built in PracticeDialogBuilders.cpp, the account dialogs (1, 2) in WebDialogBuilders.cpp.
constexpr DialogKind kDialogKinds[] = {
    {0, DialogGate::None, &buildExit, DialogWidget::kRestY},
    {1, DialogGate::Online, &buildLogin, DialogWidget::kRestY},
    {2, DialogGate::Online, &buildRegister, DialogWidget::kRestY},
    {3, DialogGate::None, &buildAlert, DialogWidget::kRestY},
    {4, DialogGate::None, nullptr, DialogWidget::kRestY},
    {5, DialogGate::None, nullptr, DialogWidget::kRestY},
    {6, DialogGate::None, &buildReconnect, DialogWidget::kRestY},
    {7, DialogGate::None, nullptr, kPurchaseRestY},
    {8, DialogGate::None, &buildMaintain, DialogWidget::kRestY},
    {9, DialogGate::None, &buildUpdate, DialogWidget::kRestY},
    {10, DialogGate::None, &buildWaitingUpdate, DialogWidget::kRestY},
    {11, DialogGate::None, nullptr, DialogWidget::kRestY},
    {12, DialogGate::None, &buildPracticePause, DialogWidget::kRestY},
    {13, DialogGate::None, &buildPracticeResult, DialogWidget::kRestY},
    {14, DialogGate::None, &buildRate, DialogWidget::kRestY},
};

} // namespace

namespace {

bool checkWarning() {
    MainScene& main = scene();
    if (!main._accessible) {
        main.showDialog(kMaintainDialog);
        return false;
    }
    switch (main._forceUpdate) {
    case MGameInfo::kMayPlay:
        return true;
    case MGameInfo::kUpdateRequired:
        main.showDialog(kUpdateDialog);
        return false;
    case MGameInfo::kUpdateAnnounced:
        main.showDialog(kWaitingUpdateDialog);
        return false;
    default:
        return false; // an answer this version does not understand allows nothing and shows nothing
    }
}

// The gate of the login and registration dialogs: true when they may be built.
bool passOnlineGate() {
    if (!scene()._hasServerInfo) {
        scene().showDialog(kReconnectDialog);
        return false;
    }
    return checkWarning();
}

constexpr DialogTable kTable{&findDialogKind, &passOnlineGate, &checkWarning};

} // namespace

const DialogTable& dialogTable() {
    return kTable;
}

const DialogKind* findDialogKind(int type) {
    auto it = std::find_if(std::begin(kDialogKinds), std::end(kDialogKinds),
                           [type](const DialogKind& kind) { return kind.type == type; });
    return it == std::end(kDialogKinds) ? nullptr : &*it;
}
