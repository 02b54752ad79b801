// The voice engine driven by scripted analysis frames: onsets, bends, splits, renotes, routes,
// pad decisions, and the room check of the quick calibration.
#include "AllocationCounter.h"

#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The rate is derived from the hop so that one frame lasts exactly 5.8 ms: 128 * 1000 / 5.8 is
// about 22069 Hz. Times in milliseconds become frame counts through this period, so the 46 ms
// Smooth wait is 7.93 frames and rounds to 8. Changing the period or the hop moves the literal
// frame numbers expected below.
constexpr double kFramePeriodMs = 5.8;
constexpr int kHop = 128;
constexpr double kRate = kHop * 1000.0 / kFramePeriodMs;

// Called with three zeros this gives the pitchless, silent frame that the tests feed to end a
// note.
PitchTracker::Frame sung (float pitch, float level = 0.2f, float peak = 0.3f) { return testsignals::sungFrame (pitch, level, peak); }

PitchTracker::Frame hissed() { return testsignals::hissFrame(); }

// Runs a VoiceEngine synchronously: processFrame() is called directly and the MIDI callback
// appends to sent, so the order of sent is the order in which the engine issued its messages.
// Tests rely on that order when they look at the neighbours of a note-on or note-off.
struct ScriptedEngine
{
    VoiceEngine engine;
    std::vector<juce::MidiMessage> sent;

    // The callback captures this, so an instance has to stay where it was built; a copy's engine
    // would go on writing into the first object's list.
    ScriptedEngine()
    {
        engine.noteEntryMode = 1;   // Smooth
        engine.prepare (kRate, kHop, 48.0, [this] (const juce::MidiMessage& m) { sent.push_back (m); });
    }

    /** Feeds frames; returns the 1-based frame at which the first note-on arrived (0: none). */
    int feed (const PitchTracker::Frame& frame, int count)
    {
        // A frame may send several messages, such as a bend and then a note-on, so all those added
        // since the size taken before the frame are searched. Later note-ons in the same call
        // leave the result alone, and the count restarts at 1 with each call, so the result is
        // relative to this call and not to the engine's life.
        int firstNoteOn = 0;
        for (int i = 1; i <= count; ++i)
        {
            const size_t before = sent.size();
            engine.processFrame (frame);
            for (size_t k = before; k < sent.size() && firstNoteOn == 0; ++k)
                if (sent[k].isNoteOn())
                    firstNoteOn = i;
        }
        return firstNoteOn;
    }

    // Finds the first match in sending order, or -1. Callers assert on the result before using it
    // as an index or looking at the message beside it.
    int indexOf (std::function<bool (const juce::MidiMessage&)> match) const
    {
        for (size_t i = 0; i < sent.size(); ++i)
            if (match (sent[i]))
                return (int) i;
        return -1;
    }

    int count (std::function<bool (const juce::MidiMessage&)> match) const
    {
        int n = 0;
        for (auto& m : sent)
            n += match (m) ? 1 : 0;
        return n;
    }
};

// Channel 16 is part of the match, so the same note on another channel is not counted. JUCE by
// default takes a note-on of velocity 0 as a note-off, and these two helpers follow that.
bool isNoteOn (const juce::MidiMessage& m, int note) { return m.isNoteOn() && m.getNoteNumber() == note && m.getChannel() == 16; }
bool isNoteOff (const juce::MidiMessage& m, int note) { return m.isNoteOff() && m.getNoteNumber() == note && m.getChannel() == 16; }
} // namespace

TEST (VoiceEngineFrames, aSteadyToneStartsItsNoteAfterTheSmoothWaitWithTheTunedBend)
{
    // The bend range passed to prepare() is 48 semitones, and 60.3 lies 0.3 above the held note
    // 60. With no auto-tune the bend is 8192 + 0.3 / 48 * 8192 = 8243.2, sent as 8243; with full
    // auto-tune the 0.3 is removed and the wheel stays at its centre, 8192.
    struct Case { float autoTune; int bend; };
    for (const Case c : { Case { 1.0f, 8192 }, Case { 0.0f, 8243 } })
    {
        ScriptedEngine s;
        s.engine.autoTuneAmount = c.autoTune;
        EXPECT_EQ (s.feed (sung (60.3f), 12), 8) << c.autoTune;
        const int on = s.indexOf ([] (auto& m) { return isNoteOn (m, 60); });
        // Strictly above 0, because the message before the note-on is read next. The bend has to
        // precede the note-on, or the synth would start the note at the old pitch and then jump.
        ASSERT_GT (on, 0);
        EXPECT_TRUE (s.sent[(size_t) on - 1].isPitchWheel());
        EXPECT_EQ (s.sent[(size_t) on - 1].getPitchWheelValue(), c.bend) << c.autoTune;
        EXPECT_EQ (s.engine.getHeldNote(), 60);
    }
}

TEST (VoiceEngineFrames, aPitchAboveTheRangeIsFollowedAnOctaveDown)
{
    ScriptedEngine s;
    // The note number keeps the sung 90 while the reference pitch drops by one octave, 90 - 12 =
    // 78, which is back inside the range. Eight frames are just enough for the Smooth onset, so
    // both values are read on the frame that starts the note.
    EXPECT_EQ (s.feed (sung (90.0f), 8), 8);   // range 36..84; checked at the onset frame
    EXPECT_EQ (s.engine.getHeldNote(), 90);
    EXPECT_DOUBLE_EQ (s.engine.getReferencePitch(), 78.0);
}

TEST (VoiceEngineFrames, aJumpSplitsTheNoteOnlyWhenLargerThanTheSplitInterval)
{
    // The jump is 5 semitones. Against an interval of 24 the engine keeps note 60 and sends no
    // note 65; against 4 it ends 60 and starts 65. Twenty frames at the new pitch leave room for a
    // fresh onset, which takes 8.
    for (const float split : { 24.0f, 4.0f })
    {
        ScriptedEngine s;
        s.engine.splitInterval = split;
        s.feed (sung (60.0f), 20);
        s.feed (sung (65.0f), 20);
        const bool splits = split < 5.0f;
        EXPECT_EQ (s.count ([] (auto& m) { return isNoteOff (m, 60); }), splits ? 1 : 0) << split;
        EXPECT_EQ (s.count ([] (auto& m) { return isNoteOn (m, 65); }), splits ? 1 : 0) << split;
        EXPECT_EQ (s.engine.getHeldNote(), splits ? 65 : 60) << split;
    }
}

TEST (VoiceEngineFrames, aRenoteSendsTheNewNoteBeforeTheOldEndsOnlyWhenLegato)
{
    for (const bool legato : { true, false })
    {
        ScriptedEngine s;
        // Policy 1 makes a change of 2 semitones start a new note instead of bending the held one.
        // Legato is then visible purely as message order: the new note-on comes before the old
        // note-off, and without legato after it.
        s.engine.bendPolicy = 1;
        s.engine.renoteLegato = legato;
        s.feed (sung (60.0f), 20);
        s.feed (sung (62.0f), 30);
        const int on = s.indexOf ([] (auto& m) { return isNoteOn (m, 62); });
        const int off = s.indexOf ([] (auto& m) { return isNoteOff (m, 60); });
        ASSERT_GE (on, 0);
        ASSERT_GE (off, 0);
        EXPECT_EQ (on < off, legato);
        EXPECT_EQ (s.engine.getHeldNote(), 62);
    }
}

TEST (VoiceEngineFrames, aFourteenBitRouteSendsTheControllerAndItsPartnerOnBothChannels)
{
    ScriptedEngine s;
    s.engine.cc14bit = true;
    // A 14-bit controller pairs number n with n + 32 for the fine part, so target 1 must also
    // produce 33, on channel 1 as well as 16.
    s.engine.mouthTarget = 1;
    s.feed (sung (60.0f), 12);
    for (int channel : { 1, 16 })
        for (int controller : { 1, 33 })
            EXPECT_GT (s.count ([=] (auto& m) { return m.isController() && m.getChannel() == channel && m.getControllerNumber() == controller; }), 0)
                << channel << " " << controller;

    // A 7-bit route at a controller above 31 stays one message per channel.
    ScriptedEngine plain;
    plain.engine.cc14bit = true;
    // Controller 40 has no partner in the MIDI scheme, which pairs 0 to 31 with 32 to 63. Adding
    // 32 regardless would give 72, an unrelated controller, so 72 must stay silent while 40 is
    // still sent.
    plain.engine.mouthTarget = 40;
    plain.feed (sung (60.0f), 12);
    EXPECT_EQ (plain.count ([] (auto& m) { return m.isController() && m.getControllerNumber() == 72; }), 0);
    EXPECT_GT (plain.count ([] (auto& m) { return m.isController() && m.getControllerNumber() == 40; }), 0);
}

TEST (VoiceEngineFrames, theQuietEndOfANoteReleasesItAndCentresTheBend)
{
    ScriptedEngine s;
    s.feed (sung (60.0f), 12);
    // 30 / 5.8 is a little over 5 frames, so 12 silent frames cover the release with room to
    // spare.
    s.feed (sung (0.0f, 0.0f, 0.0f), 12);   // 30 ms release at 5.8 ms frames
    EXPECT_EQ (s.engine.getHeldNote(), -1);
    const int off = s.indexOf ([] (auto& m) { return isNoteOff (m, 60); });
    ASSERT_GE (off, 0);
    // The centring bend has to be the very next message after the note-off. Sent earlier it would
    // pull the pitch of a note that still sounds; left out, the wheel would stay off centre for
    // whatever plays next.
    ASSERT_LT ((size_t) off + 1, s.sent.size());
    EXPECT_EQ (s.sent[(size_t) off + 1].getPitchWheelValue(), 8192);
}

namespace
{
// The eight strong low bands and weak upper ones give a shape that padMatching() can copy exactly.
// Low confidence marks the frame as unpitched, and shapeValid tells the engine that the shape may
// be used.
PitchTracker::Frame hitFrame()
{
    PitchTracker::Frame f;
    f.peak = 0.5f;
    f.level = 0.3f;
    f.confidence = 0.1f;
    f.brightness = 0.5f;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        f.shape[i] = i < 8 ? 1.0f : 0.2f;
    f.shapeValid = true;
    return f;
}

// Builds a pad whose single template equals the frame, so the similarity is 1 and the pad's margin
// is simply 1 - floor. The last dimension holds brightness scaled by 0.25, here 0.125, and must
// use the same scale as the engine or the match would no longer be exact.
TriggerKitPad padMatching (const PitchTracker::Frame& f, float floor, int note)
{
    TriggerKitPad pad;
    pad.hasTemplate = true;
    pad.templateCount = 1;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        pad.templates[0][i] = f.shape[i];
    pad.templates[0][TriggerKitPad::kDims - 1] = 0.25f * f.brightness;
    pad.similarityThreshold = floor;
    pad.note = note;
    return pad;
}
} // namespace

TEST (VoiceEngineFrames, padsDecideOnTheirMarginOverTheSecondBest)
{
    // Both pads match the hit perfectly, so the margin over each pad's own floor decides. The
    // first has 1 - 0.80 = 0.20. A second floor of 0.82 leaves 0.18, too close to call, and
    // nothing fires; 0.95 leaves 0.05, and the first pad wins.
    struct Case { float secondFloor; int code; bool fires; };
    for (const Case c : { Case { 0.82f, VoiceEngine::kDecisionAmbiguous, false },   // 0.20 against 0.18
                          Case { 0.95f, VoiceEngine::kDecisionAccepted, true } })
    {
        ScriptedEngine s;
        s.engine.triggersActive = true;
        const auto hit = hitFrame();
        const TriggerKitPad kit[] = { padMatching (hit, 0.80f, 36), padMatching (hit, c.secondFloor, 38) };
        s.engine.publishTriggerKit (kit, 2);
        // Three loud frames are enough for the decision; the hit does not have to end first.
        s.feed (hit, 3);

        TriggerDiagnostic decision;
        int seq = 0;
        ASSERT_TRUE (s.engine.triggerDiagnostic.read (s.engine.triggerDiagSeq, decision, seq));
        EXPECT_EQ ((int) decision.verdict, c.code);
        EXPECT_EQ (s.count ([] (auto& m) { return isNoteOn (m, 36); }), c.fires ? 1 : 0);
        EXPECT_EQ (s.engine.padFireCount.load(), c.fires ? 1 : 0);
    }
}

TEST (VoiceEngineFrames, aNoisyRoomKeepsTheCalibrationWaitingForQuiet)
{
    VoiceCalibration calibration;
    calibration.begin();
    // The room frame has a level but is otherwise left at its defaults. A thousand hops of 128
    // samples at 48 kHz last about 2.7 s, and through all of it the calibration must neither leave
    // the room step nor drop the warning.
    PitchTracker::Frame room;
    room.level = 0.03f;
    for (int i = 0; i < 1000; ++i)
        calibration.processFrame (room, 48000.0, kHop);
    EXPECT_EQ (calibration.mode.load(), VoiceCalibration::kRoom);
    EXPECT_TRUE (calibration.tooLoud.load());
}

TEST (VoiceEngineFrames, framesAllocateNothing)
{
    // A bare engine is used because ScriptedEngine's vector would allocate in push_back() and be
    // counted. The callback here just increments an integer.
    VoiceEngine engine;
    int messages = 0;
    engine.prepare (kRate, kHop, 48.0, [&messages] (const juce::MidiMessage&) { ++messages; });
    engine.pitchRouteOn = engine.growlRouteOn = engine.bendRouteOn = engine.punchRouteOn = true;
    engine.triggersActive = true;
    const auto hit = hitFrame();
    const TriggerKitPad kit[] = { padMatching (hit, 0.8f, 36) };
    engine.publishTriggerKit (kit, 1);

    // Preparing the engine and publishing the kit come before arming, so the count covers frame
    // processing alone.
    allocation::arm();
    // The pitch climbs from 60 to 64, one semitone per 40 frames, and the peak falls to 0 for the
    // last 10 frames of each 50. That mixes pitch changes and dropouts into the counted stretch;
    // the loud hits after it take the engine through the pad path.
    for (int i = 0; i < 200; ++i)
        engine.processFrame (sung (60.0f + (float) (i / 40), 0.2f, i % 50 < 40 ? 0.3f : 0.0f));
    for (int i = 0; i < 20; ++i)
        engine.processFrame (hit);
    EXPECT_EQ (allocation::disarm(), 0u);
    // Guards against an empty pass: zero allocations would prove nothing if the engine had sent no
    // messages.
    EXPECT_GT (messages, 0);
}

TEST (VoiceEngineFrames, thePanelsPitchIsTransposedAndItsMedianRidesOverAStrayFrame)
{
    ScriptedEngine s;
    // One octave up and two semitones down add 10, so a sung 60.0 shows as 70.0. The raw and the
    // smoothed pitch both carry the shift.
    s.engine.octaveShift = 1;
    s.engine.semitoneShift = -2;
    struct Step { float pitch; float raw; float smoothed; };
    // The order matters, since the median depends on the readings before it. After the stray 82.0
    // the median stays at 70.2 until 70.0 makes up most of the recent readings at the fifth step.
    // The last step shows the restart: with old readings kept, 74.0 would not appear at once.
    const Step steps[] = {
        { 60.0f, 70.0f, 70.0f },
        { 60.2f, 70.2f, 70.2f },   // the upper of two
        { 72.0f, 82.0f, 70.2f },   // one stray frame moves the raw pitch, not the median
        { 60.0f, 70.0f, 70.2f },
        { 60.0f, 70.0f, 70.0f },
        { 0.0f, -1.0f, -1.0f },    // unvoiced: both gone, and the median starts afresh
        { 64.0f, 74.0f, 74.0f },
    };
    for (const auto& step : steps)
    {
        s.engine.processFrame (sung (step.pitch));
        EXPECT_FLOAT_EQ (s.engine.rawPitch.load(), step.raw) << step.pitch;
        EXPECT_FLOAT_EQ (s.engine.smoothedPitch.load(), step.smoothed) << step.pitch;
    }
}

TEST (VoiceEngineFrames, theOnsetIsCountedInFramesOfTheHopPerNoteEntryMode)
{
    struct Case { int mode; float breath; int hop; double rate; int frames; };
    // Counts are rounded to the nearest frame and then limited to 3 to 64. The first case is 46 /
    // 2.667 = 17.25, giving 17, and the second 23 / 2.667 = 8.6, giving 9; 93 frames are cut to
    // 64, and 14 / 10.67 = 1.3 is raised to 3.
    const Case cases[] = {
        { 1, 0.0f, 128, 48000.0, 17 },   // Smooth: 46 ms of 2.667 ms frames
        { 0, 1.0f, 128, 48000.0, 9 },    // Instant with full breath guard: 23 ms
        { 2, 0.0f, 48, 48000.0, 64 },    // 93 ms of 1 ms frames, capped
        { 3, 0.0f, 512, 48000.0, 3 },    // 14 ms of 10.7 ms frames, floored
    };
    for (const auto& c : cases)
    {
        VoiceEngine engine;
        engine.noteEntryMode = c.mode;
        engine.breathGuard = c.breath;
        engine.prepare (c.rate, c.hop, 48.0, {});
        EXPECT_EQ (engine.onsetFrameCount(), c.frames) << "mode " << c.mode;
        // Both functions must agree, or the panel would show a wait different from the one
        // applied.
        EXPECT_EQ (engine.onsetWaitFrames(), c.frames) << "the analysis waits as long as the panel says";
    }
}

TEST (VoiceEngineFrames, theVowelAndBandDisplaysShowEveryFrameAndASilentFrameMatchesNoVowel)
{
    ScriptedEngine s;
    auto frame = sung (60.0f);
    frame.shapeValid = true;
    frame.vowel = 3;
    frame.vowelJaw = 0.6f;
    frame.vowelTongue = 0.7f;
    frame.vowelMargin = 0.7f;
    frame.vowelConfidence = 0.2f;   // a quiet frame: the level scales the confidence, not the margin
    s.engine.processFrame (frame);
    EXPECT_EQ (s.engine.matchedVowel.load(), 3);
    EXPECT_FLOAT_EQ (s.engine.matchedVowelCloseness.load(), 0.7f) << "the closeness shown is the margin over the best other vowel";
    EXPECT_FLOAT_EQ (s.engine.matchedVowelJaw.load(), 0.6f);

    float bands[VoiceEngine::kNumBands] {};
    frame.shape[0] = 0.5f;
    s.engine.processFrame (frame);
    ASSERT_TRUE (s.engine.readBandValues (bands));
    EXPECT_FLOAT_EQ (bands[0], 0.5f);

    // Band 0 goes to 0 together with the invalid shape, so the test can tell a display that
    // follows the frame from one that keeps the last valid 0.5.
    frame.shapeValid = false;
    frame.vowel = -1;
    frame.vowelJaw = -1.0f;
    frame.shape[0] = 0.0f;
    s.engine.processFrame (frame);
    EXPECT_EQ (s.engine.matchedVowel.load(), -1) << "a frame without a shape matches no vowel";
    EXPECT_FLOAT_EQ (s.engine.matchedVowelJaw.load(), 0.6f) << "an unknown jaw keeps the position shown";
    ASSERT_TRUE (s.engine.readBandValues (bands));
    EXPECT_FLOAT_EQ (bands[0], 0.0f) << "the bands show the frame's own shape";

    // Puts a match back on display first. Without it the -1 expected next could be left over from
    // the invalid frame.
    frame.vowel = 3;
    frame.shapeValid = true;
    s.engine.processFrame (frame);
    EXPECT_EQ (s.engine.matchedVowel.load(), 3);
    frame.vowel = -1;

    frame.shapeValid = true;
    s.engine.processFrame (frame);
    EXPECT_EQ (s.engine.matchedVowel.load(), -1) << "a shape that matches no calibrated vowel";
}

TEST (VoiceEngineFrames, everyRouteReportsWhatItLastSentToItsController)
{
    // Held steadily long enough for the smoothing to settle, so the display is int (value x 127) / 127:
    // BEND rests at 0.5 on the held note, CLIP follows the frame's 0.6, PUNCH holds the 0.7 peak unsmoothed.
    struct Case { int route; int controller; int display; };
    // The product is truncated, not rounded: 0.5 * 127 = 63.5 shows as 63, 0.6 * 127 = 76.2 as 76
    // and 0.7 * 127 = 88.9 as 88.
    const Case cases[] = {
        { VoiceEngine::routeBend, 20, 63 },
        { VoiceEngine::routeClip, 21, 76 },
        { VoiceEngine::routePunch, 22, 88 },
    };
    for (const auto& c : cases)
    {
        ScriptedEngine s;
        s.engine.routeOnFlag (c.route) = true;
        s.engine.routeTarget (c.route) = c.controller;
        s.engine.routeCcScope[(size_t) c.route] = 2;   // channel 1 only
        s.engine.routeReleaseMs[(size_t) c.route] = 100;
        auto frame = sung (60.0f);
        frame.clip = 0.6f;
        frame.punch = 0.7f;
        // 400 frames are 2.3 s. A shorter run could stop while the value is still approaching its
        // target and land a step low.
        s.feed (frame, 400);
        ASSERT_EQ (s.engine.getHeldNote(), 60);
        EXPECT_FLOAT_EQ (s.engine.getRouteOutputForCc (c.controller), (float) c.display / 127.0f) << c.route;

        // The release countdown ends with the display and the controller both at 0.
        s.feed (sung (0.0f, 0.0f, 0.0f), 100);
        ASSERT_EQ (s.engine.getHeldNote(), -1);
        EXPECT_FLOAT_EQ (s.engine.getRouteOutputForCc (c.controller), 0.0f) << c.route;
        // Keeps overwriting until the end of the list, so it holds the last value the synth
        // received. It stays -1 if the controller was never sent, which fails the check instead of
        // passing as 0.
        int lastValue = -1;
        for (auto& m : s.sent)
            if (m.isController() && m.getControllerNumber() == c.controller)
                lastValue = m.getControllerValue();
        EXPECT_EQ (lastValue, 0) << c.route;
    }
}

TEST (VoiceEngineFrames, aRoutesReleaseLastsItsTimeInFramesOfTheFramePeriodWithAutoTuneOff)
{
    // After the note-off, a route with a 100 ms release counts int(100 / frame period) frames
    // down before its controller goes to 0.
    struct Case { double rate; int hop; int frames; };
    const Case cases[] = {
        { 48000.0, 240, 20 },   // 5 ms frames
        { 48000.0, 120, 40 },   // 2.5 ms
        { 44100.0, 441, 10 },   // 10 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hop);
        VoiceEngine engine;
        std::vector<juce::MidiMessage> sent;
        engine.noteEntryMode = 1;   // Smooth
        engine.autoTuneAmount = 0.0f;
        engine.prepare (c.rate, c.hop, 48.0, [&sent] (const juce::MidiMessage& m) { sent.push_back (m); });
        engine.routeOnFlag (VoiceEngine::routeClip) = true;
        engine.routeTarget (VoiceEngine::routeClip) = 21;
        engine.routeCcScope[(size_t) VoiceEngine::routeClip] = 2;   // channel 1 only
        engine.routeReleaseMs[(size_t) VoiceEngine::routeClip] = 100;

        auto frame = sung (60.0f);
        frame.clip = 0.6f;
        for (int i = 0; i < 400; ++i)
            engine.processFrame (frame);
        ASSERT_EQ (engine.getHeldNote(), 60);
        // The route must be above 0 before the voice stops; otherwise the search for its first
        // zero would succeed straight away and measure nothing.
        ASSERT_GT (engine.getRouteOutputForCc (21), 0.0f);

        int offFrame = -1, zeroFrame = -1;
        for (int i = 1; i <= 400 && zeroFrame < 0; ++i)
        {
            engine.processFrame (sung (0.0f, 0.0f, 0.0f));
            // The note-off frame itself is never tested for zero, as the else-if starts on the
            // following frame. The difference of the two is therefore the number of frames counted
            // down after the note-off: 100 / 5 = 20, 100 / 2.5 = 40 and 100 / 10 = 10.
            if (offFrame < 0)
            {
                if (engine.getHeldNote() < 0)
                    offFrame = i;
            }
            else if (engine.getRouteOutputForCc (21) == 0.0f)
            {
                zeroFrame = i;
            }
        }
        ASSERT_GT (offFrame, 0);
        EXPECT_EQ (zeroFrame - offFrame, c.frames);
    }
}

TEST (VoiceEngineFrames, aReleasingNoteShowsItsVowelTunedAndKeepsTheStoredPositionWhereTheFrameKnowsNone)
{
    ScriptedEngine s;
    s.engine.vowelTune = 1.0f;
    // 200 ms is about 34 frames of 5.8 ms, far more than the three quiet frames used here.
    s.engine.releaseMs = 200.0f;   // stays releasing for the frames below
    auto sungVowel = sung (60.0f);
    sungVowel.jaw = sungVowel.tongue = 0.5f;
    s.feed (sungVowel, 20);
    ASSERT_EQ (s.engine.getHeldNote(), 60);

    // (0.3, 0.3) lies 0.0425 from the centre (0.14, 0.17) and is pulled exp (-0.0425 / 0.0968) of the way.
    auto quiet = sung (0.0f, 0.0f, 0.0f);
    quiet.jaw = quiet.tongue = 0.3f;
    s.feed (quiet, 2);
    ASSERT_EQ (s.engine.getHeldNote(), 60) << "still releasing";
    // The 0.0425 is the sum of squares 0.16 * 0.16 + 0.13 * 0.13, and exp (-0.0425 / 0.0968) is
    // about 0.6447. The jaw becomes 0.3 - 0.16 * 0.6447 = 0.196856 and the tongue 0.3 - 0.13 *
    // 0.6447 = 0.216196, while the raw position stays at 0.3.
    EXPECT_NEAR (s.engine.tunedVowelJaw.load(), 0.196856f, 1e-5f);
    EXPECT_NEAR (s.engine.tunedVowelTongue.load(), 0.216196f, 1e-5f);
    EXPECT_FLOAT_EQ (s.engine.rawVowelJaw.load(), 0.3f);

    // A coordinate of -1 means unknown. Stored as a real position it would throw the displayed
    // point out of range, so the earlier 0.3 and its tuned result must both survive.
    quiet.jaw = quiet.tongue = -1.0f;
    s.feed (quiet, 1);
    EXPECT_FLOAT_EQ (s.engine.rawVowelJaw.load(), 0.3f) << "an unknown jaw keeps the stored one";
    EXPECT_FLOAT_EQ (s.engine.rawVowelTongue.load(), 0.3f);
    EXPECT_NEAR (s.engine.tunedVowelJaw.load(), 0.196856f, 1e-5f);
}

TEST (VoiceEngineFrames, aNoiseStartedNoteTurnsVoicedOnlyOnFramesThatCouldSustainIt)
{
    ScriptedEngine s;
    s.engine.noiseStartsNotes = true;
    s.engine.offOnGateOffOnly = true;   // a note holds on its level alone
    const auto hiss = hissed();
    ASSERT_GT (s.feed (hiss, 4), 0) << "the hiss starts a note";
    const int note = s.engine.getHeldNote();
    ASSERT_GE (note, 0);

    // Confident but pitchless frames cannot sustain a note: the hiss's note stays as it is.
    auto confidentButPitchless = hiss;
    confidentButPitchless.confidence = 0.9f;
    s.feed (confidentButPitchless, 4);
    EXPECT_EQ (s.engine.getHeldNote(), note);
    EXPECT_EQ (s.count ([note] (const juce::MidiMessage& m) { return isNoteOff (m, note); }), 0);

    // A sung pitch a fifth away does: the note restarts on the voice.
    s.feed (sung ((float) note + 7.0f, 0.4f, 0.6f), 3);
    EXPECT_EQ (s.count ([note] (const juce::MidiMessage& m) { return isNoteOff (m, note); }), 1);
}

// The monitor's notes mute can change while a voice already sounds: the window's switches, the key
// detection and the live preview set it from the message thread at any frame.
TEST (VoiceEngineFrames, aNoteWhoseStartTheMuteSwallowedSoundsOnceTheMuteLiftsWhileTheVoiceGoesOn)
{
    ScriptedEngine s;
    s.engine.muteNotes = true;
    // The held note and the sent note are separate states: getHeldNote() reports 60 although the
    // synth has received nothing.
    EXPECT_EQ (s.feed (sung (60.3f), 12), 0) << "no note-on while notes are muted";
    EXPECT_EQ (s.engine.getHeldNote(), 60) << "the engine follows the voice under the mute";

    s.engine.muteNotes = false;
    const int frame = s.feed (sung (60.3f), 6);
    EXPECT_GE (frame, 1) << "the steady voice never reached the synth";
    EXPECT_LE (frame, 2);
    const int on = s.indexOf ([] (auto& m) { return isNoteOn (m, 60); });
    ASSERT_GT (on, 0);
    // The late note-on still needs a usable velocity, although it is sent well after the onset
    // that would normally set it.
    EXPECT_GE (s.sent[(size_t) on].getVelocity(), 25);
    EXPECT_TRUE (s.sent[(size_t) on - 1].isPitchWheel()) << "the note starts on its bend";
    EXPECT_EQ (s.count ([] (auto& m) { return m.isNoteOn(); }), 1);

    s.feed (sung (0.0f, 0.0f, 0.0f), 12);
    EXPECT_EQ (s.engine.getHeldNote(), -1);
    EXPECT_EQ (s.count ([] (auto& m) { return isNoteOff (m, 60); }), 1);
}

TEST (VoiceEngineFrames, aMuteSetWhileANoteSoundsEndsItAtTheNextFrameAndLeavesNothingHanging)
{
    ScriptedEngine s;
    ASSERT_EQ (s.feed (sung (60.0f), 12), 8);
    s.engine.muteNotes = true;
    // A single frame is fed, so the note-off has to come from the mute itself and not from a later
    // release.
    s.feed (sung (60.0f), 1);
    EXPECT_EQ (s.count ([] (auto& m) { return isNoteOff (m, 60); }), 1) << "the sounding note ends with the mute";
    EXPECT_EQ (s.engine.getHeldNote(), 60) << "the engine still follows the voice";

    // The voice ends, starts again and ends under the mute: nothing more reaches the synth.
    s.feed (sung (0.0f, 0.0f, 0.0f), 40);
    s.feed (sung (64.0f), 20);
    s.feed (sung (0.0f, 0.0f, 0.0f), 40);
    // The totals stay at one each. The release of note 60 must not send a second note-off, and
    // note 64 starts and ends without any message.
    EXPECT_EQ (s.count ([] (auto& m) { return m.isNoteOn(); }), 1);
    EXPECT_EQ (s.count ([] (auto& m) { return m.isNoteOff(); }), 1);
}

TEST (VoiceEngineFrames, aNoiseNoteWhoseStartTheMuteSwallowedSoundsOnceTheMuteLiftsWhileTheNoiseGoesOn)
{
    ScriptedEngine s;
    s.engine.noiseStartsNotes = true;
    const auto hiss = hissed();
    s.engine.muteNotes = true;
    EXPECT_EQ (s.feed (hiss, 4), 0) << "no note-on while notes are muted";
    const int note = s.engine.getHeldNote();
    ASSERT_GE (note, 0) << "the engine follows the noise under the mute";

    s.engine.muteNotes = false;
    const int frame = s.feed (hiss, 6);
    EXPECT_GE (frame, 1) << "the noise's note never reached the synth";
    EXPECT_LE (frame, 2);
    EXPECT_EQ (s.count ([note] (const juce::MidiMessage& m) { return isNoteOn (m, note); }), 1);

    s.feed (sung (0.0f, 0.0f, 0.0f), 40);
    EXPECT_EQ (s.engine.getHeldNote(), -1);
    EXPECT_EQ (s.count ([note] (const juce::MidiMessage& m) { return isNoteOff (m, note); }), 1);
}

// The panel draws the gate from the note events: a note the mute held back starts where the synth
// heard it start, marked as every note start is, at the peak of the frame that sent it.
TEST (VoiceEngineFrames, theNoteOnAMuteHeldBackIsLoggedWhereItReachedTheSynth)
{
    ScriptedEngine s;
    // The two time bases are far apart, so a start logged at the time of the swallowed onset, near
    // 100000, cannot pass for one logged when the note was really sent.
    s.engine.timeBase = 100000;
    s.engine.muteNotes = true;
    s.feed (sung (60.3f), 12);
    ASSERT_EQ (s.engine.getHeldNote(), 60);
    const int logged = s.engine.noteEventCount.load();

    s.engine.muteNotes = false;
    s.engine.timeBase = 200000;
    ASSERT_EQ (s.feed (sung (60.3f), 1), 1);
    ASSERT_EQ (s.engine.noteEventCount.load(), logged + 1) << "the note-on sent when the mute lifted is not logged";
    // Events sit in a ring, and the count grew by exactly one, so the old count modulo the
    // capacity is the slot of the new event.
    const auto& event = s.engine.noteEvents[(size_t) (logged % VoiceEngine::kNoteEventCapacity)];
    EXPECT_EQ (event.kind, 1);
    // The expected time is 199488, which is 512 before the time base of the sending frame.
    EXPECT_EQ (event.time, 200000 - (1024 - 512));
}

// "Triggers active" switched off while a hit sounds, and on again later: the next hit is one of
// its own, not the tail of the hit the matcher stopped following.
TEST (VoiceEngineFrames, aHitAfterTriggersWentOffAndOnAgainFiresItsPad)
{
    ScriptedEngine s;
    s.engine.triggersActive = true;
    const auto hit = hitFrame();
    const TriggerKitPad kit[] = { padMatching (hit, 0.80f, 36) };
    s.engine.publishTriggerKit (kit, 1);
    // Four loud frames fire the pad once, on the third; the fourth belongs to the same hit and
    // must not fire again.
    s.feed (hit, 4);
    ASSERT_EQ (s.engine.padFireCount.load(), 1);

    s.engine.triggersActive = false;
    // The silence that would end the hit arrives while triggers are off. If the matcher still held
    // the first hit as open when switched on again, the next loud frames would count as its
    // continuation and the pad would stay silent.
    s.feed (sung (0.0f, 0.0f, 0.0f), 40);
    s.engine.triggersActive = true;
    s.feed (hit, 4);
    EXPECT_EQ (s.engine.padFireCount.load(), 2);
    EXPECT_EQ (s.count ([] (auto& m) { return isNoteOn (m, 36); }), 2);
}
