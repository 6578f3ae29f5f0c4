#pragma once
// Mono sample buffers for the sound generator: mixing, level and loudness checks.
//
// Every sound is built as floats at kSampleRate, nominally within ±1 (full scale), and only
// turned into MP3 at the end. Nothing here knows about instruments or files. Single-threaded.

#include <cstddef>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100; // Hz; every buffer is mono at this rate

using Samples = std::vector<float>;

// Level figures of one buffer, used to check a sound before it is written.
struct Levels {
    float peak = 0;     // largest |sample|, full scale = 1
    float dcOffset = 0; // mean sample value
    float rms = 0;      // root mean square over the whole buffer
    double seconds = 0;
};

std::size_t samplesFor(double seconds);
double secondsOf(std::size_t samples);

// A silent buffer of the given length.
Samples silence(double seconds);

// Adds `sound` times `gain` into `into` from sample `start`; what falls past the end is dropped.
void mixInto(Samples& into, const Samples& sound, std::size_t start, float gain = 1.0f);

// As mixInto, but what falls past the end wraps to the start: a note ringing over the loop point
// of a music loop is heard at the loop's start, so the loop has no seam.
void mixLooped(Samples& into, const Samples& sound, std::size_t start, float gain = 1.0f);

Levels measure(const Samples& samples);

// Subtracts the mean, so that no sound carries a DC offset into the encoder.
void removeDcOffset(Samples& samples);

// Scales the buffer so that its peak is `peak` (full scale = 1); a silent buffer stays silent.
void normalisePeak(Samples& samples, float peak);

// Short linear ramps at both ends, so a sound starts and stops without a click.
void fadeEdges(Samples& samples, double fadeInSeconds, double fadeOutSeconds);

// Soft saturation that keeps small signals linear and bends peaks under 1.
void softClip(Samples& samples, float drive);

} // namespace soundgen
