#pragma once
// CallFunc: an instant action that calls a function once, typically at the end of a sequence.
//
// The function runs on the main thread in the actions step. It may run or stop actions (its own
// included) and remove nodes from the tree: the action manager keeps what it steps alive until the
// pass is over.

#include "engine/actions/Action.h"

#include <functional>

namespace engine {

// Calls a function when stepped, then is done.
class CallFunc : public FiniteTimeAction {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);
    float step(float dt) override;

private:
    explicit CallFunc(std::function<void()> function) : FiniteTimeAction(0), function_(std::move(function)) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    std::function<void()> function_;
};

} // namespace engine
