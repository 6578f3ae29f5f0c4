/*
 * Basic operations on sample buffers, most of them changing the caller's buffer in place. Offset
 * removal and peak scaling each measure the whole buffer first and then apply one figure to every
 * sample, so they belong after mixing is complete. Empty buffers pass through unharmed.
 */
#include "Samples.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

// Rounds to the nearest sample, so a product that lands just under a whole number does not lose
// one. Negative times count as zero.
std::size_t samplesFor(double seconds) {
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

double secondsOf(std::size_t samples) {
    return static_cast<double>(samples) / kSampleRate;
}

Samples silence(double seconds) {
    return Samples(samplesFor(seconds), 0.0f);
}

void mixInto(Samples& into, const Samples& sound, std::size_t start, float gain) {
    // Without this check the unsigned subtraction below would wrap to a huge count.
    if (start >= into.size()) {
        return;
    }
    const std::size_t count = std::min(sound.size(), into.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
        into[start + i] += sound[i] * gain;
    }
}

void mixLooped(Samples& into, const Samples& sound, std::size_t start, float gain) {
    // Guards the remainder below against a zero divisor. A sound longer than the buffer goes round
    // more than once and adds to itself.
    if (into.empty()) {
        return;
    }
    std::size_t at = start % into.size();
    for (float sample : sound) {
        into[at] += sample * gain;
        if (++at == into.size()) {
            at = 0;
        }
    }
}

Levels measure(const Samples& samples) {
    Levels levels;
    levels.seconds = secondsOf(samples.size());
    if (samples.empty()) {
        return levels;
    }
    // Sums are kept in double because a music loop has over a million samples, enough for float
    // rounding to build up.
    double sum = 0;
    double squares = 0;
    for (float sample : samples) {
        levels.peak = std::max(levels.peak, std::fabs(sample));
        sum += sample;
        squares += static_cast<double>(sample) * sample;
    }
    const auto count = static_cast<double>(samples.size());
    levels.dcOffset = static_cast<float>(sum / count);
    levels.rms = static_cast<float>(std::sqrt(squares / count));
    return levels;
}

void removeDcOffset(Samples& samples) {
    const float offset = measure(samples).dcOffset;
    for (float& sample : samples) {
        sample -= offset;
    }
}

void normalisePeak(Samples& samples, float peak) {
    const float current = measure(samples).peak;
    // Silence has no peak to scale from, and dividing by it would spoil the buffer.
    if (current <= 0) {
        return;
    }
    const float scale = peak / current;
    for (float& sample : samples) {
        sample *= scale;
    }
}

// A four-sample fade-in multiplies by 0, 0.25, 0.5 and 0.75; the fade-out mirrors it, so the last
// sample is 0. Fades longer than half the sound overlap and multiply. A zero length skips its
// loop, and so the division.
void fadeEdges(Samples& samples, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t fadeIn = std::min(samplesFor(fadeInSeconds), samples.size());
    const std::size_t fadeOut = std::min(samplesFor(fadeOutSeconds), samples.size());
    for (std::size_t i = 0; i < fadeIn; ++i) {
        samples[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    }
    for (std::size_t i = 0; i < fadeOut; ++i) {
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
    }
}

// Dividing by tanh(drive) maps 1 to exactly 1. At drive 1.2 quiet samples grow about 1.44 times,
// and inputs beyond 1 can still reach about 1.2, so a caller needing an exact peak normalises
// afterwards. Drive must not be 0.
void softClip(Samples& samples, float drive) {
    const float norm = std::tanh(drive);
    for (float& sample : samples) {
        sample = std::tanh(sample * drive) / norm;
    }
}

} // namespace soundgen
