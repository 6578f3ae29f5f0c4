#include "game/GameLayerPractice.h"

#include "common/game/ObjKinds.h"
#include "common/game/PracticeMaps.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/Bomb.h"
#include "game/BombButton.h"
#include "game/Explosion.h"
#include "game/MatchField.h"
#include "game/PhysicsKind.h"
#include "scene/MainScene.h"
#include "ui/GameButton.h"

#include <algorithm>
#include <cstdio>

namespace {

// Screen layout, design points.
const matchField::MinerSeat kMinerSeat{kFirstHookName, PhysicsKind::FirstHook, {640, 593}, {710, 628}, 0};
const engine::Vec2 kMinerPanelTopLeft{30, 768};
const engine::Vec2 kRoomPanelTopRight{1250, 768};
const engine::Vec2 kPauseButtonBottomLeft{70, 550};
constexpr float kTargetCaptionScale = 0.9f;
using matchField::kFieldDepth;
using matchField::kTopDepth;

constexpr const char* kMusic = "raw/mu-game.mp3";
constexpr const char* kScoreSound = "raw/so-get-score.mp3";
constexpr const char* kSpecialSound = "raw/so-get-special.mp3";
constexpr const char* kThrowBombSound = "raw/so-throw-bomb.mp3";

MainScene* mainScene() {
    return MainScene::getInstance(); // null only where the layer runs without the game (benchmarks)
}

void toast(const std::string& text) {
    if (auto* main = mainScene()) main->showToast(text, GameLayerPractice::kToastSeconds);
}

void askForDialog(DialogType type) {
    if (auto* main = mainScene()) main->showDialog(type);
}

std::string targetText(const char* format, int target) {
    char text[128];
    std::snprintf(text, sizeof text, format, LanguageManager::getString("txt_target").c_str(), target);
    return text;
}

bool isKind(const std::string& kind, ObjType type) {
    return kind.size() == 1 && kind.front() == static_cast<char>(type);
}

} // namespace

engine::RefPtr<GameLayerPractice> GameLayerPractice::create() {
    auto layer = engine::make<GameLayerPractice>();
    layer->initialize();
    return layer;
}

GameLayerPractice::GameLayerPractice() : BaseLayer(ScreenName::PracticeGame) {}

void GameLayerPractice::initialize() {
    levels_ = createPracticeMaps();
    if (auto* main = mainScene()) main->_practiceMapCount = static_cast<std::int32_t>(levels_.size());
    addField();
    addPanels();
    addButtons();
    addKeys();
    setVisible(false);
}

void GameLayerPractice::addField() {
    matchField::addBackground(*this);
    miner_ = matchField::addMiner(*this, kMinerSeat);
    miner_->setMySkin(true);
}

void GameLayerPractice::addPanels() {
    minerInfo_ = matchField::addPanel<MinerInfo>(*this, {0, 1}, kMinerPanelTopLeft);
    roomInfo_ = matchField::addPanel<RoomInfo>(*this, {1, 1}, kRoomPanelTopRight);
    roomInfo_->setRoomProf(kTargetCaptionScale);
}

void GameLayerPractice::addButtons() {
    pauseButton_ = createGameButton("bt-pause.png", [this](engine::Ref*) { requestPause(); });
    pauseButton_->setAnchorPoint({0, 0});
    pauseButton_->setPosition(kPauseButtonBottomLeft);
    bomb_ = BombButton::create([this](engine::Ref*) { throwBomb(); });

    menu_ = engine::Menu::createWithItems({pauseButton_, bomb_.button});
    menu_->setPosition(0, 0);
    addChild(menu_, kTopDepth);
}

// Space and B stand for a tap and the bomb button on the desktop; the listener is on only while the
// match is being played.
void GameLayerPractice::addKeys() {
    keys_ = engine::KeyListener::create();
    keys_->onKeyReleased = [this](engine::KeyCode key) {
        if (auto* main = mainScene(); main && main->isShowDialog()) return;
        if (key == engine::KeyCode::Space) shoot();
        if (key == engine::KeyCode::B && menu_->isEnabled() && bomb_.button->isEnabled()) throwBomb();
    };
    keys_->setEnabled(false);
    addEventListener(keys_);
}

// --- entering and leaving ---

void GameLayerPractice::show(float) {
    if (isVisible()) return;
    AudioManager::playMusic(kMusic, 1.0f, true);
    if (DataHolder::_practiceMap < 0 || DataHolder::_practiceMap >= std::int32_t(levels_.size()))
        DataHolder::_practiceMap = 0; // a stored index from elsewhere (or an older game) plays level 0
    const MMap& level = levels_.at(std::size_t(DataHolder::_practiceMap));
    Natives::traceScene(std::to_string(DataHolder::_practiceMap));
    makeCurrent();
    setRunning(false);
    if (!contactListenerAdded) {
        auto contacts = engine::PhysicsContactListener::create();
        contacts->onContactBegin = [this](engine::PhysicsContact& contact) {
            return onContactBegin(contact);
        };
        addEventListener(contacts);
        contactListenerAdded = true;
    }
    miner_->show();
    miner_->enableSound();
    showMinerInfo();
    if (auto* main = mainScene()) main->_practiceTarget = level.target;
    map_.saveMapData(convertMap(level.layout));
    setGameInfo(level.target, level.swingSpeed, level.time);
    toast(targetText("%s : %d", level.target));
    stopAllActions();
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStartDelay), engine::CallFunc::create([this] { startGame(); })}));
    enable();
    setVisible(true);
}

void GameLayerPractice::hide(float) {
    if (!isVisible()) return;
    disable();
    stopAllActions();
    clear();
    resetData();
    miner_->hide();
    setVisible(false);
}

// Items last one match; coins, bombs and counters carry over, and all of it is stored now.
void GameLayerPractice::resetData() {
    MPlayer& practice = DataHolder::_practice;
    practice.strength = practice.clover = practice.solution = false;
    practice.score = 0;
    DataHolder::savePractice();
}

void GameLayerPractice::enable() {
    menu_->setEnabled(true);
}

void GameLayerPractice::disable() {
    menu_->setEnabled(false);
}

void GameLayerPractice::pause() {
    setRunning(false);
}

void GameLayerPractice::resume() {
    setRunning(true);
}

void GameLayerPractice::setRunning(bool on) {
    running = on;
    keys_->setEnabled(on);
}

void GameLayerPractice::showMinerInfo() {
    const MPlayer& practice = DataHolder::_practice;
    minerInfo_->pushData(practice);
    if (practice.strength)
        miner_->upgradeStrength();
    else
        miner_->resetStrength();
    showBombCount();
}

void GameLayerPractice::setGameInfo(int target, int swingFactor, int seconds) {
    roomInfo_->setRoom(targetText("%s: %d", target));
    roomInfo_->setGameTime(seconds);
    miner_->setRotationSpeed(swingFactor);
}

void GameLayerPractice::startGame() {
    setRunning(true);
    ended = false;
    toast(LanguageManager::getString("txt_start_game"));
    miner_->setState(Miner::State::SWING);
    miner_->onHookBack = [this] { onHookBack(); };
    roomInfo_->onTimeUp = [this] {
        if (!ended) checkTimeup();
    };
}

// --- input ---

void GameLayerPractice::onTouchEnded(const engine::Touch&) {
    shoot();
}

// The hook flies along its swing angle of the moment; where the player touched does not matter.
void GameLayerPractice::shoot() {
    if (running && miner_->isState(Miner::State::SWING)) miner_->setState(Miner::State::SHOOT);
}

void GameLayerPractice::onKeyBackReleased() {
    if (auto* main = mainScene(); main && main->isShowDialog()) return;
    requestPause();
}

void GameLayerPractice::requestPause() {
    if (!running) return;
    AudioManager::playSound(kButtonSound, 1.0f, false);
    askForDialog(DialogType::PracticePause);
    Natives::showIntertitialByChance();
}

// --- catching and scoring ---

std::string GameLayerPractice::getIdFromCollision(const std::string& nameA, const std::string& nameB) {
    return nameA == kFirstHookName ? nameB : nameA;
}

// Always answers "do not collide": bodies here only report contacts.
bool GameLayerPractice::onContactBegin(engine::PhysicsContact& contact) {
    if (!running) return false;
    const engine::PhysicsBody& a = *contact.getBodyA();
    const engine::PhysicsBody& b = *contact.getBodyB();
    const int object = physicsTag(PhysicsKind::Object), hook = physicsTag(PhysicsKind::FirstHook);
    if (!((a.getTag() == object && b.getTag() == hook) || (a.getTag() == hook && b.getTag() == object)))
        return false;
    if (!miner_->isState(Miner::State::SHOOT)) return false;
    Obj* touched = map_.getObject(getIdFromCollision(a.getName(), b.getName()));
    if (!touched || touched->isCatched()) return false;
    if (!miner_->checkCatched(touched->getWeight())) return false; // the hook holds something already
    if (isKind(touched->getType(), ObjType::TNT)) {
        // The TNT is not caught: the hook comes back empty, braked by the TNT's weight only.
        AudioManager::playSound(kExplodeSound, 1.0f, false);
        explodeIds = objIdsEffectByTNT(map_.getObjects(), *touched);
    } else {
        showSuggestBomb(*touched);
        caughtType = touched->getType();
        touched->setCatched();
    }
    miner_->setState(Miner::State::PULL);
    return false;
}

void GameLayerPractice::onHookBack() {
    if (!caughtType.empty()) {
        const std::string kind = caughtType;
        caughtType.clear();
        playerGotScore(kind);
        playerGotSpecial(kind);
    }
    if (!ended) checkOutofObjs(); // the last object of the map may have been waiting for this
}

int GameLayerPractice::getObjectValue(const std::string& kind) {
    const auto found = kind.size() == 1 ? findObjKind(kind.front()) : std::nullopt;
    if (!found) return 0;
    return DataHolder::_practice.solution ? found->solutionValue : found->practiceValue;
}

void GameLayerPractice::playerGotScore(const std::string& kind) {
    const int value = getObjectValue(kind);
    if (value == 0) return;
    AudioManager::playSound(kScoreSound, 1.0f, false);
    DataHolder::_practice.score += value;
    miner_->showGotScore(kind, value);
    minerInfo_->updateScore(DataHolder::_practice.score);
}

void GameLayerPractice::playerGotSpecial(const std::string& kind) {
    const auto found = kind.size() == 1 ? findObjKind(kind.front()) : std::nullopt;
    if (!found) return;
    MPlayer& practice = DataHolder::_practice;
    switch (found->type) {
    case ObjType::BAG_BOMB:
        practice.bomb += practice.clover ? kCloverBagBombs : kBagBombs;
        showBombCount();
        break;
    case ObjType::BAG_STRENGTH:
        practice.strength = true;
        miner_->upgradeStrength();
        break;
    case ObjType::BAG_CLOVER:
        practice.clover = true;
        break;
    case ObjType::BAG_SOLUTION:
        practice.solution = true;
        break;
    case ObjType::BAG_COINS:
        practice.coin += practice.clover ? kCloverBagCoins : kBagCoins;
        break;
    default:
        return; // not a bag
    }
    AudioManager::playSound(kSpecialSound, 1.0f, false);
    miner_->showOtherState(Miner::kHappyState);
    miner_->showGotSpecial(kind, 0);
}

// --- the frame step ---

void GameLayerPractice::update(float dt) {
    if (!running) return;
    roomInfo_->update(dt); // may end the match (time up): the steps below then find an empty map
    miner_->update(dt);
    if (miner_->isState(Miner::State::PULL)) hangNewCatches();
    if (!explodeIds.empty()) removeExploded();
    removeMarkedAndFollow();
}

void GameLayerPractice::hangNewCatches() {
    for (const auto& obj : map_.getObjects())
        if (obj->isCatched() && !obj->isPulled())
            obj->hangFromHook(float(miner_->getShotRotation()), miner_->getInitPos().y);
}

// Each id once, in blast order; the TNTs among them show their own blast. Ids name live objects that
// are neither caught nor marked (a blast never reaches those), so marking is enough to take them out.
void GameLayerPractice::removeExploded() {
    const auto& objects = map_.getObjects();
    for (const std::string& id : explodeIds) {
        const auto found =
            std::find_if(objects.begin(), objects.end(), [&id](const engine::RefPtr<Obj>& obj) {
                return obj->getId() == id && !obj->isMarked();
            });
        if (found == objects.end()) continue;
        if (isKind((*found)->getType(), ObjType::TNT)) createExplodeEffect(*this, (*found)->getPosition());
        (*found)->setMarked();
    }
    explodeIds.clear();
    map_.removeMarked();
    if (!ended) checkOutofObjs();
}

// Objects marked before this pass leave now; one that reaches the top during it leaves next frame.
void GameLayerPractice::removeMarkedAndFollow() {
    const std::size_t before = map_.getObjects().size();
    map_.removeMarked();
    if (map_.getObjects().size() != before && !ended) checkOutofObjs();
    for (const auto& obj : map_.getObjects())
        if (obj->isCatched() && !obj->isMarked()) obj->update(miner_->getHookPos());
}

Obj* GameLayerPractice::getObjCatched() const {
    for (const auto& obj : map_.getObjects())
        if (obj->isCatched()) return obj.get();
    return nullptr;
}

// --- the end ---

// An object taken off the map while the hook still carries it up (it reached the rest height a frame
// before the hook counts as back) is scored when the hook is back, and only then does the match end.
void GameLayerPractice::checkOutofObjs() {
    if (!map_.getObjects().empty() || !caughtType.empty()) return;
    endMatch();
}

void GameLayerPractice::checkTimeup() {
    endMatch();
}

// The dialog opens after this frame step, so it sees the final score.
void GameLayerPractice::endMatch() {
    askForDialog(DialogType::PracticeResult);
    clear();
}

// The score stays: it is reset when the screen is left.
void GameLayerPractice::clear() {
    setRunning(false);
    ended = true;
    map_.clear();
    explodeIds.clear();
    caughtType.clear();
    miner_->reset();
    roomInfo_->setGameTime(0);
}

// --- bombs ---

void GameLayerPractice::showBombCount() {
    bomb_.showCount(DataHolder::_practice.bomb);
}

void GameLayerPractice::showSuggestBomb(const Obj& object) {
    if (DataHolder::_practice.bomb < 1 || !object.isStone()) return;
    bomb_.playHint();
}

// The bomb flies to where the caught object is at the moment of the throw; the hook waits for it.
void GameLayerPractice::throwBomb() {
    Obj* target = getObjCatched();
    if (bombInFlight_ || DataHolder::_practice.bomb < 1 || !target || target->isMarked() ||
        !miner_->isPullingObject())
        return;
    AudioManager::playSound(kThrowBombSound, 1.0f, false);
    caughtType.clear();
    miner_->setFreeze(true);
    miner_->showOtherState(Miner::kThrowState);

    Bomb::throwAt(*this, kFieldDepth, miner_->getPosition(), target->getPosition(), kBombFlight,
                  [this, kept = engine::RefPtr<Obj>(target)] { bombLanded(kept); });

    --DataHolder::_practice.bomb;
    showBombCount();
    bomb_.button->setEnabled(false);
    bombInFlight_ = true;
}

// `target` is kept alive by the flight; once the match has been cleared it is off the map and
// discarded, and the bomb then just goes away.
void GameLayerPractice::bombLanded(const engine::RefPtr<Obj>& target) {
    bombInFlight_ = false;
    bomb_.button->setEnabled(true);
    if (map_.contains(target.get())) {
        createExplodeEffect(*this, target->getPosition());
        target->setKilled();
        target->setMarked();
        miner_->clearPullingObject();
        miner_->setFreeze(false);
    }
}
