/*
 * Builds the game's effects by layering short synthesised parts. A recipe usually allocates a
 * silent buffer of fixed length, renders hits, instrument notes or sweeps, and mixes them in at a
 * start time with a gain. Filters run over the whole buffer affect only what was mixed in before
 * them, so the order of steps shapes the sound. The random generators are local and seeded with
 * constants, so changing the number or order of draws changes the effect.
 */
#include "Effects.h"

#include "Drums.h"
#include "Envelope.h"
#include "Filter.h"
#include "Instruments.h"
#include "Oscillator.h"
#include "Sequencer.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

// A tone whose pitch glides from `from` to `to` Hz over `glideTime`, struck and decaying with
// time constant `tau`, `length` seconds long.
Samples sweptTone(Wave wave, double from, double to, double glideTime, double length, double tau) {
    // Equal `from` and `to` give a steady pitch, and a `glideTime` of 0 goes straight to `to`.
    Samples out = silence(length);
    Oscillator osc(wave);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        out[i] = osc.next(glide(t, glideTime, from, to)) * strike(t, 0.002, tau);
    }
    // The decay may not have reached silence when the tone is cut: ramp it down, or it clicks.
    fadeEdges(out, 0.0, std::min(0.015, length / 3.0));
    return out;
}

// Band-pass noise whose centre glides from `from` to `to` Hz; its level follows `level(t)`.
template <typename Level>
Samples sweptNoise(double from, double to, double length, double resonance, std::uint32_t seed, Level level) {
    Samples out = silence(length);
    Noise noise(seed);
    StateVariableFilter band(from, resonance);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        // Only the coefficients change here; the filter keeps its state from sample to sample,
        // which lets the sweep run without breaks.
        band.set(glide(t, length, from, to), resonance);
        out[i] = band.process(noise.next()).band * static_cast<float>(level(t));
    }
    // No fade is applied, so `level` itself has to start and end near zero where a click would be
    // heard.
    return out;
}

// Frequency in Hz of a note name such as "Bb3".
double freq(const char* name) {
    return noteFrequency(midiNote(name));
}

// A brass-like note whose filter opens and closes once, the "wah" of a muted horn.
Samples hornNote(double frequency, double held, double vibratoDepth) {
    // The buffer is `held` plus the 0.12 s release long.
    const Adsr env{0.03, 0.1, 0.85, 0.12};
    Samples out = silence(env.length(held));
    Oscillator saw(Wave::Saw);
    Oscillator square(Wave::Square, 0.3);
    Oscillator vibrato(Wave::Sine);
    StateVariableFilter mute(500.0, 2.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        // Vibrato in semitones, growing from nothing over 0.4 s. At full depth 0.45 the pitch
        // swings by a factor of 2^(0.45/12), about 1.026.
        const double wobble = ramp(t, 0.4, 0.0, vibratoDepth) * vibrato.next(5.0);
        const double f = frequency * std::pow(2.0, wobble / 12.0);
        // Half a sine over the held time: the cutoff goes from 350 Hz up to 1650 Hz at the middle
        // and back, then stays closed through the release. The 0.05 floor avoids dividing by zero
        // for a very short note.
        const double opening = std::sin(3.14159 * std::min(1.0, t / std::max(held, 0.05)));
        mute.set(350.0 + 1300.0 * opening, 2.0);
        out[i] = mute.process(saw.next(f) * 0.6f + square.next(f) * 0.4f).low * env.at(t, held);
    }
    return out;
}

} // namespace

// The falling sine is over in 60 ms and sits well under the knock, giving it a bright front.
Samples buttonClick() {
    Samples out = silence(0.11);
    mixInto(out, woodBlock(1150.0, 3), 0, 1.0f);
    mixInto(out, sweptTone(Wave::Sine, 2100.0, 1500.0, 0.02, 0.06, 0.012), 0, 0.35f);
    return out;
}

Samples itemSelect() {
    Samples out = silence(0.42);
    mixInto(out, bell(freq("E6"), 0.3, 2.0, 1.2), 0, 0.8f);
    // The second bell enters 70 ms later, a fifth higher, and ends at 0.41 s, just inside the
    // buffer.
    mixInto(out, bell(freq("B6"), 0.34, 2.0, 1.0), samplesFor(0.07), 0.9f);
    mixInto(out, mallet(freq("E5"), 0.2), 0, 0.4f);
    return out;
}

Samples explosion() {
    constexpr double kLength = 1.7; // s
    Samples out = silence(kLength);
    // The thump: a sine sinking from 95 to 28 Hz in half a second, then holding there as it
    // decays.
    mixInto(out, sweptTone(Wave::Sine, 95.0, 28.0, 0.5, kLength, 0.28), 0, 1.0f);

    Noise noise(41);
    StateVariableFilter rumble(5000.0, 0.6);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        // The low-pass closes from 5000 to 180 Hz over 1.2 s, so the blast starts as a harsh rush
        // and darkens into a rumble.
        rumble.set(glide(t, 1.2, 5000.0, 180.0), 0.6);
        out[i] += rumble.process(noise.next()).low * strike(t, 0.003, 0.36) * 1.3f;
    }
    // Debris: small stones landing at random through the first second.
    Noise scatter(97);
    for (int stone = 0; stone < 26; ++stone) {
        // Time is drawn first, then pitch. A draw of 0.5 puts the stone at 0.555 s with a level of
        // 0.35 * e^-1.11, about 0.12, so later stones are quieter.
        const double when = 0.08 + scatter.uniform() * 0.95;
        const double pitch = 900.0 + scatter.uniform() * 2200.0;
        const float level = static_cast<float>(0.35 * std::exp(-when / 0.5));
        // A separate seed for each stone keeps them from sharing one noise pattern.
        mixInto(out, noiseHit(pitch, 3.0, 0.006, 200 + stone), samplesFor(when), level);
    }
    // The layers can add up past 1. Clipping comes last so that it rounds off their sum, not one
    // layer.
    softClip(out, 1.6f);
    return out;
}

Samples failJingle() {
    Samples out = silence(1.75);
    const char* notes[] = {"Bb3", "A3", "Ab3"};
    for (int n = 0; n < 3; ++n) {
        // Notes start 0.3 s apart but last 0.36 s with their release, so each runs slightly into
        // the next.
        mixInto(out, hornNote(freq(notes[n]), 0.24, 0.0), samplesFor(0.3 * n), 0.8f);
    }
    // The long last note is the only one with vibrato; it ends at 1.72 s, inside the 1.75 s
    // buffer.
    mixInto(out, hornNote(freq("G3"), 0.7, 0.45), samplesFor(0.9), 0.9f);
    return out;
}

Samples winJingle() {
    Samples out = silence(2.0);
    const char* run[] = {"C5", "E5", "G5"};
    for (int n = 0; n < 3; ++n) {
        mixInto(out, lead(freq(run[n]), 0.1), samplesFor(0.12 * n), 0.7f);
    }
    // The run steps by 0.12 s, so 0.36 s is its fourth beat: the top note, the bell chord and the
    // noise splash all land there together.
    mixInto(out, lead(freq("C6"), 0.75), samplesFor(0.36), 0.75f);
    for (const char* tone : {"C5", "E5", "G5", "C6"}) {
        mixInto(out, bell(freq(tone), 1.4, 1.0, 0.9), samplesFor(0.36), 0.3f);
    }
    mixInto(out, noiseHit(7000.0, 0.5, 0.25, 5), samplesFor(0.36), 0.25f);
    Noise sparkle(8);
    for (int n = 0; n < 10; ++n) {
        const double when = 0.4 + 0.09 * n;
        // Rounds the draw down to a whole number of semitones above C7, so the sparkles stay on
        // notes: 0.5 gives 4 semitones, a factor of about 1.26.
        const double f = freq("C7") * std::pow(2.0, std::floor(sparkle.uniform() * 8.0) / 12.0);
        mixInto(out, bell(f, 0.25, 3.0, 0.6), samplesFor(when), 0.12f);
    }
    return out;
}

Samples scoreCoin() {
    Samples out = silence(0.5);
    // With no glide time these are plain steady square tones, B5 and then E6, the second starting
    // 5 ms before the first ends.
    Samples first = sweptTone(Wave::Square, freq("B5"), freq("B5"), 0.0, 0.08, 0.05);
    Samples second = sweptTone(Wave::Square, freq("E6"), freq("E6"), 0.0, 0.42, 0.12);
    OnePoleLowpass soften(4500.0);
    mixInto(out, first, 0, 0.6f);
    mixInto(out, second, samplesFor(0.075), 0.6f);
    // Softens the harsh square waves only; the bell is added after this loop and keeps its full
    // brightness.
    for (float& sample : out) {
        sample = soften.process(sample);
    }
    mixInto(out, bell(freq("E7"), 0.3, 1.0, 0.5), samplesFor(0.075), 0.15f);
    return out;
}

Samples specialSparkle() {
    Samples out = silence(0.95);
    const char* run[] = {"C6", "E6", "G6", "C7", "E7", "G7"};
    for (int n = 0; n < 6; ++n) {
        // Bells enter 45 ms apart and ring for 0.45 s, so the run blurs into a chord.
        mixInto(out, bell(freq(run[n]), 0.45, 3.0, 0.8), samplesFor(0.045 * n), 0.5f);
    }
    mixInto(out, mallet(freq("C5"), 0.5), 0, 0.5f);
    // The shimmer swells for 0.25 s and is mixed in at 0.05 s, so it peaks at 0.3 s, shortly after
    // the last bell starts at 0.225 s.
    Samples shimmer = sweptNoise(6000.0, 11000.0, 0.8, 2.0, 19,
                                 [](double t) { return t < 0.25 ? t / 0.25 : std::exp(-(t - 0.25) / 0.15); });
    mixInto(out, shimmer, samplesFor(0.05), 0.25f);
    return out;
}

// Two bells a fifth apart, 120 ms between them, with a mallet an octave below the first for body.
Samples alertDing() {
    Samples out = silence(0.6);
    mixInto(out, bell(freq("A5"), 0.45, 3.5, 0.8), 0, 0.8f);
    mixInto(out, bell(freq("E6"), 0.5, 3.5, 0.7), samplesFor(0.12), 0.8f);
    mixInto(out, mallet(freq("A4"), 0.3), 0, 0.35f);
    return out;
}

Samples messagePop() {
    Samples out = silence(0.32);
    mixInto(out, sweptTone(Wave::Sine, 450.0, 1100.0, 0.045, 0.12, 0.03), 0, 0.9f);
    // The second pop starts and ends higher than the first, so the pair rises as well as each pop.
    mixInto(out, sweptTone(Wave::Sine, 650.0, 1500.0, 0.04, 0.14, 0.035), samplesFor(0.1), 0.75f);
    mixInto(out, mallet(freq("E6"), 0.16), samplesFor(0.1), 0.2f);
    return out;
}

Samples reelPull() {
    // Exactly one second: the hook restarts this sound every second while it reels in, and the
    // ratchet's 16 clicks then keep an even beat across the restarts.
    constexpr int kClicks = 16;
    Samples out = silence(1.0);
    for (int c = 0; c < kClicks; ++c) {
        const double pitch = c % 2 == 0 ? 3100.0 : 2700.0;
        // The clicks fall 62.5 ms apart. Without the cast, integer division would put all of them
        // at 0.
        mixInto(out, noiseHit(pitch, 5.0, 0.004, 60 + c), samplesFor(c / static_cast<double>(kClicks)), 0.7f);
    }
    // The winch drum turning: a low, slowly wavering hum under the clicks.
    Oscillator drum(Wave::Saw);
    // 3 Hz and 72 Hz both complete whole cycles in one second, so the hum comes back to its
    // starting phase where the sound restarts. Other rates should stay whole numbers too.
    Oscillator waver(Wave::Sine);
    OnePoleLowpass muffle(260.0);
    for (float& sample : out) {
        const float level = 0.15f + 0.04f * waver.next(3.0);
        sample += muffle.process(drum.next(72.0)) * level;
    }
    // Both ends go to zero, so a restart does not click.
    fadeEdges(out, 0.004, 0.004);
    return out;
}

Samples purchaseSuccess() {
    Samples out = silence(1.25);
    Noise jingle(23);
    for (int coin = 0; coin < 9; ++coin) {
        // Coins are scattered over the first 0.28 s, overlapping the start of the chord at 0.25 s.
        const double when = jingle.uniform() * 0.28;
        mixInto(out, metalTink(2600.0 + jingle.uniform() * 1800.0, 0.25), samplesFor(when), 0.3f);
    }
    const char* chordTones[] = {"C6", "E6", "G6"};
    for (int n = 0; n < 3; ++n) {
        mixInto(out, bell(freq(chordTones[n]), 0.9, 1.0, 1.1), samplesFor(0.25 + 0.06 * n), 0.45f);
    }
    // Falls together with the last chord note: 0.25 + 0.06 * 2 = 0.37 s.
    mixInto(out, mallet(freq("C5"), 0.8), samplesFor(0.37), 0.5f);
    return out;
}

Samples purchaseFailed() {
    Samples out = silence(0.62);
    OnePoleLowpass dull(1300.0);
    Samples first = sweptTone(Wave::Square, 233.0, 233.0, 0.0, 0.2, 0.12);
    // The second tone is lower and sags from 185 to 180 Hz; it starts 20 ms after the first has
    // ended.
    Samples second = sweptTone(Wave::Square, 185.0, 180.0, 0.3, 0.36, 0.16);
    mixInto(out, first, 0, 0.7f);
    mixInto(out, second, samplesFor(0.22), 0.7f);
    for (float& sample : out) {
        sample = dull.process(sample);
    }
    return out;
}

Samples bombThrow() {
    constexpr double kLength = 0.8; // s
    // The noise is loudest at 0.28 s, while its centre has risen only to about 890 Hz; it goes on
    // rising as it fades. The hiss below starts at full strength, and the triangle tone falls
    // against the rise.
    Samples out = sweptNoise(500.0, 2600.0, kLength, 1.5, 31,
                             [](double t) { return t < 0.28 ? t / 0.28 : std::exp(-(t - 0.28) / 0.14); });
    Samples hiss =
        sweptNoise(7000.0, 8000.0, kLength, 0.8, 37, [](double t) { return 0.25 * std::exp(-t / 0.4); });
    mixInto(out, hiss, 0, 1.0f);
    mixInto(out, sweptTone(Wave::Triangle, 320.0, 140.0, 0.3, 0.4, 0.12), 0, 0.5f);
    return out;
}

Samples hookThrow() {
    constexpr double kLength = 1.2; // s
    Samples out = silence(kLength);
    mixInto(out, metalTink(2300.0, 0.5), 0, 0.55f);
    Samples rope =
        sweptNoise(3000.0, 700.0, kLength, 1.2, 43, [](double t) { return strike(t, 0.03, 0.45); });
    mixInto(out, rope, 0, 0.8f);
    // The spool spinning out: clicks that start fast and slow down as the rope pays out.
    double when = 0.02;
    for (int c = 0; when < kLength - 0.05; ++c) {
        // An attack of 0 makes strike a pure decay, so later clicks are quieter.
        const float level = 0.5f * strike(when, 0.0, 0.5);
        mixInto(out, noiseHit(3400.0, 6.0, 0.003, 120 + c), samplesFor(when), level);
        // The gap grows with the time already passed: clicks at 0.02, 0.051, then about 0.084 s.
        // Stopping 50 ms before the end leaves room for the last click, which is 23 ms long.
        when += 0.03 + 0.05 * when;
    }
    return out;
}

// The beep lasts 90 ms, so it is over before the wood block's buffer ends.
Samples clockTick() {
    Samples out = silence(0.16);
    mixInto(out, woodBlock(2000.0, 7), 0, 0.8f);
    mixInto(out, sweptTone(Wave::Sine, freq("A6"), freq("A6"), 0.0, 0.09, 0.03), 0, 0.45f);
    return out;
}

} // namespace soundgen
