#include "Oscillator.h"

#include "Samples.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Correction subtracted around a unit jump of a naive saw or square (phase t, increment dt).
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double squareAt(double phase, double dt) {
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase, dt);
    value -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
    return value;
}

} // namespace

float Oscillator::next(double frequency) {
    const double dt = frequency / kSampleRate;
    double value = 0;
    switch (wave_) {
    case Wave::Sine:
        value = std::sin(kTwoPi * phase_);
        break;
    case Wave::Saw:
        value = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        break;
    case Wave::Square:
        value = squareAt(phase_, dt);
        break;
    case Wave::Triangle:
        // Its harmonics fall off fast enough that the naive form does not alias audibly; the
        // quarter-cycle shift makes it start at zero and rise, like the sine.
        value = 1.0 - 4.0 * std::fabs(std::fmod(phase_ + 0.25, 1.0) - 0.5);
        break;
    }
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(value);
}

std::uint32_t Noise::step() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Noise::next() {
    return static_cast<float>(uniform() * 2.0 - 1.0);
}

double Noise::uniform() {
    return static_cast<double>(step()) / 4294967296.0;
}

double noteFrequency(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

} // namespace soundgen
