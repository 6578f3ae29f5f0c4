/*
 * Runs one-pole and state-variable filters one sample at a time. Setting a cutoff replaces
 * coefficients and leaves the state alone.
 */
#include "Filter.h"

#include "Samples.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kPi = 3.141592653589793;

// Keeps a cutoff safely under the Nyquist frequency.
double limitCutoff(double cutoff) {
    return std::clamp(cutoff, 10.0, kSampleRate * 0.45);
}

} // namespace

void OnePoleLowpass::setCutoff(double cutoff) {
    // The share of the gap to the input closed in each sample; it stays between 0 and 1, so the
    // output never overshoots.
    coefficient_ = static_cast<float>(1.0 - std::exp(-2.0 * kPi * limitCutoff(cutoff) / kSampleRate));
}

float OnePoleLowpass::process(float in) {
    state_ += coefficient_ * (in - state_);
    return state_;
}

void StateVariableFilter::set(double cutoff, double resonance) {
    const double g = std::tan(kPi * limitCutoff(cutoff) / kSampleRate);
    // The floor keeps a resonance of zero from dividing by zero.
    const double k = 1.0 / std::max(resonance, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    k_ = static_cast<float>(k);
    a1_ = static_cast<float>(a1);
    a2_ = static_cast<float>(g * a1);
    a3_ = static_cast<float>(g * g * a1);
}

StateVariableFilter::Output StateVariableFilter::process(float in) {
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both states advance only after v1 and v2 are worked out from the old ones.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
}

} // namespace soundgen
