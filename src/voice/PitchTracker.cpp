// PitchTracker: feeding, the analysis order, level and silence, pitch (normalised square
// difference function with key maxima, continuity and octave guard), growl and punch.
#include "voice/PitchTracker.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSilenceLevel = 0.0001f;
constexpr float kSlowRmsDecay = 0.999f;
constexpr float kMinClipThreshold = 0.02f, kMaxClipThreshold = 0.99f;
constexpr int kMinLevelWindow = 16;

constexpr float kMinPitchClarity = 0.25f;       // below this NSDF maximum there is no pitch
constexpr int kMaxKeyMaxima = 32;
constexpr int kContinuityMisses = 8;
constexpr float kContinuousAcceptance = 0.85f, kFreshAcceptance = 0.96f;
constexpr double kNearPreviousOctaves = 0.13;   // about 1.6 semitones
constexpr float kNearPreviousBonus = 0.35f;
constexpr double kMultiplePeriodRatio = 1.5;    // a lag this much longer holds two or more periods
constexpr int kOctaveGuardFrames = 3;
constexpr double kOctaveJumpRatio = 1.5, kOctaveGuardLimit = 2.0;
constexpr float kOctaveGuardClarity = 0.8f;
constexpr int kDirectLagLimit = 992;

// Growl: a strong correlation at twice the period (a subharmonic) or at half of it (roughness).
constexpr float kGrowlDoubleGain = 2.5f;
constexpr float kGrowlHalfFloor = 0.35f, kGrowlHalfGain = 1.8f;
constexpr float kGrowlFloor = 0.12f;
constexpr float kGrowlHoldDecay = 0.985f;
constexpr float kSilentGrowlDecay = 0.9f;

constexpr float kPunchFluxStart = 0.4f;
constexpr int kPunchMaxLoudRun = 56;
constexpr float kPunchMaxConfidence = 0.4f;
constexpr int kPunchMaxFrames = 12;
constexpr int kPunchRefractory = 19;
constexpr float kFluxAverageKeep = 0.995f;
constexpr float kPunchEndShare = 1.25f, kPunchEndFloor = 0.05f;
constexpr float kPunchFullScale = 0.85f, kPunchMinRange = 0.15f;
constexpr float kSlowLevelDecay = 0.994f;
constexpr float kSilentSpectrumDecay = 0.6f;

// Anti-alias taps of the decimated feed, newest sample first.
constexpr float kDecimationTaps[9] = { 0.0119f, 0.0451f, 0.101f, 0.158f, 0.184f, 0.158f, 0.101f, 0.0451f, 0.0119f };

float median3 (float a, float b, float c) noexcept
{
    return std::max (std::min (a, b), std::min (std::max (a, b), c));
}
} // namespace

PitchTracker::PitchTracker()
{
    for (int i = 0; i < kWindow; ++i)
        hannWindow[i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (kWindow - 1)));
    computeEnvelopeTrig();
}

PitchTracker::~PitchTracker() = default;

void PitchTracker::prepare (double rate, int hopSamples)
{
    hop = juce::jlimit (kMinHop, kMaxHop, hopSamples);
    sampleRate = rate;
    decimatedRing.assign ((size_t) kRingSize, 0.0f);
    decimatedWrite = decimatedCount = decimationPhase = 0;
    std::fill (std::begin (firHistory), std::end (firHistory), 0.0f);
    minLag = std::max (2, (int) (rate / 1000.0));
    maxLag = std::min (kMaxLagCap, (int) (rate / 70.0));
    ring.assign ((size_t) kRingSize, 0.0f);
    nsdf.assign ((size_t) maxLag + 1, 0.0f);
    ringCount = ringWrite = hopCounter = 0;
    prevLag = 0;
    prevLagDecimation = 1;
    pushedTotal = 0;
    pitchMissFrames = 999;
    computeEnvelopeTrig();
}

bool PitchTracker::pushSample (float x, Frame& out) noexcept
{
    ring[(size_t) ringWrite] = x;
    ringWrite = (ringWrite + 1) % kRingSize;
    ringCount = std::min (ringCount + 1, kRingSize);
    ++pushedTotal;

    const int d = juce::jlimit (1, kMaxDecimation, decimation.load (std::memory_order_relaxed));
    if (d > 1)
    {
        std::copy_backward (firHistory, firHistory + 8, firHistory + 9);
        firHistory[0] = x;
        if (++decimationPhase >= d)
        {
            decimationPhase = 0;
            float y = 0.0f;
            for (int i = 0; i < 9; ++i)
                y += kDecimationTaps[i] * firHistory[i];
            decimatedRing[(size_t) decimatedWrite] = y;
            decimatedWrite = (decimatedWrite + 1) % kRingSize;
            decimatedCount = std::min (decimatedCount + 1, kRingSize);
        }
    }

    if (++hopCounter >= hop && ringCount >= kWindow)
    {
        hopCounter = 0;
        analyse (out);
        return true;
    }
    return false;
}

void PitchTracker::pushSamples (const float* samples, int count, std::vector<Frame>& frames)
{
    Frame frame;
    for (int i = 0; i < count; ++i)
        if (pushSample (samples[i], frame))
            frames.push_back (frame);
}

PitchTracker::Settings PitchTracker::loadSettings() const noexcept
{
    Settings s;
    s.lateAnalysis = lateAnalysisEnabled.load (std::memory_order_acquire);
    s.levelWindow = juce::jlimit (kMinLevelWindow, kWindow, levelWindow.load (std::memory_order_acquire));
    s.clipThreshold = juce::jlimit (kMinClipThreshold, kMaxClipThreshold, clipThreshold.load (std::memory_order_acquire));
    s.f1LowHz = f1LowHz.load (std::memory_order_acquire);
    s.f1HighHz = f1HighHz.load (std::memory_order_acquire);
    s.f2LowHz = f2LowHz.load (std::memory_order_acquire);
    s.f2HighHz = f2HighHz.load (std::memory_order_acquire);
    s.vowelLean = vowelLean.load (std::memory_order_acquire);
    s.templateSet = activeTemplateSet.load (std::memory_order_acquire);
    s.f2CurveLowHz = f2CurveLowHz.load (std::memory_order_acquire);
    s.f2CurveHighHz = f2CurveHighHz.load (std::memory_order_acquire);
    s.f2CurveBrightLow = f2CurveBrightLow.load (std::memory_order_acquire);
    s.f2CurveBrightHigh = f2CurveBrightHigh.load (std::memory_order_acquire);
    return s;
}

void PitchTracker::copyNewestWindow (Frame& out) noexcept
{
    const int start = (ringWrite - kWindow + kRingSize) % kRingSize;
    const int firstRun = std::min (kWindow, kRingSize - start);
    std::copy (ring.data() + start, ring.data() + start + firstRun, block);
    std::copy (ring.data(), ring.data() + (kWindow - firstRun), block + firstRun);

    out = Frame();
    out.samplePos = pushedTotal - kWindow;
}

void PitchTracker::analysePitchOnly (Frame& out) noexcept
{
    copyNewestWindow (out);
    measureLevel (out, loadSettings());
    if (out.level < kSilenceLevel)
        applySilence();
    else
        analysePitch (out);
}

void PitchTracker::analyse (Frame& out) noexcept
{
    copyNewestWindow (out);
    const Settings s = loadSettings();
    measureLevel (out, s);

    if (out.level < kSilenceLevel)
    {
        applySilence();
        return;
    }

    analyseSpectrum (out);
    analyseTimbre (out, s);

    if (analysePitch (out))
    {
        analyseGrowl (out, prevLag);
        analysePunch (out);
    }
}

void PitchTracker::measureLevel (Frame& out, const Settings& s) noexcept
{
    const int n = s.levelWindow;
    const int first = kWindow - n;
    double sumSquares = 0.0;
    float peak = 0.0f;
    int peakIndex = first;
    for (int i = first; i < kWindow; ++i)
    {
        const float a = std::abs (block[i]);
        sumSquares += (double) block[i] * block[i];
        if (a > peak)
        {
            peak = a;
            peakIndex = i;
        }
    }
    out.level = (float) std::sqrt (sumSquares / n);
    out.peak = peak;
    out.peakIndex = peakIndex;

    const float t = s.clipThreshold;
    double over = 0.0;
    for (int i = 0; i < kWindow; ++i)
    {
        const float a = std::abs (block[i]);
        if (a > t)
            over += a - t;
    }
    out.clip = juce::jlimit (0.0f, 1.0f, (float) (over / kWindow / (1.0 - t)));

    slowRms = std::max (slowRms * kSlowRmsDecay, out.level);
}

void PitchTracker::applySilence() noexcept
{
    ++pitchMissFrames;
    ++quietFrames;
    slowLevel *= kSlowLevelDecay;
    loudRun = 0;
    for (auto& m : prevSpectrum)
        m *= kSilentSpectrumDecay;
    haveAutocorr = false;
    growlHold *= kSilentGrowlDecay;
}

void PitchTracker::computeNsdf (const float* x, int lo, int hi) noexcept
{
    double m = 0.0;
    for (int j = 0; j < kWindow; ++j)
        m += (double) x[j] * x[j];
    m *= 2.0;

    for (int t = 0; t <= hi; ++t)
    {
        if (t > 0)
            m -= (double) x[t - 1] * x[t - 1] + (double) x[kWindow - t] * x[kWindow - t];
        if (t < lo)
        {
            nsdf[(size_t) t] = 0.0f;
            continue;
        }
        // Four partial sums keep the double-precision products independent of each other.
        const int n = kWindow - t;
        double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
        int j = 0;
        for (; j + 3 < n; j += 4)
        {
            r0 += (double) x[j] * x[j + t];
            r1 += (double) x[j + 1] * x[j + 1 + t];
            r2 += (double) x[j + 2] * x[j + 2 + t];
            r3 += (double) x[j + 3] * x[j + 3 + t];
        }
        for (; j < n; ++j)
            r0 += (double) x[j] * x[j + t];
        const double r = (r0 + r1) + (r2 + r3);
        nsdf[(size_t) t] = m > 1e-12 ? (float) (2.0 * r / m) : 0.0f;
    }
}

float PitchTracker::nsdfAt (int lag) const noexcept
{
    if (lag <= searchHi)
        return nsdf[(size_t) lag];

    double m = 0.0, r = 0.0;
    const float* x = searchBlock;
    for (int j = 0; j < kWindow - lag; ++j)
    {
        m += (double) x[j] * x[j] + (double) x[j + lag] * x[j + lag];
        r += (double) x[j] * x[j + lag];
    }
    return m > 1e-12 ? (float) (2.0 * r / m) : 0.0f;
}

float PitchTracker::peakCorrelationNear (int centre, int radius) const noexcept
{
    float best = 0.0f;
    for (int lag = centre - radius; lag <= centre + radius; ++lag)
    {
        if (lag < searchLo || lag >= kDirectLagLimit)
            continue;
        best = std::max (best, nsdfAt (lag));
    }
    return best;
}

bool PitchTracker::analysePitch (Frame& out) noexcept
{
    const int d = juce::jlimit (1, kMaxDecimation, decimation.load (std::memory_order_relaxed));
    searchBlock = block;
    searchRate = sampleRate;
    int searchDecimation = 1;
    if (d > 1 && decimatedCount >= kWindow)
    {
        searchDecimation = d;
        const int start = (decimatedWrite - kWindow + kRingSize) % kRingSize;
        const int firstRun = std::min (kWindow, kRingSize - start);
        std::copy (decimatedRing.data() + start, decimatedRing.data() + start + firstRun, decimatedBlock);
        std::copy (decimatedRing.data(), decimatedRing.data() + (kWindow - firstRun), decimatedBlock + firstRun);
        searchBlock = decimatedBlock;
        searchRate = sampleRate / d;
    }

    // The search moves to the decimated ring once that has filled: carry the remembered lags over
    // into its domain. A lag remembered at the full rate is D times the same period's decimated
    // lag; left as it is, the continuity bonus goes to the key maximum near it, which in the
    // decimated table lies D periods out, and the voice would be followed log2 D octaves low (two
    // at D = 4) from then on; a note sung from the start of a take meets this switch after
    // 1024 x D samples.
    if (searchDecimation != prevLagDecimation)
    {
        const double scale = (double) prevLagDecimation / searchDecimation;
        prevLag = (int) std::lround (prevLag * scale);
        onsetLag = (int) std::lround (onsetLag * scale);
        prevLagDecimation = searchDecimation;
    }

    const int lo = std::max (2, (int) (searchRate / 1000.0));
    const int hi = std::min ({ kMaxLagCap, (int) (searchRate / 70.0), (int) nsdf.size() - 1 });
    searchLo = lo;
    searchHi = hi;
    if (hi <= lo)
    {
        ++pitchMissFrames;
        return false;
    }

    computeNsdf (searchBlock, lo, hi);

    float nmax = -1.0f;
    for (int t = lo; t <= hi; ++t)
        nmax = std::max (nmax, nsdf[(size_t) t]);
    if (nmax < kMinPitchClarity)
    {
        ++pitchMissFrames;
        return false;
    }

    int keyLags[kMaxKeyMaxima];
    float keyValues[kMaxKeyMaxima];
    int numKeys = 0;
    for (int t = lo; t <= hi && numKeys < kMaxKeyMaxima;)
    {
        if (nsdf[(size_t) t] <= 0.0f)
        {
            ++t;
            continue;
        }
        int bestLag = t;
        float bestValue = nsdf[(size_t) t];
        for (; t <= hi && nsdf[(size_t) t] > 0.0f; ++t)
            if (nsdf[(size_t) t] > bestValue)
            {
                bestValue = nsdf[(size_t) t];
                bestLag = t;
            }
        keyLags[numKeys] = bestLag;
        keyValues[numKeys] = bestValue;
        ++numKeys;
    }

    const bool continuous = prevLag > 0 && pitchMissFrames <= kContinuityMisses;
    const float acceptance = (continuous ? kContinuousAcceptance : kFreshAcceptance) * nmax;
    int first = -1, best = -1, freshFirst = -1;
    float bestScore = -1.0f, bestValue = 0.0f;
    for (int i = 0; i < numKeys; ++i)
    {
        if (freshFirst < 0 && keyValues[i] >= kFreshAcceptance * nmax)
            freshFirst = keyLags[i];
        if (keyValues[i] < acceptance)
            continue;
        if (first < 0)
            first = keyLags[i];
        if (continuous)
        {
            const bool nearPrevious = std::abs (std::log2 ((double) keyLags[i] / prevLag)) < kNearPreviousOctaves;
            const float score = keyValues[i] + (nearPrevious ? kNearPreviousBonus : 0.0f);
            if (score > bestScore)
            {
                bestScore = score;
                best = keyLags[i];
                bestValue = keyValues[i];
            }
        }
    }
    int lag = (continuous && best > 0) ? best : first;

    // A voice correlates as well at twice its period as at its period. Continuity alone would let
    // a lag taken at a note's first frames (where the window still mixes in the note before, or
    // where the note before sat an octave below) hold the double period for the whole note. When
    // the continuous choice is itself as clear as a fresh start asks for, and a fresh start would
    // pick a much shorter lag, the voice is at that shorter lag. A continuous choice that is clearly
    // weaker than the peak at the shorter lag still wins: that is what continuity is for.
    // During an onset's first frames the octave guard below owns such jumps: it would take the
    // shorter lag for a lost octave and replace it by the longest clear lag under twice the
    // onset's, which in a voice this periodic is three of its periods, a fifth below the onset.
    const bool onsetGuarded = continuous && framesSinceOnset < kOctaveGuardFrames && onsetLag > 0 && pitchMissFrames == 0
                              && freshFirst > 0 && (double) onsetLag / freshFirst > kOctaveJumpRatio;
    if (continuous && ! onsetGuarded && best > 0 && freshFirst > 0 && bestValue >= kFreshAcceptance * nmax
        && (double) best > kMultiplePeriodRatio * freshFirst)
        lag = freshFirst;

    if (lag <= lo || lag >= hi)
    {
        ++pitchMissFrames;
        return false;
    }

    if (! continuous)
    {
        onsetLag = lag;
        framesSinceOnset = 0;
    }
    else
    {
        ++framesSinceOnset;
        // Shortly after an onset a jump to a much shorter lag is usually a lost octave: prefer a
        // longer key maximum that still lies within an octave of the onset's pitch.
        if (framesSinceOnset <= kOctaveGuardFrames && onsetLag > 0 && pitchMissFrames == 0
            && (double) onsetLag / lag > kOctaveJumpRatio)
        {
            for (int i = 0; i < numKeys; ++i)
                if (keyValues[i] >= kOctaveGuardClarity * nmax && keyLags[i] > lag
                    && (double) keyLags[i] / onsetLag < kOctaveGuardLimit)
                    lag = keyLags[i];
        }
    }
    prevLag = lag;
    pitchMissFrames = 0;

    const float centre = nsdf[(size_t) lag];
    out.confidence = juce::jlimit (0.0f, 1.0f, centre);
    const float left = nsdf[(size_t) lag - 1], right = nsdf[(size_t) lag + 1];
    const double den = (double) left - 2.0 * centre + right;
    const double shift = std::abs (den) > 1e-9 ? juce::jlimit (-0.5, 0.5, 0.5 * (left - right) / den) : 0.0;
    out.pitch = (float) (69.0 + 12.0 * std::log2 ((searchRate / (lag + shift)) / 440.0));
    return true;
}

void PitchTracker::analyseGrowl (Frame& out, int lag) noexcept
{
    float a = (peakCorrelationNear (2 * lag, 2) - nsdf[(size_t) lag]) * kGrowlDoubleGain;
    if (lag / 2 >= searchLo + 1)
        a = std::max (a, (peakCorrelationNear (lag / 2, 1) - kGrowlHalfFloor) * kGrowlHalfGain);
    const float g = juce::jlimit (0.0f, 1.0f, (a - kGrowlFloor) / (1.0f - kGrowlFloor));
    const float m = median3 (g, growlHistory[0], growlHistory[1]);
    growlHistory[2] = growlHistory[1];
    growlHistory[1] = growlHistory[0];
    growlHistory[0] = g;
    growlHold = std::max (growlHold * kGrowlHoldDecay, m);
    out.growl = growlHold;
}

void PitchTracker::analysePunch (Frame& out) noexcept
{
    if (punchRefractory > 0)
        --punchRefractory;

    if (punchState < 0)
    {
        fluxAverage = kFluxAverageKeep * fluxAverage + (1.0f - kFluxAverageKeep) * fluxRatio;
        if (punchRefractory == 0 && fluxRatio > kPunchFluxStart && loudRun <= kPunchMaxLoudRun
            && out.confidence < kPunchMaxConfidence)
        {
            punchCentroid = fluxCentroidHz;
            punchPeak = fluxRatio;
            punchState = 0;
        }
        return;
    }

    ++punchState;
    float v = punchPeak;
    if (fluxRatio > punchPeak)
    {
        punchPeak = fluxRatio;
        punchCentroid = fluxCentroidHz;
        v = fluxRatio;
    }
    const float threshold = std::max (kPunchEndShare * fluxAverage, kPunchEndFloor);
    if (fluxRatio >= threshold)
    {
        if (punchState > kPunchMaxFrames)
            punchState = -1;
        return;
    }
    out.punch = juce::jlimit (0.0f, 1.0f, (v - fluxAverage) / std::max (kPunchFullScale - fluxAverage, kPunchMinRange));
    out.punchCentroidHz = punchCentroid;
    punchRefractory = kPunchRefractory;
    punchState = -1;
}
