/*
 * Renders single notes by three methods: a plucked string as a noise-filled delay loop, struck
 * bars and bells from sines, and held notes from oscillators through a low-pass. Struck notes take
 * a `ring` time over which they fall by about 60 dB; held ones take `held` and run on through
 * their release. Apart from the bell, the notes are scaled to a peak of 1.
 */
#include "Instruments.h"

#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Fractional delay of a first-order all-pass, used to tune the plucked string exactly.
class FractionalDelay {
public:
    // A delay of 1 gives a coefficient of 0, a plain one-sample delay; 0.5 gives 1/3. The delay
    // must be above 0, or the feedback no longer dies away.
    explicit FractionalDelay(double delay) : c_(static_cast<float>((1.0 - delay) / (1.0 + delay))) {}
    float process(float in) {
        const float out = c_ * in + lastIn_ - c_ * lastOut_;
        lastIn_ = in;
        lastOut_ = out;
        return out;
    }

private:
    float c_;
    float lastIn_ = 0;
    float lastOut_ = 0;
};

// Sine partial of a struck bar: relative frequency, level and decay time as a share of the ring.
struct Partial {
    double ratio;
    double level;
    double decayShare;
};

Samples sumPartials(double frequency, double ring, const std::vector<Partial>& partials) {
    Samples out = silence(ring);
    for (const Partial& partial : partials) {
        const double f = frequency * partial.ratio;
        // Skips partials too near half the sample rate, which could alias.
        if (f > kSampleRate * 0.45) {
            continue;
        }
        const double tau = ring * partial.decayShare / 6.9; // 6.9 time constants = 60 dB
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = secondsOf(i);
            out[i] += static_cast<float>(partial.level * std::sin(kTwoPi * f * t)) * strike(t, 0.002, tau);
        }
    }
    return out;
}

} // namespace

Samples pluck(double frequency, double ring, double brightness, std::uint32_t seed) {
    // Round trip = whole delay samples + half a sample from the averaging + the all-pass's part.
    const double period = kSampleRate / frequency;
    // The pitch must be low enough to leave at least one whole sample, since the loop reads
    // line[0] at once.
    auto whole = static_cast<std::size_t>(std::floor(period - 0.5));
    double fraction = period - 0.5 - static_cast<double>(whole);
    // A fraction near 0 would push the all-pass coefficient close to 1, where it rings, so one
    // sample moves over to it. A period of 100.55 gives 100 and 0.05, which becomes 99 and 1.05;
    // the total is unchanged.
    if (fraction < 0.1 && whole > 2) {
        --whole;
        fraction += 1.0;
    }
    Samples line(whole);
    Noise noise(seed);
    OnePoleLowpass pick(400.0 + brightness * 8000.0);
    for (float& sample : line) {
        sample = pick.process(noise.next());
    }
    // The averaging in the loop passes a constant offset untouched, so it would linger under the
    // note.
    removeDcOffset(line);

    // Loss for one round trip. 200 Hz for 2 s makes 400 trips, and 0.001^(1/400) applied 400 times
    // leaves 0.001, or -60 dB.
    const auto loss = static_cast<float>(std::pow(0.001, 1.0 / (frequency * ring)));
    FractionalDelay tune(fraction);
    Samples out = silence(ring);
    float previous = 0;
    std::size_t at = 0;
    for (float& sample : out) {
        const float current = line[at];
        sample = current;
        // Averaging neighbours dulls high frequencies on each trip, so the string mellows as it
        // fades. The old value is read before this overwrites it.
        line[at] = tune.process(0.5f * (current + previous) * loss);
        previous = current;
        at = (at + 1) % line.size();
    }
    normalisePeak(out, 1.0f);
    // A pick is not an instant: a 1.5 ms start keeps the noise burst from clicking.
    fadeEdges(out, 0.0015, 0.01);
    return out;
}

Samples mallet(double frequency, double ring) {
    // The upper partials are weaker and die sooner, leaving a nearly pure tone after the strike.
    Samples out = sumPartials(frequency, ring, {{1.0, 1.0, 1.0}, {3.93, 0.22, 0.25}, {9.2, 0.06, 0.08}});
    normalisePeak(out, 1.0f);
    return out;
}

// Frequency modulation: one sine bends the phase of another. The result stays within 1 without
// scaling, as it is a sine times a level.
Samples bell(double frequency, double ring, double ratio, double index) {
    Samples out = silence(ring);
    const double tau = ring / 6.9;
    double carrier = 0;
    double modulator = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        // The modulation fades faster than the loudness, so a bright strike settles towards a
        // plain sine.
        const double depth = index * std::exp(-t / (tau * 0.6));
        out[i] = static_cast<float>(std::sin(kTwoPi * carrier + depth * std::sin(kTwoPi * modulator))) *
                 strike(t, 0.001, tau);
        // Phases are counted in cycles, hence kTwoPi in the sines above.
        carrier += frequency / kSampleRate;
        modulator += frequency * ratio / kSampleRate;
    }
    return out;
}

Samples pad(const std::vector<double>& frequencies, double held) {
    const Adsr env{0.45, 0.6, 0.8, 0.9};
    Samples out = silence(env.length(held));
    constexpr double kDetuneCents[] = {-7.0, 0.0, 6.0};
    int voice = 0;
    for (double frequency : frequencies) {
        for (double cents : kDetuneCents) {
            // Three slightly detuned saws for each frequency; the running count gives each its own
            // second argument, so they do not start alike.
            Oscillator saw(Wave::Saw, 0.37 * ++voice);
            const double f = frequency * std::pow(2.0, cents / 1200.0);
            for (float& sample : out) {
                sample += saw.next(f);
            }
        }
    }
    // One filter and one envelope shape the finished sum of voices, so the saws must all be added
    // first.
    StateVariableFilter warm(900.0, 0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = warm.process(out[i]).low * env.at(secondsOf(i), held);
    }
    normalisePeak(out, 1.0f);
    return out;
}

Samples bass(double frequency, double held) {
    const Adsr env{0.004, 0.25, 0.55, 0.08};
    Samples out = silence(env.length(held));
    Oscillator sine(Wave::Sine);
    Oscillator triangle(Wave::Triangle);
    Oscillator saw(Wave::Saw);
    // The low-pass takes the edge off the saw and triangle, leaving mostly the sine's weight.
    StateVariableFilter round(700.0, 0.9);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float raw =
            sine.next(frequency) * 0.7f + triangle.next(frequency) * 0.4f + saw.next(frequency) * 0.15f;
        out[i] = round.process(raw).low * env.at(secondsOf(i), held);
    }
    normalisePeak(out, 1.0f);
    return out;
}

Samples lead(double frequency, double held) {
    const Adsr env{0.02, 0.2, 0.75, 0.18};
    Samples out = silence(env.length(held));
    Oscillator pulse(Wave::Square);
    Oscillator saw(Wave::Saw, 0.5);
    Oscillator vibrato(Wave::Sine);
    StateVariableFilter reed(2400.0, 1.1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        const double depth = ramp(t, 0.35, 0.0, 0.25); // semitones, growing after the attack
        // At full depth the pitch swings by a factor of 2^(0.25/12), about 1.5 percent.
        const double f = frequency * std::pow(2.0, depth * vibrato.next(5.5) / 12.0);
        const float raw = pulse.next(f) * 0.5f + saw.next(f) * 0.5f;
        out[i] = reed.process(raw).low * env.at(t, held);
    }
    normalisePeak(out, 1.0f);
    return out;
}

} // namespace soundgen
