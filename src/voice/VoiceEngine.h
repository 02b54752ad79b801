// Turns the recorder's analysis frames into notes, bends, pressure and controller routes.
//
// The settings block is written by the message thread (voice panel, presets, state restore) with
// single atomic stores and read by the analysis thread frame by frame; every setting is an atomic
// of its own, so a writer never blocks the analysis thread and a reader never sees half a value.
// The route curves are double-buffered: the message thread rewrites the inactive half of a curve
// and then flips its active index (release), so the analysis thread (acquire) never reads a
// half-written curve.
#pragma once

#include "voice/PitchTracker.h"
#include "voice/SeqLockedWords.h"
#include "voice/pads/TeachCapture.h"
#include "voice/pads/TriggerDiagnostic.h"
#include "voice/pads/TriggerKitPad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>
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

/** Resamples count values (spread evenly over 0..1) onto a route curve's 33 points and publishes
    them; fewer than two values leave the curve as it is. Message thread. */
inline void publishCurve33 (VoiceRouteCurve& curve, const float* values, int count) noexcept
{
    if (values == nullptr || count < 2)
        return;

    std::array<float, VoiceRouteCurve::kNumPoints> resampled {};
    for (int i = 0; i < VoiceRouteCurve::kNumPoints; ++i)
    {
        const float x = (float) i / (float) (VoiceRouteCurve::kNumPoints - 1) * (float) (count - 1);
        const int k = juce::jmin ((int) std::floor (x), count - 2);
        resampled[(size_t) i] = values[k] + (values[k + 1] - values[k]) * (x - (float) k);
    }
    curve.publish (resampled);
}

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

    static constexpr int kNumBands = PitchTracker::kShapeSize;
    static constexpr double kDefaultFramePeriodMs = 5.8;

    /** Settings at their defaults and every route curve the identity. */
    VoiceEngine()
    {
        for (auto& curve : routeCurves)
            curve.resetToIdentity();
        const float jaw[kNumVowelCentres] = { 0.14f, 0.06f, 0.59f, 0.84f, 0.64f };
        const float tongue[kNumVowelCentres] = { 0.17f, 0.93f, 0.76f, 0.35f, 0.14f };
        for (int i = 0; i < kNumVowelCentres; ++i)
        {
            vowelCentreJaw[(size_t) i].store (jaw[i]);
            vowelCentreTongue[(size_t) i].store (tongue[i]);
        }
    }

    // ---------------------------------------------------------------- settings block
    std::atomic<float> sensitivity { 0.45f };
    std::atomic<int> octaveShift { 0 };
    std::atomic<int> semitoneShift { 0 };
    std::atomic<float> gateOn { 0.126f };          // linear amplitude
    std::atomic<float> gateOff { 0.05f };
    std::atomic<float> releaseMs { 30.0f };
    std::atomic<bool> pressureEnabled { true };    // the loud route is on
    std::atomic<float> autoTuneAmount { 1.0f };    // 0..1
    std::atomic<float> retuneMs { 10.0f };
    std::atomic<float> flexAmount { 0.5f };
    std::atomic<float> humanizeAmt { 0.4f };
    std::atomic<std::uint16_t> tuneScaleMask { 0x0FFF };   // bit n = pitch class tuneKeyRoot + n
    std::atomic<int> tuneKeyRoot { 0 };
    std::atomic<float> styleMaxSlew { 45.0f };     // semitones per second
    std::atomic<float> styleSolidClarity { 0.75f };
    std::atomic<float> breathGuard { 0.0f };
    std::atomic<float> velLookaheadMs { 15.0f };
    std::atomic<float> loudSmooth { 0.35f };
    std::atomic<float> mouthSmooth { 0.1f };
    std::atomic<bool> tuneGate { true };
    std::atomic<bool> slideFromBrightness { true };   // the mouth route is on
    std::atomic<bool> noiseRouteOn { false };
    std::atomic<float> noiseSmooth { 0.25f };
    std::atomic<bool> noiseInvert { false };
    std::atomic<int> noiseCC { 2 };
    std::atomic<bool> offOnGateOffOnly { true };
    std::atomic<bool> mute { false };
    std::atomic<int> loudTarget { kTargetPressure };
    std::atomic<int> mouthTarget { 74 };
    std::atomic<bool> jawRouteOn { false };
    std::atomic<float> jawSmooth { 0.1f };
    std::atomic<int> jawTarget { 76 };
    std::atomic<bool> pitchRouteOn { false };
    std::atomic<float> pitchSmooth { 0.15f };
    std::atomic<float> pitchRangeLow { 36.0f };    // MIDI notes: the trusted range before transposition
    std::atomic<float> pitchRangeHigh { 84.0f };
    std::atomic<float> bendRouteRange { 2.0f };    // semitones
    std::atomic<int> pitchTarget { 11 };
    std::atomic<bool> growlRouteOn { false };
    std::atomic<float> growlSmooth { 0.15f };
    std::atomic<int> growlTarget { 16 };
    std::atomic<float> vowelTune { 0.0f };
    std::atomic<bool> punchRouteOn { false };
    std::atomic<float> punchSmooth { 0.2f };
    std::atomic<int> punchTarget { 16 };
    std::array<std::atomic<bool>, numRoutes> routeInvert {};
    std::atomic<bool> clipRouteOn { false };
    std::atomic<float> clipSmooth { 0.35f };
    std::atomic<int> clipTarget { 2 };
    std::atomic<bool> bendRouteOn { false };
    std::atomic<float> bendSmooth { 0.25f };
    std::atomic<int> bendTarget { 1 };
    std::atomic<float> loudPeakMix { 0.0f };
    std::atomic<float> loudRangeLowDb { -34.0f };
    std::atomic<float> loudRangeHighDb { -8.0f };
    std::atomic<bool> resoRouteOn { false };
    std::atomic<float> resoSmooth { 0.3f };
    std::atomic<int> resoTarget { 3 };
    std::array<std::atomic<int>, numRoutes> routeReleaseMs {};
    std::array<std::atomic<int>, numRoutes> routeCcScope {};
    std::atomic<float> formantScale { 1.0f };
    std::atomic<bool> mapShowOut { true };
    std::atomic<bool> mapShowMeas { true };
    std::atomic<bool> mapShowTmpl { true };
    /** Vowel centres (jaw from F1, tongue from F2) that the vowel tune pulls toward, in the slot
        order OO, EE, EH, AH, OH. A voice profile moves them while frames are analysed. */
    std::array<std::atomic<float>, kNumVowelCentres> vowelCentreJaw {};
    std::array<std::atomic<float>, kNumVowelCentres> vowelCentreTongue {};
    std::atomic<bool> tongueRouteOn { false };
    std::atomic<float> tongueSmooth { 0.1f };
    std::atomic<int> tongueTarget { 75 };
    std::atomic<float> splitInterval { 24.0f };    // semitones
    std::atomic<int> bendPolicy { 0 };
    std::atomic<float> renoteCents { 60.0f };
    std::atomic<bool> noteSnapKey { true };
    std::atomic<double> renoteStepBeats { 0.0 };
    std::atomic<int> velSource { 0 };
    std::atomic<bool> renoteLegato { true };
    std::atomic<bool> cc14bit { false };
    std::atomic<bool> noiseStartsNotes { true };
    std::atomic<bool> triggersActive { false };
    std::atomic<int> trigWait { 2 };
    std::atomic<int> noiseMode { 0 };
    std::atomic<int> noteEntryMode { 0 };          // NoteEntryMode
    std::atomic<bool> stacPreviewBend { true };
    std::atomic<int> retrigGuardMs { 40 };
    std::atomic<int> attackHoldMs { 60 };
    std::atomic<int> pitchSmoothWin { 5 };

    /** On flag, smoothing and target of a route, as the settings above hold them. */
    bool isRouteOn (int route) const noexcept
    {
        return juce::isPositiveAndBelow (route, (int) numRoutes) && routeOnFlag (route).load();
    }

    float getRouteSmoothing (int route) const noexcept
    {
        return juce::isPositiveAndBelow (route, (int) numRoutes) ? routeSmoothing (route).load() : 0.0f;
    }

    int getRouteTarget (int route) const noexcept
    {
        return juce::isPositiveAndBelow (route, (int) numRoutes) ? routeTarget (route).load() : 0;
    }

    /** The settings of a route by index, for writers that address routes by number. An index
        outside 0..9 stands for PUNCH, the last route. */
    std::atomic<bool>& routeOnFlag (int route) noexcept
    {
        std::atomic<bool>* on[] = { &pressureEnabled, &slideFromBrightness, &jawRouteOn, &tongueRouteOn, &noiseRouteOn,
                                    &pitchRouteOn, &growlRouteOn, &resoRouteOn, &bendRouteOn, &clipRouteOn, &punchRouteOn };
        return *on[routeSlot (route)];
    }
    const std::atomic<bool>& routeOnFlag (int route) const noexcept { return const_cast<VoiceEngine*> (this)->routeOnFlag (route); }

    std::atomic<float>& routeSmoothing (int route) noexcept
    {
        std::atomic<float>* smoothing[] = { &loudSmooth, &mouthSmooth, &jawSmooth, &tongueSmooth, &noiseSmooth, &pitchSmooth,
                                            &growlSmooth, &resoSmooth, &bendSmooth, &clipSmooth, &punchSmooth };
        return *smoothing[routeSlot (route)];
    }
    const std::atomic<float>& routeSmoothing (int route) const noexcept { return const_cast<VoiceEngine*> (this)->routeSmoothing (route); }

    /** The route's destination: kTargetPressure, 74 (per-note slide) or a controller number. */
    std::atomic<int>& routeTarget (int route) noexcept
    {
        std::atomic<int>* target[] = { &loudTarget, &mouthTarget, &jawTarget, &tongueTarget, &noiseCC, &pitchTarget,
                                       &growlTarget, &resoTarget, &bendTarget, &clipTarget, &punchTarget };
        return *target[routeSlot (route)];
    }
    const std::atomic<int>& routeTarget (int route) const noexcept { return const_cast<VoiceEngine*> (this)->routeTarget (route); }

    VoiceRouteCurve& getRouteCurve (int route) noexcept { return routeCurves[(size_t) juce::jlimit (0, numRoutes - 1, route)]; }
    const VoiceRouteCurve& getRouteCurve (int route) const noexcept { return routeCurves[(size_t) juce::jlimit (0, numRoutes - 1, route)]; }

    // ---------------------------------------------------------------- timing mirror (audio block)
    // Written once per block: tempo (bpm), play position in beats, playing.
    std::atomic<double> tempo { kDefaultTempo };
    std::atomic<double> hostBeat { 0.0 };
    std::atomic<bool> hostPlaying { false };

    /** The note the voice holds, -1 when none. */
    std::atomic<int> heldNote { -1 };

    // ---------------------------------------------------------------- live values (analysis thread)
    // Written frame by frame, read by the voice settings one value at a time.
    static constexpr int kNumRoutesWithOutput = 8;   // LOUD .. RESO report what they send

    /** The uncorrected pitch of the current frame in MIDI notes, transposed by octaveShift and
        semitoneShift; -1 while unvoiced. */
    std::atomic<float> rawPitch { -1.0f };
    /** Each route's input value 0..1 (BEND rests at 0.5). */
    std::array<std::atomic<float>, numRoutes> routeInput { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f };
    /** What routes LOUD .. RESO send now, 0..1 in steps of 1/127. */
    std::array<std::atomic<float>, kNumRoutesWithOutput> routeOutput {};

    // ---------------------------------------------------------------- monitor mutes
    // The voice settings decide what of the live voice is heard; the engine still tracks it.
    std::atomic<bool> muteNotes { false };
    std::atomic<bool> muteExpression { false };
    std::atomic<bool> muteTriggerHits { false };

    // ---------------------------------------------------------------- readings of the frame
    // Written by the analysis thread for every frame, read by the guided setup on its ticks.
    /** The tuned vowel position (0..1 each, -1 unknown). */
    std::atomic<float> tunedVowelJaw { -1.0f }, tunedVowelTongue { -1.0f };
    /** F1 and F2 of the frame in Hz (0 when none), brightness, resonance (negative when none). */
    std::atomic<float> currentF1Hz { 0.0f }, currentF2Hz { 0.0f };
    std::atomic<float> currentBrightness { 0.0f }, currentResonance { -1.0f };
    /** The frame's pitch as a fractional MIDI note, untransposed; 0 when none. */
    std::atomic<float> currentPitch { 0.0f };
    /** The lowest and highest pitch heard with confidence since a reader last took them. */
    std::atomic<float> lowestPitchSeen { 0.0f }, highestPitchSeen { 0.0f };
    /** The frame's 16 band levels; the counter is odd while they are written. */
    std::array<std::atomic<float>, kNumBands> bandValues {};
    std::atomic<int> bandValuesSeq { 0 };

    /** Analysis thread: the readings above from one frame. */
    void noteFrameReadings (const PitchTracker::Frame& frame) noexcept;
    /** Message thread: the lowest and highest pitch seen, both reset to 0. */
    void takePitchSeen (float& lowest, float& highest) noexcept;
    /** Message thread: a copy of the band levels no write overlapped; false after three attempts. */
    bool readBandValues (float (&out)[kNumBands]) const noexcept;

    // ---------------------------------------------------------------- pad teaching and the kit
    /** Written by the voice settings' timer: hits are described for teaching while set. */
    std::atomic<bool> teachArmed { false };
    /** The latest hit described for teaching, behind teachCaptureSeq (odd while written). */
    SeqLockedWords<TeachCapture> teachCapture;
    std::atomic<int> teachCaptureSeq { 0 };
    /** The trigger kit: records below triggerKitCount are used. triggerKitSeq is odd while the
        voice settings replace the kit. */
    using TriggerKit = std::array<TriggerKitPad, TriggerKitPad::kMaxPads>;
    SeqLockedWords<TriggerKit> triggerKit;
    std::atomic<int> triggerKitCount { 0 };
    std::atomic<int> triggerKitSeq { 0 };
    /** Milliseconds one analysis frame lasts; pad guards are counted in frames with it. */
    std::atomic<double> framePeriodMs { kDefaultFramePeriodMs };

    /** The last trigger decision, behind triggerDiagSeq (odd while written). */
    SeqLockedWords<TriggerDiagnostic> triggerDiagnostic;
    std::atomic<int> triggerDiagSeq { 0 };
    /** The two-hit guard measurement: the voice settings write state 1 and result -1 to ask for
        one; the analysis leaves -1 for nothing to report, -2 when two hits were not heard, else
        the gap between the two hits in ms. */
    std::atomic<int> guardMeasureState { 0 };
    std::atomic<float> guardMeasureResult { -1.0f };

    /** Analysis thread: publishes one trigger decision. */
    void publishTriggerDiagnostic (const TriggerDiagnostic& diagnostic) noexcept;
    /** Analysis thread: publishes one hit's description. */
    void publishTeachCapture (const TeachCapture& capture) noexcept;
    /** Message thread: replaces the first count records of the kit (the rest keep their contents). */
    void publishTriggerKit (const TriggerKitPad* records, int count) noexcept;
    /** Any thread: the kit and its count as one consistent copy; false while a replacement runs. */
    bool readTriggerKit (TriggerKit& out, int& count) const noexcept;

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
    static size_t routeSlot (int route) noexcept { return (size_t) (juce::isPositiveAndBelow (route, (int) numRoutes) ? route : routePunch); }

    std::array<VoiceRouteCurve, numRoutes> routeCurves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEngine)
};
