#pragma once
// Groups of actions: one after another (Sequence), all at once (Spawn), n times (Repeat), for ever
// (RepeatForever).
//
// Time left over when a member completes inside a frame goes on to the next member in the same frame,
// so a chain of short actions takes exactly the sum of their durations. Members start only when they
// are reached, taking their start values then. A member that stops its own group (a CallFunc calling
// Node::stopAllActions) ends the group at once; nothing after it runs.
//
// Main thread only.

#include "engine/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs its actions one after another.
class Sequence : public FiniteTimeAction {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::size_t current_ = 0;
};

// Runs its actions side by side; done when the longest is done.
class Spawn : public FiniteTimeAction {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

// Runs an action `times` times in a row, restarting it each time.
class Repeat : public FiniteTimeAction {
public:
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;

private:
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    RefPtr<FiniteTimeAction> action_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Runs an action again and again until stopped; it is never done.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(const RefPtr<FiniteTimeAction>& action);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;

private:
    explicit RepeatForever(const RefPtr<FiniteTimeAction>& action) : action_(action) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    RefPtr<FiniteTimeAction> action_;
};

} // namespace engine
