/*
 * Builds the two online match dialogs and ties each button to one server request. Both builders
 * pause the music, create the dialog, then attach its actions. Pressing a button raises the busy
 * indicator before the request goes out.
 */
#include "ui/MatchDialogBuilders.h"

#include "core/AudioManager.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "ui/DialogButtons.h"
#include "ui/DialogFinishGame.h"
#include "ui/DialogWidget.h"
#include "ui/MessageDialogs.h"

namespace {

constexpr const char* kWinSound = "raw/so-win.mp3";

// The busy indicator stays until the server's next message.
DialogAction busyThen(void (*request)()) {
    // The plain function pointer takes only lambdas without captures, so each request fetches the
    // socket client when pressed, not when built.
    return [request] {
        scene().showProgress();
        request();
    };
}

} // namespace

engine::RefPtr<Dialog> buildFinishGame(DialogWidget& widget, const DialogRequest& request) {
    AudioManager::pauseMusic(false);
    AudioManager::playSound(kWinSound, 1.0f, false);
    // A request without a round falls back to a default RoundResult.
    auto dialog = DialogFinishGame::createFromLastRound(request.round ? *request.round : RoundResult{});
    dialog->ready(closes(widget, busyThen([] { SocketClient::getInstance()->shopping(); })));
    dialog->findNewMatch(closes(widget, busyThen([] { SocketClient::getInstance()->leaveRoom(); })));
    return dialog;
}

engine::RefPtr<Dialog> buildLeaveGame(DialogWidget& widget, const DialogRequest&) {
    AudioManager::pauseMusic(false);
    auto dialog = DialogLeaveGame::create();
    dialog->leave(
        closes(widget, busyThen([] { SocketClient::getInstance()->leaveGame(LeaveMode::Surrender); })));
    dialog->findNewMatch(
        closes(widget, busyThen([] { SocketClient::getInstance()->leaveGame(LeaveMode::FindAnother); })));
    return dialog;
}
