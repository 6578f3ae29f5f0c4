/*
 * Drives one node property per tween by blending between a start and an end. The start is stored
 * in startWithTarget, which therefore has to run before update. Each update works from that stored
 * start and not from the node's present value, so rounding does not build up from frame to frame.
 */
#include "engine/actions/Tweens.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// At exactly 1 the end value itself comes back, because from + (to - from) can round to a
// neighbouring float. Progress is not clamped: 0 to 100 at 1.1 gives 110.
float lerp(float from, float to, float progress) {
    return progress == 1.0f ? to : from + (to - from) * progress;
}

Vec2 lerp(Vec2 from, Vec2 to, float progress) {
    return {lerp(from.x, to.x, progress), lerp(from.y, to.y, progress)};
}

} // namespace

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return make<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    getTarget()->setPosition(lerp(start_, end_, progress));
}

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 offset) {
    return make<MoveBy>(duration, offset);
}

void MoveBy::startWithTarget(Node* target) {
    // The end is worked out anew at every start, so running the action again moves on: offset (5,
    // 0) from (10, 0) ends at (15, 0), and a second start from there ends at (20, 0).
    setEnd(target->getPosition() + offset_);
    MoveTo::startWithTarget(target);
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return make<ScaleTo>(duration, Vec2(scale, scale));
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return make<ScaleTo>(duration, Vec2(scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = {target->getScaleX(), target->getScaleY()};
}

void ScaleTo::update(float progress) {
    const Vec2 scale = lerp(start_, end_, progress);
    getTarget()->setScaleX(scale.x);
    getTarget()->setScaleY(scale.y);
}

RefPtr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
    return make<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    // An elastic ease may overshoot past either end; opacity stays within a byte.
    const float value = std::clamp(lerp(start_, end_, progress), 0.0f, 255.0f);
    // Rounded first, since the cast alone would cut the fraction: 0 to 255 at progress 0.5 is
    // 127.5 and gives 128.
    getTarget()->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    return make<FadeIn>(duration);
}

RefPtr<FadeOut> FadeOut::create(float duration) {
    return make<FadeOut>(duration);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return make<RotateBy>(duration, degrees);
}

void RotateBy::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float progress) {
    // The angle is passed on unwrapped: from 90, a delta of 720 goes through 450 half way and ends
    // at 810.
    getTarget()->setRotation(start_ + delta_ * progress);
}

RefPtr<DelayTime> DelayTime::create(float duration) {
    return make<DelayTime>(duration);
}

} // namespace engine
