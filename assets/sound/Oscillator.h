#pragma once
// Band-limited oscillators and a seeded noise source for the sound generator.
//
// An oscillator keeps only its phase, so the frequency may change every sample (sweeps, vibrato).
// Saw and square use a polynomial correction at each jump so high notes do not alias harshly.
// The noise is a fixed-seed xorshift: the same seed gives the same bytes on every build.

#include <cstdint>

namespace soundgen {

enum class Wave { Sine, Triangle, Saw, Square };

// One periodic waveform, advanced one sample at a time.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}

    // The next sample (±1) at `frequency` Hz.
    float next(double frequency);

private:
    Wave wave_;
    double phase_; // in cycles, 0 ≤ phase < 1
};

// White noise in ±1 from a 32-bit xorshift generator.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}

    float next();
    // A uniform value in [0, 1), for random choices inside a recipe.
    double uniform();

private:
    std::uint32_t step();
    std::uint32_t state_;
};

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
double noteFrequency(double midiNote);

} // namespace soundgen
