// MainScene's coin purchase: the web API opens a purchase, the host's store takes the payment, the web
// API confirms it, and the game server credits the coins.
//
//   pending purchase   event                                   next
//   none               request answered with an id             requested (id and pack in memory;
//                                                              music paused, time-outs off, store up)
//   requested          store declines or is cancelled          requested, never confirmed (nothing
//                                                              stored: the confirmation reads the store)
//   requested          store approves; next foreground frame   paid (id and pack stored), confirmation
//   paid               confirmation code 1                     none: the coins are credited
//   paid               confirmation code 2                     none: the web API dropped it
//   paid               no answer, an error, another code       paid: confirmed again at the next shop
//                                                              visit (also after a restart)
//
// Main thread: the requests go out and their answers come back there; the store's result arrives on
// any thread and only arms _checkPurchase, which the frame step picks up.

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Settings.h"
#include "net/SocketClient.h"
#include "net/WebAnswers.h"
#include "scene/MainScene.h"

#include <optional>

namespace {
constexpr std::int32_t kPurchaseDropped = static_cast<std::int32_t>(PurchaseCode::Failed); // both answers

std::vector<std::string> signatureHeaders() {
    return {HttpUtils::signatureHeader(DataHolder::_signature.get())};
}
} // namespace

void MainScene::sendPurchaseRequest() {
    submitHttp(engine::HttpMethod::Post, HttpUtils::Type::PurchaseRequest,
               HttpUtils::apiAddress(HttpUtils::kPurchaseRequestPath), signatureHeaders(),
               HttpUtils::purchaseRequestBody(DataHolder::_userName.get()));
}

void MainScene::sendPurchaseConfirm() {
    auto& store = engine::Settings::getInstance();
    const std::string id = store.getStringForKey(settings::kPurchaseId, "");
    DataHolder::_purchaseID.set(id);
    if (id.empty()) return;
    DataHolder::_purchaseMoney = store.getIntegerForKey(settings::kPurchaseMoney, 0);
    submitHttp(engine::HttpMethod::Post, HttpUtils::Type::PurchaseConfirm,
               HttpUtils::apiAddress(HttpUtils::kPurchaseConfirmPath), signatureHeaders(),
               HttpUtils::purchaseConfirmBody(DataHolder::_userName.get(), id, DataHolder::_purchaseMoney));
}

void MainScene::onPurchaseRequestHttp(const std::string& body) {
    const std::optional<MPurchaseRequestAnswer> answer = parsePurchaseRequestAnswer(body);
    if (!answer) return showToastText("txt_failed_parse_data");
    if (answer->code == kPurchaseDropped) return showToastText("txt_purchase_failed");
    if (answer->code != kWebSuccess) return;
    DataHolder::_purchaseID.set(answer->id);
    DataHolder::_purchaseMoney = _purchasePack;
    AudioManager::pauseMusic(false);
    // The player stays in the room while the store's screen is up.
    SocketClient::getInstance()->ignoreTimeout(true);
    Natives::showPurchase(std::to_string(_purchasePack), answer->id);
}

// The credit goes to the game server, whose purchase result hides the busy indicator and settles the
// purchase there too. Without an established connection (none, or one still being made) the credit
// could not be asked for: the purchase stays pending (confirmed again at the next shop visit) and no
// busy indicator waits for an answer that cannot come.
void MainScene::onPurchaseConfirmHttp(const std::string& body) {
    const std::optional<MPurchaseConfirmAnswer> answer = parsePurchaseConfirmAnswer(body);
    if (!answer) return showToastText("txt_failed_parse_data");
    if (answer->code == kPurchaseDropped) return clearPendingPurchase();
    if (answer->code != kWebSuccess) return;
    SocketClient& socket = *SocketClient::getInstance();
    if (!socket.isConnected()) return;
    showProgress();
    socket.purchase(answer->money);
    clearPendingPurchase();
}

void MainScene::clearPendingPurchase() {
    DataHolder::_purchaseID.set({});
    DataHolder::_purchaseMoney = 0;
    engine::Settings::getInstance().setGroup(
        {{settings::kPurchaseId, std::string()}, {settings::kPurchaseMoney, std::int32_t{0}}});
}
