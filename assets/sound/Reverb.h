#pragma once
// A small cave-like reverb (parallel feedback combs into series all-passes) for the generator.
//
// For a music loop, the loop is run through twice and the second pass kept: the echoes of the
// loop's end then sound over its start, as they would when it plays round.

#include "Samples.h"

namespace soundgen {

// How much echo, how long, how dark.
struct ReverbSettings {
    double decay = 0.78;  // comb feedback, 0..1: longer tail when higher
    double damping = 0.4; // 0..1: how fast the tail loses its highs
    float wet = 0.2f;     // level of the echoes added to the dry sound
};

// Adds the echoes to `samples`. With `looped`, tails wrap to the start; otherwise the buffer is
// lengthened by `tailSeconds` so the echoes can fade out.
void addReverb(Samples& samples, const ReverbSettings& settings, bool looped, double tailSeconds = 0.0);

} // namespace soundgen
