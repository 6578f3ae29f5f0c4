// MainScene's web API client: sending a request, routing its answer by kind, and server discovery.
//
// Requests go out from the main thread through the engine's HTTP client; answers (and failures) come
// back on the main thread, so the discovery state needs no lock. One request is outstanding at a time:
// the busy indicator blocks all input until its answer, and the answer is routed by the kind sent last.

#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/SettingsKeys.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "net/MGameInfo.h"
#include "scene/MainScene.h"
#include "ui/HomeLayer.h"

#include <optional>

namespace {

constexpr float kToastSeconds = 2.0f;
constexpr long kStatusOk = 200;
constexpr long kStatusBadRequest = 400;
constexpr long kStatusServerError = 500;

void toastText(MainScene& scene, const char* key) {
    scene.showToast(LanguageManager::getString(key), kToastSeconds);
}

} // namespace

void MainScene::submitHttp(engine::HttpMethod method, HttpUtils::Type kind, const std::string& address,
                           const std::vector<std::string>& headers, const std::string& text) {
    HttpUtils::setType(kind);
    showProgress();
    if (!HttpUtils::isWebAddress(address)) {
        // No request can go there. Answered here and now rather than through the worker, so the busy
        // indicator shows and hides within the same frame's posted work and swallows no input.
        engine::HttpResponse none;
        none.error = "no web API address";
        onSubmitHttp(none);
        return;
    }
    engine::HttpRequest request;
    request.method = method;
    request.headers = headers;
    if (method == engine::HttpMethod::Get) {
        request.url = text.empty() ? address : address + "?" + text;
    } else {
        request.url = address;
        request.body = text;
    }
    engine::HttpClient::getInstance().send(
        std::move(request), [this, alive = std::weak_ptr(liveToken_)](const engine::HttpResponse& r) {
            if (!alive.expired()) onSubmitHttp(r);
        });
}

void MainScene::onSubmitHttp(const engine::HttpResponse& response) {
    hideProgress();
    const HttpUtils::Type kind = HttpUtils::getType();
    // Kind and status only: bodies carry tokens and account data.
    engine::Trace::emit("http-answer", {{"kind", static_cast<int>(kind)}, {"status", response.status}});
    if (!response.succeeded) {
        toastText(*this, "txt_no_response");
        return;
    }
    switch (response.status) {
    case kStatusOk:
        // A kind without a handler here drops its answer.
        if (kind == HttpUtils::Type::GameInfo) onGameInfoHttp(response.body);
        return;
    case kStatusServerError:
        toastText(*this, "txt_system_error");
        return;
    case kStatusBadRequest:
        toastText(*this, "txt_bad_request");
        return;
    default:
        return; // any other status is dropped without a message
    }
}

void MainScene::pingServer() {
    submitHttp(engine::HttpMethod::Get, HttpUtils::Type::GameInfo,
               HttpUtils::apiAddress(HttpUtils::kClientPath), {}, HttpUtils::discoveryQuery());
}

void MainScene::onGameInfoHttp(const std::string& body) {
    const std::optional<MGameInfo> info = parseGameInfo(body);
    if (!info) {
        toastText(*this, "txt_failed_parse_data");
        return;
    }
    toastText(*this, "txt_connect_sucess");
    _hasServerInfo = true;
    _accessible = info->accessible;
    if (!_accessible) {
        _alertText = info->reason;
        return;
    }
    _forceUpdate = info->forceUpdate;
    if (_forceUpdate == MGameInfo::kMayPlay) {
        _serverHost = info->host;
        _serverPort = info->port;
        applyGift(info->gift);
        if (info->broadcast) showBroadcast(*info->broadcast, 0);
    } else if (_forceUpdate == MGameInfo::kUpdateRequired) {
        _updateUrl = info->url;
    }
}

// An empty gift clears the offer; a new address lights it; the address already known changes nothing,
// so a gift the player has opened is not announced again.
void MainScene::applyGift(const std::string& gift) {
    if (!gift.empty() && gift == DataHolder::gift_url) return;
    const bool announced = !gift.empty();
    auto& store = engine::Settings::getInstance();
    DataHolder::hasGift = announced;
    store.setBoolForKey(settings::kHasGift, announced);
    if (isInCurLayer("home")) _homeLayer->showGiftAlert(announced);
    DataHolder::gift_url = gift;
    store.setStringForKey(settings::kGift, gift);
}
