// Voice analyser: turns the newest 1024 samples of a mono voice signal into one Frame of pitch,
// level, timbre and articulation features.
//
// Single-threaded: only its feeder (the recorder's analysis thread or an offline job) calls the
// feeding and analysis functions. The settings below are atomics because the message thread writes
// them while the feeder runs; vowel templates are written into the set that is not active and then
// published by storing activeTemplateSet.
#pragma once

#include "voice/VowelTemplateSet.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <vector>

class PitchTracker
{
public:
    static constexpr int kWindow = 1024;           // samples per analysis window
    static constexpr int kRingSize = 2048;
    static constexpr int kMinHop = 64;
    static constexpr int kMaxHop = 1024;
    static constexpr int kDefaultHop = 256;
    static constexpr int kMaxDecimation = 8;
    static constexpr int kMaxLagCap = 512;          // two periods must fit into the window
    static constexpr int kShapeSize = 16;
    static constexpr int kEnvelopePoints = 128;     // log-frequency axis 150..3000 Hz
    static constexpr int kLpcOrder = 14;
    static constexpr int kLateLpcOrder = 12;
    static constexpr int kFftOrder = 10;            // one 1024-point transform per window
    static constexpr int kSpectrumBins = 513;

    /** One analysis frame. Copied by value; takes keep lists of it. */
    struct Frame
    {
        std::int64_t samplePos = 0;     // first sample of the analysed window in the tracker's count
        float pitch = 0.0f;             // fractional MIDI note, 0 = none
        float confidence = 0.0f;
        float level = 0.0f;             // RMS over the level window, full scale 1
        float peak = 0.0f;
        std::int32_t peakIndex = 0;     // within the 1024-sample window
        float jaw = -1.0f;              // 0..1 from F1, -1 = unknown
        float tongue = -1.0f;           // 0..1 from F2, -1 = unknown
        float brightness = 0.0f;
        float noise = 0.0f;
        float growl = 0.0f;
        float formantClarity = -1.0f;
        float punch = 0.0f;
        float punchCentroidHz = 0.0f;
        float clip = 0.0f;
        float f1Hz = -1.0f;
        float f2Hz = -1.0f;
        float shape[kShapeSize] {};
        bool shapeValid = false;
        float lateShape[kShapeSize] {};
        bool lateShapeValid = false;
        float lateTilt = 0.5f;
        std::int32_t vowel = -1;
        float vowelTongue = -1.0f;
        float vowelJaw = -1.0f;
        float vowelMargin = 0.0f;
        float vowelConfidence = 0.0f;
        float vowelHold = 0.0f;
    };

    PitchTracker();
    ~PitchTracker();

    /** Starts afresh for a rate: rings, lag range and pitch continuity. Formant, vowel, flux and
        punch state carry over. Allocates; never call it while the feeder runs. */
    void prepare (double rate, int hopSamples);

    /** Feeds one sample; returns true when it completed a hop and `out` holds a new frame. */
    bool pushSample (float x, Frame& out) noexcept;

    /** Feeds count samples and appends every frame produced (offline use: no cap, no smoothing). */
    void pushSamples (const float* samples, int count, std::vector<Frame>& frames);

    /** Analyses the newest 1024 samples of the ring; needs at least 1024 of them. */
    void analyse (Frame& out) noexcept;

    /** Level and pitch steps alone on the newest window, without spectrum, timbre, growl or punch:
        the pitch search measured on its own. Needs at least 1024 samples in the ring. */
    void analysePitchOnly (Frame& out) noexcept;

    /** Largest normalised autocorrelation (floored at 0) over centre +- radius in the lag domain of
        the current frame's pitch search. */
    float peakCorrelationNear (int centre, int radius) const noexcept;

    /** Frequency of envelope point k (1..126) refined by a parabola through log magnitudes. */
    double envelopePeakHz (int k) const noexcept;

    double getSampleRate() const noexcept      { return sampleRate; }
    int getHop() const noexcept                { return hop; }
    int getMinLag() const noexcept             { return minLag; }
    int getMaxLag() const noexcept             { return maxLag; }
    std::int64_t getPushedTotal() const noexcept { return pushedTotal; }
    int getRingCount() const noexcept          { return ringCount; }
    int getDecimatedCount() const noexcept     { return decimatedCount; }

    //==============================================================================
    // Settings, written by other threads.
    std::atomic<bool> lateAnalysisEnabled { false };
    std::atomic<int> levelWindow { kWindow };
    std::atomic<float> clipThreshold { 0.7f };
    std::atomic<int> decimation { 1 };
    std::atomic<float> f1LowHz { 250.0f }, f1HighHz { 900.0f }, f2LowHz { 700.0f }, f2HighHz { 2500.0f };
    std::atomic<float> vowelLean { 0.8f };
    VowelTemplateSet templateSets[2];
    std::atomic<int> activeTemplateSet { -1 };
    std::atomic<float> f2CurveLowHz { 700.0f }, f2CurveHighHz { 2500.0f };
    std::atomic<float> f2CurveBrightLow { 0.0f }, f2CurveBrightHigh { 1.0f };

private:
    // One consistent reading of the atomic settings per analysis.
    struct Settings
    {
        bool lateAnalysis;
        int levelWindow;
        float clipThreshold;
        float f1LowHz, f1HighHz, f2LowHz, f2HighHz, vowelLean;
        int templateSet;
        float f2CurveLowHz, f2CurveHighHz, f2CurveBrightLow, f2CurveBrightHigh;
    };
    Settings loadSettings() const noexcept;
    void copyNewestWindow (Frame& out) noexcept;

    void measureLevel (Frame& out, const Settings& s) noexcept;
    void applySilence() noexcept;
    void analyseSpectrum (Frame& out) noexcept;
    void analyseTimbre (Frame& out, const Settings& s) noexcept;
    void matchVowel (Frame& out, const Settings& s) noexcept;
    void trackFormants (Frame& out, const Settings& s) noexcept;
    bool analysePitch (Frame& out) noexcept;
    void computeNsdf (const float* x, int lo, int hi) noexcept;
    float nsdfAt (int lag) const noexcept;
    void analyseGrowl (Frame& out, int lag) noexcept;
    void analysePunch (Frame& out) noexcept;
    void computeEnvelopeTrig() noexcept;

    //==============================================================================
    juce::dsp::FFT fft { kFftOrder };
    float spectrum[2 * kWindow] {};   // the transform works in place over twice its size
    float hannWindow[kWindow] {};

    double sampleRate = 44100.0;
    int hop = kDefaultHop;

    float jawOut = -1.0f, tongueOut = -1.0f;
    double autocorr[kLpcOrder + 1] {};
    bool haveAutocorr = false;
    float jawHistory[3] { -1.0f, -1.0f, -1.0f };
    float tongueHistory[3] { -1.0f, -1.0f, -1.0f };
    float growlHistory[3] {};

    int quietFrames = 999;
    float growlHold = 0.0f;
    int formantRun = 999;
    float slowRms = 0.0f;
    int lastVowel = -1;
    int vowelRun = 0;
    int tongueMissFrames = 0;
    float tongueFallback[5] {};
    int tongueFallbackIndex = 0;
    int tongueFallbackCount = 0;

    int minLag = 44, maxLag = 630;

    std::vector<float> ring;
    std::vector<float> nsdf;
    float block[kWindow] {};
    float decimatedBlock[kWindow] {};
    std::vector<float> decimatedRing;
    int decimatedWrite = 0, decimatedCount = 0, decimationPhase = 0;
    float firHistory[9] {};
    int ringCount = 0, ringWrite = 0, hopCounter = 0;

    int prevLag = 0;
    int prevLagDecimation = 1;   // lag domain of prevLag and onsetLag (1 = full rate)
    int pitchMissFrames = 999;
    int onsetLag = 0, framesSinceOnset = 0;

    float prevSpectrum[kSpectrumBins] {};
    bool havePrevSpectrum = false;
    float fluxRatio = 0.0f, fluxCentroidHz = 0.0f;
    float slowLevel = 0.0f;
    int loudRun = 999;
    int punchState = -1;
    float punchPeak = 0.0f, punchCentroid = 0.0f, fluxAverage = 0.0f;
    int punchRefractory = 0;

    std::int64_t pushedTotal = 0;

    // Working state of one analysis, kept as members so that nothing is allocated per frame.
    const float* searchBlock = block;
    int searchLo = 2, searchHi = 2;
    double searchRate = 44100.0;
    float envelope[kEnvelopePoints] {};
    float envelopeDb[kEnvelopePoints] {};
    float envelopeMean = 0.0f;
    float envCos[kEnvelopePoints][kLpcOrder + 1] {};
    float envSin[kEnvelopePoints][kLpcOrder + 1] {};
    double lpcCoeffs[kLpcOrder + 1] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchTracker)
};

/** A 1024-point Hann window scaled so that its values sum to 1024. */
std::vector<float> makeHannWindow1024();
