// What the roll gives new and recorded notes: LFO spans re-fitted onto an edited curve, the take
// polish, the note design and expression defaults, and the lane of a learned plug-in parameter.
#include "RollGestureSupport.h"

#include "model/CurveEvaluation.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// The using declarations make these inherited members public, so the tests can set the design and
// read the panel state directly.
class HelperRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteLook;
    using PianoRollEditor::expressionPanel;
};

// Builds a span of two cycles. The shape describes a single cycle: up to 1 at a quarter, down to
// -1 at three quarters and back to 0. ai0 and ai1 are point indices, and the cases pass -1 for an
// end without an anchor.
LfoSpan spanOver (double t0, double t1, int ai0, int ai1)
{
    LfoSpan s;
    s.t0 = t0;
    s.t1 = t1;
    s.ai0 = ai0;
    s.ai1 = ai1;
    s.cycles = 2.0;
    s.depth = 1.0;
    s.shape = { PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.75, -1.0), PitchPoint (1.0, 0.0) };
    return s;
}

class RollNoteHelpers : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<HelperRoll> (sequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the roll goes while the pinned settings and
        // redirected folders are still in place.
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Returns a copy, which doesn't follow later edits, so the tests call it again after each
    // step. An unknown id gives a default-made note.
    NoteData stored (int id)
    {
        for (const auto& n : sequence.getNotes())
            if (n.id == id)
                return n;
        return {};
    }

    std::unique_ptr<PinnedSettings> pinned;
    NoteSequence sequence;
    std::unique_ptr<HelperRoll> roll;
};
} // namespace

TEST_F (RollNoteHelpers, LfoSpansMoveOntoTheirPointsAndTakeTheCurveAgain)
{
    const std::vector<PitchPoint> curve { PitchPoint (0.0, 0.0), PitchPoint (0.2, 1.0), PitchPoint (0.7, 2.0), PitchPoint (1.0, 0.0) };

    struct Case
    {
        const char* what;
        LfoSpan span;
        double t0, t1;
    };
    // Anchors that index existing points in rising order win over t0 and t1: 1 and 2 give 0.2 and
    // 0.7. Failing that, an end moves to the nearest point if it is close enough: 0.23 is 0.03
    // from 0.2 and moves, 0.26 is 0.06 away and stays.
    const Case cases[] {
        { "valid anchors", spanOver (0.1, 0.6, 1, 2), 0.2, 0.7 },
        { "anchors past a shortened curve: nearest points", spanOver (0.23, 0.66, 5, 9), 0.2, 0.7 },
        { "nearest point 0.06 away: the end stays", spanOver (0.26, 0.64, -1, -1), 0.26, 0.64 },
        { "no point within reach of t0", spanOver (0.45, 0.7, -1, -1), 0.45, 0.7 },
        { "anchors giving a reversed span keep t0 and t1", spanOver (0.3, 0.9, 2, 1), 0.3, 0.9 },
    };

    for (const auto& c : cases)
    {
        NoteData n = makeNote (60, 0.0, 4.0, curve);
        n.lfoSpans = { c.span };
        const int id = sequence.addNote (n);

        RollNoteEditSteps { *roll }.refitNoteLfos (id);
        const auto span = stored (id).lfoSpans.at (0);
        EXPECT_DOUBLE_EQ (span.t0, c.t0) << c.what;
        EXPECT_DOUBLE_EQ (span.t1, c.t1) << c.what;
        // The end values must be read from the curve at the new ends, so 0.2 gives 1 and 0.7 gives
        // 2; values kept from the old ends would no longer lie on the curve.
        EXPECT_DOUBLE_EQ (span.startValue, pitchCurveValueAt (curve, c.t0)) << c.what;
        EXPECT_DOUBLE_EQ (span.endValue, pitchCurveValueAt (curve, c.t1)) << c.what;
        EXPECT_FALSE (span.renderedPoints.empty()) << c.what;
        EXPECT_EQ (span.ai0, c.span.ai0) << "anchors stay: " << c.what;
        sequence.removeNote (id);
    }

    // Two points at equal distance from t0: the earlier one becomes the start.
    NoteData tie = makeNote (60, 0.0, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.28125, 1.0), PitchPoint (1.0, 0.0) });
    // The times are multiples of 1/64 and so exact in binary: 17/64 is 1/64 away from both 16/64
    // and 18/64. With decimal fractions, rounding could break the tie.
    tie.lfoSpans = { spanOver (0.265625, 0.9, -1, -1) };
    const int tieId = sequence.addNote (tie);
    RollNoteEditSteps { *roll }.refitNoteLfos (tieId);
    EXPECT_DOUBLE_EQ (stored (tieId).lfoSpans.at (0).t0, 0.25);

    // A span that renders nothing ends with no rendered points; a note without spans publishes nothing.
    auto empty = spanOver (0.0, 1.0, 0, 3);
    empty.cycles = 0.01;
    // Put in by hand, so that an empty list afterwards proves the old points were cleared and not
    // just that none were added.
    empty.renderedPoints = { PitchPoint (0.5, 3.0) };
    NoteData flat = makeNote (62, 0.0, 1.0, curve);
    flat.lfoSpans = { empty };
    const int flatId = sequence.addNote (flat);
    RollNoteEditSteps { *roll }.refitNoteLfos (flatId);
    EXPECT_TRUE (stored (flatId).lfoSpans.at (0).renderedPoints.empty());

    const int plainId = sequence.addNote (makeNote (64, 0.0, 1.0, curve));
    // Neither a note without spans nor an unknown id may raise the version.
    const auto version = sequence.getNotesVersion();
    RollNoteEditSteps { *roll }.refitNoteLfos (plainId);
    RollNoteEditSteps { *roll }.refitNoteLfos (9999);
    EXPECT_EQ (sequence.getNotesVersion(), version);
}

TEST_F (RollNoteHelpers, TakePolishCapturesVibratoOnlyWhenAskedAndSkipsMissingNotes)
{
    EXPECT_EQ (RollNoteEditSteps { *roll }.polishTakeNote (9999, true, true), 0);

    // A steady 5.5 Hz wobble of a semitone at 120 bpm, sampled densely.
    std::vector<PitchPoint> wobble;
    // Eight beats at 120 bpm last 4 seconds, and 22 cycles in that time are 5.5 Hz. An amplitude
    // of 0.5 is one semitone from peak to peak, and 400 steps give about 18 points per cycle.
    for (int i = 0; i <= 400; ++i)
    {
        const double t = i / 400.0;
        wobble.emplace_back (t, 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 22.0 * t));
    }

    auto& settings = UserSettings::instance();
    // The settings are one shared instance, so the old value is kept here and put back at the end
    // for the tests that follow.
    const bool captureBefore = settings.recordCaptureLFOs;

    settings.recordCaptureLFOs = false;
    const int offId = sequence.addNote (makeNote (60, 0.0, 8.0, wobble));
    EXPECT_EQ (RollNoteEditSteps { *roll }.polishTakeNote (offId, false, true), 0);
    EXPECT_TRUE (stored (offId).lfoSpans.empty());
    EXPECT_FALSE (stored (offId).hasRecordedCurves) << "the reduction ran and cleared its flag";

    settings.recordCaptureLFOs = true;
    const int onId = sequence.addNote (makeNote (60, 0.0, 8.0, wobble));
    const int captured = RollNoteEditSteps { *roll }.polishTakeNote (onId, false, true);
    EXPECT_GT (captured, 0);
    EXPECT_EQ ((int) stored (onId).lfoSpans.size(), captured);

    // The capture setting is still on here, so the flags of the call alone must keep the spans
    // empty.
    const int notAskedId = sequence.addNote (makeNote (60, 0.0, 8.0, wobble));
    EXPECT_EQ (RollNoteEditSteps { *roll }.polishTakeNote (notAskedId, true, false), 0);
    EXPECT_TRUE (stored (notAskedId).lfoSpans.empty());

    settings.recordCaptureLFOs = captureBefore;
}

TEST_F (RollNoteHelpers, NewNotesTakeTheDesignAndTheActiveExpressionDefaults)
{
    const auto theme = ThemeManager::instance().getNoteColour().getARGB();
    // Scales one colour channel by 20/23 in integer arithmetic, which drops the fraction: 0x22 is
    // 34, and 34 * 20 / 23 gives 29. Alpha is expected unscaled.
    const auto shade = [] (std::uint32_t c, int shift) { return ((c >> shift) & 0xffu) * 20 / 23; };

    const int plain = sequence.addNoteAt (60, 0.0, 1.0);
    // No valid design has been set yet, so the note gets the theme colour and its darker shade and
    // is marked as using the default.
    roll->applyCurrentDesignToNote (plain);
    const auto p = stored (plain);
    EXPECT_EQ (p.colourA, theme);
    EXPECT_EQ ((p.colourB >> 16) & 0xffu, shade (theme, 16));
    EXPECT_EQ ((p.colourB >> 8) & 0xffu, shade (theme, 8));
    EXPECT_EQ (p.colourB & 0xffu, shade (theme, 0));
    EXPECT_EQ (p.colourB >> 24, theme >> 24);
    EXPECT_TRUE (p.usesDefaultDesign);
    // The fixed result belongs to this one theme colour and is skipped under another; the channel
    // checks above hold for any colour.
    if (theme == 0xFF22C55Eu)
    {
        EXPECT_EQ (p.colourB, 0xFF1DAB51u) << "29, 171, 81";
    }

    auto& design = roll->noteLook.currentDesign;
    design.valid = true;
    design.colourA = 0xFF112233u;
    design.colourB = 0xFF445566u;
    design.lineWidth = 0.6f;
    design.hasCustomPointColour = true;
    design.pointColour = 0xFFABCDEFu;
    design.exprColourMode = 2;
    design.exprGradientIndex = 5;
    design.exprGradientStops = { { 0.0f, 0xFF000000u }, { 1.0f, 0xFFFFFFFFu } };
    design.exprCCLane = 3;

    const int designed = sequence.addNoteAt (62, 0.0, 1.0);
    roll->applyCurrentDesignToNote (designed);
    const auto d = stored (designed);
    EXPECT_EQ (d.colourA, 0xFF112233u);
    EXPECT_EQ (d.colourB, 0xFF445566u);
    EXPECT_FLOAT_EQ (d.lineWidth, 0.6f);
    EXPECT_EQ (d.pointColour, 0xFFABCDEFu);
    EXPECT_EQ (d.expressionColourMode, 2);
    EXPECT_EQ (d.expressionGradient, 5);
    EXPECT_EQ (d.gradientStops.size(), 2u);
    EXPECT_EQ (d.exprCCLane, 3);

    // In mode 1 the three manual values become the note's curves: pressure has to be two points,
    // with the last at 0.25.
    roll->noteLook.mpeDefaultsMode = 1;
    roll->noteLook.manualPressure = 0.25;
    roll->noteLook.manualSlide = 0.75;
    roll->noteLook.manualPan = 0.1;
    RollNoteEditSteps { *roll }.applyExpressionDefaultsToNote (designed);
    const auto e = stored (designed);
    ASSERT_EQ (e.pressurePoints.size(), 2u);
    EXPECT_DOUBLE_EQ (e.pressurePoints[1].value, 0.25);
    EXPECT_DOUBLE_EQ (e.slidePoints[0].value, 0.75);
    EXPECT_DOUBLE_EQ (e.panPoints[1].value, 0.1);
}

TEST_F (RollNoteHelpers, AParameterLaneIsMadeOnceAndShownInTheExpressionEditor)
{
    // The parameter index is kept in cc as a negative number, -1000 - 5 = -1005, which can't
    // collide with MIDI controllers 0 to 127.
    roll->ensureParameterLane (5, "Cutoff");
    auto lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, -1005);
    EXPECT_EQ (lanes[0].name, "Cutoff");
    EXPECT_TRUE (roll->expressionPanel.expressionPanelOpen);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 4);
    EXPECT_EQ (roll->expressionPanel.expressionLaneId, lanes[0].id);

    // Switching the tab away shows that a call for an existing lane still brings it up. The other
    // name makes no second lane, so the lane is found by its index.
    roll->expressionPanel.expressionTab = 1;
    roll->ensureParameterLane (5, "Other name");
    EXPECT_EQ (sequence.getCCLanes().size(), 1u);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 4);

    // Without a name to use, the lane is called after the index plus one, so index 2 gives Param
    // 3.
    roll->ensureParameterLane (2, {});
    lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[1].name, "Param 3") << "no name and no processor";
}
