#pragma once
// Filters for the sound generator. Each keeps its own state and takes one sample at a time, so
// its cutoff may move while it runs (sweeps). Cutoffs are in Hz at kSampleRate.

namespace soundgen {

// First-order low-pass: gentle 6 dB per octave darkening.
class OnePoleLowpass {
public:
    explicit OnePoleLowpass(double cutoff) { setCutoff(cutoff); }
    void setCutoff(double cutoff);
    float process(float in);

private:
    float coefficient_ = 0;
    float state_ = 0;
};

// First-order high-pass: removes rumble and DC.
class OnePoleHighpass {
public:
    explicit OnePoleHighpass(double cutoff) : lowpass_(cutoff) {}
    float process(float in) { return in - lowpass_.process(in); }

private:
    OnePoleLowpass lowpass_;
};

// Second-order state-variable filter (trapezoidal form, stable at any cutoff) with the three
// classic outputs of the same pass.
class StateVariableFilter {
public:
    struct Output {
        float low;
        float band;
        float high;
    };

    StateVariableFilter(double cutoff, double resonance) { set(cutoff, resonance); }
    // resonance is Q: 0.707 flat, higher rings at the cutoff.
    void set(double cutoff, double resonance);
    Output process(float in);

private:
    float k_ = 0;
    float a1_ = 0;
    float a2_ = 0;
    float a3_ = 0;
    float ic1_ = 0;
    float ic2_ = 0;
};

} // namespace soundgen
