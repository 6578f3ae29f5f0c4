#pragma once
// MainScene: the one scene after loading. It owns every screen and overlay, shows one screen at a
// time by name, routes touches and the back key, runs the per-frame step of the current match or
// room, and holds the state several subsystems share through it.
//
// Threads: the screen-changing operations (showLayer, showDialog, showProgress, hideProgress,
// closeAllWidgets, backToHome, showToast, showBroadcast) may be called from the main thread or the
// socket's receive thread: they post their work to the main thread. Those posted closures take
// _uiMutex (except showBroadcast's), as do the match updates the server-event handler posts. So
// every holder runs on the main thread and _uiMutex is a main-thread lock (a flag, not an atomic).
// It is not recursive: nothing run under it takes it again. setCheckPurchase may come
// from any thread (the host's purchase result): it only arms an atomic flag and sends a request.
// Everything else is main thread only. The current-screen name is a Guarded copy, safe to read from
// any thread.
//
// Depth of the children: a game controller's focus 4; toast, broadcast and busy indicator 3; dialog 2;
// chat 1; screens 0.
//
// The screens and dialogs call the scene. The scene registers its screens as BaseLayer: building them,
// its calls on the home screen, the chat marks and the practice match, and the screens' rows of server
// events come from the start-up code, as MainSceneParts (app/GameScreens.cpp); the scene keeps the
// dispatch of the messages. Its overlays are built there too: the scene drives them through the faces
// of scene/SceneOverlays.h, and they call it through hooks, never directly. So the scene includes no
// screen's or overlay's header (tests/layout checks it).

#include "core/Guarded.h"
#include "core/Records.h"
#include "engine/input/EventListener.h"
#include "engine/platform/MainThreadLock.h"
#include "engine/platform/Task.h"
#include "engine/scene/Layer.h"
#include "net/HttpUtils.h"
#include "scene/ScreenName.h"
#include "scene/Singleton.h"
#include "scene/DialogType.h"
#include "scene/RoundNotes.h"
#include "scene/SceneOverlays.h"

#include <array>
#include <atomic>
#include <rapidjson/fwd.h>
#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
enum class HttpMethod;
struct HttpResponse;
} // namespace engine

class BaseLayer;
class Broadcast;
class Dialog;
class EventData;
class EventRows;
class MessageDocument;
class ChatWidget;
class DialogWidget;
class ProgressWidget;
class Toast;

// What the main scene is built from that it does not know itself.
struct MainSceneParts {
    // Makes the overlays; runs first in initializeLayers, before the screens.
    std::function<SceneOverlays(const OverlayHooks& hooks)> buildOverlays;
    // Makes the six screens, each to be registered under its name; runs inside initializeLayers, after
    // the overlays, with the stored settings already read.
    std::function<std::vector<engine::RefPtr<BaseLayer>>()> buildScreens;
    // The scene's calls on particular screens (closeAllWidgets, server discovery, the practice pause).
    std::function<void()> chatMarksOff;                 // the shop's and the room's chat-message marks off
    std::function<void(bool on)> giftMark;              // the home screen's gift mark
    std::function<void(bool pause)> practiceMatchPause; // stops or restarts the practice match
    // The shop's copy of the player's record, on a fresh one from the server; the receive thread.
    std::function<void(const MPlayer& player)> playerRecord;
    // The screens' numbered server events (app/ScreenEvents.h): rooms 100-199, matches 200-299, a held
    // seat 700-799. Each outlives the scene.
    const EventRows* roomEvents = nullptr;
    const EventRows* matchEvents = nullptr;
    const EventRows* heldSeatEvents = nullptr;
};

// The dialog a web request was sent from, as its answer sees it. `dialog` is looked at only while
// `alive` has not expired: the dialog manager frees a dialog once it has slid out.
struct HttpAsker {
    const Dialog* dialog = nullptr; // nullptr: the request was not sent from a dialog
    std::weak_ptr<const void> alive;

    // A template, so that only the caller, which knows the dialog's type, needs it.
    template <typename D> static HttpAsker of(const D& dialog) { return {&dialog, dialog.lifetime()}; }
};

// The game's main scene layer and its screen registry.
class MainScene : public engine::Layer, public Singleton<MainScene> {
public:
    static engine::RefPtr<engine::Scene> createScene(MainSceneParts parts);
    // Whether `name` is one of the six screen names (kScreenNaming).
    static bool isScreenName(const std::string& name) { return screenNamed(name).has_value(); }
    using Singleton<MainScene>::getInstance;

    explicit MainScene(MainSceneParts parts);

    // --- navigation (screens by ScreenName; the string forms take the names of kScreenNaming) ---
    void showLayer(ScreenName screen);
    void showLayer(const std::string& name);
    std::string getCurLayerName() const { return _curLayerName.get(); }
    bool isInCurLayer(ScreenName screen) const { return isInCurLayer(screenName(screen)); }
    bool isInCurLayer(const std::string& name) const { return getCurLayerName() == name; }
    // Written by a screen's show (main thread).
    void setCurLayerName(const std::string& name);
    void enableCurrentLayer();
    void disableCurrentLayer();
    void backToHome();
    void closeAllWidgets();
    void quit();
    BaseLayer* getLayer(ScreenName screen) const { return _screens[std::size_t(screen)]; }
    BaseLayer* getLayer(const std::string& name) const;
    // The screen `screen`, as the type the caller knows it has.
    template <typename T> T* getScreen(ScreenName screen) const {
        assert(dynamic_cast<T*>(getLayer(screen)) && "getScreen: that screen is of another type");
        return static_cast<T*>(getLayer(screen));
    }
    // The overlays as their own types: templates, so that only a caller, which knows the type, needs it.
    template <typename T = DialogWidget> T* getDialogWidget() const { return static_cast<T*>(_dialogWidget); }
    template <typename T = ChatWidget> T* getChatWidget() const { return static_cast<T*>(_chatWidget); }
    template <typename T = ProgressWidget> T* getProgressWidget() const {
        return static_cast<T*>(_progressWidget);
    }
    template <typename T = Toast> T* getToast() const { return static_cast<T*>(_toast); }
    template <typename T = Broadcast> T* getBroadcast() const { return static_cast<T*>(_broadcast); }

    // --- overlays and notices ---
    // `round`: what the finish dialog lists, read when it is built (the online match keeps it up to
    // date until then); the finish dialog opened without one lists no names and has no title.
    void showDialog(DialogType type, std::shared_ptr<const RoundResult> round = nullptr);
    // The same by number: a number outside the dialog table opens nothing.
    void showDialog(int type) { showDialog(static_cast<DialogType>(type)); }
    bool isShowDialog() const;
    void showChatWidget();
    void closeChatWidget();
    bool isShowChatWidget() const;
    void showProgress();
    // Every server message hides the indicator; when no show was asked for since the last hide there
    // is nothing to hide, and the message costs only this test (here, in the caller).
    void hideProgress() {
        if (progressAsked_.load(std::memory_order_relaxed)) hideAskedProgress();
    }
    void showToast(const std::string& text, float seconds);
    // The toast of the localised text `key` (a text that lives as long as the program), for the usual
    // 2 seconds. The text is looked up on the main thread, where the text table lives: any thread may ask.
    void showToastText(const char* key);
    // The toast of the text `compose` makes from localised texts on the main thread, for 2 seconds.
    void showComposedToast(std::function<std::string()> compose);
    void showBroadcast(const std::string& text, float seconds);
    void pausePracticeGame(bool pause);
    void setCheckPurchase(bool value);

    // --- web API (main thread; the answers arrive on the main thread too) ---
    // Sends one request: GET carries `text` as its query, POST, PUT and DELETE as the body. The busy
    // indicator shows until the answer, which goes to onSubmitHttp with this request's own `kind` and
    // `asker`, whatever was sent since. An address that is not http(s), as when no web API is
    // configured, is answered at once as "no answer".
    void submitHttp(engine::HttpMethod method, HttpUtils::Type kind, const std::string& address,
                    const std::vector<std::string>& headers, const std::string& text,
                    const HttpAsker& asker = {});
    // The answer (or the failure) of one request of `kind`, sent from `asker`.
    void onSubmitHttp(HttpUtils::Type kind, const engine::HttpResponse& response, const HttpAsker& asker);
    // Server discovery: at start-up, and again from the reconnect dialog.
    void pingServer();
    void onGameInfoHttp(const std::string& body);
    // Login: a success closes the dialog that asked (when it is still the one up; a request sent from
    // no dialog closes the newest), keeps the account and the token, stores the name and the password,
    // and connects to the discovered game server (or, with none known yet, asks for the reconnect dialog).
    void onLoginHttp(const std::string& body, const HttpAsker& asker = {});
    // Registration: a success opens the login dialog, prefilled with the account just made.
    void onSignUpHttp(const std::string& body);
    // The top players: a success replaces the list (and the own row, when the answer has one) and
    // opens the leaderboard; a failure keeps the old ones and opens nothing.
    void onTopPlayersHttp(const std::string& body);

    // --- coin packs (main thread; see MainScenePurchase.cpp) ---
    // Asks the web API for a new purchase of the pack in _purchasePack.
    void sendPurchaseRequest();
    // Confirms the purchase stored in the settings, if any: from the frame step once the store has
    // been paid, and each time the between-round shop is shown (a purchase paid before a restart).
    void sendPurchaseConfirm();
    void onPurchaseRequestHttp(const std::string& body);
    void onPurchaseConfirmHttp(const std::string& body);

    // --- game-server events (MainSceneEvents.cpp) ---
    // The connection's thread: true sends the login, false tells the player.
    void onServerConnect(bool connected);
    // The receive thread, one decoded message at a time, in arrival order. An event that hands a list
    // on takes the message with it (SocketClient::messageCallback).
    void onServerMessage(std::unique_ptr<MessageDocument>& message);
    // Numbered events without and with data: room events 100-199, match events 200-299.
    void onRoomResponse(int code);
    void onRoomResponse(int code, const EventData& d);
    void onPlayerResponse(int code);
    void onPlayerResponse(int code, const EventData& d);

    // --- coming back after a dropped connection (MainSceneResume.cpp) ---
    // The receive thread, with the socket's lock held: the stream ended by itself. With "resume"
    // announced and a login answered since, the reconnect dialog shows and the client connects again
    // after 1, 2, 4 and 8 s, logging in to take its held seat back; after that the dialog's own
    // buttons are left (and the home screen below). Otherwise home, as a disconnection.
    void onConnectionLost();
    // A login was answered ("s"): a resume in progress is over, and a later loss may resume.
    void onLoginAnswered();
    // The server holds nothing for this player any more (the idle time-out, an error that ends the
    // connection): a loss now is final, and an attempt under way is over.
    void forgetResume() {
        _mayResume = false;
        _resuming = false;
    }

    // --- input (bound to the scene's listeners) ---
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);

    // Switches the texts to `lang` and stores the choice, then builds every screen again in it. The
    // current screen is kept while it is a match, the room or a shop (it holds what is going on) and
    // is built again once it is left; the home screen is replaced at once. Main thread.
    void changeLanguage(int lang);

    void update(float dt) override;
    void onEnter() override;

    engine::MainThreadLock _uiMutex; // see the header comment; taken for every shot and clock event

    // Server discovery; main thread. A failed discovery keeps the values of the last good one.
    bool _hasServerInfo = false;
    bool _accessible = false;
    std::int32_t _forceUpdate = 0;
    std::int32_t _serverPort = 0;
    std::string _serverHost, _alertText, _updateUrl;
    // "resume" in discovery's "features": every login asks for a held seat. Read on the socket's threads.
    std::atomic<bool> _serverResumes{false};
    std::vector<std::string> _serverFeatures; // the game server's protocol extensions (MGameInfo)
    // Leaderboard.
    std::vector<MTop> _topPlayers;
    MTop _myTop{0, "???", 0, 0, 0};
    // Coin packs.
    std::vector<MPurchase> _purchasePacks;
    std::int32_t _purchasePack = 0;
    std::atomic<bool> _checkPurchase{false}; // armed by the host's purchase result, from any thread
    // Practice level.
    std::int32_t _practiceTarget = 0;
    std::int32_t _practiceMapCount = 0;

protected:
    ~MainScene() override;

private:
    std::atomic<bool> _mayResume{false}; // a login was answered and no time-out came since
    std::atomic<bool> _resuming{false};  // from a lost connection to the next login's answer
    int _resumeAttempt = 0;              // main thread: index into the delays between attempts
    void startResume();
    void tryResume();
    void resumeFailed();
    struct ServerEvents; // the messages without a code
    friend struct ServerEvents;

    void hideAskedProgress();
    // Posts the toast of the text `compose` makes there; nothing while the game is hidden.
    void postToast(std::function<std::string()> compose, float seconds);
    void dropToast(float seconds);
    void moveToastClearOfDialog();
    engine::Vec2 toastStop() const;
    void initServerEvents();
    void onScreenChange(int screen);
    void onPlayerState(const EventData& state);
    // The events of a held seat, 700-799, all with data.
    void onResumeResponse(int code, const EventData& d);
    // d: null when the message has none.
    void onNumberedEvent(int code, const rapidjson::Value* d, std::unique_ptr<MessageDocument>& message);
    void initialize();
    void initializeLayers();
    void applyGift(const std::string& gift);
    void routeAnswer(HttpUtils::Type kind, const std::string& body, const HttpAsker& asker);
    void closeAskingDialog(const HttpAsker& asker);
    void connectToGameServer();
    void clearPendingPurchase();
    void registerTouchListener();
    void addScreen(const engine::RefPtr<BaseLayer>& screen);
    // Takes the screen of the same name out of the scene and registers `screen` in its place.
    void replaceScreen(const engine::RefPtr<BaseLayer>& screen);
    // Builds the screens again in the current language; `kept` (when set) stays as it is.
    void rebuildScreens(std::optional<ScreenName> kept);
    void runOnMain(engine::Task&& work);
    // The current screen, when one is.
    std::optional<ScreenName> currentScreen() const { return screenNamed(getCurLayerName()); }

    MainSceneParts parts_;
    // A screen left in its old language by changeLanguage, built again when it is next left.
    std::optional<ScreenName> _staleScreen;
    std::map<std::string, engine::RefPtr<BaseLayer>> _layers;
    // The same screens by enum, for the event handlers' lookups on every message; owned by _layers.
    std::array<BaseLayer*, std::size(kScreenNaming)> _screens{};
    Guarded<std::string> _curLayerName;

    ChatOverlay* _chatWidget = nullptr; // the overlays are children: the tree keeps them
    DialogOverlay* _dialogWidget = nullptr;
    BaseWidget* _progressWidget = nullptr;
    TextNotice* _toast = nullptr;
    engine::Vec2 toastRest_;              // where the toast waits between messages, design points
    TextNotice* _broadcast = nullptr;
    bool listenersInstalled_ = false;
    bool toastStaying_ = false;     // the toast drops in or stays (it has not started to leave)
    float toastStaySeconds_ = 0;    // how long the current toast stays, seconds
    std::atomic<bool> progressAsked_{false}; // a show since the last hide; any thread
    // Web answers hold a weak copy: one that arrives after this scene is gone is dropped.
    std::shared_ptr<char> liveToken_ = std::make_shared<char>();
};

// The main scene, for the screens and dialogs that act on it. It lives from the end of loading until
// the process ends; asking for it outside that span is a programming error.
MainScene& scene();
