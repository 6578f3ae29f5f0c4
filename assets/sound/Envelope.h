#pragma once
// Amplitude envelopes for the sound generator, as pure functions of time in seconds.

namespace soundgen {

// Attack, decay, sustain, release: a note held for `held` seconds, then let go.
struct Adsr {
    double attack = 0.005; // s, from 0 to full
    double decay = 0.1;    // s, from full to the sustain level
    double sustain = 0.7;  // level while held, 0..1
    double release = 0.2;  // s, from the level at let-go to 0

    float at(double t, double held) const;
    // Seconds from the start to silence.
    double length(double held) const { return held + release; }
};

// A struck sound: a short linear attack, then exponential decay with time constant `tau` (s).
float strike(double t, double attack, double tau);

// Linear interpolation from `from` to `to` as t goes from 0 to `duration`, held after.
double ramp(double t, double duration, double from, double to);

// Exponential glide from `from` to `to` (both > 0) over `duration`, held after; for pitch sweeps.
double glide(double t, double duration, double from, double to);

} // namespace soundgen
