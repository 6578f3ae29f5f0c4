#pragma once
// Musical time for the generator's music loops: note names, chords, and a loop buffer that
// places sounds on beats. Times are in beats of a 4/4 bar; a sound ringing past the loop's end
// wraps to its start, so the loop plays round without a seam.

#include "Samples.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace soundgen {

constexpr int kBeatsPerBar = 4;

// MIDI number of a note name: "C4" = 60, "F#3" = 54, "Bb2" = 46. Names are fixed in the recipes;
// an unreadable one is a programming error and stops the generator.
int midiNote(std::string_view name);

// Notes of a chord, lowest first, as MIDI numbers.
struct Chord {
    std::vector<int> notes;
    int root() const { return notes.front(); }
};

// A chord from its root name and intervals in semitones above the root (e.g. {0, 4, 7}).
Chord chord(std::string_view root, std::initializer_list<int> intervals);

// A music loop under construction at a fixed tempo.
class Loop {
public:
    Loop(double beatsPerMinute, int bars);

    double beatSeconds() const { return 60.0 / bpm_; }
    // Seconds lasting `beats` beats at this tempo.
    double seconds(double beats) const { return beats * beatSeconds(); }

    // Mixes `sound` in starting at `beat`, at `gain`.
    void place(double beat, const Samples& sound, float gain);

    // Mixes `sound` in at each step of `steps`: 'x' full gain, 'o' soft, any other character a
    // rest. Step i starts at startBeat + i * stepBeats.
    void pattern(double startBeat, std::string_view steps, double stepBeats, const Samples& sound,
                 float gain);

    Samples& samples() { return samples_; }

private:
    double bpm_;
    Samples samples_;
};

} // namespace soundgen
