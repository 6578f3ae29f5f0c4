#pragma once
// Summing frame times toward a period. Frame times are floats of 1/60 s, and sixty of them add up to
// a hair under one second in float arithmetic; a plain "gathered >= 1" would then wait a 61st frame
// and every one-second timer would run 1.6% slow. Periods count as reached within a millisecond.

// Whether `gathered` seconds make up `period` seconds.
constexpr bool hasReached(float gathered, float period) {
    constexpr float kToleranceSeconds = 0.001f;
    return gathered >= period - kToleranceSeconds;
}
