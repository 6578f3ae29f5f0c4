#include "game/GameLayer.h"

#include "common/game/ObjKinds.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/Bomb.h"
#include "game/BombButton.h"
#include "game/Explosion.h"
#include "game/MatchField.h"
#include "net/SocketClient.h"
#include "scene/DialogType.h"
#include "scene/MainScene.h"
#include "ui/GameButton.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

// Screen layout, design points.
const matchField::MinerSeat kMinerSeats[GameLayer::kSeats] = {
    {kFirstHookName, PhysicsKind::FirstHook, matchField::designPoint(kSeatHookRests[0]), {400, 628}, 0},
    {kSecondHookName, PhysicsKind::SecondHook, matchField::designPoint(kSeatHookRests[1]), {915, 628}, 1},
};
const engine::Vec2 kLaserStart{640, 768};
constexpr float kLaserStartTurn = 180; // degrees: out of the field until the first tap
const engine::Vec2 kMinerPanelTopLeft{30, 768};
const engine::Vec2 kMinerPanelTopRight{1250, 768};
const engine::Vec2 kRoomPanelTopCentre{640, 768};
const engine::Vec2 kQuickChatBottomLeft{30, 32};
const engine::Vec2 kPauseBottomCentre{640, 528};
const engine::Vec2 kEmotionBottomLeft[kEmotionCount] = {{45, 243},  {174, 177}, {249, 57},
                                                        {398, 126}, {302, 272}, {147, 375}};
constexpr engine::Color4B kQuickChatShade{0, 0, 0, 170};

using matchField::kFieldDepth;
using matchField::kTopDepth;

constexpr int kThrowAnimation = 5, kHappyAnimation = 6;

constexpr const char* kMusic = "raw/mu-game.mp3";
constexpr const char* kScoreSound = "raw/so-get-score.mp3";
constexpr const char* kSpecialSound = "raw/so-get-special.mp3";
constexpr const char* kThrowBombSound = "raw/so-throw-bomb.mp3";
constexpr const char* kEmotionSound = "raw/so-has-alert.mp3";

MainScene* mainScene() {
    return MainScene::getInstance(); // null only where the layer runs without the game (benchmarks)
}

void toast(const std::string& key) {
    if (auto* main = mainScene()) main->showToast(LanguageManager::getString(key), GameLayer::kToastSeconds);
}

SocketClient& server() {
    return *SocketClient::getInstance();
}

bool isSeat(int seat) {
    return seat == 0 || seat == 1;
}

bool isShooting(const Miner& miner) {
    return miner.isState(Miner::State::PULL) || miner.isState(Miner::State::SHOOT);
}

} // namespace

engine::RefPtr<GameLayer> GameLayer::create() {
    auto layer = engine::make<GameLayer>();
    layer->initialize();
    return layer;
}

GameLayer::GameLayer() : BaseLayer(ScreenName::Game) {}

// --- building the screen ---

void GameLayer::initialize() {
    matchField::addBackground(*this);
    for (int seat = 0; seat < kSeats; ++seat)
        miners_[std::size_t(seat)] = matchField::addMiner(*this, kMinerSeats[seat]);
    laser_ = Laze::create(miners_[0]->getHookWidth());
    laser_->setPosition(kLaserStart);
    laser_->setRotation(kLaserStartTurn);
    addChild(laser_, kFieldDepth);
    addPanels();
    addMainMenu();
    addEmotionMenu();
    addKeys();
    setVisible(false);
}

void GameLayer::addPanels() {
    minerInfos_[0] = matchField::addPanel<MinerInfo>(*this, {0, 1}, kMinerPanelTopLeft);
    minerInfos_[1] = matchField::addPanel<MinerInfo>(*this, {1, 1}, kMinerPanelTopRight);
    roomInfo_ = matchField::addPanel<RoomInfo>(*this, {0.5f, 1.0f}, kRoomPanelTopCentre);
}

void GameLayer::addMainMenu() {
    quickChatButton_ = createGameButton("bt-quickchat.png", [this](engine::Ref*) { openQuickChat(); });
    quickChatButton_->setAnchorPoint({0, 0});
    quickChatButton_->setPosition(kQuickChatBottomLeft);
    pauseButton_ = createGameButton("bt-pause.png", [this](engine::Ref*) { requestLeave(); });
    pauseButton_->setAnchorPoint({0.5f, 0});
    pauseButton_->setPosition(kPauseBottomCentre);
    bomb_ = BombButton::create([this](engine::Ref*) { throwBomb(); });

    mainMenu_ = engine::Menu::createWithItems({quickChatButton_, pauseButton_, bomb_.button});
    mainMenu_->setPosition(0, 0);
    addChild(mainMenu_, kTopDepth);
}

void GameLayer::addEmotionMenu() {
    quickChatShade_ = engine::LayerColor::create(kQuickChatShade);
    quickChatShade_->setVisible(false);
    addChild(quickChatShade_, kTopDepth);
    std::vector<engine::RefPtr<engine::MenuItem>> items;
    for (int n = 1; n <= kEmotionCount; ++n) {
        auto button = createGameButton("emo-" + std::to_string(n) + ".png",
                                       [this, n](engine::Ref*) { sendEmotion(n); });
        button->setAnchorPoint({0, 0});
        button->setPosition(kEmotionBottomLeft[n - 1]);
        emotionButtons_[std::size_t(n - 1)] = button;
        items.push_back(button);
    }
    emotionMenu_ = engine::Menu::createWithItems(items);
    emotionMenu_->setPosition(0, 0);
    emotionMenu_->setVisible(false);
    addChild(emotionMenu_, kTopDepth);
}

// The desktop's keys take the same paths as a tap and the buttons; on only while the match is played.
// Escape is the back key, which the main scene routes to onKeyBackReleased.
void GameLayer::addKeys() {
    keys_ = engine::KeyListener::create();
    keys_->onKeyReleased = [this](engine::KeyCode key) { onKey(key); };
    keys_->setEnabled(false);
    addEventListener(keys_);
}

void GameLayer::onKey(engine::KeyCode key) {
    if (auto* main = mainScene(); main && main->isShowDialog()) return;
    using engine::KeyCode;
    if (key == KeyCode::Space) tapShot();
    if (key == KeyCode::B && mainMenu_->isEnabled() && bomb_.button->isEnabled()) throwBomb();
    if (key == KeyCode::Q && mainMenu_->isEnabled()) openQuickChat();
    const int n = static_cast<int>(key) - static_cast<int>(KeyCode::Digit1) + 1;
    if (n >= 1 && n <= kEmotionCount && emotionMenu_->isVisible() && emotionMenu_->isEnabled())
        sendEmotion(n);
}

// --- entering and leaving ---

void GameLayer::show(float) {
    if (isVisible()) return;
    AudioManager::playMusic(kMusic, 1.0f, true);
    makeCurrent();
    running = false;
    endedEarly_ = false; // a leave heard before this match starts did not end the last one
    if (!contactListenerAdded) {
        auto contacts = engine::PhysicsContactListener::create();
        contacts->onContactBegin = [this](engine::PhysicsContact& contact) {
            return onContactBegin(contact);
        };
        addEventListener(contacts);
        contactListenerAdded = true;
    }
    char caption[128];
    std::snprintf(caption, sizeof caption, "%s : %s", LanguageManager::getString("txt_room").c_str(),
                  DataHolder::_roomNumber.get().c_str());
    roomInfo_->setRoom(caption);
    enable();
    stopAllActions();
    setVisible(true);
}

void GameLayer::hide(float) {
    if (!isVisible()) return;
    disable();
    stopAllActions();
    clear();
    setVisible(false);
}

void GameLayer::enable() {
    mainMenu_->setEnabled(true);
    emotionMenu_->setEnabled(true);
}

void GameLayer::disable() {
    mainMenu_->setEnabled(false);
    emotionMenu_->setEnabled(false);
}

// Ends the match on this device. Also stops a pending shot and its wait, and drops the laser's list,
// a blast not yet applied and a resync not yet asked for: none of them belongs to the next match.
void GameLayer::clear() {
    running = false;
    keys_->setEnabled(false);
    shootTimer = lockTimer = -1.0f;
    catchedObjs.clear();
    explodeIds.clear();
    needSyncObjs = false;
    leftIds.clear();
    tntObjs.clear();
    tntReachIds.clear();
    map_.clear();
    for (auto& miner : miners_)
        miner->reset();
    roomInfo_->setGameTime(0);
    laser_->inviPosition();
    showQuickChat(false);
}

// --- events from the server (any thread: each posts its work) ---

// Shots, catches, the objects-left list and the clock are atomic with screen switches, dialogs and
// toasts, which take the same lock in their posted steps.
engine::MainThreadLock* GameLayer::uiMutex() {
    auto* main = mainScene();
    return main ? &main->_uiMutex : nullptr;
}

void GameLayer::showMiners() {
    post([this] { doShowMiners(); });
}

void GameLayer::setGameInfo(int swingFactor, int seconds) {
    post([this, swingFactor, seconds] {
        roomInfo_->setGameTime(seconds);
        for (auto& miner : miners_)
            miner->setRotationSpeed(swingFactor);
    });
}

void GameLayer::showMinerInfo() {
    post([this] { doShowMinerInfo(); });
}

void GameLayer::saveMapData(std::vector<std::string> entries) {
    post([this, entries = std::move(entries)] { doSaveMapData(entries); });
}

void GameLayer::startGame() {
    post([this] { doStartGame(); });
}

void GameLayer::playerShoot(int seat, int angle) {
    postUnderUiLock([this, seat, angle] { doPlayerShot(seat, angle, nullptr); });
}

void GameLayer::playerCatchObj(int seat, int angle, std::string id) {
    postUnderUiLock([this, seat, angle, id = std::move(id)] { doPlayerShot(seat, angle, &id); });
}

void GameLayer::playerGotScore(int seat, const std::string& kind, int points, int score) {
    post([=, this] { doPlayerGotScore(seat, kind, points, score); });
}

void GameLayer::setScores(int firstScore, int secondScore) {
    post([=, this] {
        minerInfos_[0]->updateScore(firstScore);
        minerInfos_[1]->updateScore(secondScore);
    });
}

void GameLayer::playerGotSpecial(int seat, const std::string& letter, int bombs, int value) {
    post([=, this] { doPlayerGotSpecial(seat, letter, bombs, value); });
}

void GameLayer::competThrowBomb() {
    post([this] { doCompetThrowBomb(); });
}

void GameLayer::playerFinish(int seat, int result, int firstScore, int secondScore) {
    post([=, this] { doPlayerFinish(seat, static_cast<MatchResult>(result), firstScore, secondScore); });
}

void GameLayer::playerEmotion(int seat, int n) {
    post([this, seat, n] {
        if (isSeat(seat)) minerAt(seat)->showEmotion(n);
    });
}

void GameLayer::playerSurrender(int seat) {
    post([this, seat] {
        toast(isCompetitor(seat) ? "txt_player_surrender" : "txt_you_surrender");
        if (running && isCompetitor(seat)) competitorSurrendered_ = true;
    });
}

void GameLayer::checkCurrentObjsLeft(TextList ids) {
    postUnderUiLock([this, ids = std::move(ids)]() mutable { doCheckCurrentObjsLeft(std::move(ids)); });
}

void GameLayer::setCurrentTimeLeft(int seconds) {
    postUnderUiLock([this, seconds] { roomInfo_->setGameTime(seconds); });
}

// The name is the server's; on this screen the competitor is the other seat, whoever it was.
void GameLayer::hideMiner(const std::string&) {
    post([this] {
        if (Miner* competitor = getCompetitor()) competitor->hide();
        noteCompetitorLeft();
    });
}

void GameLayer::playerEarned(int coins) {
    post([this, coins] { noteCoinsEarned(coins); });
}

// --- the events' work, main thread ---

Miner* GameLayer::minerAt(int seat) const {
    return isSeat(seat) ? miners_[std::size_t(seat)].get() : nullptr;
}

// A seat other than 0 and 1 in the own record changes neither seat.
void GameLayer::doShowMiners() {
    const int pos = DataHolder::_player.get().pos;
    if (isSeat(pos)) {
        mySeat = pos;
        competitorSeat = 1 - pos;
        laser_->setRootPosition(miners_[std::size_t(pos)]->getInitPos());
        laser_->inviPosition();
    }
    Miner* me = getMe();
    Miner* competitor = getCompetitor();
    if (!me || !competitor) return;
    me->setMySkin(true);
    me->enableSound(); // only the own miner plays hook sounds
    competitor->setMySkin(false);
    me->show();
    competitor->show();
}

void GameLayer::doShowMinerInfo() {
    for (const MPlayer& player : {DataHolder::_player.get(), DataHolder::_competitor.get()}) {
        if (!isSeat(player.pos)) continue;
        minerInfos_[std::size_t(player.pos)]->pushData(player);
        Miner& miner = *miners_[std::size_t(player.pos)];
        if (player.strength)
            miner.upgradeStrength();
        else
            miner.resetStrength();
    }
    showBombCount();
}

void GameLayer::doStartGame() {
    if (running) return;
    running = true;
    startRoundNotes();
    keys_->setEnabled(true);
    scanTNTs();
    if (Miner* me = getMe()) me->onHookBack = [this] { onHookBack(); };
    toast("txt_start_game");
    for (auto& miner : miners_)
        miner->setState(Miner::State::SWING);
}

void GameLayer::onHookBack() {
    server().pulled();
    if (needSyncObjs) {
        server().requestLeftObjs();
        needSyncObjs = false;
    }
}

// 204 (id null) and 205. The own miner takes an answer only while it waits for one; the competitor's
// shot starts at once, cutting short whatever its hook was doing.
void GameLayer::doPlayerShot(int seat, int angle, const std::string* id) {
    if (DataHolder::is_hide || !isSeat(seat)) return;
    if (isMe(seat)) {
        if (!getMe()->isState(Miner::State::WAIT)) {
            toast("txt_invalid_action");
            return;
        }
        lockTimer = -1.0f;
    }
    if (id) {
        for (const auto& obj : map_.getObjects()) {
            if (obj->getId() == *id) {
                obj->setCatcher(seat);
                break;
            }
        }
    }
    Miner& miner = *minerAt(seat);
    if (isCompetitor(seat)) {
        if (isShooting(miner)) miner.resetHook(false);
        miner.setState(Miner::State::WAIT);
    }
    miner.setShotRotation(angle);
    miner.setState(Miner::State::SHOOT);
}

void GameLayer::doPlayerGotScore(int seat, const std::string& kind, int points, int score) {
    if (!isSeat(seat)) return;
    if (isMe(seat)) AudioManager::playSound(kScoreSound, 1.0f, false);
    minerAt(seat)->showGotScore(kind, points);
    minerInfos_[std::size_t(seat)]->updateScore(score);
    if (isCompetitor(seat)) competReset();
}

// Coins, clover and solution change nothing else here: their effects are the server's.
void GameLayer::doPlayerGotSpecial(int seat, const std::string& letter, int bombs, int value) {
    if (!isSeat(seat)) return;
    if (isMe(seat)) AudioManager::playSound(kSpecialSound, 1.0f, false);
    Miner& miner = *minerAt(seat);
    miner.showOtherState(kHappyAnimation);
    const char kind = letter.size() == 1 ? letter.front() : '\0';
    switch (static_cast<ObjType>(kind)) {
    case ObjType::BAG_BOMB:
        miner.showGotSpecial(letter, value);
        if (seat == DataHolder::_player.get().pos) {
            DataHolder::_player.update([bombs](MPlayer& player) { player.bomb = bombs; }); // the new total
            showBombCount();
        }
        break;
    case ObjType::BAG_COINS:
        miner.showGotSpecial(letter, value);
        break;
    case ObjType::BAG_CLOVER:
    case ObjType::BAG_SOLUTION:
        miner.showGotSpecial(letter, 0);
        break;
    case ObjType::BAG_STRENGTH:
        miner.showGotSpecial(letter, 0);
        miner.upgradeStrength();
        break;
    default:
        break;
    }
    if (isCompetitor(seat)) competReset();
}

// A points or bag event for the competitor ends its shot on this device, wherever its hook is.
void GameLayer::competReset() {
    Miner* competitor = getCompetitor();
    if (!competitor || !isShooting(*competitor)) return;
    competitor->resetHook(false);
    competitor->setState(Miner::State::SWING);
}

// --- bombs ---

void GameLayer::showBombCount() {
    bomb_.showCount(DataHolder::_player.get().bomb);
}

void GameLayer::showSuggestBomb(int seat, const Obj& object) {
    if (DataHolder::_player.get().bomb < 1 || !isMe(seat) || !object.isStone()) return;
    bomb_.playHint();
}

// The bomb flies to where the own caught object is at the throw; the hook waits for it. No score is
// taken away here: what the player gets for the shot is the server's to say.
void GameLayer::throwBomb() {
    Miner* me = getMe();
    Obj* target = getObjCatchedBy(mySeat);
    if (!me || ownBombInFlight_ || DataHolder::_player.get().bomb < 1 || !target || target->isMarked() ||
        !me->isPullingObject())
        return;
    AudioManager::playSound(kThrowBombSound, 1.0f, false);
    server().throwBomb();
    me->setFreeze(true);
    me->showOtherState(kThrowAnimation);
    Bomb::throwAt(*this, kFieldDepth, me->getPosition(), target->getPosition(), kBombFlight,
                  [this, kept = engine::RefPtr<Obj>(target)] { bombLanded(kept, true); });
    DataHolder::_player.update([](MPlayer& player) { --player.bomb; });
    showBombCount();
    bomb_.button->setEnabled(false);
    ownBombInFlight_ = true;
}

void GameLayer::doCompetThrowBomb() {
    if (DataHolder::is_hide) return;
    Miner* competitor = getCompetitor();
    Obj* target = getObjCatchedBy(competitorSeat);
    if (!competitor || !target) return;
    competitor->setFreeze(true);
    Bomb::throwAt(*this, kFieldDepth, competitor->getPosition(), target->getPosition(), kBombFlight,
                  [this, kept = engine::RefPtr<Obj>(target)] { bombLanded(kept, false); });
}

// `target` is kept alive by the flight; once the match has been cleared it is off the map and the
// bomb just goes away (the miners were reset with the match).
void GameLayer::bombLanded(const engine::RefPtr<Obj>& target, bool own) {
    if (own) {
        ownBombInFlight_ = false;
        bomb_.button->setEnabled(true);
    }
    Miner* thrower = own ? getMe() : getCompetitor();
    if (map_.contains(target.get()) && thrower) {
        if (own || !DataHolder::is_hide) {
            createExplodeEffect(*this, target->getPosition());
            target->setKilled();
            target->setMarked();
        }
        thrower->clearPullingObject();
        thrower->setFreeze(false);
        if (!own) thrower->showOtherState(kThrowAnimation);
    }
}

Obj* GameLayer::getObjCatchedBy(int seat) const {
    if (!isSeat(seat)) return nullptr;
    for (const auto& obj : map_.getObjects())
        if (obj->getCatcher() == seat) return obj.get();
    return nullptr;
}

// --- input ---

void GameLayer::onTouchEnded(const engine::Touch&) {
    tapShot();
}

// The shot cycle's tap: the laser lies along the shot line for one tenth of a second, gathering what
// it touches, and the own miner waits (locked) for the server's answer.
void GameLayer::tapShot() {
    if (!running) return;
    if (quickChatShade_->isVisible()) {
        showQuickChat(false);
        return;
    }
    Miner* me = getMe();
    if (!me || me->isLock() || !me->isState(Miner::State::SWING)) return;
    laser_->resetPosition();
    laser_->setRotation(static_cast<float>(me->getShotRotation()));
    shootTimer = 0.0f;
    lockTimer = 0.0f;
    me->setState(Miner::State::WAIT);
    me->setLock(true);
}

void GameLayer::onKeyBackReleased() {
    if (auto* main = mainScene(); main && main->isShowDialog()) return;
    requestLeave();
}

void GameLayer::requestLeave() {
    if (!running) return;
    AudioManager::playSound(kButtonSound, 1.0f, false);
    if (auto* main = mainScene()) main->showDialog(DialogType::LeaveGame);
}

void GameLayer::openQuickChat() {
    if (!running) return;
    AudioManager::playSound(kButtonSound, 1.0f, false);
    showQuickChat(true);
}

void GameLayer::showQuickChat(bool on) {
    if (quickChatShade_->isVisible() == on) return;
    mainMenu_->setEnabled(!on);
    quickChatShade_->setVisible(on);
    emotionMenu_->setVisible(on);
}

// The emotion shows when the server relays it, on both devices alike.
void GameLayer::sendEmotion(int n) {
    AudioManager::playSound(kEmotionSound, 1.0f, false);
    server().emotion(n);
    showQuickChat(false);
}

// --- the frame step ---

void GameLayer::update(float dt) {
    if (!running) return;
    roomInfo_->update(dt);
    for (int seat = 0; seat < kSeats; ++seat) {
        miners_[std::size_t(seat)]->update(dt);
        if (miners_[std::size_t(seat)]->isState(Miner::State::PULL)) hangSeatCatches(seat);
    }
    if (!explodeIds.empty()) removeExploded();
    removeMarkedAndFollow();
    if (shootTimer >= 0.0f) {
        shootTimer += dt;
        if (shootTimer >= kShotDelay) sendShot();
    }
    if (lockTimer >= 0.0f) {
        lockTimer += dt;
        if (lockTimer >= kAnswerLimit) releaseOwnMiner();
    }
}

// Every object the server gave this seat comes up with its hook, touched on this device or not.
void GameLayer::hangSeatCatches(int seat) {
    Miner& miner = *miners_[std::size_t(seat)];
    for (const auto& obj : map_.getObjects())
        if (obj->getCatcher() == seat && !obj->isPulled())
            obj->hangFromHook(static_cast<float>(miner.getShotRotation()), miner.getInitPos().y);
}

// Marked objects leave (those not taken by a hook or a bomb leave a fading copy); the others that a
// seat took follow its hook.
void GameLayer::removeMarkedAndFollow() {
    for (const auto& obj : map_.getObjects())
        if (obj->isMarked() && !obj->isKilled()) leaveFadingCopy(*obj);
    map_.removeMarked();
    for (const auto& obj : map_.getObjects()) {
        const int catcher = obj->getCatcher();
        if (isSeat(catcher)) obj->update(miners_[std::size_t(catcher)]->getHookPos());
    }
}

void GameLayer::sendShot() {
    server().shoot(static_cast<int>(std::trunc(laser_->getRotation())), catchedObjs);
    catchedObjs.clear();
    laser_->inviPosition();
    shootTimer = -1.0f;
}

// No answer in time: the tap is lost and the own miner swings again.
void GameLayer::releaseOwnMiner() {
    lockTimer = -1.0f;
    Miner* me = getMe();
    if (!me) return;
    me->setState(Miner::State::SWING);
    me->setLock(false);
}
