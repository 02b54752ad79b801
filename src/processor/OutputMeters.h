// What the audio block publishes about its output after the effects chain: peak meters, the rings
// that the editor's feedback detector compares (mean voice input and mean output per 16 samples),
// the Visualizer's waveform rings and sounding-note frequencies, and the latency-test tone that
// the voice settings start. Written by the audio thread only; readers take values without locks
// and accept values of different blocks.
#pragma once

#include "processor/VisualizerRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

class OutputMeters
{
public:
    static constexpr int kFeedbackRingSize = 4096;
    static constexpr int kFeedbackSpan = 16;     // output samples per ring entry

    /** Audio thread: the peaks of the block as it leaves the effects chain. */
    void measure (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Audio thread: one voice-bus input sample (its mean over a span goes to the input ring). */
    void addVoiceInputSample (float sample) noexcept
    {
        inputSum += sample;
        ++inputCount;
    }
    /** Audio thread: the output of channel 0 into the feedback rings. */
    void feedFeedbackRings (const juce::AudioBuffer<float>& buffer) noexcept;

    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> outputPeakLeft { 0.0f };
    std::atomic<float> outputPeakRight { 0.0f };

    std::array<std::atomic<float>, kFeedbackRingSize> feedbackInputRing {};
    std::array<std::atomic<float>, kFeedbackRingSize> feedbackOutputRing {};
    /** Entries written so far; unsigned so that it wraps instead of overflowing after days. */
    std::atomic<std::uint32_t> feedbackWriteCounter { 0 };

private:
    float outputSum = 0.0f;
    int outputCount = 0;
    float inputSum = 0.0f;
    int inputCount = 0;
};

/** The Visualizer's data: waveform rings and the frequencies of notes in the output. */
class VisualizerFeed
{
public:
    static constexpr int kFirstChannel = 2;
    static constexpr int kLastChannel = 15;

    /** Audio thread, while the window is open: the output samples and the block's MIDI. */
    void feed (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& outgoingMidi, int memberBendRange) noexcept;

    std::atomic<bool> visualizerOpen { false };
    VisualizerRing scopeRingLeft;
    VisualizerRing scopeRingRight;
    std::atomic<float> scopeLatestHz { 0.0f };
    std::atomic<float> scopeLowHz { 0.0f };
    std::atomic<float> scopeHighHz { 0.0f };

private:
    struct ChannelNote
    {
        bool on = false;
        int note = 0;
        float bend = 0.0f;   // semitones
    };

    std::array<ChannelNote, kLastChannel + 1> scopeChannelNotes {};
};

/** A short 1 kHz tone for measuring the round-trip latency; it bypasses the mute. */
class LatencyTestTone
{
public:
    static constexpr double kFrequency = 1000.0;
    static constexpr float kLevel = 0.5f;
    static constexpr double kFadeSeconds = 0.002;
    static constexpr double kToneSeconds = 0.2;

    /** Message thread: starts a 0.2 s tone. */
    void start (double sampleRate) noexcept { testToneRemaining.store ((int) (kToneSeconds * sampleRate), std::memory_order_release); }
    /** Audio thread: adds the tone's next samples into every channel. */
    void render (juce::AudioBuffer<float>& buffer, double sampleRate) noexcept;

    std::atomic<int> testToneRemaining { 0 };

private:
    double testTonePhase = 0.0;
};
