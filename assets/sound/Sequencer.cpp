/*
 * Turns note names into MIDI numbers and beat positions into places in a loop buffer. The buffer
 * gets its full length on construction and never grows; pattern goes through place, which wraps
 * whatever runs over the end. A bad note name stops the program with exit code 2 instead of
 * returning an error.
 */
#include "Sequencer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace soundgen {

namespace {

constexpr float kSoftStepGain = 0.55f;

// Accepts capitals only; -1 marks any other character, and midiNote checks for it before using the
// value.
int pitchClass(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

[[noreturn]] void badNote(std::string_view name) {
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "make_sounds: unreadable note name \"%.*s\" in a recipe\n",
                 static_cast<int>(name.size()), name.data());
    std::exit(2);
}

} // namespace

int midiNote(std::string_view name) {
    if (name.size() < 2 || pitchClass(name[0]) < 0) {
        badNote(name);
    }
    int semitone = pitchClass(name[0]);
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one octave digit must remain. The length test comes first, so "A#" is rejected
    // before a character past its end is read, and "C10" fails as well.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') {
        badNote(name);
    }
    const int octave = name[at] - '0';
    // "A4" gives 5 × 12 + 9 = 69 and "Bb3" gives 48 + 10 = 58. An accidental may cross the octave:
    // "Cb4" is 59, the same as "B3".
    return (octave + 1) * 12 + semitone;
}

// Notes keep the order of the intervals, which arpeggios index by position.
Chord chord(std::string_view root, std::initializer_list<int> intervals) {
    Chord result;
    const int base = midiNote(root);
    for (int interval : intervals) {
        result.notes.push_back(base + interval);
    }
    return result;
}

Loop::Loop(double beatsPerMinute, int bars)
    : bpm_(beatsPerMinute), samples_(silence(bars * kBeatsPerBar * 60.0 / beatsPerMinute)) {}

void Loop::place(double beat, const Samples& sound, float gain) {
    // Each position is converted from its absolute beat, so rounding to whole samples does not
    // build up along the loop.
    mixLooped(samples_, sound, samplesFor(seconds(beat)), gain);
}

void Loop::pattern(double startBeat, std::string_view steps, double stepBeats, const Samples& sound,
                   float gain) {
    // Characters other than x and o are rests but still take up a step: "x...o..." at half beats
    // plays at beats 0 and 2, the second at 0.55 of the gain.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == 'x') {
            place(startBeat + static_cast<double>(i) * stepBeats, sound, gain);
        } else if (steps[i] == 'o') {
            place(startBeat + static_cast<double>(i) * stepBeats, sound, gain * kSoftStepGain);
        }
    }
}

} // namespace soundgen
