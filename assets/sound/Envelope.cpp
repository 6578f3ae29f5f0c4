/*
 * Computes envelope levels and pitch glides from the time alone, with no stored state, so they can
 * be evaluated at any time in any order.
 */
#include "Envelope.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

float heldLevel(const Adsr& env, double t) {
    // With an attack or decay of 0 its branch is never entered, so neither division meets a zero.
    if (t < env.attack) {
        return static_cast<float>(t / env.attack);
    }
    const double sinceAttack = t - env.attack;
    if (sinceAttack < env.decay) {
        return static_cast<float>(1.0 - (1.0 - env.sustain) * sinceAttack / env.decay);
    }
    return static_cast<float>(env.sustain);
}

} // namespace

float Adsr::at(double t, double held) const {
    if (t < 0) {
        return 0;
    }
    if (t < held) {
        return heldLevel(*this, t);
    }
    const double sinceRelease = t - held;
    if (sinceRelease >= release) {
        return 0;
    }
    // Release starts from the level reached at let-go: with a 0.1 s attack, a note held 0.05 s
    // fades from 0.5, not from full.
    return heldLevel(*this, held) * static_cast<float>(1.0 - sinceRelease / release);
}

float strike(double t, double attack, double tau) {
    if (t < 0) {
        return 0;
    }
    if (t < attack) {
        return static_cast<float>(t / attack);
    }
    return static_cast<float>(std::exp(-(t - attack) / tau));
}

double ramp(double t, double duration, double from, double to) {
    const double x = duration <= 0 ? 1.0 : std::clamp(t / duration, 0.0, 1.0);
    return from + (to - from) * x;
}

double glide(double t, double duration, double from, double to) {
    const double x = duration <= 0 ? 1.0 : std::clamp(t / duration, 0.0, 1.0);
    // Equal times multiply the pitch by equal ratios, which the ear hears as an even slide.
    return from * std::pow(to / from, x);
}

} // namespace soundgen
