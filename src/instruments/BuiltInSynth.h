// The built-in wavetable synthesizer: 14 polyphonic voices plus one monophonic voice (channel 16).
// Channel 1 is a shared polyphonic channel with voice allocation, channels 2 to 15 each own one voice
// (MPE members).
//
// Threads: renderBlock runs on the audio thread (or the offline render thread while the processor
// outputs silence). Setters run on the message thread, the host's parameter thread or the audio
// thread between blocks; they write the atomic parameter block and bump a version, and the audio
// thread copies the block into the voices at the start of its next block, so the voices themselves
// are touched only by the rendering thread. prepare runs while nothing renders.
//
// Split over files by concern: BuiltInSynth.cpp (construction, MIDI and rendering),
// BuiltInSynthParameters.cpp (setters, getters, macros, routes) and BuiltInSynthState.cpp (state keys).
#pragma once

#include "instruments/BuiltInSynthVoice.h"
#include "instruments/BuiltInWavetables.h"
#include "instruments/SynthModRoute.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class BuiltInSynth
{
public:
    static constexpr int numPolyVoices = 14;
    static constexpr int numVoices = numPolyVoices + 1;
    static constexpr int sharedChannel = 1;
    static constexpr int firstMemberChannel = 2;
    static constexpr int lastMemberChannel = 15;
    static constexpr int monoChannel = 16;
    static constexpr double defaultChannelOneBendRange = 12.0;
    static constexpr double defaultMemberBendRange = 48.0;
    static constexpr int numMacros = 4;

    BuiltInSynth();
    ~BuiltInSynth();

    /** Sets the rate on every voice and silences them; call while the audio thread is not rendering. */
    void prepare (double sampleRate);

    /** Clears the buffer, then renders the MIDI sample-accurately into channels 0 and 1. */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    /** Makes every voice render with its plain per-sample code, the reference for its block kernels.
        Call while nothing renders. */
    void setSampleBySampleRendering (bool shouldRenderSampleBySample) noexcept;

    /** First sample of the table for a wave number (level 0 first); unknown numbers give the sine. */
    const float* wavetableFor (int wave) const noexcept;

    /** Amplitude stage of the highest-numbered active poly voice, else of the mono voice, else 0. */
    int getDisplayEnvelopeStage() const noexcept;

    /** Live source values for the panel: one per active voice (poly first, then mono), at most 16. */
    int getModSourceValues (int source, double* out16) const noexcept;

    /** What the panel draws of one sounding voice, as the last rendered block left it. */
    struct VoiceDisplayState
    {
        int stage = 0;
        double amplitude = 0.0;
        double releaseProgress = 0.0; // 0 outside a normal release
        double cutoff = 0.0;          // smoothed filter cutoff, Hz
        double panInput = 0.5;        // pan controller 0..1
        double velocity = 0.0;        // note velocity 0..1
    };
    /** The sounding voices, poly first, then mono, at most 16; returns how many were written. */
    int getDisplayVoices (VoiceDisplayState* out16) const noexcept;
    /** The voice whose stage getDisplayEnvelopeStage reports; false when none sounds. */
    bool getDisplayEnvelopeVoice (VoiceDisplayState& out) const noexcept;
    /** keyHeld packed one bit per note: notes 0..63 in the first word, 64..127 in the second.
        The editor's timer compares them to know when the roll's keys need repainting. */
    std::array<std::uint64_t, 2> getKeyHeldMasks() const noexcept;

    //==============================================================================
    // Parameters (clamped by the setters as noted; getters return the stored value).
    void setWaveform (int wave);
    int getWaveform() const noexcept;
    void setOctave (int octaves);                 // -3..3
    int getOctave() const noexcept;
    void setSemitones (int semitones);           // -24..24
    int getSemitones() const noexcept;
    void setUnison (int voices);                 // 1..7
    int getUnison() const noexcept;
    void setDetune (double cents);               // stored as given; the layout uses max (0, ...)
    double getDetune() const noexcept;
    void setUnisonBlend (double blend);          // 0..1
    double getUnisonBlend() const noexcept;
    void setStereoWidth (double width);          // 0..1
    double getStereoWidth() const noexcept;
    void setPhase (double cycles);               // 0..1
    double getPhase() const noexcept;
    void setPhaseRandom (double amount);         // 0..1
    double getPhaseRandom() const noexcept;
    void setTuningHz (double hz);                // 400..480
    double getTuningHz() const noexcept;
    void setLevelDb (float db);                  // -59 dB or lower is silence
    float getLevelDb() const noexcept;
    void setAttack (double seconds);             // stored as given; voices use max (0, x)
    double getAttack() const noexcept;
    void setHold (double seconds);
    double getHold() const noexcept;
    void setDecay (double seconds);
    double getDecay() const noexcept;
    void setSustain (double level);              // stored as given; voices use 0..1
    double getSustain() const noexcept;
    void setRelease (double seconds);
    double getRelease() const noexcept;
    void setReleaseCurve (double exponent);      // 0.5..8
    double getReleaseCurve() const noexcept;
    void setFilterEnabled (bool enabled);
    bool getFilterEnabled() const noexcept;
    void setFilterType (int type);
    int getFilterType() const noexcept;
    void setFilterCutoff (double hz);            // 20..20000
    double getFilterCutoff() const noexcept;
    void setFilterResonance (double resonance);  // 0..1
    double getFilterResonance() const noexcept;
    void setFilterDrive (double drive);          // 0..1
    double getFilterDrive() const noexcept;
    void setFilterMix (double mix);              // 0..1
    double getFilterMix() const noexcept;
    void setPressureToCutoff (double amount);    // 0..1
    double getPressureToCutoff() const noexcept;
    void setSlideToCutoff (double amount);       // 0..1
    double getSlideToCutoff() const noexcept;
    void setVelocityAmount (double amount);      // 0..1
    double getVelocityAmount() const noexcept;
    void setVelocityToCutoff (double octaves);   // 0..4
    double getVelocityToCutoff() const noexcept;
    void setPressureCurve (double exponent);     // 0.3..3.5
    double getPressureCurve() const noexcept;
    void setSlideCurve (double exponent);        // 0.3..3.5
    double getSlideCurve() const noexcept;
    void setVelocityCurve (double exponent);     // 0.3..3.5
    double getVelocityCurve() const noexcept;
    void setGlide (double seconds);              // 0..2
    double getGlide() const noexcept;
    void setPan (double pan);                    // -1..1
    double getPan() const noexcept;
    void setFilterEnvAmount (double octaves);    // -4..4
    double getFilterEnvAmount() const noexcept;
    void setFilterEnvAttack (double seconds);    // at least 0
    double getFilterEnvAttack() const noexcept;
    void setFilterEnvDecay (double seconds);     // at least 0
    double getFilterEnvDecay() const noexcept;
    void setFilterEnvSustain (double level);     // 0..1
    double getFilterEnvSustain() const noexcept;
    void setFilterEnvRelease (double seconds);   // at least 0
    double getFilterEnvRelease() const noexcept;

    /** Index 0..3 (others ignored); the value is limited to 0..1. */
    void setMacro (int index, double value);
    double getMacro (int index) const noexcept;

    //==============================================================================
    // Modulation routes (message thread).
    /** Updates the route with the same source and target, else appends one; -1 when 16 exist. */
    int addModRoute (int source, int target, double depth, bool b);
    void setModRouteEnabled (int index, bool enabled);
    void setModRouteDepth (int index, double depth);    // -1..1
    void setModRouteBipolar (int index, bool bipolar);
    void clearModRoutes();
    const std::vector<SynthModRoute>& getModRoutes() const noexcept { return routeList; }
    /** Publishes the route list to the voices (at most the first 16). */
    void applyModRoutes();

    //==============================================================================
    // Plug-in state: the "bis" synthesizer attributes, the macros and the "BisModRoutes" child.
    void writeState (juce::XmlElement& root) const;
    /** Does nothing unless the element has "bisWave"; absent keys take their missing-key values. */
    void readState (const juce::XmlElement& root);

    //==============================================================================
    /** 1 while a channel-1 note of that number is held; written by the audio thread, read by the UI. */
    std::array<std::atomic<std::uint8_t>, 128> keyHeld {};

    /** Semitones of a full bend on channels 2 to 16; the processor stores the MPE range here. */
    std::atomic<double> memberBendRange { defaultMemberBendRange };

private:
    struct PublishedRoute
    {
        std::atomic<int> source { 0 };
        std::atomic<int> target { 0 };
        std::atomic<double> depth { 0.0 };
        std::atomic<bool> b { false };
        std::atomic<bool> enabled { true };
    };

    struct VoiceDisplay
    {
        std::atomic<bool> active { false };
        std::atomic<int> stage { 0 };
        std::atomic<double> velocity { 0.0 };
        std::atomic<double> pressure { 0.0 };
        std::atomic<double> slide { 0.0 };
        std::atomic<double> filterEnvLevel { 0.0 };
        std::atomic<double> amplitude { 0.0 }, releaseProgress { 0.0 }, cutoff { 0.0 }, panInput { 0.5 }, noteVelocity { 0.0 };
    };

    VoiceDisplayState readDisplay (int voiceIndex) const noexcept;

    void setDefaults();
    void parametersChanged() noexcept;
    SynthVoiceSettings makeVoiceSettings() const noexcept;
    void syncVoicesWithParameters (bool force) noexcept;
    BuiltInSynthVoice& voiceForMemberChannel (int channel) noexcept;
    void handleEvent (const std::uint8_t* data, int numBytes) noexcept;
    void handleSharedChannel (int kind, int data1, int data2) noexcept;
    void handleMemberChannel (int channel, int kind, int data1, int data2) noexcept;
    void renderVoices (float* left, float* right, int numSamples) noexcept;
    void publishDisplay() noexcept;

    void measureFundamentals();

    std::array<BuiltInWavetables::Table, BuiltInWavetables::numWaveforms> wavetables;
    // Amplitude and phase (cycles) of each table's first harmonic in its top level.
    std::array<float, BuiltInWavetables::numWaveforms> fundamentalGains {};
    std::array<double, BuiltInWavetables::numWaveforms> fundamentalPhases {};
    std::array<BuiltInSynthVoice, numPolyVoices> polyVoices;
    BuiltInSynthVoice monoVoice;

    // Parameter block: the last values given to the setters.
    std::atomic<int> wave { 0 };
    std::atomic<int> unison { 1 };
    std::atomic<double> detune { 25.0 };
    std::atomic<double> blend { 0.75 };
    std::atomic<double> pressureToCutoff { 1.0 }, slideToCutoff { 1.0 }, filterMix { 1.0 };
    std::array<std::atomic<double>, numMacros> macros {};
    std::vector<SynthModRoute> routeList;
    std::atomic<double> glide { 0.0 }, pan { 0.0 };
    std::atomic<double> filterEnvAmount { 0.0 }, filterEnvAttack { 0.005 }, filterEnvDecay { 0.2 },
                        filterEnvSustain { 0.0 }, filterEnvRelease { 0.1 };
    std::atomic<double> velocityAmount { 1.0 }, velocityToCutoff { 0.0 };
    std::atomic<double> releaseCurve { 5.0 }, pressureCurve { 1.0 }, slideCurve { 1.0 }, velocityCurve { 1.0 };
    std::atomic<double> phaseRandom { 1.0 }, phase { 0.0 }, tuning { 440.0 }, width { 1.0 };
    std::atomic<float> levelDb { -8.0f };
    std::atomic<float> gainTarget { 0.398107f };
    float gainSmoothed = 0.398107f;
    std::atomic<int> octave { 0 }, semitones { 0 };
    std::atomic<double> attack { 0.005 }, hold { 0.0 }, decay { 0.1 }, sustain { 0.7 }, release { 0.05 };
    std::atomic<bool> filterOn { true };
    std::atomic<int> filterType { 1 };
    std::atomic<double> cutoff { 20000.0 }, resonance { 0.0 }, drive { 0.0 };

    // Setters bump these; the rendering thread copies into the voices when they moved.
    std::atomic<std::uint32_t> parameterVersion { 1 };
    std::atomic<std::uint32_t> routeVersion { 0 };
    std::uint32_t voicesParameterVersion = 0;
    std::uint32_t voicesRouteVersion = ~0u;
    std::array<PublishedRoute, maxSynthModRoutes> publishedRoutes;
    std::atomic<int> publishedRouteCount { 0 };

    double sampleRate = 44100.0;
    // Channel-1 state, rendering thread only.
    int noteOnCounter = 0;
    std::array<int, numPolyVoices> channelOneNotes {};
    double channelOneBendRange = defaultChannelOneBendRange;
    double channelOneBend = 0.0;
    int rpnMsb = 127, rpnLsb = 127;

    // Last per-note controllers seen on channels 2..16: MPE sends them just before each note-on.
    struct MemberChannelState
    {
        double bend = 0.0;
        double pressure = 0.0;
        double slide = 0.0;
    };
    std::array<MemberChannelState, monoChannel + 1> memberChannels {};

    std::array<VoiceDisplay, numVoices> display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSynth)
};
