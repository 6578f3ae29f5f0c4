#pragma once
// Action: something that changes a node over time (a tween, a pause, a call, or a group of those).
//
// An action is run on one node at a time by the ActionManager (Node::runAction), which steps it once a
// frame by the frame's dt. Stepping returns the part of dt that was left when the action completed,
// so a sequence hands that time on to its next action within the same frame instead of losing it. A
// tween's last step lands exactly on its end value; a zero-duration action completes on its first step.
// The target is not owned here: the action manager keeps the node alive while its actions run.
// Actions do not pause with their node: a hidden node, or one taken out of the tree without cleanup,
// keeps running them; removal with cleanup stops them.
//
// Main thread only.

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every action: target, tag and completion.
class Action : public Ref {
public:
    // Tag of an action nobody tagged.
    static constexpr int kInvalidTag = -1;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isDone() const { return done_; }

    // Binds the action to `target` and captures its start values; restarts a finished action.
    virtual void startWithTarget(Node* target);
    // Advances by `dt` seconds. Returns the seconds of `dt` left over once the action has completed
    // (0 while it is still running).
    virtual float step(float dt) = 0;
    // Unbinds the action from its target; it does nothing more until started again.
    virtual void stop();

protected:
    ~Action() override = default;
    void setDone() { done_ = true; }

private:
    Node* target_ = nullptr; // not owned: the action manager keeps the target alive
    int tag_ = kInvalidTag;
    bool done_ = false;
};

// An action of known length, in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    ~FiniteTimeAction() override = default;
    void setDuration(float duration) { duration_ = duration; }

private:
    float duration_;
};

// A finite action whose effect is a function of its progress, 0 at the start and 1 at the end.
// Eases wrap tweens: they remap the progress and hand it on.
class Tween : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    // Applies the effect at `progress` (0 to 1; an ease may pass values outside while overshooting).
    // Exactly 1 must land on the end value.
    virtual void update(float progress) = 0;

protected:
    explicit Tween(float duration) : FiniteTimeAction(duration) {}
    ~Tween() override = default;

private:
    double elapsed_ = 0; // seconds; double so that sixty steps of 1/60 add up to one second
};

} // namespace engine
