/*
 * Marks itself done before calling the function, then returns all of dt as left over.
 */
#include "engine/actions/CallFunc.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    return make<CallFunc>(std::move(function));
}

float CallFunc::step(float dt) {
    if (isDone() || !getTarget()) return dt;
    setDone();
    if (function_) function_();
    return dt;
}

} // namespace engine
