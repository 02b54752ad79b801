// The Pencil in the expression lanes: value 0 of a curve lies on the centre of its note's lowest row
// and value 1 five rows above it. A press adds a point to the primary note's curve, grabs or removes
// one, or picks the note it belongs to; a press that no note owns only explains.
#include "RollGestureSupport.h"
#include "pianoroll/mouse/RollGesture.h"

using namespace RollTestSupport;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
} // namespace

class RollExpressionLanePress : public Gestures
{
protected:
    void SetUp() override
    {
        Gestures::SetUp();
        roll->tool = PianoRollTool::pencil;
        paintOnce();
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = left, int clicks = 1) { pressAt (at, mods, clicks); }

    /** A note from beat 1 to 5 on 60 with a flat curve of `points` points in the lane, the primary note. */
    int primaryNoteWithCurve (std::vector<PitchPoint> NoteData::*curve, std::vector<PitchPoint> points)
    {
        NoteData note = makeNote (60, 1.0, 4.0);
        note.*curve = std::move (points);
        const int id = add (note);
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        store().clearUndoHistory();
        return id;
    }
};

TEST_F (RollExpressionLanePress, AbovePrimaryNoteInThePanLaneAPressAddsOnePointAtTheSnappedTime)
{
    struct Case
    {
        const char* what;
        float rowsUp;
        juce::ModifierKeys mods;
        double time, value;
    };

    // Beat 2.1 is 0.275 of the way along the note; snapped to beat 2 it is 0.25.
    for (const auto& c : { Case { "snapped", 2.0f, left, 0.25, 0.4 },
                           Case { "raw with Alt", 4.5f, left.withFlags (juce::ModifierKeys::altModifier), 0.275, 0.9 } })
    {
        SCOPED_TRACE (c.what);
        store().clearNotes();
        roll->quickSettings.curveLayer = 1;
        const int id = primaryNoteWithCurve (&NoteData::panPoints, { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) });

        press ({ xOfBeat (2.1), yOfPitch (60) - c.rowsUp * kRowHeight }, c.mods);

        const auto points = stored (id).panPoints;
        ASSERT_EQ (points.size(), 3u);
        EXPECT_NEAR (points[1].time, c.time, 0.01);   // presses come in whole pixels
        EXPECT_NEAR (points[1].value, c.value, 1.0e-4);
        EXPECT_TRUE (roll->gesture->panPointDrag.active);
        EXPECT_EQ (roll->gesture->panPointDrag.pointIndex, 1);
        EXPECT_EQ (roll->gesture->dragMode, 10);
        EXPECT_EQ (undoSteps(), 1);
    }
}

TEST_F (RollExpressionLanePress, EachLaneReadsAValueFromAnOffsetOfUpToFiveRowsAndBack)
{
    using ValueFromDrag = double (RollMouseHandlers::*) (float) const;
    using DragOffset = float (RollMouseHandlers::*) (double) const;
    struct Lane
    {
        const char* what;
        ValueFromDrag valueFromDrag;
        DragOffset dragOffset;
    };

    const RollMouseHandlers handlers { *roll };
    for (const auto& lane : { Lane { "pan", &RollMouseHandlers::panValueFromDrag, &RollMouseHandlers::panDragOffset },
                              Lane { "pressure", &RollMouseHandlers::pressureValueFromDrag, &RollMouseHandlers::pressureDragOffset },
                              Lane { "slide", &RollMouseHandlers::slideValueFromDrag, &RollMouseHandlers::slideDragOffset } })
    {
        SCOPED_TRACE (lane.what);
        // Up is negative; value 1 lies five key heights up, and the value stays within 0..1.
        EXPECT_DOUBLE_EQ ((handlers.*lane.valueFromDrag) (-2.0f * kRowHeight), 0.4);
        EXPECT_DOUBLE_EQ ((handlers.*lane.valueFromDrag) (-5.0f * kRowHeight), 1.0);
        EXPECT_DOUBLE_EQ ((handlers.*lane.valueFromDrag) (-7.0f * kRowHeight), 1.0);
        EXPECT_DOUBLE_EQ ((handlers.*lane.valueFromDrag) (3.0f), 0.0);
        EXPECT_FLOAT_EQ ((handlers.*lane.dragOffset) (1.0), -5.0f * kRowHeight);
        EXPECT_FLOAT_EQ ((handlers.*lane.dragOffset) (0.5), -2.5f * kRowHeight);
    }
}

TEST_F (RollExpressionLanePress, APressNoNoteOwnsOnlyAsksForThePitchLane)
{
    roll->quickSettings.curveLayer = 1;
    const int id = primaryNoteWithCurve (&NoteData::panPoints, { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) });

    // Six rows above the note is past its lane band.
    press ({ xOfBeat (2.0), yOfPitch (66) });

    EXPECT_EQ (roll->getToastTitle(), "Switch to Pitch mode to place notes");
    EXPECT_EQ (stored (id).panPoints.size(), 2u);
    EXPECT_FALSE (store().canUndo());
    EXPECT_FALSE (roll->gesture->panPointDrag.active);
}

TEST_F (RollExpressionLanePress, ASingleClickOnABodyOnlyPicksTheNoteAndAShiftPressOnItAddsAPoint)
{
    roll->quickSettings.curveLayer = 2;
    const int primary = primaryNoteWithCurve (&NoteData::pressurePoints, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
    const int other = add (makeNote (72, 1.0, 4.0));
    store().clearUndoHistory();

    press ({ xOfBeat (3.0), yOfPitch (72) });
    EXPECT_EQ (roll->noteSelection.primaryNoteId, other);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { primary, other }));
    EXPECT_FALSE (store().canUndo());

    const auto before = stored (other).pressurePoints.size();
    press ({ xOfBeat (3.0), yOfPitch (72) }, left.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (stored (other).pressurePoints.size(), before + 1);
    EXPECT_TRUE (roll->gesture->pressurePointDrag.active);
    EXPECT_EQ (roll->gesture->dragMode, 8);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollExpressionLanePress, ADoublePressRemovesALaterPointOfALongerCurveElseGrabsIt)
{
    attachProcessor();
    roll->tool = PianoRollTool::pencil;
    roll->quickSettings.curveLayer = 3;
    const int id = primaryNoteWithCurve (&NoteData::slidePoints,
                                         { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 0.0) });
    const juce::Point<float> first (xOfBeat (1.0), yOfPitch (60)), middle (xOfBeat (3.0), yOfPitch (60) - 2.5f * kRowHeight);

    press (first, left, 2);
    EXPECT_EQ (stored (id).slidePoints.size(), 3u);
    EXPECT_TRUE (roll->gesture->slidePointDrag.active) << "the first point cannot go; the press grabs it";
    EXPECT_EQ (roll->gesture->slidePointDrag.pointIndex, 0);
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 wheel 8192", "ch16 cc10 64", "ch16 cc74 0", "ch16 pressure 127", "ch16 note-on 60 v80" }));
    roll->gesture->slidePointDrag = {};
    EXPECT_EQ (undoSteps(), 1);

    press (middle, left, 2);
    EXPECT_EQ (stored (id).slidePoints.size(), 2u);
    EXPECT_FALSE (roll->gesture->slidePointDrag.active);
    EXPECT_TRUE (store().canUndo());

    press (middle.translated (0.0f, 2.5f * kRowHeight), left, 2);
    EXPECT_EQ (stored (id).slidePoints.size(), 3u) << "a double press off any point adds one";
    store().undo();
    ASSERT_EQ (stored (id).slidePoints.size(), 2u);
    press ({ xOfBeat (5.0), yOfPitch (60) }, left, 2);
    EXPECT_EQ (stored (id).slidePoints.size(), 2u) << "a curve of two keeps both";
}

TEST_F (RollExpressionLanePress, APointIsUnderThePressOnlyWithinEightPixelsAcrossAndUpOrDown)
{
    struct Case
    {
        float dx, dy;
        bool grabbed;
    };

    // The pressure point at 0.75 of the note (beat 4, a whole pixel), value 0.5: two and a half rows
    // above row 60's centre. A press off the point inside the lane band adds a point; one on it grabs it.
    for (const auto& c : { Case { 0.0f, 0.0f, true }, Case { 8.0f, 0.0f, true }, Case { -8.0f, 8.0f, true },
                           Case { 6.0f, -7.0f, true }, Case { 10.0f, 0.0f, false }, Case { 0.0f, 9.0f, false },
                           Case { -9.0f, -3.0f, false } })
    {
        SCOPED_TRACE ("dx " + std::to_string (c.dx) + ", dy " + std::to_string (c.dy));
        store().clearNotes();
        roll->gesture->pressurePointDrag = {};
        roll->quickSettings.curveLayer = 2;
        const int id = primaryNoteWithCurve (&NoteData::pressurePoints,
                                             { PitchPoint (0.0, 0.5), PitchPoint (0.75, 0.5), PitchPoint (1.0, 0.5) });
        const juce::Point<float> point (xOfBeat (4.0), yOfPitch (60) - 2.5f * kRowHeight);

        press (point.translated (c.dx, c.dy), left.withFlags (juce::ModifierKeys::altModifier));

        EXPECT_EQ (stored (id).pressurePoints.size(), c.grabbed ? 3u : 4u);
        EXPECT_TRUE (roll->gesture->pressurePointDrag.active);
        if (c.grabbed)
        {
            EXPECT_EQ (roll->gesture->pressurePointDrag.pointIndex, 1);
        }
    }
}
