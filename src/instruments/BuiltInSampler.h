// The built-in one-sample sampler: 14 voices on the MPE member channels 2 to 15 and one voice on
// channel 16; channel 1 is ignored.
//
// Sample hand-over: a file is decoded on the message thread into a new immutable record, published
// with one atomic exchange, and the replaced record is parked in a retired slot stamped with the
// block counter; it is freed only once the counter has moved on by two, when no block can still be
// reading it. The audio thread never frees and never waits.
//
// Parameters: setters store atomics and bump a version; the rendering thread copies them into the
// voices at the start of its next block. prepare runs while nothing renders.
//
// Split over files by concern: BuiltInSampler.cpp (engine, loading, sample edits) and
// BuiltInSamplerState.cpp (state keys).
#pragma once

#include "instruments/BuiltInSamplerSample.h"
#include "instruments/BuiltInSamplerVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class BuiltInSampler
{
public:
    static constexpr int numPolyVoices = 14;
    static constexpr int numVoices = numPolyVoices + 1;
    static constexpr int firstMemberChannel = 2;
    static constexpr int monoChannel = 16;
    static constexpr int numRetiredSlots = 8;
    static constexpr double defaultMemberBendRange = 48.0;

    /** What the plug-in state remembers about the sample; restored on the message thread. */
    struct SampleState
    {
        juce::String path;
        int rootNote = 60;
        int loopMode = 0;
        int loopStart = 0, loopEnd = 0;
        int start = 0, end = 0;
    };

    BuiltInSampler();
    ~BuiltInSampler();

    /** Sets the rate on every voice and silences them; call while the audio thread is not rendering. */
    void prepare (double sampleRate);

    /** Clears the buffer, then renders the MIDI sample-accurately into channels 0 and 1. */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    //==============================================================================
    // Sample (message thread).
    /** Decodes the file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) and swaps it in without blocking the audio
        thread. On failure the current sample and the stored path stay as they were and the result
        carries a message for the user. */
    juce::Result loadSampleFile (const juce::String& path);
    /** Frees every retired sample and the current one, and forgets the path. */
    void releaseSampleSlots();

    juce::String getSampleFile() const;
    juce::String getSampleName() const;
    bool hasSample() const noexcept { return currentSample.load (std::memory_order_acquire) != nullptr; }
    /** The record being played (message thread: valid until the next load). */
    BuiltInSamplerSample* getCurrentSample() const noexcept { return currentSample.load (std::memory_order_acquire); }
    /** Set when any sample has been loaded; never cleared. */
    std::atomic<bool> sampleLoaded { false };

    int getRootNote() const noexcept;
    /** Writes the current sample's root note, limited to 0..127; nothing without a sample. */
    void setRootNote (int note);
    int getLoopMode() const noexcept;
    /** A looping mode with no usable loop loops the whole sample. */
    void setLoopMode (int mode);
    int getLoopStart() const noexcept;
    int getLoopEnd() const noexcept;
    /** Start limited to 0..length-1, end to start+1..length. */
    void setLoopPoints (int start, int end);
    int getStart() const noexcept;
    /** The play-range end, or the length when none is set. */
    int getEnd() const noexcept;
    void setPlayRange (int start, int end);

    //==============================================================================
    // Parameters.
    void setLevelDb (float db);                 // -59 dB or lower is silence
    float getLevelDb() const noexcept;
    void setOctave (int octaves);               // -3..3
    int getOctave() const noexcept;
    void setSemitones (int semitones);          // -24..24
    int getSemitones() const noexcept;
    void setInterpolation (int mode);           // 0 linear, any other value cubic
    int getInterpolation() const noexcept;
    void setAttack (double seconds);            // stored as given; voices use max (0, x)
    double getAttack() const noexcept;
    void setHold (double seconds);
    double getHold() const noexcept;
    void setDecay (double seconds);
    double getDecay() const noexcept;
    void setSustain (double level);             // stored as given; voices use 0..1
    double getSustain() const noexcept;
    void setRelease (double seconds);
    double getRelease() const noexcept;
    void setFilterEnabled (bool enabled);
    bool getFilterEnabled() const noexcept;
    void setFilterType (int type);
    int getFilterType() const noexcept;
    void setFilterCutoff (double hz);           // 20..20000
    double getFilterCutoff() const noexcept;
    void setFilterResonance (double resonance); // 0..1
    double getFilterResonance() const noexcept;
    void setFilterDrive (double drive);         // 0..1
    double getFilterDrive() const noexcept;
    void setFilterMix (double mix);             // 0..1
    double getFilterMix() const noexcept;

    /** Semitones of a full bend; the processor stores the MPE range here. */
    std::atomic<double> memberBendRange { defaultMemberBendRange };

    //==============================================================================
    // Plug-in state: the "bisSmp" attributes.
    void writeState (juce::XmlElement& root) const;
    /** Applies the parameters when the element has "bisSmpLevel" (absent keys take their defaults)
        and returns the sample to restore; its path is empty when there is none. */
    SampleState readState (const juce::XmlElement& root);
    /** Message thread: loads the remembered file if it exists, then its root, loop and range. When
        it cannot be loaded, the state keeps the path, root, loop and range as they were read until
        another sample loads. */
    juce::Result restoreSample (const SampleState& state);

private:
    struct RetiredSample
    {
        BuiltInSamplerSample* sample;
        std::int64_t stamp;
    };

    void parametersChanged() noexcept;
    SamplerVoiceSettings makeVoiceSettings() const noexcept;
    void syncVoicesWithParameters (bool force) noexcept;
    BuiltInSamplerVoice& voiceForChannel (int channel) noexcept;
    void handleEvent (const std::uint8_t* data, int numBytes) noexcept;
    void renderVoices (float* left, float* right, int numSamples) noexcept;
    void retire (BuiltInSamplerSample* replaced);
    void freeRetiredSamples (bool all);

    std::array<std::atomic<BuiltInSamplerSample*>, numRetiredSlots> retiredSlots {};
    std::array<std::atomic<std::int64_t>, numRetiredSlots> retireStamps {};
    // Retired records beyond the eight slots (many loads while no audio runs); message thread only.
    std::vector<RetiredSample> overflowRetired;
    std::atomic<std::int64_t> blockCounter { 0 };

    std::array<BuiltInSamplerVoice, numPolyVoices> polyVoices;
    BuiltInSamplerVoice monoVoice;
    std::atomic<BuiltInSamplerSample*> currentSample { nullptr };

    std::atomic<int> interpolation { 1 };
    std::atomic<int> octave { 0 };
    std::atomic<double> filterMix { 1.0 };
    mutable std::mutex pathMutex; // the path is read by state saving on the host's thread
    juce::String filePath;
    // A restored sample whose file could not be loaded (a drive not mounted, a file moved away):
    // saved again as it was read, so that a save in the meantime does not forget it. Emptied by
    // the next sample that loads. Under pathMutex.
    SampleState unloadedSample;
    std::atomic<int> semitones { 0 };
    std::atomic<float> levelDb { 0.0f };
    std::atomic<float> gainTarget { 1.0f };
    float gainSmoothed = 1.0f;
    std::atomic<double> attack { 0.005 }, hold { 0.0 }, decay { 0.1 }, sustain { 1.0 }, release { 0.05 };
    std::atomic<bool> filterOn { true };
    std::atomic<int> filterType { 1 };
    std::atomic<double> cutoff { 20000.0 }, resonance { 0.0 }, drive { 0.0 };
    double sampleRate = 44100.0;

    std::atomic<std::uint32_t> parameterVersion { 1 };
    std::uint32_t voicesParameterVersion = 0;

    // Last per-note controllers on channels 2..16: MPE sends them just before each note-on.
    struct ChannelState
    {
        double bend = 0.0;
        double pressure = 0.0;
        double slide = 0.0;
    };
    std::array<ChannelState, monoChannel + 1> channels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSampler)
};
