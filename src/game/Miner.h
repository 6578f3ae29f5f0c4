#pragma once
// Miner: the player's figure at the top of the map and its hook — the swing, the shot, the reel-in —
// with the rope drawn between the rest point and the hook, and the little displays around the figure
// (emotion bubble, floating score, bag-item icon).
//
// The match layer owns the hook, the hook's second sprite and the rope (they are its children, drawn
// in its space) and hands them to the miner, which moves them. The layer steps the miner once a frame
// with update(dt); the miner has no scheduler of its own. Catching is decided by the layer's contact
// handler through checkCatched() and setState(PULL); the miner never looks at map objects.
//
// Speeds: the swing and the pull-sound timer follow the frame time; the flight (7 points) and the
// reel-in (pull strength - weight points) advance by a fixed amount per frame.
//
// Main thread only; onHookBack runs inside update().

#include "engine/scene/Label.h"
#include "engine/scene/SkeletonAnimation.h"
#include "engine/scene/Sprite.h"
#include "game/Hook.h"
#include "game/Rope.h"

#include <functional>
#include <string>

// A player's miner with its hook.
class Miner : public engine::Sprite {
public:
    enum class State { IDLE = 0, SWING = 1, WAIT = 2, SHOOT = 3, PULL = 4 };

    static constexpr float kNormalStrength = 10.0f;   // points per frame when reeling in nothing
    static constexpr float kStrongStrength = 12.0f;   // with the strength item
    static constexpr float kFlightSpeed = 7.0f;       // points per frame
    static constexpr int kDegreesPerSwingFactor = 75; // degrees per second for each swing factor
    static constexpr int kSwingTurnAngle = 79;        // degrees; the swing turns back beyond this
    static constexpr int kShotFallbackAngle = 75;     // a shot beyond the turn angle goes out at this
    static constexpr int kWidestAngle = 81;           // the widest a swing reaches, degrees
    static constexpr float kPullSoundPeriod = 1.0f;   // seconds between restarts of the pull sound
    static constexpr float kNotPulling = -1.0f;
    // The figure's one-off animations by the numbers showOtherState takes (the server sends them too).
    static constexpr int kThrowState = 5, kHappyState = 6;

    // The hook must stand at its rest point already: the miner takes the rest point from it.
    // `side` 0 puts the score and bag icon left of the figure and the bubble right; 1 mirrors that.
    static engine::RefPtr<Miner> create(const engine::RefPtr<Hook>& hook,
                                        const engine::RefPtr<engine::Sprite>& hookSprite,
                                        const engine::RefPtr<Rope>& rope, int side);

    // Runs each time the hook is back at rest, after the miner is swinging again. May be empty.
    std::function<void()> onHookBack;

    // The frame step, `dt` in seconds.
    void update(float dt) override;

    void setState(State state);
    bool isState(State state) const { return state_ == state; }
    State getState() const { return state_; }
    // Swing speed = 75 x factor degrees per second.
    void setRotationSpeed(int factor);
    int getRotationSpeed() const { return rotationSpeed_; }
    // The angle to shoot at; an angle past the turn angle is first replaced (and stored) as 75.
    int getShotRotation();
    // Stores the shot angle and turns the hook to it (an angle from the server, brought into the swing
    // range so the hook always comes back).
    void setShotRotation(int angle);
    int getAngle() const { return angle_; }
    engine::Vec2 getInitPos() const { return restPoint_; }
    engine::Vec2 getHookPos() const { return hookPoint_; }
    float getHookWidth() const { return hook_->getContentSize().width; } // design points

    // Takes the first object touched during a shot: true (and its weight kept) when the hook is empty.
    bool checkCatched(float weight);
    bool isPullingObject() const { return state_ == State::PULL && pulledWeight_ != 0.0f; }
    // The hook lets go of its object and comes back at full strength.
    void clearPullingObject() { pulledWeight_ = 0.0f; }
    float getPulledWeight() const { return pulledWeight_; }
    void upgradeStrength() { pullStrength_ = kStrongStrength; }
    void resetStrength() { pullStrength_ = kNormalStrength; }
    float getPullStrength() const { return pullStrength_; }

    void setFreeze(bool on) { freeze_ = on; }
    bool isFrozen() const { return freeze_; }
    void setLock(bool on) { lock_ = on; }
    bool isLock() const { return lock_; }
    // true: the player's own figure (monkey) shows; false: the competitor's (wolf).
    void setMySkin(bool mine);
    void enableSound() { soundEnabled_ = true; }
    float getPullSoundTimer() const { return pullSoundTimer_; }

    // Hook, hook sprite, rope and miner together.
    void show();
    void hide();
    // Moves the catch displays (the floating score and the bag-item icon) from the figure into a
    // holder on `layer` at `depth`, at the same place on screen, so that they are drawn over what lies
    // lower there (the score panels). They then follow show() and hide() with the figure.
    void liftCatchDisplays(engine::Node& layer, int depth);
    // Empties the hook and puts it back at rest; with `resetRotation` its drawing is straightened too
    // (the stored angle is kept).
    void resetHook(bool resetRotation);
    // Back to the start of a match: idle, unfrozen, unlocked, normal strength, hook at rest, silent.
    void reset();

    // kThrowState: the throw animation once; kHappyState: the happy one; other numbers nothing.
    void showOtherState(int kind);
    // Emotion picture n in the bubble for 3 seconds.
    void showEmotion(int n);
    // "+value" floating up from the figure, coloured by the object's kind letter.
    void showGotScore(const std::string& kind, int value);
    // The picture of the bag item just won (by bag letter) popping up for 2 seconds.
    void showGotSpecial(const std::string& kind, int n);

    engine::SkeletonAnimation& getMonkey() const { return *monkey_; }
    engine::SkeletonAnimation& getWolf() const { return *wolf_; }
    engine::Sprite& getBubble() const { return *bubble_; }
    engine::Sprite& getEmotion() const { return *emotion_; }
    engine::Sprite& getSpecialIcon() const { return *special_; }
    engine::Label& getScoreLabel() const { return *score_; }

    Miner() = default;

protected:
    ~Miner() override = default;

private:
    void initialize(const engine::RefPtr<Hook>& hook, const engine::RefPtr<engine::Sprite>& hookSprite,
                    const engine::RefPtr<Rope>& rope, int side);
    void addFigures();
    void addDisplays();
    void setShown(bool shown);
    engine::SkeletonAnimation& activeFigure() const { return mySkin_ ? *monkey_ : *wolf_; }
    // The animations the states set, found once per figure: a shot told by the server sets one.
    struct StateAnimations {
        const engine::SkeletonData::Animation* idle = nullptr;
        const engine::SkeletonData::Animation* pull = nullptr;
        const engine::SkeletonData::Animation* heavyPull = nullptr;
    };
    static StateAnimations findStateAnimations(const engine::SkeletonAnimation& figure);
    const StateAnimations& activeAnimations() const { return mySkin_ ? monkeyAnimations_ : wolfAnimations_; }
    void playSounds(State state);
    void swing(float dt);
    void fly();
    void reelIn(float dt);
    void hookBack();
    void moveHook();
    void turnHook(float degrees);
    bool isHeavyPull() const;

    engine::RefPtr<engine::SkeletonAnimation> monkey_;
    engine::RefPtr<engine::SkeletonAnimation> wolf_;
    StateAnimations monkeyAnimations_, wolfAnimations_; // inside the figures' data
    engine::RefPtr<Hook> hook_;
    engine::RefPtr<engine::Sprite> hookSprite_;
    engine::RefPtr<Rope> rope_;
    engine::RefPtr<engine::Sprite> bubble_;
    engine::RefPtr<engine::Sprite> emotion_;
    engine::RefPtr<engine::Sprite> special_;
    engine::RefPtr<engine::Label> score_;
    engine::RefPtr<engine::Node> catchDisplays_; // the holder once lifted (its layer keeps it too)

    engine::Vec2 restPoint_;
    engine::Vec2 hookPoint_;
    int angle_ = 0; // whole degrees, 0 straight down, positive turns the tip left
    float pullStrength_ = kNormalStrength;
    float pulledWeight_ = 0.0f; // 0 while the hook holds nothing
    int rotationSpeed_ = 0;     // degrees per second; the sign is the swing direction
    State state_ = State::IDLE;
    int side_ = 0;
    bool mySkin_ = true;
    bool lock_ = false;                  // a shot is in progress (online match)
    bool freeze_ = false;                // the frame step does nothing
    float pullSoundTimer_ = kNotPulling; // seconds since the pull sound (re)started
    bool soundEnabled_ = false;
    int throwSoundId_ = -1;
    int pullSoundId_ = -1;
};
