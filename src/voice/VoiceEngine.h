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
#include "voice/VoiceFrameIn.h"
#include "voice/pads/TeachCapture.h"
#include "voice/pads/TriggerDiagnostic.h"
#include "voice/pads/TriggerKitPad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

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
            halves[(size_t) inactive][i].store (juce::jlimit (0.0f, 1.0f, values[i]), std::memory_order_relaxed);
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
        return halves[(size_t) activeHalf.load (std::memory_order_acquire)][(size_t) juce::jlimit (0, kNumPoints - 1, index)]
            .load (std::memory_order_relaxed);
    }
    int getActiveHalf() const noexcept { return activeHalf.load (std::memory_order_acquire); }

private:
    // Each point is atomic: a reader that took the active half just before a switch may still be
    // reading it when the next publish rewrites that half. It then sees a mix of two curves, every
    // point a valid value, for that one frame.
    std::array<std::array<std::atomic<float>, kNumPoints>, 2> halves {};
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

/** Reads a route curve at x (clamped to 0..1), linear between its points. */
float evalCurve33 (const VoiceRouteCurve& curve, float x) noexcept;

/** One step of a route's adaptive smoothing: slow for small or hesitant moves, quick for large
    moves that keep one direction. `direction` counts frames moving one way (negative: down). */
float smoothRouteValue (float previous, float target, float smooth, double framePeriodMs, int& direction) noexcept;

class VoiceEngine
{
public:
    using MidiCallback = std::function<void (const juce::MidiMessage&)>;

    /** The eleven voice routes, in the order of the plug-in state's voice routes element. */
    enum VoiceRoute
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

    /** The note the voice holds, -1 when none. Any thread reads it; it is written as the note
        itself is (see releaseHeldNote). */
    std::atomic<int> heldNote { -1 };

    // ---------------------------------------------------------------- live values (analysis thread)
    // Written frame by frame, read by the voice settings one value at a time.
    static constexpr int kNumRoutesWithOutput = numRoutes;   // every route reports what it sends

    /** The uncorrected pitch of the current frame in MIDI notes, transposed by octaveShift and
        semitoneShift; -1 while unvoiced. */
    std::atomic<float> rawPitch { -1.0f };
    /** The median of rawPitch over the last voiced frames (at most kSmoothedPitchFrames); -1 while
        unvoiced. */
    std::atomic<float> smoothedPitch { -1.0f };
    static constexpr int kSmoothedPitchFrames = 5;
    /** Each route's input value 0..1 (BEND rests at 0.5). */
    std::array<std::atomic<float>, numRoutes> routeInput { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f };
    /** What each route sends now, 0..1 in steps of 1/127 (LOUD never below 10/127). */
    std::array<std::atomic<float>, kNumRoutesWithOutput> routeOutput {};

    // ---------------------------------------------------------------- monitor mutes
    // The voice settings decide what of the live voice is heard; the engine still tracks it.
    std::atomic<bool> muteNotes { false };
    std::atomic<bool> muteExpression { false };
    std::atomic<bool> muteTriggers { false };

    // ---------------------------------------------------------------- readings of the frame
    // Written by the analysis thread for every frame, read by the guided setup on its ticks.
    /** The tuned vowel position (0..1 each, -1 unknown). */
    std::atomic<float> tunedVowelJaw { -1.0f }, tunedVowelTongue { -1.0f };
    /** The vowel position as the tracker measured it (0..1 each, -1 unknown). */
    std::atomic<float> rawVowelJaw { -1.0f }, rawVowelTongue { -1.0f };
    /** The calibrated vowel the frame matched: -1 without calibrated vowels, else 0..4 naming OO,
        OH, AH, EH, EE; its margin over the best other vowel (0..1) and where it puts the voice
        (jaw, tongue). */
    std::atomic<int> matchedVowel { -1 };
    std::atomic<float> matchedVowelCloseness { 0.0f }, matchedVowelJaw { 0.5f }, matchedVowelTongue { 0.5f };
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
    /** The features, brightness and level that decision was made on, behind triggerHitFeaturesSeq
        (odd while written). */
    SeqLockedWords<TriggerHitFeatures> triggerHitFeatures;
    std::atomic<int> triggerHitFeaturesSeq { 0 };
    /** The two-hit guard measurement: the voice settings write state 1 and result -1 to ask for
        one; the analysis leaves -1 for nothing to report, -2 when two hits were not heard, else
        the gap between the two hits' onsets in ms. While it runs the state reads 2 (waiting for
        the first hit) or 3 (waiting for the second); it is 0 again once a result is left. */
    std::atomic<int> guardMeasureState { 0 };
    std::atomic<float> guardMeasureResult { -1.0f };
    static constexpr int kGuardMeasureAsked = 1, kGuardMeasureFirstHit = 2, kGuardMeasureSecondHit = 3;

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

    // ---------------------------------------------------------------- the frame loop
    static constexpr int kVoiceChannel = 16;
    static constexpr double kDefaultBendRange = 48.0;
    static constexpr int kNoteEventCapacity = 64;
    static constexpr int kTraceCapacity = 1024;
    static constexpr int kHitCapacity = 256;

    /** Installs the MIDI callback (the previous one is destroyed) and the timing of the frames to
        come; forgets the held note without sending anything. Only while no frame is processed. */
    void prepare (double sampleRate, int hopSamples, double bendRangeSemitones, MidiCallback callback);

    /** Analysis thread: one frame. The caller stores `timeBase` before each call. */
    void processFrame (const PitchTracker::Frame& frame) noexcept;

    /** Ends the held note now; its note-off is logged samplesBack before the time base. The note
        belongs to the thread that runs the frames: any other thread calls this only while no frame
        can run (the recorder's frame callback cleared, or inside InputRecorder::runBetweenFrames). */
    void releaseHeldNote (std::int64_t samplesBack) noexcept;
    /** Forgets the held note without sending anything, for a caller that ends it with the synth
        itself, and returns it (-1 when none); its end is logged samplesBack before the time base.
        Called as releaseHeldNote is. */
    int takeHeldNote (std::int64_t samplesBack) noexcept;

    int getHeldNote() const noexcept { return heldNote.load (std::memory_order_acquire); }
    /** Frames an onset waits in the current note entry mode. */
    int onsetWaitFrames() const noexcept;
    /** The onset time of the note entry mode counted in analysis frames (3..64), as the voice
        settings report the delay from voice to note. */
    int onsetFrameCount() const noexcept;
    /** The pitch the held note follows (semitones before transposition). */
    double getReferencePitch() const noexcept { return referencePitch; }

    float loudnessNorm (float x) const noexcept;
    float loudnessAboveFloor (float x) const noexcept;
    float loudRawValue (float level, float peak) const noexcept;
    void applyVowelTune (float& jaw, float& tongue) const noexcept;
    int nearestScaleNote (double x) const noexcept;
    int tuneTargetNote (double x) noexcept;
    double tuneStrength (double distance) const noexcept;

    /** The output display value of the first route, in route order, that is on and sends this
        controller; -1 when none. */
    float getRouteOutputForCc (int controller) const noexcept;

    /** What a route would send for a stored take frame, for printing takes as data. The two cells
        carry the route's state from frame to frame within one print (held values, the smoothed
        vowel position, the punch peak and the previous beat); tempo in bpm. */
    float routeValueForTakeFrame (int route, const VoiceFrameIn& frame, float& first, float& second,
                                  double tempo) const noexcept;

    /** End of the newest frame in capture-count samples, stored by the caller before every frame. */
    std::atomic<std::int64_t> timeBase { 0 };

    /** Note starts and ends as the voice panel draws them: kind 1 note-on, 2 note-on after a split
        or renote, 0 note-off. Single writer; noteEventCount runs on. */
    struct NoteEvent { std::int64_t time = 0; int kind = 0; };
    std::array<NoteEvent, kNoteEventCapacity> noteEvents {};
    std::atomic<int> noteEventCount { 0 };

    /** Traces for the panel: input pitch, output pitch (both transposed, -1 while releasing) and
        held note + 1; traceIndex runs on. */
    std::array<float, kTraceCapacity> traceInput {}, traceOutput {}, traceHeld {};
    std::atomic<int> traceIndex { 0 };
    std::atomic<float> displayInputPitch { -1.0f }, displayOutputPitch { -1.0f };
    std::atomic<int> displayTunedNote { -1 };

    /** Set when a steady tone suggests the voice input hears the plug-in's own output. */
    std::atomic<bool> feedbackSuppressed { false };
    std::atomic<bool> feedbackSeen { false };
    /** -1 below the voice range, 0 inside, +1 above. */
    std::atomic<int> outOfRange { 0 };

    // ---------------------------------------------------------------- pad matching
    static constexpr int kDecisionNoPad = 0, kDecisionAccepted = 1, kDecisionBelowFloor = 2, kDecisionAmbiguous = 3,
                         kDecisionTooQuiet = 4, kDecisionTooTonal = 5, kDecisionBrightness = 6, kDecisionGuarded = 7,
                         kDecisionTilt = 8, kDecisionDecayed = 9, kDecisionRejected = 10;
    /** Analysis thread: follows hits in the frames, fires the pad a hit matches and publishes
        each decision as the trigger diagnostic. */
    void matchTriggerFrame (const PitchTracker::Frame& frame) noexcept;
    /** Plays a pad and records the hit. */
    void firePad (int pad) noexcept;
    /** Analysis thread: starts an asked-for guard measurement and times it out, one frame a call. */
    void stepGuardMeasurement (double framePeriodMs) noexcept;
    /** Analysis thread: a hit began; the measurement takes its onset. */
    void noteGuardMeasurementOnset (double framePeriodMs) noexcept;
    /** Copies, oldest first, the newest hits at or after sinceBeat; returns how many (at most 256). */
    int collectTriggerHits (double* beats, int* notes, int* velocities, double sinceBeat) const noexcept;

    /** Use the frame's late shape for matching when it has one. */
    std::atomic<bool> useLateShape { true };
    /** Triggers are analysed over a short window (reported in the trigger delay). */
    std::atomic<bool> triggerShortWindow { false };
    struct PadHit { double beat = 0; int note = 0; int velocity = 0; };
    std::array<PadHit, kHitCapacity> padHits {};
    std::atomic<int> padHitRingCount { 0 };
    std::atomic<int> lastFiredPad { -1 };
    /** Every pad fired, heard or muted (padHitCounter counts only the heard ones). */
    std::atomic<int> padFireCount { 0 };
    /** Round-trip test: armed, the result in ms (-1 none, -2 timed out). */
    std::atomic<bool> latencyArmed { false };
    std::atomic<float> latencyResultMs { -1.0f };

private:
    void sendMidi (const juce::MidiMessage& message) noexcept { if (midiCallback) midiCallback (message); }
    void sendNoteOn (int note, int velocity) noexcept;
    void sendNoteOff (int note) noexcept;
    /** A mute set while a note sounds ends it; lifting the mute while the voice holds a note it
        swallowed starts that note. */
    void followNoteMute (const PitchTracker::Frame& frame, bool voiceSustains) noexcept;
    void sendPitchBend (double semitones) noexcept;
    void sendPitchBendLimited (double target) noexcept;
    void logNoteEvent (std::int64_t time, int kind) noexcept;
    void pushTrace (float input, float output, float held) noexcept;
    void watchRange (const PitchTracker::Frame& frame) noexcept;
    void handleFlush() noexcept;
    void onsetPath (const PitchTracker::Frame& frame, bool voiced, int transpose) noexcept;
    bool noiseOnset (const PitchTracker::Frame& frame, int transpose) noexcept;
    void sustainPath (const PitchTracker::Frame& frame, int transpose) noexcept;
    void releasePath (const PitchTracker::Frame& frame, int transpose) noexcept;
    void restartSteadyDetector() noexcept { steadyFrames = 0; steadyMin = 1.0e9f; steadyMax = -1.0e9f; steadyConfidence = 0; }
    void endNoteForNewOnset (const PitchTracker::Frame& frame, bool logOff) noexcept;
    void forceRouteResend() noexcept;
    void runRoutes (const PitchTracker::Frame& frame, int transpose) noexcept;
    void refreshRouteDisplays (const PitchTracker::Frame& frame, int transpose) noexcept;
    void countDownRouteReleases() noexcept;
    void sendRouteValue (int target, float value, int& lastSent, int route) noexcept;
    void sendRoute (int route, float raw, bool invertCurve = false) noexcept;
    float noteFramePeriod() const noexcept { return (float) framePeriod; }

    static size_t routeSlot (int route) noexcept { return (size_t) (juce::isPositiveAndBelow (route, (int) numRoutes) ? route : routePunch); }

    std::array<VoiceRouteCurve, numRoutes> routeCurves;

    // Analysis-thread state: touched only by processFrame and what it calls (and prepare).
    static constexpr int kHistory = 64, kLevelRing = 16, kMedianRing = 13;
    double framePeriod = kDefaultFramePeriodMs;
    double releaseFramePeriod = 2.67;   // the release's copy of framePeriod, refreshed at every frame
    double bendRange = kDefaultBendRange;
    int hop = 128;
    int lastNote = -1;
    bool noiseNote = false;
    int noiseNoteVoiced = 0, noiseOnsetCount = 0;
    int onsetWait = 0, onsetOffset = 0;
    float onsetPeak = 0, onsetSum = 0;
    int onsetCount = 0;
    float pitchHistory[kHistory] {};
    double referencePitch = 0, followedPitch = 0, pendingJump = 0;
    int framesSinceOnset = -1, slewCount = 0, releaseCount = 0, cooldown = 0, retrigger = 0, unstableCount = 0;
    double previewBend = 0;
    float peakFollower = 0, dipMin = 0;
    bool inDip = false;
    double tuneWeight = 1, retuneOffset = 0;
    int onNoteFrames = 0, lastTunedNote = std::numeric_limits<int>::min();
    float medianRing[kMedianRing] {};
    int medianIndex = 0, medianCount = 0;
    int lastVelocity = 100;
    // The note whose note-on reached the MIDI callback and whose note-off has not, -1 none. The
    // held note differs from it while a mute swallowed the held note's note-on. Like the rest of
    // this state it is touched only by the thread that runs the frames, or while none can run.
    int soundingNote = -1;
    bool reOnset = false;
    int renoteCount = 0;
    double beatAccumulator = 0;
    std::int64_t lastGridStep = -1;
    float levelRing[kLevelRing] {};
    int levelCount = 0;
    double currentBend = 0;
    int lastBendSent = -999;
    int steadyFrames = 0;
    float steadyMin = 1.0e9f, steadyMax = -1.0e9f, steadyConfidence = 0;
    int rangeFrames = 0;
    float smoothedRing[kSmoothedPitchFrames] {};
    int smoothedCount = 0, smoothedIndex = 0;

    // routes
    std::array<float, numRoutes> routeValue {};
    std::array<int, numRoutes> routeDirection {};
    std::array<int, numRoutes> routeLastSent {};
    std::array<int, numRoutes> routeReleaseCountdown {};
    float jawInput = 0.5f, tongueInput = 0.5f, resoInput = 0.3f, punchHeld = 0;

    // pads
    TriggerKit kit {};
    int kitCount = 0;
    bool inHit = false;
    int hitState = -1, hitFrames = 0, quietFrames = 0, summedFrames = 0, brightnessCount = 0, teachCooldown = 0;
    float hitPeak = 0, brightnessSum = 0, hitMaxConfidence = 0;
    float bandSums[kNumBands] {}, firstShape[kNumBands] {};
    float capturedTemplate[2 * kNumBands] {};
    bool haveTemplate = false;
    float templatePeak = 0, templateBrightness = 0;
    std::array<int, TriggerKitPad::kMaxPads> padGuard {};
    int soundingPadNote = -1, padNoteOffCountdown = 0, padSuppression = 0;
    int latencyFrames = -1;
    int guardMeasureFrames = 0;
    int kitSeqSeen = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEngine)
};
