// One voice of the built-in sampler: reads its sample at the note's pitch with linear or
// Catmull-Rom interpolation, loops forward or ping-pong, and runs an amplitude envelope and a filter.
// Rendering thread only, apart from prepare (called while nothing renders).
#pragma once

#include "instruments/BuiltInSamplerSample.h"
#include "instruments/EnvelopeStages.h"
#include "instruments/BuiltInSynthFilter.h"

/** The parameter copies every sampler voice holds. */
struct SamplerVoiceSettings
{
    // Envelope times limited to 0 or more, sustain to 0..1.
    double attack = 0.005, hold = 0.0, decay = 0.1, sustain = 1.0, release = 0.05;
    int octave = 0, semitones = 0;
    int interpolation = 1;
    bool filterEnabled = true;
    int filterType = BuiltInSynthFilter::lowPass24;
    double cutoff = 20000.0;
    double resonance = 0.0;
    double drive = 0.0;
    double filterMix = 1.0;
};

class BuiltInSamplerVoice
{
public:
    static constexpr int linearInterpolation = 0;

    void prepare (double sampleRate) noexcept;
    void applySettings (const SamplerVoiceSettings& newSettings) noexcept;
    /** The record this voice reads during the coming block (never freed while a block runs). */
    void setSample (const BuiltInSamplerSample* newSample) noexcept { sample = newSample; }

    /** Restarts from the play-range start (no legato), taking the channel's controllers. */
    void startNote (int noteNumber, int velocity127, double bendSemitones, double pressureValue, double slideValue) noexcept;
    void releaseNote() noexcept;
    /** The 3 ms all-sound-off fade (or silence at once when idle). */
    void stopSound() noexcept;

    void setBend (double semitones) noexcept { bend = semitones; }
    void setPressure (double value) noexcept { pressure = value; }
    void setSlide (double value) noexcept { slide = value; }
    void setPan (double value) noexcept;

    void render (float* left, float* right, int numSamples) noexcept;

    bool isActive() const noexcept { return active; }
    double getPosition() const noexcept { return position; }
    bool isMovingForward() const noexcept { return forward; }

    /** Catmull-Rom through p0..p3 at t in [0, 1) between p1 and p2. */
    static float cubicInterpolate (float p0, float p1, float p2, float p3, float t) noexcept;

private:
    struct LoopView
    {
        int mode = 0;
        int start = 0;
        int end = 0;
        bool active() const noexcept { return mode != 0 && end > start; }
    };

    float frameAt (int channel, int index) const noexcept;
    float sampleAtWrapped (int channel, int index, const LoopView& loop) const noexcept;
    float readSample (int channel, int whole, float fraction) const noexcept;
    float readSampleLooped (int channel, int whole, float fraction, const LoopView& loop) const noexcept;
    void updateEnvelopeSteps() noexcept;
    void stepEnvelope() noexcept;
    void advance (double step, const LoopView& loop, int playEnd) noexcept;

    SamplerVoiceSettings settings;
    const BuiltInSamplerSample* sample = nullptr;
    double sampleRate = 44100.0;
    int note = 60;
    float velocity = 0.0f;
    bool active = false;
    double position = 0.0;
    bool forward = true;
    bool ended = false;
    int amplitudeStage = 0;
    double amplitude = 0.0;
    double holdCounter = 0.0;
    bool fastRelease = false;
    EnvelopeStages::Steps envelopeSteps;
    BuiltInSynthFilter filter;
    double pressureToCutoff = 1.0, slideToCutoff = 1.0;
    double bend = 0.0;
    double pan = 0.5;
    double smoothedCutoff = 20000.0;
    double pressure = 0.0, slide = 0.0;
};
