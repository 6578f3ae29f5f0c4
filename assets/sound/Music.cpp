/*
 * Renders two music loops by the same route: a Loop gets its fixed length from tempo and bar
 * count, a pass over the bars lays down harmony, bass and percussion, the melody goes on top, and
 * finishLoop treats the whole mix. Positions are in beats from the start of the loop, and sound
 * running past the end wraps round. Drum hits are rendered once and placed many times, while
 * pitched notes are rendered for each placement. Seeds are fixed numbers or derived from position,
 * so nothing varies between runs.
 */
#include "Music.h"

#include "Drums.h"
#include "Envelope.h"
#include "Instruments.h"
#include "Oscillator.h"
#include "Reverb.h"
#include "Sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace soundgen {

namespace {

// One note of a melody: its name, and its length in beats.
struct MelodyNote {
    // Must be a name midiNote can read, since a bad one ends the program.
    const char* name;
    double beats;
};

// The shift is in semitones, so 12 gives the same chord an octave higher.
std::vector<double> frequencies(const Chord& chord, int shift) {
    std::vector<double> result;
    for (int note : chord.notes) {
        result.push_back(noteFrequency(note + shift));
    }
    return result;
}

// The chord tone for step `index` of an arpeggio: tones wrap into the next octave.
int arpeggioTone(const Chord& chord, int index) {
    // With the triad {0, 4, 7}, index 3 gives tone 3 % 3 = 0 plus 12, the root an octave up; in a
    // four-note chord the same index is simply the fourth tone. The index must not be negative and
    // the chord must not be empty, or the remainder is invalid.
    const int size = static_cast<int>(chord.notes.size());
    return chord.notes[index % size] + 12 * (index / size);
}

// Calls the instrument with a frequency in Hz and a length in seconds. The beat advances by the
// written length, however long the returned sound rings, so notes may overlap. There is no rest:
// each note starts where the one before it ends.
template <typename Instrument>
void playMelody(Loop& loop, double startBeat, const std::vector<MelodyNote>& melody, float gain,
                Instrument play) {
    double beat = startBeat;
    for (const MelodyNote& note : melody) {
        loop.place(beat, play(noteFrequency(midiNote(note.name)), loop.seconds(note.beats)), gain);
        beat += note.beats;
    }
}

// Water falling from the cave roof: a tiny rising blip and its fainter echo.
Samples drip(double pitch) {
    Samples out = silence(0.5);
    Oscillator blip(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsOf(i);
        out[i] = blip.next(glide(t, 0.018, pitch, pitch * 2.3)) * strike(t, 0.001, 0.025);
    }
    // The echo needs its own copy. Mixing the buffer into itself would read samples already
    // changed and so add echoes of echoes. It starts 9261 samples in, and its last 0.21 s falls
    // past the end and is dropped.
    Samples echo = out;
    mixInto(out, echo, samplesFor(0.21), 0.3f);
    return out;
}

// The order matters. The reverb adds level, so it comes before the clip; the offset goes before
// the clip so that both halves of the wave bend alike; and the peak is set last because the
// earlier steps all change it. The clip sees the raw mix, so raising the placement gains adds
// saturation as well as shifting the balance.
void finishLoop(Samples& samples, const ReverbSettings& reverb, float peak) {
    addReverb(samples, reverb, true);
    removeDcOffset(samples);
    softClip(samples, 1.2f);
    normalisePeak(samples, peak);
}

constexpr float kMusicPeak = 0.72f; // full scale; leaves room for effects played over the music

} // namespace

Samples roomMusic() {
    // 8 bars of 4 beats at 92 bpm last 32 × 60 / 92, about 20.9 s. The tune below also adds up to
    // 32 beats; a longer one would wrap over its own beginning.
    Loop loop(92.0, 8);
    const std::array<Chord, 8> bars = {
        chord("F3", {0, 4, 7}), chord("A3", {0, 3, 7}), chord("Bb3", {0, 4, 7}), chord("C4", {0, 4, 7}),
        chord("F3", {0, 4, 7}), chord("D3", {0, 3, 7}), chord("G3", {0, 3, 7}),  chord("C4", {0, 4, 7, 10}),
    };
    // Indices for arpeggioTone, not semitones, so the same figure fits each chord.
    constexpr std::array<int, 8> kArpeggio = {0, 2, 1, 3, 2, 1, 3, 2};
    const Samples kickHit = kick();
    const Samples shakerHit = shaker(5);
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& harmony = bars[static_cast<std::size_t>(bar)];
        const double start = bar * kBeatsPerBar;
        loop.place(start, pad(frequencies(harmony, 0), loop.seconds(3.6)), 0.13f);
        for (int step = 0; step < 8; ++step) {
            const int tone = arpeggioTone(harmony, kArpeggio[static_cast<std::size_t>(step)]) + 12;
            const float accent = step % 2 == 0 ? 0.26f : 0.19f;
            loop.place(start + step * 0.5, mallet(noteFrequency(tone), 0.9), accent);
        }
        // The bass walks root, fifth and octave. Each chord in the table contains the interval 7,
        // so the fifth always belongs to the harmony.
        const int root = harmony.root() - 12;
        loop.place(start, bass(noteFrequency(root), loop.seconds(1.4)), 0.34f);
        loop.place(start + 2.0, bass(noteFrequency(root + 7), loop.seconds(0.9)), 0.28f);
        loop.place(start + 3.5, bass(noteFrequency(root + 12), loop.seconds(0.4)), 0.22f);
        loop.pattern(start, "x...o...", 0.5, kickHit, 0.3f);
        loop.pattern(start, ".o.x.o.x", 0.5, shakerHit, 0.1f);
        if (bar % 2 == 1) {
            loop.place(start + 3.0, woodBlock(820.0, 9 + bar), 0.12f);
        }
    }
    // One bar a line.
    // clang-format off
    const std::vector<MelodyNote> tune = {
        {"A4", 1}, {"C5", 1}, {"F5", 1.5}, {"E5", 0.5},
        {"E5", 2}, {"C5", 1}, {"A4", 1},
        {"D5", 1}, {"F5", 1}, {"D5", 1}, {"Bb4", 1},
        {"C5", 1.5}, {"D5", 0.5}, {"E5", 2},
        {"F5", 1}, {"A5", 1}, {"G5", 1}, {"F5", 1},
        {"D5", 1.5}, {"E5", 0.5}, {"F5", 1}, {"A4", 1},
        {"Bb4", 1}, {"D5", 1}, {"G5", 1}, {"F5", 0.5}, {"E5", 0.5},
        {"E5", 1}, {"G5", 1}, {"C5", 2},
    };
    // clang-format on
    std::uint32_t pickSeed = 300;
    // The seed is captured by reference so that it moves on with each note: the first pluck uses
    // 301, the next 302, and repeated pitches do not share one noise burst. The ring outlasts the
    // note but is at least 1.2 s: half a beat (0.33 s) gets 1.2 s, two beats (1.30 s) get 1.9 s.
    playMelody(loop, 0.0, tune, 0.36f, [&pickSeed](double f, double held) {
        return pluck(f, std::max(1.2, held + 0.6), 0.45, ++pickSeed);
    });
    // The times are beats, mostly off the half-beat grid of the other parts. Pitch rises with
    // them, from 1772.5 Hz at beat 5.25 to 3919 Hz at beat 29.1.
    for (double when : {5.25, 13.6, 22.4, 29.1}) {
        loop.place(when, drip(1300.0 + 90.0 * when), 0.1f);
    }
    // Takes the finished mix out of the loop, so all placing must be done by now.
    Samples music = std::move(loop.samples());
    finishLoop(music, {0.8, 0.45, 0.22f}, kMusicPeak);
    return music;
}

Samples gameMusic() {
    // 16 bars make 64 beats, about 29.1 s at 132 bpm.
    Loop loop(132.0, 16);
    const std::array<Chord, 8> progression = {
        chord("A3", {0, 3, 7}), chord("F3", {0, 4, 7}), chord("C4", {0, 4, 7}), chord("G3", {0, 4, 7}),
        chord("A3", {0, 3, 7}), chord("F3", {0, 4, 7}), chord("G3", {0, 4, 7}), chord("E3", {0, 4, 7}),
    };
    // Semitones above the bass root, unlike the chord-tone indices in the arpeggio table.
    constexpr std::array<int, 8> kBassSteps = {0, 0, 12, 0, 7, 0, 12, 7};
    constexpr std::array<int, 8> kArpeggio = {0, 1, 2, 1, 3, 1, 2, 1};
    const Samples kickHit = kick();
    const Samples snareHit = snare(13);
    const Samples hatHit = hiHat(false, 17);
    const Samples openHat = hiHat(true, 19);
    const Samples shakerHit = shaker(21);
    const Samples clink = metalTink(1900.0, 0.5);
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& harmony = progression[static_cast<std::size_t>(bar % 8)];
        const double start = bar * kBeatsPerBar;
        // The arrangement builds in steps: four bars with a sparse kick and no snare, then the
        // full beat, then shaker and pad from bar index 8. That bar starts at beat 32, where the
        // melody also enters, so the two numbers must move together.
        const bool full = bar >= 4;
        const bool second = bar >= 8;
        const int root = harmony.root() - 12;
        for (int step = 0; step < 8; ++step) {
            const int note = root + kBassSteps[static_cast<std::size_t>(step)];
            loop.place(start + step * 0.5, bass(noteFrequency(note), loop.seconds(0.38)),
                       step == 0 ? 0.4f : 0.3f);
            const int tone = arpeggioTone(harmony, kArpeggio[static_cast<std::size_t>(step)]) + 12;
            // Eight seeds are set aside for each bar, so the 128 plucks use 500 to 627 without a
            // repeat.
            loop.place(start + step * 0.5, pluck(noteFrequency(tone), 0.7, 0.55, 500u + bar * 8u + step),
                       0.17f);
        }
        // Sixteen quarter-beat steps cover the same four beats as eight half-beat steps, so the
        // two kinds of pattern line up.
        loop.pattern(start, full ? "x...x...x...x..." : "x.......x.......", 0.25, kickHit, 0.42f);
        if (full) {
            loop.pattern(start, "....x.......x..o", 0.25, snareHit, 0.22f);
        }
        // Every fourth bar ends on a full hat stroke instead of a soft one, marking the phrase.
        loop.pattern(start, bar % 4 == 3 ? ".x.x.x.x" : ".x.x.x.o", 0.5, hatHit, 0.12f);
        if (second) {
            loop.pattern(start, "oxoxoxoxoxoxoxox", 0.25, shakerHit, 0.05f);
            loop.place(start, pad(frequencies(harmony, 12), loop.seconds(3.7)), 0.08f);
        }
        // Lands on the same half beat as that last hat stroke, at the end of each pass through the
        // progression.
        if (bar % 8 == 7) {
            loop.place(start + 3.5, openHat, 0.12f);
        }
        if (bar % 2 == 1) {
            loop.place(start + 3.5, clink, 0.1f);
            loop.place(start + 3.75, clink, 0.06f);
        }
    }
    // One bar a line; the tune enters at bar 9.
    // clang-format off
    const std::vector<MelodyNote> tune = {
        {"A4", 1}, {"C5", 0.5}, {"E5", 1}, {"D5", 0.5}, {"C5", 1},
        {"A4", 1.5}, {"C5", 0.5}, {"F5", 2},
        {"G5", 1}, {"E5", 1}, {"C5", 1}, {"E5", 1},
        {"D5", 2}, {"B4", 1}, {"G4", 1},
        {"A4", 1}, {"E5", 1}, {"A5", 1}, {"G5", 0.5}, {"E5", 0.5},
        {"F5", 1}, {"E5", 1}, {"D5", 1}, {"C5", 1},
        {"B4", 1}, {"D5", 1}, {"G5", 2},
        {"G#5", 1}, {"E5", 1}, {"B4", 1}, {"G#4", 1},
    };
    // clang-format on
    playMelody(loop, 32.0, tune, 0.16f, [](double f, double held) { return lead(f, held * 0.9); });
    Samples music = std::move(loop.samples());
    finishLoop(music, {0.72, 0.5, 0.14f}, kMusicPeak);
    return music;
}

} // namespace soundgen
