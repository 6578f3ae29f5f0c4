#pragma once
// Unpitched and percussive hits of the sound generator: drums for the music loops and the
// knocks, clicks and metal tinks the effects are made of. Each call renders one hit, peaking
// near 1; the caller sets its level. The seed picks the noise, so a hit sounds the same each build.

#include "Samples.h"

#include <cstdint>

namespace soundgen {

Samples kick();
Samples snare(std::uint32_t seed);
// `open` lets the hat ring longer.
Samples hiHat(bool open, std::uint32_t seed);
Samples shaker(std::uint32_t seed);
// Hollow wooden knock tuned to `frequency` Hz.
Samples woodBlock(double frequency, std::uint32_t seed);
// A pick striking rock or an anvil: inharmonic metal partials over `frequency` Hz.
Samples metalTink(double frequency, double ring);
// Filtered noise burst: a band around `centre` Hz (Q `resonance`), struck and decaying with `tau` s.
Samples noiseHit(double centre, double resonance, double tau, std::uint32_t seed);

} // namespace soundgen
