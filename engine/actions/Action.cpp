#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

namespace {
// Steps of 1/60 s summed in floating point fall a hair short of round durations; a tween that is
// this close to its end is complete rather than taking one more frame for the last microsecond.
constexpr double kCompletionSlack = 1e-6; // seconds
} // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
}

void Action::stop() {
    target_ = nullptr;
}

void Tween::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

float Tween::step(float dt) {
    if (isDone() || !getTarget()) return dt;
    elapsed_ += dt;
    const double duration = getDuration();
    if (elapsed_ + kCompletionSlack < duration) {
        update(static_cast<float>(elapsed_ / duration));
        return 0;
    }
    update(1.0f);
    setDone();
    return static_cast<float>(std::max(0.0, elapsed_ - duration));
}

} // namespace engine
