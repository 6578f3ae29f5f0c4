#pragma once
// Eases: wrappers that reshape a tween's progress over the same duration.
//
// The curves are plain functions of progress t in [0, 1] with f(0) = 0 and f(1) = 1 exactly, so an
// eased tween still lands on its end value. The elastic curve overshoots 1 on the way (a move passes
// its end point and swings back); opacity clamps, positions and scales follow the overshoot.
//
// Main thread only.

#include "engine/actions/Action.h"

namespace engine {

// The curves themselves, exposed for tests and for code that eases by hand.
namespace ease {
float quarticIn(float t);  // t^4: starts slowly
float quarticOut(float t); // 1 - (1 - t)^4: ends slowly
// Decaying oscillation around 1; `period` is the length of one swing as a fraction of the duration.
float elasticOut(float t, float period);
} // namespace ease

// Base of the ease wrappers: runs the inner tween with reshaped progress.
class EaseAction : public Tween {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

protected:
    explicit EaseAction(const RefPtr<Tween>& inner);
    ~EaseAction() override = default;
    virtual float shape(float progress) const = 0;

private:
    RefPtr<Tween> inner_;
};

// Quartic ease-in: slow start, fast end.
class EaseQuarticActionIn : public EaseAction {
public:
    static RefPtr<EaseQuarticActionIn> create(const RefPtr<Tween>& inner);

private:
    using EaseAction::EaseAction;
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    float shape(float progress) const override { return ease::quarticIn(progress); }
};

// Quartic ease-out: fast start, slow end.
class EaseQuarticActionOut : public EaseAction {
public:
    static RefPtr<EaseQuarticActionOut> create(const RefPtr<Tween>& inner);

private:
    using EaseAction::EaseAction;
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    float shape(float progress) const override { return ease::quarticOut(progress); }
};

// Elastic ease-out: overshoots the end and settles on it.
class EaseElasticOut : public EaseAction {
public:
    static constexpr float kDefaultPeriod = 0.3f; // fraction of the duration

    static RefPtr<EaseElasticOut> create(const RefPtr<Tween>& inner, float period = kDefaultPeriod);

private:
    EaseElasticOut(const RefPtr<Tween>& inner, float period) : EaseAction(inner), period_(period) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    float shape(float progress) const override { return ease::elasticOut(progress, period_); }

    float period_;
};

} // namespace engine
