/*
 * Synthesises drum and percussion hits sample by sample. Each hit starts from a silent buffer,
 * shapes noise, an oscillator or summed sines with a fast-decaying level, and scales the result to
 * a peak of 1. A short fade then takes the tail to zero, since an exponential decay never quite
 * gets there. The snare builds on noiseHit and inherits its fade.
 */
#include "Drums.h"

#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

// A sine dropping from 140 to 46 Hz in 90 ms gives the thump; halfway, at 45 ms, it is at about 80
// Hz because the glide is exponential. A 3 ms noise burst adds the beater's snap.
Samples kick() {
    Samples out = silence(0.45);
    Oscillator body(Wave::Sine);
    Noise click(11);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        const float tone = body.next(glide(t, 0.09, 140.0, 46.0)) * strike(t, 0.002, 0.12);
        const float snap = click.next() * strike(t, 0.0005, 0.003) * 0.3f;
        out[i] = tone + snap;
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.02);
    return out;
}

Samples noiseHit(double centre, double resonance, double tau, std::uint32_t seed) {
    // Seven time constants bring the level down to e^-7, about a thousandth, before the cut; a
    // `tau` of 0.07 gives 0.492 s.
    Samples out = silence(tau * 7.0 + 0.002);
    Noise noise(seed);
    StateVariableFilter band(centre, resonance);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = band.process(noise.next()).band * strike(secondsOf(i), 0.001, tau);
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.005);
    return out;
}

Samples snare(std::uint32_t seed) {
    Samples out = noiseHit(2600.0, 0.7, 0.07, seed);
    Oscillator body(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        out[i] = out[i] * 0.7f + body.next(glide(t, 0.03, 240.0, 180.0)) * strike(t, 0.001, 0.045) * 0.6f;
    }
    // noiseHit was already at peak 1, but adding the body moves the peak, so it is scaled again.
    normalisePeak(out, 1.0f);
    return out;
}

Samples hiHat(bool open, std::uint32_t seed) {
    // The length follows the decay: 0.63 s open, 0.126 s closed.
    const double tau = open ? 0.09 : 0.018;
    Samples out = silence(tau * 7.0);
    Noise noise(seed);
    OnePoleHighpass airy(6500.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = airy.process(noise.next()) * strike(secondsOf(i), 0.0005, tau);
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.003);
    return out;
}

Samples shaker(std::uint32_t seed) {
    Samples out = silence(0.12);
    Noise noise(seed);
    StateVariableFilter band(5500.0, 1.2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        // A swell then a fall: beads rushing one way in the shell.
        const double level = t < 0.02 ? t / 0.02 : std::exp(-(t - 0.02) / 0.025);
        out[i] = band.process(noise.next()).band * static_cast<float>(level);
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.005);
    return out;
}

Samples woodBlock(double frequency, std::uint32_t seed) {
    Samples out = silence(0.16);
    Noise noise(seed);
    // The high resonance makes the knock: the burst is over in a few milliseconds and the filters
    // ring on at their own pitch. At 1150 Hz a Q of 18 rings with a time constant of about 5 ms.
    StateVariableFilter hollow(frequency, 18.0);
    StateVariableFilter overtone(frequency * 2.7, 12.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        const float excite = noise.next() * strike(t, 0.0002, 0.0012);
        out[i] = hollow.process(excite).band + overtone.process(excite).band * 0.35f;
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.01);
    return out;
}

Samples metalTink(double frequency, double ring) {
    // Free-bar modes: stiff metal overtones sit well above the harmonic series.
    constexpr double kRatios[] = {1.0, 2.756, 5.404, 8.933};
    constexpr double kLevels[] = {1.0, 0.55, 0.3, 0.15};
    Samples out = silence(ring);
    for (int p = 0; p < 4; ++p) {
        const double f = frequency * kRatios[p];
        // A partial this near half the sample rate is left out, as one above that half would fold
        // back as a false lower tone.
        if (f > kSampleRate * 0.45) {
            continue;
        }
        // 6.9 time constants are 60 dB, so the lowest partial fades over `ring` and higher ones
        // sooner: for 0.5 s, about 72 ms for the first and 21 ms for the last.
        const double tau = ring / 6.9 / (1.0 + p * 0.8);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = secondsOf(i);
            out[i] += static_cast<float>(kLevels[p] * std::sin(kTwoPi * f * t)) * strike(t, 0.0005, tau);
        }
    }
    normalisePeak(out, 1.0f);
    fadeEdges(out, 0.0, 0.01);
    return out;
}

} // namespace soundgen
