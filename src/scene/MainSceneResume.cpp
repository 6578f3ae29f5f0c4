// Coming back after a dropped connection: the reconnect dialog while the client connects again, the
// login that asks for the held seat, and giving up after the last attempt. The server answers a
// resumed login with 702 [where] and the events that rebuild the room or the match (MainSceneEvents).
//
// | state    | event                              | next     |
// | Online   | the stream ends, resume announced  | Resuming | the reconnect dialog; attempt in 1 s
// | Resuming | connect fails or the stream ends   | Resuming | next attempt after 2, 4, 8 s
// | Resuming | the login is answered ("s")        | Online   | the dialog closes
// | Resuming | the fourth attempt fails           | Home     | home, the reconnect dialog again
// | Online   | the stream ends, no resume, or a   | Home     | as a disconnection
// |          | time-out was heard                 |          |

#include "core/DataHolder.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"

#include <array>

namespace {
// Seconds before each attempt, counted from the loss or from the attempt before.
constexpr std::array<float, 4> kResumeDelays{1.0f, 2.0f, 4.0f, 8.0f};
} // namespace

void MainScene::onConnectionLost() {
    if (_resuming) return runOnMain([this] { resumeFailed(); });
    if (!_serverResumes || !_mayResume) return backToHome();
    _resuming = true;
    runOnMain([this] { startResume(); });
}

void MainScene::onLoginAnswered() {
    _mayResume = true;
    if (_resuming.exchange(false)) runOnMain([this] { _dialogWidget->hide(0.5f); });
}

void MainScene::startResume() {
    _resumeAttempt = 0;
    showDialog(DialogType::Reconnect);
    runAction(engine::Sequence::create({engine::DelayTime::create(kResumeDelays[0]),
                                        engine::CallFunc::create([this] { tryResume(); })}));
}

void MainScene::tryResume() {
    if (!_resuming) return;
    // A refused start (a connection still held) gives no callback: the next attempt comes anyway.
    if (!SocketClient::getInstance()->connectServer(_serverHost, _serverPort)) resumeFailed();
}

// The attempt failed: the next one after its delay, or, after the last, home.
void MainScene::resumeFailed() {
    if (!_resuming) return;
    if (++_resumeAttempt < int(kResumeDelays.size())) {
        runAction(engine::Sequence::create({engine::DelayTime::create(kResumeDelays[std::size_t(_resumeAttempt)]),
                                            engine::CallFunc::create([this] { tryResume(); })}));
        return;
    }
    _resuming = false;
    _mayResume = false;
    backToHome();
    showDialog(DialogType::Reconnect);
}
