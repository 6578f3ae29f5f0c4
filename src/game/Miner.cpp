#include "game/Miner.h"

#include "common/game/MatchRules.h"
#include "common/game/ObjKinds.h"
#include "core/AudioManager.h"
#include "core/ResourceManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tweens.h"
#include "game/FrameClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kFieldTop = 1152.0f; // points; past this and the field's sides a flying hook turns back

constexpr const char* kThrowSound = "raw/so-throw-hook.mp3";
constexpr const char* kPullSound = "raw/so-pull-hook.mp3";

constexpr float kScoreFontSize = 50.0f;
constexpr int kScoreOutlineWidth = 2;
constexpr float kScoreWait = 1.0f;   // seconds before the score floats away
constexpr float kScoreFloat = 1.0f;  // seconds of floating up and fading
constexpr float kScoreRise = 50.0f;  // points
constexpr float kEmotionTime = 3.0f; // seconds
constexpr float kSpecialPop = 0.5f;  // seconds
constexpr float kSpecialPeriod = 0.3f;
constexpr float kSpecialStay = 2.0f; // seconds
constexpr float kEmotionScale = 0.6f;

// Placement around the figure, design points from the miner's position: {side 0, side 1}.
constexpr float kBubbleX[] = {15.0f, -140.0f};
constexpr float kBubbleY = 60.0f;
constexpr engine::Vec2 kEmotionInBubble{65.0f, 40.0f};
constexpr float kScoreX[] = {-170.0f, 80.0f};
constexpr float kSpecialX[] = {-160.0f, 85.0f};
constexpr float kDisplayY = 30.0f;
constexpr const char* kBubbleFrames[] = {"ic-chat-right", "ic-chat-left"};

// One row of the score colour table. The span only points at a kind array, so those arrays need
// static storage, as the ones below have.
struct ScoreColours {
    std::span<const ObjType> kinds;
    engine::Color3B text;
    engine::Color3B outline;
};
constexpr ObjType kGold[] = {ObjType::GOLD_BIG, ObjType::GOLD_MEDIUM, ObjType::GOLD_SMALL};
constexpr ObjType kStones[] = {ObjType::STONE_BIG, ObjType::STONE_SMALL};
constexpr ObjType kJewellery[] = {ObjType::JEWELRY};
constexpr ObjType kDiamond[] = {ObjType::DIAMOND};
constexpr ObjType kRemains[] = {ObjType::SKULL, ObjType::BONE};
constexpr ScoreColours kScoreColours[] = {
    {kGold, {255, 163, 2}, {157, 42, 0}},
    {kStones, {108, 143, 147}, {30, 57, 48}},
    {kJewellery, {83, 205, 42}, {7, 108, 42}},
    {kDiamond, {5, 164, 229}, {27, 39, 147}},
    {kRemains, {198, 197, 193}, {63, 35, 23}},
};

struct BagPicture {
    ObjType bag;
    const char* frame;
};
constexpr BagPicture kBagPictures[] = {
    {ObjType::BAG_BOMB, "b-bomb"},         {ObjType::BAG_CLOVER, "b-clover"},
    {ObjType::BAG_COINS, "b-coin"},        {ObjType::BAG_SOLUTION, "b-solution"},
    {ObjType::BAG_STRENGTH, "b-strength"},
};

// A kind as the one letter it is given by; nothing for any other text.
std::optional<ObjType> kindOf(const std::string& kind) {
    // The size is tested first so that front() is not called on an empty string. The cast works
    // because each ObjType value is the kind's letter itself.
    if (kind.size() != 1 || !findObjKind(kind.front())) return std::nullopt;
    return static_cast<ObjType>(kind.front());
}

// The figure starts hidden and standing on the miner's position by its bottom centre; setMySkin
// later shows one of the two.
engine::RefPtr<engine::SkeletonAnimation> makeFigure(const char* json, const char* atlas) {
    auto figure = engine::SkeletonAnimation::createWithJsonFile(json, atlas);
    figure->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    figure->setPosition(0, 0);
    figure->setVisible(false);
    figure->setAnimation(0, "idle", false);
    return figure;
}

engine::SpriteFrame* frameNamed(const std::string& name) {
    return ResourceManager::getInstance().getFrame(name);
}

int playEffect(const char* file) {
    return AudioManager::playSound(file, 1.0f, false);
}

} // namespace

engine::RefPtr<Miner> Miner::create(const engine::RefPtr<Hook>& hook,
                                    const engine::RefPtr<engine::Sprite>& hookSprite,
                                    const engine::RefPtr<Rope>& rope, int side) {
    auto miner = engine::make<Miner>();
    miner->initialize(hook, hookSprite, rope, side);
    return miner;
}

void Miner::initialize(const engine::RefPtr<Hook>& hook, const engine::RefPtr<engine::Sprite>& hookSprite,
                       const engine::RefPtr<Rope>& rope, int side) {
    hook_ = hook;
    hookSprite_ = hookSprite;
    rope_ = rope;
    // Any value but 1 counts as side 0, which keeps side_ a valid index into the two-element
    // placement tables.
    side_ = side == 1 ? 1 : 0;
    setSpriteFrame(frameNamed("chatbubble"));
    setOpacity(0); // only the children show

    // Both points are taken from the hook before moveHook() runs, because that call writes
    // hookPoint_ back to the hook and the claw sprite.
    restPoint_ = hook_->getPosition();
    hookPoint_ = restPoint_;
    // The two halves of the claw hang from the same point so that they turn together.
    hookSprite_->setAnchorPoint(hook_->getAnchorPoint());
    moveHook();
    turnHook(0);

    addFigures();
    addDisplays();
}

void Miner::addFigures() {
    monkey_ = makeFigure("drawable/skel/monkey.json", "drawable/skel/monkey.atlas");
    wolf_ = makeFigure("drawable/skel/wolf.json", "drawable/skel/wolf.atlas");
    if (side_ == 1) {
        monkey_->setFlippedX(true);
        wolf_->setFlippedX(true);
    }
    addChild(monkey_);
    addChild(wolf_);
    // Looked up by name once here, so that a state change only hands over a pointer. The pointers
    // lead into the figures' data, so the figures must live as long as they are used.
    monkeyAnimations_ = findStateAnimations(*monkey_);
    wolfAnimations_ = findStateAnimations(*wolf_);
}

Miner::StateAnimations Miner::findStateAnimations(const engine::SkeletonAnimation& figure) {
    return {figure.findAnimation("idle"), figure.findAnimation("pull"), figure.findAnimation("heavy pull")};
}

void Miner::addDisplays() {
    const engine::Vec2 bottomLeft(0.0f, 0.0f);
    bubble_ = engine::Sprite::createWithSpriteFrame(frameNamed(kBubbleFrames[side_]));
    bubble_->setAnchorPoint(bottomLeft);
    bubble_->setPosition(kBubbleX[side_], kBubbleY);
    bubble_->setVisible(false);
    addChild(bubble_);

    emotion_ = engine::Sprite::createWithSpriteFrame(frameNamed("emo-1"));
    emotion_->setPosition(kEmotionInBubble);
    emotion_->setScale(kEmotionScale);
    // As a child of the bubble, the emotion is placed relative to it and appears and disappears
    // with it.
    bubble_->addChild(emotion_);

    special_ = engine::Sprite::createWithSpriteFrame(frameNamed("bag"));
    special_->setAnchorPoint(bottomLeft);
    special_->setPosition(kSpecialX[side_], kDisplayY);
    special_->setVisible(false);
    addChild(special_);

    score_ = engine::Label::createWithTTF("???", ResourceManager::kFont, kScoreFontSize);
    score_->setColor(engine::Color3B::white());
    score_->setAnchorPoint(bottomLeft);
    score_->setPosition(kScoreX[side_], kDisplayY);
    score_->setVisible(false);
    addChild(score_);
}

// State table (events from outside unless marked "step"):
//   from     event                                         to
//   any      reset()                                       IDLE
//   IDLE     the match starts                              SWING
//   SWING    tap in practice                               SHOOT
//   SWING    tap online                                    WAIT (lock on)
//   WAIT     the server confirms the shot                  SHOOT (after setShotRotation)
//   SHOOT    step: the hook point leaves the field         PULL, empty
//   SHOOT    contact with an object that checkCatched took PULL
//   PULL     step: the hook point is above the rest point  SWING (lock off), then onHookBack
// Setting the current state again does nothing: no sound or animation restarts.
void Miner::setState(State state) {
    if (state == state_) return;
    state_ = state;
    // Sounds are chosen before the animation and only on a real change of state, so a repeated
    // PULL does not start a second pull sound.
    if (soundEnabled_) playSounds(state);
    engine::SkeletonAnimation& figure = activeFigure();
    const StateAnimations& animations = activeAnimations();
    switch (state) {
    case State::IDLE:
        figure.setAnimation(animations.idle, false);
        break;
    case State::SWING:
        figure.setAnimation(animations.idle, true);
        break;
    // The looping idle animation from the swing simply goes on while the shot waits for its
    // answer.
    case State::WAIT:
        break;
    case State::SHOOT:
        figure.setAnimation(animations.idle, false);
        break;
    case State::PULL:
        // The weight is read at this moment only, so checkCatched() has to store it before the
        // state becomes PULL; otherwise a big stone would get the light pull. A later change of
        // weight or strength does not switch the animation.
        figure.setAnimation(isHeavyPull() ? animations.heavyPull : animations.pull, true);
        break;
    }
}

void Miner::playSounds(State state) {
    if (state == State::SHOOT) throwSoundId_ = playEffect(kThrowSound);
    if (state == State::PULL) {
        // Moving the timer off kNotPulling is what lets reelIn() count the time and replay the
        // sound.
        pullSoundTimer_ = 0.0f;
        AudioManager::pauseSound(throwSoundId_, true);
        pullSoundId_ = playEffect(kPullSound);
    }
}

// Big stones, small stones, big and medium gold, without the strength item.
bool Miner::isHeavyPull() const {
    // At normal strength these weights leave a reel-in speed of 1, 1.5 or 2 points per frame. All
    // three values are exact in binary floating point, so comparing with == works as long as the
    // caller passes the same constants.
    return pullStrength_ == kNormalStrength &&
           (pulledWeight_ == 9.0f || pulledWeight_ == 8.5f || pulledWeight_ == 8.0f);
}

void Miner::update(float dt) {
    // Freezing holds the angle, the hook point and the pull-sound timer where they are, and the
    // state is kept, so the movement resumes from the same place.
    if (freeze_) return;
    switch (state_) {
    case State::SWING:
        swing(dt);
        break;
    case State::SHOOT:
        fly();
        break;
    case State::PULL:
        reelIn(dt);
        break;
    case State::IDLE:
    case State::WAIT:
        break;
    }
}

// The angle stays whole: at 150 degrees per second and 60 frames it moves 2 degrees a frame away from
// the vertical and 3 toward it, and turns on the frame after passing 79, peaking at 80 or 81.
void Miner::swing(float dt) {
    if (angle_ > kSwingTurnAngle || angle_ < -kSwingTurnAngle) rotationSpeed_ = -rotationSpeed_;
    // The cast cuts toward zero, which causes the uneven pace: with a step of 2.5, 10 becomes 12.5
    // and then 12, while -10 becomes -7.5 and then -7.
    angle_ = static_cast<int>(static_cast<float>(angle_) + static_cast<float>(rotationSpeed_) * dt);
    turnHook(static_cast<float>(angle_));
}

void Miner::fly() {
    // Tests the point reached in the previous frame, so the hook goes up to one step past the edge
    // before it turns back. A point exactly on the edge still counts as inside. No weight is
    // stored here, so the hook returns empty.
    if (hookPoint_.x < 0 || hookPoint_.x > kFieldWidth || hookPoint_.y < 0 || hookPoint_.y > kFieldTop) {
        setState(State::PULL);
        return;
    }
    const float r = static_cast<float>(angle_) * kRadiansPerDegree;
    // A positive angle leads left and down: at 30 degrees one frame takes 3.5 points off x and
    // about 6.1 off y. The reel-in uses the same angle with the signs reversed and so follows the
    // same line back.
    hookPoint_.x -= kFlightSpeed * std::sin(r);
    hookPoint_.y -= kFlightSpeed * std::cos(r);
    moveHook();
    rope_->draw(restPoint_, hookPoint_);
}

void Miner::reelIn(float dt) {
    if (soundEnabled_ && pullSoundTimer_ != kNotPulling) {
        pullSoundTimer_ += dt;
        // After each period the old playback is paused and a new one started under a new id, which
        // hookBack() needs in order to silence the latest one.
        if (hasReached(pullSoundTimer_, kPullSoundPeriod)) {
            AudioManager::pauseSound(pullSoundId_, true);
            pullSoundId_ = playEffect(kPullSound);
            pullSoundTimer_ = 0.0f;
        }
    }
    // Height alone decides the return, since the hook comes back along its own line. It may
    // overshoot first: an empty hook 4 points below rest at angle 0 moves to 6 above, and the next
    // frame hookBack() snaps it into place.
    if (hookPoint_.y > restPoint_.y) {
        hookBack();
        return;
    }
    // Worked out anew each frame, so a strength item or a released object takes effect at once.
    // Weight 9 gives 1 point per frame at normal strength and 3 with the item. The weight must
    // stay below the strength, or the hook would never rise.
    const float speed = pullStrength_ - pulledWeight_;
    const float r = static_cast<float>(angle_) * kRadiansPerDegree;
    hookPoint_.x += speed * std::sin(r);
    hookPoint_.y += speed * std::cos(r);
    moveHook();
    rope_->draw(restPoint_, hookPoint_);
}

void Miner::hookBack() {
    AudioManager::pauseSound(pullSoundId_, true);
    pullSoundTimer_ = kNotPulling;
    pulledWeight_ = 0.0f;
    hookPoint_ = restPoint_;
    moveHook();
    rope_->clear();
    setLock(false);
    // The state changes before the callback, so the listener finds the miner swinging, unlocked
    // and with weight 0, and a state it sets itself is not overwritten.
    setState(State::SWING);
    // A copy: the callback may replace itself.
    if (auto callback = onHookBack) callback();
}

void Miner::moveHook() {
    hook_->setPosition(hookPoint_);
    hookSprite_->setPosition(hookPoint_);
}

void Miner::turnHook(float degrees) {
    hook_->setRotation(degrees);
    hookSprite_->setRotation(degrees);
}

// The sign of the factor sets the starting direction: 2 gives 150 degrees per second toward
// positive angles, -2 the same speed the other way, and 0 holds the hook still.
void Miner::setRotationSpeed(int factor) {
    rotationSpeed_ = kDegreesPerSwingFactor * factor;
}

int Miner::getShotRotation() {
    // The swing can stand at 80 or 81 when the shot is asked for; 80 becomes 75 and -81 becomes
    // -75, while 79 is kept. Only the stored angle changes here, and the sprites are not turned.
    if (angle_ > kSwingTurnAngle) angle_ = kShotFallbackAngle;
    if (angle_ < -kSwingTurnAngle) angle_ = -kShotFallbackAngle;
    return angle_;
}

// An angle of 100 becomes 81, where the cosine is still about 0.16, so an empty hook at normal
// strength climbs about 1.6 points per frame.
void Miner::setShotRotation(int angle) {
    // Past 90 degrees the reel-in would lead away from the rest point and the hook would never return.
    angle_ = std::clamp(angle, -kWidestAngle, kWidestAngle);
    turnHook(static_cast<float>(angle_));
}

bool Miner::checkCatched(float weight) {
    // Weight 0 means an empty hook, so an object needs a nonzero weight to block later contacts.
    // The state is neither tested nor changed here: the caller must check that a shot is flying
    // and then set PULL.
    if (pulledWeight_ != 0.0f) return false;
    pulledWeight_ = weight;
    return true;
}

// Also decides which figure later animations go to. The other figure keeps the animation it had,
// so the skin should be chosen before the states start to change.
void Miner::setMySkin(bool mine) {
    mySkin_ = mine;
    monkey_->setVisible(mine);
    wolf_->setVisible(!mine);
}

void Miner::show() {
    setShown(true);
}

void Miner::hide() {
    setShown(false);
}

void Miner::setShown(bool shown) {
    for (engine::Node* node :
         {static_cast<engine::Node*>(hook_.get()), static_cast<engine::Node*>(hookSprite_.get()),
          static_cast<engine::Node*>(rope_.get()), static_cast<engine::Node*>(this), catchDisplays_.get()})
        if (node) node->setVisible(shown);
}

void Miner::liftCatchDisplays(engine::Node& layer, int depth) {
    if (catchDisplays_) return;
    catchDisplays_ = engine::Node::create();
    // The holder's origin is where the figure's own origin (its bottom left) lies in the layer.
    catchDisplays_->setPosition(layer.convertToNodeSpace(convertToWorldSpace(engine::Vec2())));
    for (engine::Node* display : {static_cast<engine::Node*>(special_.get()), static_cast<engine::Node*>(score_.get())}) {
        removeChild(display);
        catchDisplays_->addChild(display);
    }
    layer.addChild(catchDisplays_, depth);
}

void Miner::resetHook(bool resetRotation) {
    pulledWeight_ = 0.0f;
    hookPoint_ = restPoint_;
    moveHook();
    // Only the sprites are straightened. angle_ stays, so the next swing step continues from the
    // stored angle and turns them back to it.
    if (resetRotation) turnHook(0);
    rope_->clear();
}

// The swing speed, stored angle, skin and onHookBack survive a reset. Sound stays off until
// enableSound() is called again.
void Miner::reset() {
    setState(State::IDLE);
    setFreeze(false);
    setLock(false);
    resetStrength();
    resetHook(true);
    soundEnabled_ = false;
}

void Miner::showOtherState(int kind) {
    // Replaces the running animation without changing the state, so the state's own animation
    // comes back only with the next change to a different state.
    if (kind == kThrowState) activeFigure().setAnimation(0, "throw", false);
    if (kind == kHappyState) activeFigure().setAnimation(0, "happy", false);
}

void Miner::showEmotion(int n) {
    // Drops the hide still pending from an earlier emotion. With one shown at 0 seconds and
    // another at 2, the bubble closes at 5 instead of 3.
    bubble_->stopAllActions();
    bubble_->setVisible(true);
    // Sixteen bytes hold the longest 32-bit result: 4 characters of prefix, 11 for -2147483648 and
    // the closing zero.
    char frame[16];
    std::snprintf(frame, sizeof frame, "emo-%d", n);
    // An emotion number without a picture keeps the last one rather than showing an empty bubble.
    if (engine::SpriteFrame* picture = frameNamed(frame)) emotion_->setSpriteFrame(picture);
    engine::Sprite* bubble = bubble_.get(); // kept alive by its running action
    bubble_->runAction(
        engine::Sequence::create({engine::DelayTime::create(kEmotionTime),
                                  engine::CallFunc::create([bubble] { bubble->setVisible(false); })}));
}

void Miner::showGotScore(const std::string& kind, int value) {
    score_->stopAllActions();
    // A score still floating is cut off by the new one, so the position and opacity it had reached
    // are put back to their starting values.
    score_->setPosition(kScoreX[side_], kDisplayY);
    score_->setOpacity(255);
    score_->setVisible(true);
    const std::optional<ObjType> type = kindOf(kind);
    // A kind found in no row, or a text that is not a kind, leaves the label in the colours of the
    // previous score.
    for (const ScoreColours& colours : kScoreColours) {
        if (!type || std::find(colours.kinds.begin(), colours.kinds.end(), *type) == colours.kinds.end())
            continue;
        score_->setTextColor(engine::Color4B(colours.text, 255));
        score_->enableOutline(engine::Color4B(colours.outline, 255), kScoreOutlineWidth);
    }
    score_->setString("+" + std::to_string(value));
    engine::Label* label = score_.get(); // kept alive by its running action
    score_->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kScoreWait),
         engine::Spawn::create({engine::MoveBy::create(kScoreFloat, engine::Vec2(0, kScoreRise)),
                                engine::FadeOut::create(kScoreFloat)}),
         engine::CallFunc::create([label] { label->setVisible(false); })}));
}

void Miner::showGotSpecial(const std::string& kind, int) {
    special_->stopAllActions();
    special_->setVisible(true);
    const std::optional<ObjType> type = kindOf(kind);
    // An empty type equals no bag, so an unknown kind pops up with the picture already set.
    for (const BagPicture& picture : kBagPictures)
        if (type == picture.bag) special_->setSpriteFrame(frameNamed(picture.frame));
    // Starts the pop from nothing, also when an earlier one was cut off halfway. The icon is
    // hidden 2.5 seconds later: 0.5 growing and 2 standing.
    special_->setScale(0.0f);
    engine::Sprite* icon = special_.get(); // kept alive by its running action
    special_->runAction(engine::Sequence::create(
        {engine::EaseElasticOut::create(engine::ScaleTo::create(kSpecialPop, 1.0f), kSpecialPeriod),
         engine::DelayTime::create(kSpecialStay),
         engine::CallFunc::create([icon] { icon->setVisible(false); })}));
}
