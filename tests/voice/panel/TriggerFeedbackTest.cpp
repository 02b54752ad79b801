// The TRIG tab's share of the panel timer on a real panel: a guard measured from two hits, the
// engine's trigger decisions read through their sequence counter into a line, a tip and a capped
// log, and the capture pulse painted around the capture button.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoiceTriggerFeedback.h"

using namespace paneltest;

namespace
{
// Made-up tracker frames go straight into the engine, and the panel's timer is ticked by hand to
// pick up what the engine made of them. A tick collects captured takes, a measured guard and the
// latest trigger decision, so a test has to feed its frames first and tick afterwards.
// `openTaughtTrigTab` comes before tests whose hits must be judged, since a pad needs takes to
// compare with. Time is counted in frames: at 5 ms each, 12 frames are 60 ms.
constexpr double kFramePeriodMs = 5.0;

/** A mouth hit as the tracker describes it: strong low bands, unvoiced unless said otherwise. */
PitchTracker::Frame hitFrame (float confidence = 0.1f)
{
    // A peak of 0.5 is about -6.02 dB, which agrees with the "-6 dB" expected in the status line.
    // `confidence` and `brightness` show up there as "clar" and "br".
    PitchTracker::Frame f;
    f.peak = 0.5f;
    f.level = 0.3f;
    f.confidence = confidence;
    f.brightness = 0.5f;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        f.shape[i] = i < 8 ? 1.0f : 0.2f;
    f.shapeValid = true;
    return f;
}

class TriggerFeedback : public PanelFixture
{
protected:
    // The panel's timer appends to this file, and the tests read it back or fill it up to its cap.
    juce::File diagLog() { return productFolder().getChildFile ("trig_diag.log"); }

    /** Frames as the analysis thread hands them to the engine (no capture runs in the tests). */
    void frames (const PitchTracker::Frame& f, int count)
    {
        for (int i = 0; i < count; ++i)
            engine().processFrame (f);
    }

    /** Three loud frames and the quiet ones that end the hit (teaching waits longer). */
    void hit (const PitchTracker::Frame& f = hitFrame(), int quiet = 3)
    {
        // With the default `quiet` a hit is 3 + 3 = 6 frames long, a length the guard test
        // subtracts from its gaps.
        frames (f, 3);
        frames (PitchTracker::Frame(), quiet);
    }

    /** The selected pad taught from three hits captured by the engine, as the armed capture
        button and the timer do it; "Triggers active" is on. */
    VoiceSettingsComponent& openTaughtTrigTab()
    {
        auto& p = openTrigTab();
        // The engine gets the same frame period the tests count with, so that its times in
        // milliseconds agree with their numbers of frames.
        engine().framePeriodMs = kFramePeriodMs;
        p.takeCaptureArmed = true;
        // This tick comes before the first hit so that the armed state set on the panel is passed
        // on in time for the engine to capture it.
        p.timerCallback();
        for (int take = 0; take < 3; ++take)
        {
            // The 48 quiet frames last 240 ms.
            hit (hitFrame(), 8 + 40);   // the end of a taught hit and the cooldown after it
            // One tick after each hit moves the captured take to the pad before the next hit
            // arrives.
            p.timerCallback();
        }
        EXPECT_EQ (p.getSelectedPad()->takeCount, 3);
        // Disarmed and ticked once more, so that the hits a test plays next are judged against the
        // takes instead of being captured as further ones.
        p.takeCaptureArmed = false;
        p.timerCallback();
        EXPECT_TRUE (engine().triggersActive.load());
        return p;
    }
};

std::vector<TriggerPad> namedPads (int count)
{
    // Each name ends in the pad's index, so a diagnostic with `pad` 2 must read "Pad2".
    std::vector<TriggerPad> pads ((size_t) count);
    for (int i = 0; i < count; ++i)
        pads[(size_t) i].name = "Pad" + juce::String (i);
    return pads;
}
} // namespace

// The guard is four fifths of the gap, held between 30 and 250 ms. A gap of 60 ms gives 48, one of
// 30 ms would give 24 and is raised to 30, and one of 400 ms would give 320 and is lowered to 250.
TEST_F (TriggerFeedback, theGuardMenuMeasuresTwoHitsAndTheSelectedPadTakesFourFifthsOfTheGap)
{
    auto& p = openTaughtTrigTab();
    const auto menu = p.buildGuardMenu();
    // The menu is read without being shown, and its item's ID goes straight to the result handler,
    // so no popup has to be clicked.
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Set from your two fastest hits...");
    const int measure = items.getItem().itemID;

    struct Case
    {
        int gapFrames;
        float guardMs;
    };
    for (const auto c : { Case { 12, 48.0f }, Case { 6, 30.0f }, Case { 80, 250.0f } })   // 60, 30 and 400 ms
    {
        p.handleGuardMenuResult (measure);
        EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "GUARD: play it");
        frames (PitchTracker::Frame(), 10);
        hit();
        // The gap runs from the start of one hit to the start of the next, and `hit` has already
        // used 6 of its frames. A gap of 12 needs 6 more, one of 6 needs none and one of 80 needs
        // 74.
        frames (PitchTracker::Frame(), c.gapFrames - 6);
        hit();
        p.timerCallback();
        EXPECT_FLOAT_EQ (p.getSelectedPad()->guardMs, c.guardMs) << c.gapFrames;
        // A 5 ms step can put the knob up to 2.5 ms away from the pad's value, as when 48 shows as
        // 50. The pad itself keeps the exact figure.
        EXPECT_NEAR (p.padGuardKnob.getValue(), c.guardMs, 2.5) << "the knob shows it to its 5 ms step";
        EXPECT_FLOAT_EQ (engine().guardMeasureResult.load(), -1.0f) << "each result is consumed once";
        // 60 frames are 300 ms, longer than the largest guard of 250 ms.
        frames (PitchTracker::Frame(), 60);   // the measured guard runs out before the next case
    }
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "GUARD set from your hands");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "400 ms between hits -> 250 ms guard.");

    p.handleGuardMenuResult (measure);
    hit();
    // 400 quiet frames make 2 s without a second hit, which ends the measurement with no result.
    // The pad then keeps the 250 ms of the last case.
    frames (PitchTracker::Frame(), 2000 / (int) kFramePeriodMs);
    p.timerCallback();
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "GUARD unchanged");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "Didn't hear two hits - right-click the knob to retry.");
    EXPECT_FLOAT_EQ (p.getSelectedPad()->guardMs, 250.0f);
}

TEST_F (TriggerFeedback, aHitPlayedAtATaughtPadShowsItsVerdictLineTipAndLogLine)
{
    auto& p = openTaughtTrigTab();
    // This is the same frame the pad was taught with, hence the perfect score of 1.00.
    hit();
    p.timerCallback();
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.startsWith ("FIRED   score 1.00 / bar ")) << p.triggerFeedback->triggerStatusLine;
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.contains ("   -6 dB (floor ")) << p.triggerFeedback->triggerStatusLine;
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.endsWith ("clar 0.10   br 0.50 bal 0.80   Kick")) << p.triggerFeedback->triggerStatusLine;
    EXPECT_EQ (p.triggerFeedback->triggerStatusDetail, "");

    frames (PitchTracker::Frame(), 60);
    // Only the confidence differs from the taught hit, 0.95 instead of 0.1, so the changed verdict
    // comes from the pitch and not from the shape or the loudness.
    hit (hitFrame (0.95f));
    p.timerCallback();
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.startsWith ("voiced   ")) << p.triggerFeedback->triggerStatusLine;
    EXPECT_EQ (p.triggerFeedback->triggerStatusDetail, "Read as SINGING (too pitched). Shorter, breathier hit - or TYPE Kick loosens the veto.");

    const auto logged = diagLog().loadFileAsString();
    // The log line carries the same text as the status line. A tip, when there is one, follows it
    // after a bar, as in the voiced entry.
    EXPECT_TRUE (logged.contains ("  FIRED   score 1.00")) << logged;
    EXPECT_TRUE (logged.contains ("  voiced   score") && logged.contains ("   | Read as SINGING")) << logged;
}

TEST (TriggerDiagnosticText, verdictsPadsAndTipsReadAsTheSingerNeedsThem)
{
    const auto pads = namedPads (6);
    TriggerDiagnostic d;
    // The values show how the line formats numbers: the score is rounded, 0.716 to 0.72, while the
    // level drops its fraction, -23.7 to -23. The floor is printed 20 dB below `floorReference`,
    // so -41 reads as -61.
    d.score = 0.716f;
    d.bar = 0.8f;
    d.levelDb = -23.7f;
    d.floorReference = -41.0f;
    d.clarity = 0.3f;
    d.tone = 0.5f;
    d.balance = 0.1f;
    d.pad = 2.0f;
    d.toneLow = 0.4f;
    d.toneHigh = 0.6f;
    d.verdict = (float) TriggerVerdict::shapeTooFar;
    EXPECT_EQ (triggerDiagnosticLine (d, pads), "shape too far   score 0.72 / bar 0.80   -23 dB (floor -61)   clar 0.30   br 0.50 bal 0.10   Pad2");
    EXPECT_EQ (triggerDiagnosticTip (d, pads), "Close to Pad2 but under its bar. If that WAS it, click a chip to reteach one take.");

    d.verdict = (float) TriggerVerdict::wrongTone;   // a tone inside the takes' span is not darker
    EXPECT_TRUE (triggerDiagnosticTip (d, pads).startsWith ("Came BRIGHTER than Pad2's takes (tone 0.50 vs 0.40-0.60)."));
    d.tone = 0.3f;
    EXPECT_TRUE (triggerDiagnosticTip (d, pads).startsWith ("Came DARKER"));

    d.verdict = 14.0f;
    EXPECT_EQ (triggerVerdictName (d.verdict), "background");
    // A negative verdict still gets a name, but no tip.
    d.verdict = -3.0f;
    EXPECT_EQ (triggerVerdictName (d.verdict), "no template");
    EXPECT_EQ (triggerDiagnosticTip (d, pads), "");

    // Index 8 lies past the six pads, so the line ends in "?" and the tip says "pad" where a name
    // would stand.
    d.pad = 8.0f;
    d.verdict = (float) TriggerVerdict::tooQuiet;
    EXPECT_TRUE (triggerDiagnosticLine (d, pads).endsWith ("   ?"));
    EXPECT_EQ (triggerDiagnosticTip (d, pads), "Too quiet for pad: hit harder, or CLEAR and teach softer takes.");
}

TEST_F (TriggerFeedback, eachPublishedDecisionIsReadOnceLoggedAndTheLogStopsAtItsCap)
{
    auto& p = openTrigTab();
    TriggerDiagnostic d;
    d.verdict = (float) TriggerVerdict::guarded;
    d.pad = 0.0f;
    // The decision is published directly, without frames, so the test controls exactly when the
    // sequence counter moves.
    engine().publishTriggerDiagnostic (d);
    p.timerCallback();
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.startsWith ("guarded   score 0.00"));
    EXPECT_TRUE (p.triggerFeedback->triggerStatusDetail.startsWith ("Inside Kick's GUARD window."));
    const auto logged = diagLog().loadFileAsString();
    EXPECT_TRUE (logged.contains ("guarded   score") && logged.contains ("   | Inside Kick's") && logged.endsWith ("\r\n")) << logged;

    p.timerCallback();
    EXPECT_EQ (diagLog().getSize(), (juce::int64) logged.getNumBytesAsUTF8()) << "an unchanged counter writes nothing";

    // A write in progress (odd counter) is left for a later tick.
    engine().triggerDiagSeq.fetch_add (1);
    p.timerCallback();
    EXPECT_EQ (diagLog().getSize(), (juce::int64) logged.getNumBytesAsUTF8());
    // The counter is even again but has moved on by two since the last read, so the tick takes it
    // as a new decision and logs it, though the values are the same.
    engine().triggerDiagSeq.fetch_add (1);
    p.timerCallback();
    EXPECT_GT (diagLog().getSize(), (juce::int64) logged.getNumBytesAsUTF8());

    {
        // A `FileOutputStream` opens an existing file at its end, so it is rewound and truncated
        // to make the file exactly as long as the limit. The surrounding block closes the stream
        // before the next tick uses the log.
        juce::FileOutputStream out (diagLog());
        out.setPosition (0);
        out.truncate();
        juce::MemoryBlock filler ((size_t) VoiceTriggerFeedback::kTriggerLogLimitBytes, true);
        out.write (filler.getData(), filler.getSize());
    }
    d.verdict = (float) TriggerVerdict::fired;
    engine().publishTriggerDiagnostic (d);
    p.timerCallback();
    EXPECT_EQ (diagLog().getSize(), VoiceTriggerFeedback::kTriggerLogLimitBytes);
    EXPECT_TRUE (p.triggerFeedback->triggerStatusLine.startsWith ("FIRED")) << "the panel still shows what the log no longer keeps";
}

TEST_F (TriggerFeedback, theCapturePulseBreathesAroundTheCaptureButtonOfAnUntaughtPad)
{
    auto& p = openTrigTab();
    // `getBottomLeft` gives a y just below the rectangle, so moving up by 1 lands on its last row.
    // The shift to the right keeps the pixel away from the corner.
    const auto ring = p.takeCaptureButton.getBounds().expanded (p.scaled (2)).getBottomLeft().translated (p.scaled (6), -1);
    std::vector<juce::Colour> seen;
    for (int tick = 0; tick < 16; ++tick)
    {
        p.timerCallback();
        // The panel is painted after every tick, so each sample catches the pulse at a new phase.
        seen.push_back (paintPanel (p).getPixelAt (ring.x, ring.y));
    }
    EXPECT_GT (p.triggerFeedback->pulsePhase, 0.0f);
    EXPECT_LT (p.triggerFeedback->pulsePhase, juce::MathConstants<float>::twoPi);
    const auto [lo, hi] = std::minmax_element (seen.begin(), seen.end(), [] (auto a, auto b) { return a.getBrightness() < b.getBrightness(); });
    EXPECT_GT (hi->getBrightness() - lo->getBrightness(), 0.05f) << "the ring brightens and fades";
}
