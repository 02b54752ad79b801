// Turns the recorder's analysis frames into notes, bends, pressure and controller routes.
//
// The settings block is written by the message thread (voice panel, presets, state restore) and
// read by the analysis thread frame by frame. The route curves are double-buffered: the message
// thread rewrites the inactive half of a curve and then flips its active index (release), so the
// analysis thread (acquire) never reads a half-written curve.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

/** One route's 33-point transfer curve (x = i / 32) in two halves and the index of the active one. */
class VoiceRouteCurve
{
public:
    static constexpr int kNumPoints = 33;

    /** Both halves zero, half 0 active; the engine resets every curve to the identity at once. */
    VoiceRouteCurve() = default;

    /** Message thread: writes `values` into the inactive half (clamped to 0..1), then makes it active. */
    void publish (const std::array<float, kNumPoints>& values) noexcept
    {
        const int inactive = 1 - activeHalf.load (std::memory_order_acquire);
        for (size_t i = 0; i < values.size(); ++i)
            halves[(size_t) inactive][i] = juce::jlimit (0.0f, 1.0f, values[i]);
        activeHalf.store (inactive, std::memory_order_release);
    }

    /** Message thread: publishes the identity (point i reads i / 32). */
    void resetToIdentity() noexcept
    {
        std::array<float, kNumPoints> identity {};
        for (int i = 0; i < kNumPoints; ++i)
            identity[(size_t) i] = (float) i / (float) (kNumPoints - 1);
        publish (identity);
    }

    /** Analysis thread: point i of the active half. */
    float pointAt (int index) const noexcept
    {
        return halves[(size_t) activeHalf.load (std::memory_order_acquire)][(size_t) juce::jlimit (0, kNumPoints - 1, index)];
    }
    int getActiveHalf() const noexcept { return activeHalf.load (std::memory_order_acquire); }

private:
    std::array<std::array<float, kNumPoints>, 2> halves {};
    std::atomic<int> activeHalf { 0 };

    JUCE_DECLARE_NON_COPYABLE (VoiceRouteCurve)
};

class VoiceEngine
{
public:
    using MidiCallback = std::function<void (const juce::MidiMessage&)>;

    /** The eleven voice routes, in the order of the plug-in state's voice routes element. */
    enum RouteIndex
    {
        routeLoud = 0, routeMouth, routeJaw, routeTongue, routeNoise, routePitch,
        routeGrowl, routeReso, routeBend, routeClip, routePunch,
        numRoutes
    };

    /** Route target meaning channel pressure rather than a controller number. */
    static constexpr int kTargetPressure = -1;
    static constexpr int kNumVowelCentres = 5;
    static constexpr double kDefaultTempo = 120.0;

    /** Settings at their defaults and every route curve the identity. */
    VoiceEngine()
    {
        for (auto& curve : routeCurves)
            curve.resetToIdentity();
    }

    // ---------------------------------------------------------------- settings block
    float sensitivity = 0.45f;
    int octaveShift = 0;
    int semitoneShift = 0;
    float gateOn = 0.126f;          // linear amplitude
    float gateOff = 0.05f;
    float releaseMs = 30.0f;
    bool pressureEnabled = true;    // the loud route is on
    float autoTuneAmount = 1.0f;    // 0..1
    float retuneMs = 10.0f;
    float flexAmount = 0.5f;
    float humanizeAmt = 0.4f;
    std::atomic<std::uint16_t> tuneScaleMask { 0x0FFF };   // bit n = pitch class tuneKeyRoot + n
    std::atomic<int> tuneKeyRoot { 0 };
    float styleMaxSlew = 45.0f;     // semitones per second
    float styleSolidClarity = 0.75f;
    float breathGuard = 0.0f;
    float velLookaheadMs = 15.0f;
    float loudSmooth = 0.35f;
    float mouthSmooth = 0.1f;
    bool tuneGate = true;
    bool slideFromBrightness = true;   // the mouth route is on
    bool noiseRouteOn = false;
    float noiseSmooth = 0.25f;
    bool noiseInvert = false;
    int noiseCC = 2;
    bool offOnGateOffOnly = true;
    bool mute = false;
    int loudTarget = kTargetPressure;
    int mouthTarget = 74;
    bool jawRouteOn = false;
    float jawSmooth = 0.1f;
    int jawTarget = 76;
    bool pitchRouteOn = false;
    float pitchSmooth = 0.15f;
    float pitchRangeLow = 36.0f;    // MIDI notes: the trusted range before transposition
    float pitchRangeHigh = 84.0f;
    float bendRouteRange = 2.0f;    // semitones
    int pitchTarget = 11;
    bool growlRouteOn = false;
    float growlSmooth = 0.15f;
    int growlTarget = 16;
    float vowelTune = 0.0f;
    bool punchRouteOn = false;
    float punchSmooth = 0.2f;
    int punchTarget = 16;
    std::array<bool, numRoutes> routeInvert {};
    bool clipRouteOn = false;
    float clipSmooth = 0.35f;
    int clipTarget = 2;
    bool bendRouteOn = false;
    float bendSmooth = 0.25f;
    int bendTarget = 1;
    float loudPeakMix = 0.0f;
    float loudRangeLowDb = -34.0f;
    float loudRangeHighDb = -8.0f;
    bool resoRouteOn = false;
    float resoSmooth = 0.3f;
    int resoTarget = 3;
    std::array<int, numRoutes> routeReleaseMs {};
    std::array<int, numRoutes> routeCcScope {};
    float formantScale = 1.0f;
    bool mapShowOut = true;
    bool mapShowMeas = true;
    bool mapShowTmpl = true;
    /** Vowel centres (jaw, tongue) that the vowel tune pulls toward. */
    std::array<float, kNumVowelCentres> vowelCentreJaw { 0.14f, 0.06f, 0.59f, 0.84f, 0.64f };
    std::array<float, kNumVowelCentres> vowelCentreTongue { 0.17f, 0.93f, 0.76f, 0.35f, 0.14f };
    bool tongueRouteOn = false;
    float tongueSmooth = 0.1f;
    int tongueTarget = 75;
    float splitInterval = 24.0f;    // semitones
    int bendPolicy = 0;
    float renoteCents = 60.0f;
    bool noteSnapKey = true;
    double renoteStepBeats = 0.0;
    int velSource = 0;
    bool renoteLegato = true;
    bool cc14bit = false;
    bool noiseStartsNotes = true;
    bool triggersActive = false;
    int trigWait = 2;
    int noiseMode = 0;
    int noteEntryMode = 0;          // NoteEntryMode
    bool stacPreviewBend = true;
    int retrigGuardMs = 40;
    std::atomic<int> attackHoldMs { 60 };
    int pitchSmoothWin = 5;

    /** On flag, smoothing and target of a route, as the settings above hold them. */
    bool isRouteOn (int route) const noexcept
    {
        const bool on[] = { pressureEnabled, slideFromBrightness, jawRouteOn, tongueRouteOn, noiseRouteOn, pitchRouteOn,
                            growlRouteOn, resoRouteOn, bendRouteOn, clipRouteOn, punchRouteOn };
        return juce::isPositiveAndBelow (route, (int) numRoutes) && on[route];
    }

    float getRouteSmoothing (int route) const noexcept
    {
        const float smoothing[] = { loudSmooth, mouthSmooth, jawSmooth, tongueSmooth, noiseSmooth, pitchSmooth,
                                    growlSmooth, resoSmooth, bendSmooth, clipSmooth, punchSmooth };
        return juce::isPositiveAndBelow (route, (int) numRoutes) ? smoothing[route] : 0.0f;
    }

    int getRouteTarget (int route) const noexcept
    {
        const int target[] = { loudTarget, mouthTarget, jawTarget, tongueTarget, noiseCC, pitchTarget,
                               growlTarget, resoTarget, bendTarget, clipTarget, punchTarget };
        return juce::isPositiveAndBelow (route, (int) numRoutes) ? target[route] : 0;
    }

    VoiceRouteCurve& getRouteCurve (int route) noexcept { return routeCurves[(size_t) juce::jlimit (0, numRoutes - 1, route)]; }
    const VoiceRouteCurve& getRouteCurve (int route) const noexcept { return routeCurves[(size_t) juce::jlimit (0, numRoutes - 1, route)]; }

    // ---------------------------------------------------------------- timing mirror (audio block)
    // Written once per block: tempo (bpm), play position in beats, playing.
    std::atomic<double> tempo { kDefaultTempo };
    std::atomic<double> hostBeat { 0.0 };
    std::atomic<bool> hostPlaying { false };

    /** The note the voice holds, -1 when none. */
    std::atomic<int> heldNote { -1 };

    /** Set by the audio block; the engine releases its held note at its next analysis frame. */
    std::atomic<bool> releaseRequested { false };

    // ---------------------------------------------------------------- pad hits (audio block reads)
    // The detector writes the pad, velocity and cut-self flag first and then increments the
    // counter (release), so that a reader that sees the counter move (acquire) finds that hit.
    std::atomic<int> padHitCounter { 0 };
    std::atomic<int> padHitIndex { 0 };
    std::atomic<int> padHitVelocity { 0 };          // 0..127
    std::atomic<int> padHitCutSelf { 0 };           // non-zero: the hit cuts the pad's own voice

    /** Receives the MIDI that the voice produces; empty until the processor installs one. Set and
        cleared only while the analysis thread is not running. */
    MidiCallback midiCallback;

private:
    std::array<VoiceRouteCurve, numRoutes> routeCurves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEngine)
};
