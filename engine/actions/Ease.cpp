/*
 * Bends a tween's progress through a curve. The wrapper keeps the time: its inherited step calls
 * update, which hands the shaped progress straight to the inner tween's update. The inner tween's
 * own step is not used, but it must still be started and stopped to have a target.
 */
#include "engine/actions/Ease.h"

#include "engine/base/Math.h"

#include <cmath>

namespace engine {

namespace ease {

float quarticIn(float t) {
    return t * t * t * t;
}

float quarticOut(float t) {
    const float rest = 1.0f - t;
    return 1.0f - rest * rest * rest * rest;
}

float elasticOut(float t, float period) {
    // The ends are returned exactly, as the decay term is not quite zero at 1. A period of 0 or
    // less, which cannot be divided by, jumps to 1.
    if (t <= 0.0f || t >= 1.0f || period <= 0.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // The sine starts a quarter swing late so that the curve leaves 0 at t = 0.
    const float shift = period / 4.0f;
    // With period 0.3, t = 0.15 puts the sine at its peak: 2^-1.5 + 1, about 1.35.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period) + 1.0f;
}

} // namespace ease

EaseAction::EaseAction(const RefPtr<Tween>& inner) : Tween(inner ? inner->getDuration() : 0), inner_(inner) {}

void EaseAction::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseAction::stop() {
    if (inner_) inner_->stop();
    Tween::stop();
}

void EaseAction::update(float progress) {
    if (inner_) inner_->update(shape(progress));
}

RefPtr<EaseQuarticActionIn> EaseQuarticActionIn::create(const RefPtr<Tween>& inner) {
    return make<EaseQuarticActionIn>(inner);
}

RefPtr<EaseQuarticActionOut> EaseQuarticActionOut::create(const RefPtr<Tween>& inner) {
    return make<EaseQuarticActionOut>(inner);
}

RefPtr<EaseElasticOut> EaseElasticOut::create(const RefPtr<Tween>& inner, float period) {
    return make<EaseElasticOut>(inner, period);
}

} // namespace engine
