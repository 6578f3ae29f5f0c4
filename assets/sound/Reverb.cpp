/*
 * Builds an echo signal and adds it to the dry sound. Each input sample goes through four combs
 * side by side, whose sum then passes through two all-passes in turn. The filters are created
 * afresh for each run and carry their state from sample to sample, so samples must be fed in order
 * and one call cannot leak into the next.
 */
#include "Reverb.h"

#include <array>

namespace soundgen {

namespace {

// Delay lengths in samples at 44.1 kHz, mutually prime so the echoes do not pile up on one pitch.
constexpr std::array<std::size_t, 4> kCombLengths = {1557, 1617, 1491, 1422};
constexpr std::array<std::size_t, 2> kAllPassLengths = {556, 341};
constexpr float kAllPassFeedback = 0.5f;

// Feedback delay with a low-pass in the loop: one strand of the tail.
class Comb {
public:
    Comb(std::size_t length, float feedback, float damping)
        : line_(length, 0.0f), feedback_(feedback), damping_(damping) {}
    // Reads the slot before overwriting it, which delays the input by the full line length.
    // Feedback must stay below 1 for the tail to die away: at 0.8 a low tone needs about 31 trips
    // to fall by 60 dB, or 1.1 s in the 1557-sample line. Damping 0 leaves the highs alone, while
    // 1 blocks the feedback and leaves a single echo.
    float process(float in) {
        const float out = line_[at_];
        filtered_ = out * (1.0f - damping_) + filtered_ * damping_;
        line_[at_] = in + filtered_ * feedback_;
        at_ = (at_ + 1) % line_.size();
        return out;
    }

private:
    Samples line_;
    std::size_t at_ = 0;
    float feedback_;
    float damping_;
    float filtered_ = 0;
};

// Smears each echo into many without colouring the sound.
class AllPass {
public:
    explicit AllPass(std::size_t length) : line_(length, 0.0f) {}
    // A lone sample of 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, one line length
    // apart.
    float process(float in) {
        const float delayed = line_[at_];
        const float out = delayed - in;
        line_[at_] = in + delayed * kAllPassFeedback;
        at_ = (at_ + 1) % line_.size();
        return out;
    }

private:
    Samples line_;
    std::size_t at_ = 0;
};

// The echoes alone for `dry`.
Samples echoes(const Samples& dry, const ReverbSettings& settings) {
    std::vector<Comb> combs;
    for (std::size_t length : kCombLengths) {
        combs.emplace_back(length, static_cast<float>(settings.decay), static_cast<float>(settings.damping));
    }
    std::vector<AllPass> allPasses;
    for (std::size_t length : kAllPassLengths) {
        allPasses.emplace_back(length);
    }
    Samples wet(dry.size());
    for (std::size_t i = 0; i < dry.size(); ++i) {
        float sum = 0;
        for (Comb& comb : combs) {
            // A quarter to each of the four combs keeps their sum near the level of the input.
            sum += comb.process(dry[i] * 0.25f);
        }
        for (AllPass& pass : allPasses) {
            sum = pass.process(sum);
        }
        wet[i] = sum;
    }
    return wet;
}

} // namespace

void addReverb(Samples& samples, const ReverbSettings& settings, bool looped, double tailSeconds) {
    if (looped) {
        Samples twice = samples;
        twice.insert(twice.end(), samples.begin(), samples.end());
        // The first pass only fills the delay lines; the second starts with the loop's ending
        // still ringing in them. The length stays as it was and tailSeconds is not used.
        const Samples wet = echoes(twice, settings);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] += wet[samples.size() + i] * settings.wet;
        }
        return;
    }
    // The zeros go on first because echoes returns just as many samples as it is given.
    samples.resize(samples.size() + samplesFor(tailSeconds), 0.0f);
    const Samples wet = echoes(samples, settings);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] += wet[i] * settings.wet;
    }
}

} // namespace soundgen
