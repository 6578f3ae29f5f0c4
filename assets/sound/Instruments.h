#pragma once
// Pitched instruments of the sound generator. Each call renders one note, from its attack to the
// end of its ring, into a fresh buffer that the caller mixes where the note belongs.
//
// Frequencies are in Hz, times in seconds; every note peaks near 1 and the caller sets its level.

#include "Samples.h"

#include <cstdint>
#include <vector>

namespace soundgen {

// Plucked string (a noise burst circulating in a tuned, damped delay line): a warm guitar or
// kalimba tone. `ring` is the time for the note to fall by 60 dB; `brightness` 0..1 sets how much
// of the pick's high end it starts with.
Samples pluck(double frequency, double ring, double brightness, std::uint32_t seed);

// Struck wooden bar with a marimba's overtones: round, soft, short.
Samples mallet(double frequency, double ring);

// Two-operator FM bell; `ratio` is the modulator's frequency over the carrier's, `index` the
// depth of the modulation at the strike (it fades with the note).
Samples bell(double frequency, double ring, double ratio, double index);

// Slow, warm chord of detuned saws behind a low-pass, held for `held` seconds.
Samples pad(const std::vector<double>& frequencies, double held);

// Round bass note: sine and triangle with a touch of saw, plucked envelope.
Samples bass(double frequency, double held);

// Reedy lead for melodies and fanfares: pulse and saw through a low-pass, with delayed vibrato.
Samples lead(double frequency, double held);

} // namespace soundgen
