/*
 * Groups drive their members directly: starting a group binds members to its target, stepping it
 * passes dt down, and stopping it stops the bound ones. The time a member returns is what lets a
 * group go on within one frame. Since a member's callback may stop the group, each step checks its
 * own target again after every member step, before touching any more state.
 */
#include "engine/actions/Composites.h"

#include <algorithm>

namespace engine {

namespace {

// Dropping nulls here lets the Sequence and Spawn loops dereference every member unchecked.
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> actions) {
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& action) { return !action; });
    return actions;
}

void stopIfBound(Action& action) {
    if (action.getTarget()) action.stop();
}

} // namespace

// --- Sequence ---

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return make<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(0), actions_(withoutNulls(std::move(actions))) {
    float total = 0;
    for (const auto& action : actions_)
        total += action->getDuration();
    // The base is constructed before actions_ is filled, so it starts with 0 and gets the real sum
    // here.
    setDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    if (!actions_.empty()) actions_.front()->startWithTarget(target);
}

// Two members of 0.3 s and 0.5 s stepped by 0.4: the first completes and returns about 0.1, and
// the second starts and advances by that in the same call. An empty sequence completes at once and
// returns all of dt.
float Sequence::step(float dt) {
    if (isDone() || !getTarget()) return dt;
    float remaining = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction& action = *actions_[current_];
        remaining = action.step(remaining);
        if (!getTarget()) return 0; // a member stopped the sequence
        if (!action.isDone()) return 0;
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(getTarget());
    }
    setDone();
    return remaining;
}

void Sequence::stop() {
    // Only the current member can be running. After the last one completes, current_ equals the
    // size and there is none to stop.
    if (current_ < actions_.size()) stopIfBound(*actions_[current_]);
    Action::stop();
}

// --- Spawn ---

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return make<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(0), actions_(withoutNulls(std::move(actions))) {
    float longest = 0;
    for (const auto& action : actions_)
        longest = std::max(longest, action->getDuration());
    setDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (const auto& action : actions_)
        action->startWithTarget(target);
}

// Each unfinished member gets the full dt, not what another left over. If two have 0.1 s and 0.3 s
// to go and dt is 0.5, they return 0.4 and 0.2, and the spawn returns 0.2.
float Spawn::step(float dt) {
    if (isDone() || !getTarget()) return dt;
    bool allDone = true;
    float leftover = dt; // the member that completes last leaves the least time over
    for (const auto& action : actions_) {
        if (action->isDone()) continue;
        const float rest = action->step(dt);
        if (!getTarget()) return 0; // a member stopped the spawn
        if (action->isDone()) {
            leftover = std::min(leftover, rest);
        } else {
            allDone = false;
        }
    }
    if (!allDone) return 0;
    setDone();
    return leftover;
}

void Spawn::stop() {
    for (const auto& action : actions_)
        stopIfBound(*action);
    Action::stop();
}

// --- Repeat ---

RefPtr<Repeat> Repeat::create(const RefPtr<FiniteTimeAction>& action, unsigned times) {
    return make<Repeat>(action, times);
}

// A null action forces times_ to 0, so step never dereferences it and completes on its first call.
Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : FiniteTimeAction(action ? action->getDuration() * static_cast<float>(times) : 0), action_(action),
      times_(action ? times : 0) {}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    completed_ = 0;
    if (action_) action_->startWithTarget(target);
}

float Repeat::step(float dt) {
    if (isDone() || !getTarget()) return dt;
    float remaining = dt;
    // A 0.2 s action repeated three times and stepped by 0.5 finishes two rounds, leaving 0.3 and
    // then 0.1; the third round takes that 0.1 and is still running.
    while (completed_ < times_) {
        remaining = action_->step(remaining);
        if (!getTarget()) return 0; // the repeated action stopped us
        if (!action_->isDone()) return 0;
        if (++completed_ < times_) action_->startWithTarget(getTarget());
    }
    setDone();
    return remaining;
}

void Repeat::stop() {
    if (action_) stopIfBound(*action_);
    Action::stop();
}

// --- RepeatForever ---

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<FiniteTimeAction>& action) {
    return make<RepeatForever>(action);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (action_) action_->startWithTarget(target);
}

// Never calls setDone, so the action manager keeps it until something stops it. With a null action
// it idles, taking all of dt.
float RepeatForever::step(float dt) {
    if (!action_ || !getTarget()) return 0;
    float remaining = dt;
    for (;;) {
        const float before = remaining;
        remaining = action_->step(remaining);
        if (!getTarget()) return 0; // the repeated action stopped us
        if (!action_->isDone()) return 0;
        // Restarted before the loop may exit, so the next frame finds a fresh round even when this
        // one ended exactly on the frame boundary.
        action_->startWithTarget(getTarget());
        // An action that took no time (a bare CallFunc) runs once a frame, not in an endless loop.
        if (remaining <= 0 || remaining >= before) return 0;
    }
}

void RepeatForever::stop() {
    if (action_) stopIfBound(*action_);
    Action::stop();
}

} // namespace engine
