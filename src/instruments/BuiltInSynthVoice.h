// One voice of the built-in synthesizer: up to seven unison wavetable oscillators, amplitude and
// filter envelopes, a stereo state-variable filter and per-voice copies of the modulation routes.
// Audio thread only, apart from prepare (called while the audio thread is not rendering).
#pragma once

#include "instruments/EnvelopeStages.h"

#include "instruments/BuiltInSynthFilter.h"
#include "instruments/SynthModRoute.h"
#include "instruments/UnisonLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** The parameter copies every voice holds; the engine fills one from its parameter block. */
struct SynthVoiceSettings
{
    const float* wavetable = nullptr;
    // Pitches where even two harmonics would pass Nyquist play the table's fundamental alone, read
    // from the sine table with this gain and phase offset (cycles).
    const float* sineTable = nullptr;
    float fundamentalGain = 1.0f;
    double fundamentalPhase = 0.0;
    // Envelope times already limited to 0 or more and sustain to 0..1.
    double attack = 0.005, hold = 0.0, decay = 0.1, sustain = 0.7, release = 0.05;
    double releaseCurve = 5.0;
    int octave = 0, semitones = 0;
    int unison = 1;
    double detune = 25.0;
    double phaseRandomness = 1.0;
    double phase = 0.0;
    double width = 1.0;
    double blend = 0.75;
    double tuning = 440.0;
    bool filterEnabled = true;
    int filterType = BuiltInSynthFilter::lowPass24;
    double cutoff = 20000.0;
    double resonance = 0.0;
    double drive = 0.0;
    double filterMix = 1.0;
    double pressureToCutoff = 1.0, slideToCutoff = 1.0;
    std::array<double, 4> macros {};
    double glide = 0.0;
    double pan = 0.0;
    double filterEnvAttack = 0.005, filterEnvDecay = 0.2, filterEnvSustain = 0.0, filterEnvRelease = 0.1;
    double filterEnvAmount = 0.0;
    double velocityAmount = 1.0;
    double pressureCurve = 1.0, slideCurve = 1.0, velocityCurve = 1.0;
    double velocityToCutoff = 0.0;
};

class BuiltInSynthVoice
{
public:
    using Stage = EnvelopeStages::Stage;
    static constexpr Stage idle = EnvelopeStages::idle;
    static constexpr Stage attackStage = EnvelopeStages::attackStage;
    static constexpr Stage holdStage = EnvelopeStages::holdStage;
    static constexpr Stage decayStage = EnvelopeStages::decayStage;
    static constexpr Stage sustainStage = EnvelopeStages::sustainStage;
    static constexpr Stage releaseStage = EnvelopeStages::releaseStage;

    /** Restores the construction values. */
    void init() noexcept;

    /** Sets the rate, silences the voice, zeroes the filter and seeds the phase randomiser. */
    void prepare (double sampleRate, std::uint32_t seed) noexcept;

    /** Takes new parameter copies; marks the unison layout and filter coefficients dirty as needed. */
    void applySettings (const SynthVoiceSettings& newSettings) noexcept;
    void applyRoutes (const SynthModRoute* newRoutes, int count) noexcept;
    void markLayoutDirty() noexcept { layoutDirty = true; }

    /** From idle: a fresh note. Sounding: legato (no envelope restart). Releasing: re-attack. */
    void startNote (int noteNumber, int velocity127) noexcept;
    void releaseNote() noexcept;
    /** The 3 ms all-sound-off fade. */
    void stopSound() noexcept;

    /** Adds a span of this voice into the two channels. */
    void render (float* left, float* right, int numSamples) noexcept;

    /** Renders with the plain per-sample code instead of the block kernels: slower, kept as the
        reference that the kernels are checked against. */
    void setSampleBySample (bool shouldRenderSampleBySample) noexcept { sampleBySample = shouldRenderSampleBySample; }

    void setBend (double semitones) noexcept { bend = semitones; }
    void setPressure (double value) noexcept { pressure = value; }
    void setSlide (double value) noexcept { slide = value; }
    void setPanController (double value) noexcept { panController = value; }

    bool isActive() const noexcept { return active; }
    int getAmplitudeStage() const noexcept { return amplitudeStage; }
    double getPressure() const noexcept { return pressure; }
    double getSlide() const noexcept { return slide; }
    double getFilterEnvelopeLevel() const noexcept { return filterEnvLevel; }
    double getAmplitude() const noexcept { return amplitude; }
    /** 0..1 through a normal release; 0 in any other stage and during the all-sound-off fade. */
    double getReleaseProgress() const noexcept { return amplitudeStage == releaseStage && ! fastRelease ? releaseProgress : 0.0; }
    double getSmoothedCutoff() const noexcept { return smoothedCutoff; }
    double getPanController() const noexcept { return panController; }
    /** Note-on velocity 0..1, before the velocity curve. */
    double getNoteVelocity() const noexcept { return (double) velocity; }
    /** Velocity shaped by the velocity curve and amount, 0..1: the Velocity source's value. */
    double velocityModValue() const noexcept;

private:
    struct ModSums
    {
        std::array<double, (std::size_t) numSynthModTargets> byTarget {};
    };

    // Samples per pass of the block kernels, whose buffers live on the stack.
    static constexpr int blockLength = 64;

    // What stays fixed for one span: pitch, table levels, gains and the modulated filter settings.
    struct SpanPlan
    {
        int count = 1;
        std::array<double, (std::size_t) maxUnisonVoices> increments {};
        std::array<const float*, (std::size_t) maxUnisonVoices> tables {};
        std::array<double, (std::size_t) maxUnisonVoices> phaseOffsets {};
        std::array<float, (std::size_t) maxUnisonVoices> leftGains {}, rightGains {};
        bool useHighPass = false;
        double highPassCoefficient = 0.0;
        double levelFactor = 1.0;
        float leftPanGain = 1.0f, rightPanGain = 1.0f;
        bool stepFilterEnv = false;
        bool filterOn = false;
        bool blendFilter = false;
        float mix = 1.0f;
    };

    // Envelope steps per sample, worked out when the settings or the rate change.
    struct EnvelopeSteps
    {
        EnvelopeStages::Steps amplitude;
        double fastReleaseFactor = 0.0;
        double releaseIncrement = 0.0;
        double filterAttackIncrement = 0.0, filterDecayFactor = 0.0, filterReleaseFactor = 0.0;
    };

    SpanPlan planSpan (int numSamples) noexcept;
    void renderSampleBySample (const SpanPlan& plan, float* left, float* right, int numSamples) noexcept;
    void renderInBlocks (const SpanPlan& plan, float* left, float* right, int numSamples) noexcept;
    /** Steps both envelopes through up to blockLength samples and writes the output gain of each;
        returns the samples before the voice fell silent. */
    int stepEnvelopes (const SpanPlan& plan, float* gains, int numSamples) noexcept;
    int stepCurvedRelease (const SpanPlan& plan, float* gains, int numSamples) noexcept;
    void updateUnisonLayout() noexcept;
    void updateEnvelopeSteps() noexcept;
    ModSums evaluateRoutes() const noexcept;
    void resetOscillatorPhases() noexcept;
    void stepAmplitudeEnvelope() noexcept;
    void stepFilterEnvelope() noexcept;
    bool usesFilterEnvelope() const noexcept { return settings.filterEnvAmount != 0.0 || routesUseFilterEnvelope; }

    SynthVoiceSettings settings;
    bool sampleBySample = false;
    double sampleRate = 44100.0;
    int note = 60;
    float velocity = 0.0f;
    bool active = false;

    std::array<double, (std::size_t) maxUnisonVoices> oscillatorPhases {};
    UnisonLayout layout;
    bool layoutDirty = true;
    double highPassLeft = 0.0, highPassRight = 0.0;
    std::uint32_t randomState = 1;

    int amplitudeStage = idle;
    double amplitude = 0.0;
    double releaseStartLevel = 0.0;
    double releaseProgress = 0.0;
    double holdCounter = 0.0;
    bool fastRelease = false;
    EnvelopeSteps steps;

    BuiltInSynthFilter filter;

    std::array<SynthModRoute, (std::size_t) maxSynthModRoutes> routes {};
    int routeCount = 0;
    bool routesUseFilterEnvelope = false;
    double detuneModulation = 0.0, blendModulation = 0.0, widthModulation = 0.0;

    double glideNote = 60.0;
    double panController = 0.5;

    int filterEnvStage = idle;
    double filterEnvLevel = 0.0;

    double smoothedCutoff = 20000.0;
    double bend = 0.0;
    double pressure = 0.0, slide = 0.0;
};
