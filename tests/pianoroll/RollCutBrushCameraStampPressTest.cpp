// The presses of the Cut, Brush, Camera and Stamp tools: where the cut line starts, the brush panel's
// controls and the stroke's start with its audition, camera points picked or inserted, and the
// chord anchor or the note move of the Stamp tool.
#include "RollGestureSupport.h"

#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// Drives mouse presses of four tools through the roll and reads the state each press leaves
// behind. A test chooses the tool, paints once and presses at a point worked out from a beat and a
// pitch. It then inspects the gesture, curve tool, camera or stamp state, and the undo history to
// see whether the press took a snapshot. Presses are often made with no release between them, so a
// flag set by one can still be set at the next. This modifier is the plain left button that press
// uses by default.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
} // namespace

// The Brush tests write to the process-wide UserSettings, so this fixture saves the two brush
// settings before each test and puts them back afterwards. Without that, one test's slider
// position would leak into the next.
class RollCutBrushCameraStampPress : public Gestures
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the settings are read, so what gets saved is the state
        // the test really starts from.
        Gestures::SetUp();
        brushSimplify = UserSettings::instance().brushSimplify;
        brushSnapStart = UserSettings::instance().getBrushSnapStart();
    }

    void TearDown() override
    {
        // Restored while the base fixture still stands, in the reverse order of SetUp.
        UserSettings::instance().setBrushSimplify (brushSimplify);
        UserSettings::instance().setBrushSnapStart (brushSnapStart);
        Gestures::TearDown();
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = left) { pressAt (at, mods); }

    // Placeholders only: SetUp overwrites both before a test body runs.
    float brushSimplify = 0.3f;
    bool brushSnapStart = false;
};

TEST_F (RollCutBrushCameraStampPress, ACutPressSnapsItsStartUnlessAltAndCentresItOnTheRowWithShift)
{
    roll->tool = PianoRollTool::cut;
    paintOnce();
    // yOfPitch gives the centre of a row 20 pixels high, so 6 pixels lower is still row 60 but
    // clearly off its centre. That lets the Shift case be told from the plain one.
    const juce::Point<float> at (112.0f, yOfPitch (60) + 6.0f);   // beat 2.1 (presses come in whole pixels)

    press (at);
    EXPECT_TRUE (roll->gesture->cutStrokeActive);
    EXPECT_FLOAT_EQ (roll->gesture->cutStrokeStartX, xOfBeat (2.0));
    EXPECT_FLOAT_EQ (roll->gesture->cutStrokeStartY, at.y);
    // A fresh cut line has no length: its end starts on the snapped start and not on the mouse
    // position.
    EXPECT_EQ (roll->gesture->cutStrokeEndX, roll->gesture->cutStrokeStartX);
    EXPECT_EQ (roll->gesture->cutStrokeEndY, roll->gesture->cutStrokeStartY);

    // Alt leaves x at the pressed 112 pixels, and Shift moves y to the row's centre. The two are
    // independent, so one press covers both.
    press (at, left.withFlags (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (roll->gesture->cutStrokeStartX, at.x);
    EXPECT_FLOAT_EQ (roll->gesture->cutStrokeStartY, yOfPitch (60));
    // A press alone cuts nothing, so neither of the two may leave an undo step.
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollCutBrushCameraStampPress, TheBrushSlidersEdgesGiveItsLimitsAndTheToggleFlips)
{
    roll->tool = PianoRollTool::brush;
    paintOnce();
    // The paint before this lays out the brush panel. The check for an empty rectangle stops the
    // test there, since presses worked out from an empty slider would land somewhere else.
    const auto slider = roll->curveTools->brushSliderBounds;
    ASSERT_FALSE (slider.isEmpty());

    press ({ slider.getX(), slider.getCentreY() });
    EXPECT_FLOAT_EQ (UserSettings::instance().brushSimplify, 0.05f);
    EXPECT_TRUE (roll->gesture->brushSimplifyDragging);

    press ({ slider.getRight(), slider.getCentreY() });
    EXPECT_FLOAT_EQ (UserSettings::instance().brushSimplify, 1.0f);

    // The setting is read first and compared for a change, so the test holds whichever way the
    // user's toggle stood.
    const bool snap = UserSettings::instance().getBrushSnapStart();
    press (roll->curveTools->brushSnapRowBounds.getCentre());
    EXPECT_NE (UserSettings::instance().getBrushSnapStart(), snap);

    press (roll->curveTools->brushPanelDragBounds.getCentre());
    EXPECT_TRUE (roll->gesture->brushPanelMoving);
    // None of the presses on the panel may fall through to the grid and start a stroke there.
    EXPECT_FALSE (roll->gesture->brushStrokeActive);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollCutBrushCameraStampPress, TheBrushPanelFollowsItsHeaderAndItsSliderUntilTheRelease)
{
    roll->tool = PianoRollTool::brush;
    paintOnce();
    const auto header = roll->curveTools->brushPanelDragBounds.getCentre();
    // The offset is measured against where the panel stood, so a panel already moved does not
    // upset the test.
    const auto home = roll->curveTools->brushPanelOffset;

    press (header);
    drag (header + juce::Point<float> (30.0f, 20.0f), header);
    // The second drag adds only its difference from the first, (15, -10), to the (30, 20) already
    // moved. The total of (45, 10) shows that steps are neither lost nor counted twice.
    drag (header + juce::Point<float> (45.0f, 10.0f), header);
    EXPECT_EQ (roll->curveTools->brushPanelOffset, home + juce::Point<float> (45.0f, 10.0f)) << "the panel moves by the mouse's steps";
    release (header + juce::Point<float> (45.0f, 10.0f), header);
    EXPECT_FALSE (roll->gesture->brushPanelMoving);
    drag (header + juce::Point<float> (90.0f, 90.0f), header);
    EXPECT_EQ (roll->curveTools->brushPanelOffset, home + juce::Point<float> (45.0f, 10.0f)) << "a drag after the release moves nothing";

    // The panel has moved, so it must be painted again before the slider's rectangle is read.
    paintOnce();
    const auto slider = roll->curveTools->brushSliderBounds;
    const juce::Point<float> start (slider.getX(), slider.getCentreY());
    press (start);

    struct Case { float x; float simplify; };
    // The slider runs from 0.05 to 1, so its centre is 0.05 + 0.95 / 2 = 0.525. Positions 50
    // pixels beyond either end are held at the limits.
    for (const auto& c : { Case { slider.getRight() + 50.0f, 1.0f }, Case { slider.getX() - 50.0f, 0.05f },
                           Case { slider.getCentreX(), 0.525f } })
    {
        // The mouse is 40 pixels above the slider: once it has been grabbed, only x counts.
        drag ({ c.x, slider.getY() - 40.0f }, start);
        EXPECT_NEAR (UserSettings::instance().brushSimplify, c.simplify, 1.0e-5f) << "x " << c.x;
    }

    // Released at the centre, so the value stays 0.525. The drag to the right end that follows
    // would read 1 if the slider were still held.
    release ({ slider.getCentreX(), slider.getCentreY() }, start);
    EXPECT_FALSE (roll->gesture->brushSimplifyDragging);
    drag ({ slider.getRight(), slider.getCentreY() }, start);
    EXPECT_NEAR (UserSettings::instance().brushSimplify, 0.525f, 1.0e-5f);
    EXPECT_FALSE (roll->gesture->brushStrokeActive);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollCutBrushCameraStampPress, ABrushStrokeTakesOneSnapshotAndSoundsItsPitchOnChannelSixteen)
{
    // The audition goes out through the processor, so one has to be attached before the press.
    attachProcessor();
    roll->tool = PianoRollTool::brush;
    paintOnce();

    // A quarter of a row above the centre of 60: the stroke keeps the fraction, the audition rounds it.
    press ({ xOfBeat (3.0), yOfPitch (60) - 5.0f });

    EXPECT_TRUE (roll->gesture->brushStrokeActive);
    ASSERT_EQ (roll->curveTools->brushStroke.size(), 1u);
    // Presses fall on whole pixels, so the beat may be off by up to one pixel's worth.
    EXPECT_NEAR (roll->curveTools->brushStroke[0].beat, 3.0, 1.0 / kPixelsPerBeat);
    EXPECT_NEAR (roll->curveTools->brushStroke[0].pitch, 60.25, 1.0e-6);
    // The bend, pan, timbre and pressure messages must come before the note-on, so that the
    // sounding note starts from known values. The pitch 60.25 is sounded as note 60.
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 wheel 8192", "ch16 cc10 64", "ch16 cc74 64", "ch16 pressure 127",
                                           "ch16 note-on 60 v80" }));
    // The snapshot is taken at the press, so the whole stroke that follows belongs to this one
    // step.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollCutBrushCameraStampPress, TheBrushHandsAPitchPointToThePencilOnlyInThePitchLane)
{
    // Point times are fractions of the note's length and values are semitones from its pitch. The
    // middle point is therefore at beat 1 + 0.5 x 4 = 3 and pitch 60 + 2 = 62, where the test
    // presses.
    const int id = add (makeNote (60, 1.0, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 2.0), PitchPoint (1.0, 0.0) }));
    roll->tool = PianoRollTool::brush;
    paintOnce();
    const juce::Point<float> onPoint (xOfBeat (3.0), yOfPitch (62));

    press (onPoint);
    EXPECT_FALSE (roll->gesture->brushStrokeActive);
    EXPECT_TRUE (roll->gesture->pointDragActive);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id);

    // No release was sent, so the drag flag is cleared by hand before the second press.
    roll->gesture->pointDragActive = false;
    // Leaves the pitch lane. The same spot no longer offers a point to grab, so the Brush keeps
    // the press for itself.
    roll->quickSettings.curveLayer = 2;
    press (onPoint);
    EXPECT_TRUE (roll->gesture->brushStrokeActive) << "in an expression lane the press paints";
}

TEST_F (RollCutBrushCameraStampPress, ACameraPressPicksAPointWithinTwelvePixelsElseInsertsInOrder)
{
    roll->tool = PianoRollTool::camera;
    paintOnce();
    // Camera values count rows above the grid's centre line, so value 1 is drawn one row height
    // higher than centreY.
    const float centreY = static_cast<float> (RollCoordinateSteps { *roll }.getGridArea().getCentreY());
    roll->followCamera->cameraPath = { PitchPoint (2.0, 0.0), PitchPoint (6.0, 1.0) };

    // Eight pixels to the right of the second point is within reach: that point is picked and the
    // path keeps its size.
    press ({ xOfBeat (6.0) + 8.0f, centreY - kRowHeight });
    EXPECT_EQ (roll->gesture->cameraSelectedKey, 1);
    EXPECT_EQ (roll->followCamera->cameraPath.size(), 2u);

    // Same beat as the second point, two rows lower: a new point before it.
    press ({ xOfBeat (6.0), centreY + kRowHeight });
    ASSERT_EQ (roll->followCamera->cameraPath.size(), 3u);
    // The index is 1 again but now names the new point. It went in before the old one at the same
    // beat, 40 pixels away and so out of reach, and pushed it to index 2.
    EXPECT_EQ (roll->gesture->cameraSelectedKey, 1);
    EXPECT_DOUBLE_EQ (roll->followCamera->cameraPath[1].time, 6.0);
    EXPECT_DOUBLE_EQ (roll->followCamera->cameraPath[1].value, -1.0);
    EXPECT_DOUBLE_EQ (roll->followCamera->cameraPath[2].value, 1.0);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollCutBrushCameraStampPress, AStampPressOnEmptyGridSetsTheSnappedChordAnchor)
{
    roll->tool = PianoRollTool::stamp;
    paintOnce();

    // Beat 3.1 snaps to 3 for the anchor. The press only records the anchor: no note exists yet,
    // and no undo step either.
    press ({ xOfBeat (3.1), yOfPitch (64) });

    EXPECT_TRUE (roll->stamp->stampPressActive);
    EXPECT_FALSE (roll->stamp->stampOtherGesture);
    EXPECT_DOUBLE_EQ (roll->stamp->stampPressBeat, 3.0);
    EXPECT_EQ (roll->stamp->stampPressPitch, 64);
    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollCutBrushCameraStampPress, AStampPressOnANoteMovesItInsteadOfStamping)
{
    const int id = add (makeNote (60, 1.0, 2.0));
    roll->tool = PianoRollTool::stamp;
    paintOnce();
    // Adding the note is only preparation, so the history is cleared to make the step counted
    // below the press's own.
    store().clearUndoHistory();

    // Beat 2 is the middle of a note from 1 to 3, away from both ends, so the press starts a move.
    press ({ xOfBeat (2.0), yOfPitch (60) });

    EXPECT_FALSE (roll->stamp->stampPressActive);
    // Tells the Stamp tool that the press belongs to another gesture, so stampPressActive stays
    // false and no chord is begun.
    EXPECT_TRUE (roll->stamp->stampOtherGesture);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { id });
    EXPECT_TRUE (roll->gesture->noteMoveActive);
    EXPECT_EQ (roll->gesture->dragMode, kDragNoteMove);
    EXPECT_EQ (undoSteps(), 1);
}
