// One drum pad of the TRIG page: the sound it is taught to recognise (its takes), the note and
// sample it plays, and its settings. The voice settings hold their pads by value (at most
// kMaxPads) and move them when the list changes; the engine gets its own copy through the kit.
// Also the helpers of the takes: the automatic sound class, trimming a recording, and the text
// form in which kit files keep a take's audio. Message thread only.
#pragma once

#include "voice/pads/TeachCapture.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The sound class of a pad. */
enum class TriggerPadType
{
    automatic = 0,
    kick,
    snare,
    hiHat,
    click,
    reject
};

struct TriggerPad
{
    static constexpr int kMaxPads = 8;
    static constexpr int kMaxTakes = 12;
    static constexpr int kFeatures = TeachCapture::kNumFeatures;
    static constexpr int kTemplateSize = TeachCapture::kNumMeans;
    static constexpr int kPeakBins = 48;
    static constexpr int kDefaultNote = 36;
    static constexpr float kUntaughtSimilarity = 1.0f;
    static constexpr float kDefaultGuardMs = 30.0f;

    juce::String name;
    int note = kDefaultNote;
    bool vel = true;                              // velocity follows the hit's level
    int takeCount = 0;                            // taught takes, 0..kMaxTakes
    std::array<float, kMaxTakes> takeDb {};       // each take's peak level, dB (floor -60)
    std::array<float, kTemplateSize> tmpl {};     // running mean of the takes' first 16 features
    int tmplN = 0;                                // takes averaged into tmpl; above 0 = taught
    juce::File sample;                            // one-shot sample the pad plays, none when empty
    float simLo = kUntaughtSimilarity;            // lowest similarity of a new take to the earlier ones
    std::array<std::array<float, kFeatures>, kMaxTakes> bank {};
    std::array<float, kMaxTakes> takeDbE {};      // each take's level at its identity moment, dB
    std::array<float, kPeakBins> samplePeaks {};
    bool hasSamplePeaks = false;
    std::array<float, kMaxTakes> takeBr {};       // each take's mean brightness
    juce::AudioBuffer<float> hitSample;           // the reference hit, one channel
    bool hasHitSample = false;
    float guardMs = kDefaultGuardMs;              // retrigger guard
    int type = (int) TriggerPadType::automatic;
    bool cutSelf = false;
    std::array<juce::AudioBuffer<float>, kMaxTakes> takeAudio;   // one channel each, at the processor's rate
    std::array<bool, kMaxTakes> takeAudioValid {};

    bool isTaught() const noexcept { return tmplN > 0; }

    /** The class read from the takes; Auto with fewer than two. Never Reject. */
    TriggerPadType detectType() const noexcept;
};

/** "Kick", "Snare", "Hi-hat", "Click" or "Reject" for types 1..5, "Auto" for anything else. */
const char* triggerPadTypeName (int type) noexcept;

/** Kick 45, Snare 40, everything else 30 ms. */
float defaultGuardMsForType (TriggerPadType type) noexcept;

/** A take's level in dB: 20 log10 of the level (at least 0.00001), never below -60. */
float takeLevelDb (float level) noexcept;

/** The cosine similarity of two 32-value feature vectors, in double precision. */
double featureSimilarity (const float* a, const float* b) noexcept;

/** Trims a fresh take in place to the first channel from 480 samples before its onset to 2400
    samples after its last loud sample. */
void trimTakeAudio (juce::AudioBuffer<float>& take);

/** A take's audio as kit files keep it: 16-bit samples at 22050 Hz in base 64; empty for no audio.
    `sampleRate` is the rate of the take in memory. */
juce::String encodeTakeAudio (const juce::AudioBuffer<float>& take, double sampleRate);

/** The inverse, resampled to `sampleRate`; false (and an empty buffer) for text that holds no audio. */
bool decodeTakeAudio (const juce::String& text, juce::AudioBuffer<float>& take, double sampleRate);

/** The rate takes are kept at: the processor's, raised to at least 8000 Hz. */
double takeAudioRate (double processorRate) noexcept;
