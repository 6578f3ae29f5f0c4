/*
 * Builds the overlays and screens from the parts handed in, then shows, hides and replaces them.
 * Work that changes what is on display and may be asked for from another thread is wrapped in
 * runOnMain. The current screen's name ties the rest together: a screen reports it through the
 * listener set in addScreen, and touches, the back key, enabling and the frame step look it up
 * when they need it. The overlays answer through two hooks, one giving the screen its input back,
 * the other moving a toast out from under a dialog.
 */
#include "scene/MainScene.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/GameConfig.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"
#include "net/SocketClient.h"
#include "scene/BaseLayer.h"
#include "scene/GamepadFocus.h"

#include <cassert>
#include <cstdlib>

namespace {
constexpr int kFocusDepth = 4, kNoticeDepth = 3, kDialogDepth = 2, kChatDepth = 1, kScreenDepth = 0;
constexpr float kToastSlide = 0.5f; // seconds to drop in and to leave
constexpr float kToastTextSeconds = 2.0f;
// Heights count upwards from the bottom edge: 384 is half of the 768 points, and a negative one
// lies below the screen.
const engine::Vec2 kToastShown{640, 384}, kToastGone{640, -921.6f};
constexpr float kScreenHeight = 768; // design points
constexpr const char* kAlertSound = "raw/so-has-alert.mp3";
} // namespace

engine::RefPtr<engine::Scene> MainScene::createScene(MainSceneParts parts) {
    auto scene = engine::Scene::create(); // contacts only: the physics world has no gravity
    scene->addChild(engine::make<MainScene>(std::move(parts)));
    return scene;
}

MainScene::MainScene(MainSceneParts parts) : Singleton<MainScene>(this), parts_(std::move(parts)) {
    assert(parts_.buildOverlays && parts_.buildScreens && parts_.playerRecord && parts_.roomEvents &&
           parts_.matchEvents && parts_.heldSeatEvents && "MainScene: built without its screens");
    std::srand(0); // every random draw of the game follows the same sequence on every start
    initServerEvents();
    initialize();
    scheduleUpdate();
    Natives::setPurchaseListener([this](bool success) { setCheckPurchase(success); });
}

MainScene::~MainScene() {
    // The listener captured `this`, so it is replaced before anything is torn down; a purchase
    // result coming later must not reach a dead scene. The children go next, while the members
    // that their hooks and callbacks use still exist.
    Natives::setPurchaseListener({});
    removeAllChildren();
}

MainScene& scene() {
    MainScene* main = MainScene::getInstance();
    assert(main && "scene(): the main scene is not built yet, or gone");
    return *main;
}

// The stored settings come first because the screens are built from them.
void MainScene::initialize() {
    DataHolder::loadStoredSettings();
    initializeLayers();
    pingServer();
}

// Registers a screen in the tree, in the owning map and in the array of bare pointers. The three
// must agree: an entry left behind in _screens would dangle once the map lets go of its screen.
void MainScene::addScreen(const engine::RefPtr<BaseLayer>& screen) {
    assert(isScreenName(screen->getLayerName()) && "addScreen: not one of the six screen names");
    addChild(screen, kScreenDepth);
    _layers[screen->getLayerName()] = screen;
    if (const auto named = screenNamed(screen->getLayerName())) _screens[std::size_t(*named)] = screen.get();
    screen->setCurrentListener([this](const std::string& name) { setCurLayerName(name); });
}

void MainScene::replaceScreen(const engine::RefPtr<BaseLayer>& screen) {
    // `old` is a bare pointer, but _layers still owns the screen after removeChild. The old screen
    // is released only when addScreen overwrites its map entry.
    if (BaseLayer* old = getLayer(screen->getLayerName())) {
        old->hide(0);
        removeChild(old);
    }
    addScreen(screen);
}

// buildScreens makes the whole set each time; the new copy of the kept screen is simply discarded
// with the vector. An empty `kept` differs from every valid name, so then all of them are
// replaced.
void MainScene::rebuildScreens(std::optional<ScreenName> kept) {
    for (const auto& screen : parts_.buildScreens())
        if (screenNamed(screen->getLayerName()) != kept) replaceScreen(screen);
}

// In the room, _staleScreen becomes Room and the other screens are replaced now; a later showLayer
// to a different screen replaces Room too. On the home screen nothing is kept, so the fresh home
// screen has to be shown at once, and disabled again when a dialog is still up over it.
void MainScene::changeLanguage(int lang) {
    LanguageManager::chooseAndStore(lang);
    DataHolder::_practice.name = LanguageManager::getString("txt_miner");
    const std::optional<ScreenName> current = currentScreen();
    const bool keepCurrent = current && *current != ScreenName::Home;
    _staleScreen = keepCurrent ? current : std::nullopt;
    rebuildScreens(_staleScreen);
    if (current == ScreenName::Home) {
        getLayer(ScreenName::Home)->show(0);
        if (isShowDialog()) disableCurrentLayer();
    }
}

void MainScene::initializeLayers() {
    OverlayHooks hooks;
    hooks.screenFreed = [this] { enableCurrentLayer(); };
    hooks.dialogPresented = [this] { moveToastClearOfDialog(); };
    const SceneOverlays overlays = parts_.buildOverlays(hooks);
    addChild(overlays.toast, kNoticeDepth);
    _toast = overlays.toast.get();
    toastRest_ = overlays.toastRest;
    addChild(overlays.broadcast, kNoticeDepth);
    _broadcast = overlays.broadcast.get();
    addChild(overlays.progress, kNoticeDepth);
    _progressWidget = overlays.progress.get();
    addChild(overlays.dialogs, kDialogDepth);
    _dialogWidget = overlays.dialogs.get();
    addChild(overlays.chat, kChatDepth);
    _chatWidget = overlays.chat.get();
    // A controller's focus moves over the dialog's buttons while one shows, else the screen's.
    addChild(GamepadFocus::create([this]() -> engine::Node* {
                 if (_dialogWidget->isVisible()) return _dialogWidget;
                 return getLayer(getCurLayerName());
             }),
             kFocusDepth);

    for (const auto& screen : parts_.buildScreens())
        addScreen(screen);
    // Needs the home screen registered already, since getLayer reads the array that addScreen
    // fills. A configured first screen is then asked for through showLayer, which hides home like
    // any other current screen.
    getLayer(ScreenName::Home)->show(0.5f);
    if (!GameConfig::firstScreen.empty()) showLayer(GameConfig::firstScreen);
}

void MainScene::onEnter() {
    engine::Layer::onEnter();
    // Entering the scene a second time must not add a second pair of listeners, or each touch and
    // key would be handled twice.
    if (!listenersInstalled_) registerTouchListener();
}

void MainScene::registerTouchListener() {
    auto touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touches->onTouchMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    touches->onTouchEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    addEventListener(touches);
    auto keys = engine::KeyListener::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    addEventListener(keys);
    listenersInstalled_ = true;
}

void MainScene::runOnMain(engine::Task&& work) {
    engine::Director::getInstance().runOnMainThread(std::move(work));
}

// --- navigation ---

BaseLayer* MainScene::getLayer(const std::string& name) const {
    auto it = _layers.find(name);
    return it == _layers.end() ? nullptr : it->second.get();
}

void MainScene::setCurLayerName(const std::string& name) {
    _curLayerName.set(name);
    engine::Trace::emit("screen", {{"name", name}});
}

void MainScene::showLayer(ScreenName screen) {
    runOnMain([this, screen] {
        std::lock_guard lock(_uiMutex);
        _chatWidget->hide(0);
        _dialogWidget->hide(0.5f);
        if (auto* current = getLayer(getCurLayerName())) current->hide(1.0f);
        // The stale screen is replaced only when the player goes to another one; showing it again
        // leaves it as it is. The target is the one kept here, because changeLanguage already
        // built it in the new language. The rebuild comes before show, so that the shown screen is
        // one that stays registered.
        if (_staleScreen && _staleScreen != screen) {
            _staleScreen.reset();
            rebuildScreens(screen);
        }
        getLayer(screen)->show(1.0f);
    });
}

void MainScene::showLayer(const std::string& name) {
    const std::optional<ScreenName> screen = screenNamed(name);
    assert(screen && "showLayer: no screen of that name");
    if (screen) showLayer(*screen);
}

void MainScene::enableCurrentLayer() {
    if (auto* current = getLayer(getCurLayerName())) current->enable();
}

void MainScene::disableCurrentLayer() {
    if (auto* current = getLayer(getCurLayerName())) current->disable();
}

void MainScene::backToHome() {
    closeAllWidgets();
    runOnMain([this] {
        // Tested inside the task, so it is the screen current when the task runs that counts, not
        // the one at the time of the call.
        if (isInCurLayer(ScreenName::Home)) return;
        std::lock_guard lock(_uiMutex);
        BaseLayer* home = getLayer(ScreenName::Home);
        // Hides every other screen rather than just the current one.
        for (auto& [name, screen] : _layers)
            if (screen != home) screen->hide(1.0f);
        home->show(0.5f);
    });
}

void MainScene::closeAllWidgets() {
    hideProgress();
    runOnMain([this] {
        std::lock_guard lock(_uiMutex);
        if (parts_.chatMarksOff) parts_.chatMarksOff();
        _chatWidget->clear();
        _chatWidget->hide(0);
        _dialogWidget->hide(0.5f);
    });
}

void MainScene::quit() {
    engine::System::quit();
}

// --- overlays and notices ---

void MainScene::showDialog(DialogType type, std::shared_ptr<const RoundResult> round) {
    // The captured shared pointer keeps the round's result alive until the task runs; the dialog
    // itself receives a bare pointer.
    runOnMain([this, type, round = std::move(round)] {
        std::lock_guard lock(_uiMutex);
        disableCurrentLayer();
        _dialogWidget->show(type, DataHolder::_userName.get(), DataHolder::_userPass, round.get());
    });
}

bool MainScene::isShowDialog() const {
    return _dialogWidget->isVisible();
}

void MainScene::showChatWidget() {
    disableCurrentLayer();
    _chatWidget->show(0);
}

void MainScene::closeChatWidget() {
    _chatWidget->hide(0);
}

bool MainScene::isShowChatWidget() const {
    return _chatWidget->isVisible();
}

void MainScene::showProgress() {
    // Set at the call, not in the task, so that a hide asked for right after it is not skipped.
    // Shows do not add up: after two shows the first hide clears the flag and posts one task, and
    // a second hide does nothing.
    progressAsked_ = true;
    runOnMain([this] {
        std::lock_guard lock(_uiMutex);
        _progressWidget->show(0.5f);
    });
}

void MainScene::hideAskedProgress() {
    if (!progressAsked_.exchange(false)) return;
    runOnMain([this] {
        std::lock_guard lock(_uiMutex);
        _progressWidget->hide(0.5f);
    });
}

void MainScene::showToast(const std::string& text, float seconds) {
    postToast([text] { return text; }, seconds);
}

void MainScene::showToastText(const char* key) {
    postToast([key] { return LanguageManager::getString(key); }, kToastTextSeconds);
}

void MainScene::showComposedToast(std::function<std::string()> compose) {
    postToast(std::move(compose), kToastTextSeconds);
}

void MainScene::postToast(std::function<std::string()> compose, float seconds) {
    if (DataHolder::is_hide) return; // a message meant for a hidden game is dropped, not queued
    runOnMain([this, compose = std::move(compose), seconds] {
        // Composed before the lock is taken: _uiMutex is not recursive, and `compose` is the
        // caller's code.
        const std::string text = compose();
        std::lock_guard lock(_uiMutex);
        AudioManager::playSound(kAlertSound, 1.0f, false);
        _toast->setText(text);
        // A new toast replaces the one on display: it starts again from the resting place, and
        // dropToast stops the old movement.
        _toast->setPosition(toastRest_);
        dropToast(seconds);
        engine::Trace::emit("toast", {{"text", text}});
    });
}

// From where the toast is: down to its stop, `seconds` there, then away below the screen.
void MainScene::dropToast(float seconds) {
    using namespace engine;
    // Stopping the old sequence also removes its pending callback, which would otherwise clear
    // toastStaying_ in the middle of the new stay. With 2 seconds the whole run takes 0.5 + 2 +
    // 0.5 = 3 seconds, and toastStaying_ holds for the first 2.5. The stop is worked out once,
    // here, so a dialog opening later needs moveToastClearOfDialog.
    _toast->stopAllActions();
    toastStaySeconds_ = seconds;
    toastStaying_ = true;
    _toast->runAction(Sequence::create({EaseQuarticActionOut::create(MoveTo::create(kToastSlide, toastStop())),
                                        DelayTime::create(seconds),
                                        CallFunc::create([this] { toastStaying_ = false; }),
                                        EaseQuarticActionIn::create(MoveTo::create(kToastSlide, kToastGone))}));
}

// A dialog came up under a toast that is dropping in or staying: the toast moves clear of it and stays
// its whole time there.
void MainScene::moveToastClearOfDialog() {
    // A toast already at the right stop is left alone, so its stay is not started again. One that
    // is leaving is not called back.
    if (toastStaying_ && _toast->getPosition() != toastStop()) dropToast(toastStaySeconds_);
}

// The middle of the screen; while a dialog is up, the middle of the wider strip beside its resting
// panel (under it when they are equal: a panel's crown or title may stand out above it), so that no
// toast hides a dialog's text or scores.
engine::Vec2 MainScene::toastStop() const {
    // A panel from 200 to 600 leaves 200 below and 768 - 600 = 168 above, so the toast stops at
    // 100. One from 150 to 500 leaves 150 below and 268 above, so it stops at 500 + 134 = 634.
    const std::optional<engine::Rect> dialog = isShowDialog() ? _dialogWidget->getRestingBox() : std::nullopt;
    if (!dialog) return kToastShown;
    const float below = dialog->minY(), above = kScreenHeight - dialog->maxY();
    return {kToastShown.x, below >= above ? below / 2 : dialog->maxY() + above / 2};
}

void MainScene::showBroadcast(const std::string& text, float) {
    // An empty text leaves the current broadcast standing. Unlike a toast, a broadcast is also
    // posted while the game is hidden.
    if (text.empty()) return;
    runOnMain([this, text] {
        _broadcast->setText(text);
        engine::Trace::emit("broadcast", {{"text", text}});
    });
}

void MainScene::pausePracticeGame(bool pause) {
    if (parts_.practiceMatchPause) parts_.practiceMatchPause(pause);
}

// Any thread: the host calls it when its store purchase ends.
void MainScene::setCheckPurchase(bool value) {
    // Only arms the flag; update acts on it later on the main thread. A false takes back a true
    // that update has not yet consumed.
    _checkPurchase = value;
    SocketClient::getInstance()->ignoreTimeout(false); // the store screen is gone: time-outs apply again
}

// --- input ---

bool MainScene::onTouchBegan(const engine::Touch&) {
    return true;
}

void MainScene::onTouchMoved(const engine::Touch&) {}

// The receiver is chosen when the finger lifts, by what is visible then: the dialog before the
// chat, the chat before a match screen. On the other screens the touch is passed to nothing from
// here.
void MainScene::onTouchEnded(const engine::Touch& touch) {
    if (_dialogWidget->isVisible())
        _dialogWidget->onTouchEnded(touch);
    else if (_chatWidget->isVisible())
        _chatWidget->onTouchEnded(touch);
    else if (const auto current = currentScreen();
             current == ScreenName::Game || current == ScreenName::PracticeGame)
        getLayer(*current)->onTouchEnded(touch);
}

// A dialog that a touch outside closes is closed by the back key too, whatever the screen below;
// the others leave the key to the screen.
void MainScene::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) {
        _dialogWidget->takeKey(key);
        return;
    }
    if (_dialogWidget->dismiss()) return;
    if (BaseLayer* current = getLayer(getCurLayerName())) current->onKeyBackReleased();
}

// --- per-frame step ---

void MainScene::update(float dt) {
    // The order of the two tests matters: while the game is hidden the exchange does not run, so
    // the flag stays armed until the game is back. The exchange clears it, so one result leads to
    // one confirmation.
    if (!DataHolder::is_hide && _checkPurchase.exchange(false)) {
        // Stored before the request is sent, because sendPurchaseConfirm works from the stored
        // purchase, and a stored one can still be confirmed after a restart.
        engine::Settings::getInstance().setGroup({{settings::kPurchaseId, DataHolder::_purchaseID.get()},
                                                  {settings::kPurchaseMoney, DataHolder::_purchaseMoney.load()}});
        sendPurchaseConfirm();
    }
    // The two match screens and the room have a frame step: the scene runs the current one's.
    const std::optional<ScreenName> current = currentScreen();
    if (current == ScreenName::Game || current == ScreenName::PracticeGame || current == ScreenName::Room)
        getLayer(*current)->update(dt);
}
