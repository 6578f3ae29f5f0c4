// MainScene's web API client: sending a request, routing its answer by kind, and server discovery.
//
// Requests go out from the main thread through the engine's HTTP client; answers (and failures) come
// back on the main thread, so the discovery state needs no lock. Each answer carries the kind and the
// asker of its own request: the busy indicator keeps the player from sending a second request, but one
// sent without a player action (discovery, a purchase confirmation) may overlap another.

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "net/MGameInfo.h"
#include "net/SocketClient.h"
#include "net/WebAnswers.h"
#include "scene/MainScene.h"

#include <optional>

namespace {

constexpr long kStatusOk = 200;
constexpr long kStatusBadRequest = 400;
constexpr long kStatusServerError = 500;

// The toast of an account answer's code; nullptr: the code shows nothing.
struct CodeText {
    AccountCode code;
    const char* key;
};
constexpr CodeText kLoginFailures[] = {{AccountCode::NotExist, "txt_player_not_exist"},
                                       {AccountCode::InvalidPass, "txt_invalid_pass"},
                                       {AccountCode::Banned, "txt_player_banned"},
                                       {AccountCode::InvalidCharacters, "txt_invalid_characters"},
                                       {AccountCode::OverLimit, "txt_over_limit"}};
constexpr CodeText kSignUpFailures[] = {{AccountCode::Existed, "txt_player_existed"},
                                        {AccountCode::InvalidCharacters, "txt_invalid_characters"},
                                        {AccountCode::OverLimit, "txt_over_limit"}};

template <std::size_t N> void toastCode(MainScene& scene, const CodeText (&table)[N], std::int32_t code) {
    for (const CodeText& row : table)
        if (static_cast<std::int32_t>(row.code) == code) return scene.showToastText(row.key);
}

} // namespace

void MainScene::submitHttp(engine::HttpMethod method, HttpUtils::Type kind, const std::string& address,
                           const std::vector<std::string>& headers, const std::string& text,
                           const HttpAsker& asker) {
    showProgress();
    if (!HttpUtils::isWebAddress(address)) {
        // No request can go there. Answered here and now rather than through the worker, so the busy
        // indicator shows and hides within the same frame's posted work and swallows no input.
        engine::HttpResponse none;
        none.error = "no web API address";
        none.failure = engine::HttpFailure::NoConnection;
        onSubmitHttp(kind, none, asker);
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
    // The closure may be dropped on the worker thread at shut-down, so it holds no counted pointer.
    engine::HttpClient::getInstance().send(
        std::move(request),
        [this, kind, asker, alive = std::weak_ptr(liveToken_)](const engine::HttpResponse& r) {
            if (!alive.expired()) onSubmitHttp(kind, r, asker);
        });
}

void MainScene::onSubmitHttp(HttpUtils::Type kind, const engine::HttpResponse& response,
                             const HttpAsker& asker) {
    hideProgress();
    // Kind, status and why it failed only: bodies carry tokens and account data. Every failure shows
    // the same toast; the trace keeps the real reason.
    std::vector<engine::TraceField> fields = {{"kind", static_cast<int>(kind)}, {"status", response.status}};
    if (!response.succeeded) fields.emplace_back("reason", engine::httpFailureName(response.failure));
    engine::Trace::emit("http-answer", fields);
    if (!response.succeeded) {
        showToastText("txt_no_response");
        return;
    }
    switch (response.status) {
    case kStatusOk:
        routeAnswer(kind, response.body, asker);
        return;
    case kStatusServerError:
        showToastText("txt_system_error");
        return;
    case kStatusBadRequest:
        showToastText("txt_bad_request");
        return;
    default:
        return; // any other status is dropped without a message
    }
}

void MainScene::routeAnswer(HttpUtils::Type kind, const std::string& body, const HttpAsker& asker) {
    switch (kind) {
    case HttpUtils::Type::GameInfo:
        return onGameInfoHttp(body);
    case HttpUtils::Type::Login:
        return onLoginHttp(body, asker);
    case HttpUtils::Type::SignUp:
        return onSignUpHttp(body);
    case HttpUtils::Type::TopPlayers:
        return onTopPlayersHttp(body);
    case HttpUtils::Type::PurchaseRequest:
        return onPurchaseRequestHttp(body);
    case HttpUtils::Type::PurchaseConfirm:
        return onPurchaseConfirmHttp(body);
    }
}

void MainScene::pingServer() {
    submitHttp(engine::HttpMethod::Get, HttpUtils::Type::GameInfo,
               HttpUtils::apiAddress(HttpUtils::kClientPath), {}, HttpUtils::discoveryQuery());
}

void MainScene::onGameInfoHttp(const std::string& body) {
    const std::optional<MGameInfo> info = parseGameInfo(body);
    if (!info) {
        showToastText("txt_failed_parse_data");
        return;
    }
    showToastText("txt_connect_sucess");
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
        _serverFeatures = info->features;
        applyGift(info->gift);
        if (info->broadcast) showBroadcast(*info->broadcast, 0);
        _serverResumes = info->resume;
    } else if (_forceUpdate == MGameInfo::kUpdateRequired) {
        _updateUrl = info->url;
    }
}

// An empty gift clears the offer; a new address lights it; the address already known changes nothing,
// so a gift the player has opened is not announced again.
void MainScene::applyGift(const std::string& gift) {
    if (!gift.empty() && gift == DataHolder::gift_url) return;
    const bool announced = !gift.empty();
    DataHolder::hasGift = announced;
    DataHolder::gift_url = gift;
    engine::Settings::getInstance().setGroup({{settings::kHasGift, announced}, {settings::kGift, gift}});
    if (isInCurLayer(ScreenName::Home) && parts_.giftMark) parts_.giftMark(announced);
}

void MainScene::onLoginHttp(const std::string& body, const HttpAsker& asker) {
    const std::optional<MAccountAnswer> answer = parseAccountAnswer(body, true);
    if (!answer) return showToastText("txt_failed_parse_data");
    if (answer->code != kWebSuccess) return toastCode(*this, kLoginFailures, answer->code);
    closeAskingDialog(asker);
    DataHolder::_userName.set(answer->acc);
    DataHolder::_signature.set(answer->signature);
    engine::Settings::getInstance().setStringForKey(settings::kUserName, answer->acc);
    DataHolder::savePassword(DataHolder::_userPass); // what was typed, now known to be right
    connectToGameServer();
}

// A dialog that closed while its request was out is left alone, and so is what took its place.
void MainScene::closeAskingDialog(const HttpAsker& asker) {
    const bool askerUp =
        !asker.dialog ||
        (!asker.alive.expired() && _dialogWidget->getCurrentDialog() == asker.dialog && isShowDialog());
    if (askerUp) _dialogWidget->hide(0.5f);
}

// The busy indicator stays up from here until the game server's first message (or the disconnection
// that follows a failed connect) hides it. Without a known server it is not raised at all: nothing
// would ever hide it.
void MainScene::connectToGameServer() {
    if (_serverHost.empty() || _serverPort == 0) return showDialog(DialogType::Reconnect);
    showProgress();
    if (!SocketClient::getInstance()->connectServer(_serverHost, _serverPort)) {
        // A connection is still held, or no socket could be made: no callback will come.
        hideProgress();
        showToastText("txt_failed_connect_server");
    }
}

void MainScene::onSignUpHttp(const std::string& body) {
    const std::optional<MAccountAnswer> answer = parseAccountAnswer(body, false);
    if (!answer) return showToastText("txt_failed_parse_data");
    if (answer->code != kWebSuccess) return toastCode(*this, kSignUpFailures, answer->code);
    showToastText("txt_register_success");
    showDialog(DialogType::Login); // prefilled from the session's account, which the form has just set
}

void MainScene::onTopPlayersHttp(const std::string& body) {
    std::optional<MTopAnswer> answer = parseTopAnswer(body);
    if (!answer) return showToastText("txt_failed_parse_data");
    if (answer->code != kWebSuccess) return showToastText("txt_failed_to_get_top");
    _topPlayers = std::move(answer->players);
    if (answer->me) _myTop = std::move(*answer->me);
    showDialog(DialogType::Rank);
}
