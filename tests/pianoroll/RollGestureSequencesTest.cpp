// Gestures as a user makes them: a real press, then drag steps whose modifier keys may
// change between steps, then the release; and what the release leaves for the next press.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollGesture.h"
#include "settings/UserSettings.h"

using namespace RollTestSupport;

namespace
{
// Sends real press, drag and release events to a roll and checks the stored notes, the gesture
// state and the saved settings after the steps. The press sets up the gesture, the drag steps edit
// the note or column under it, and the release ends it. Modifier keys are passed per step, so one
// drag can change them midway. The new-LFO-span test is the exception: it fills in the gesture
// state itself and sends only the release.
const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys kNone {};
// These carry no mouse button: drag() and release() add the left one themselves, while press()
// passes its modifiers on unchanged.
const juce::ModifierKeys kCtrl { juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys kShift { juce::ModifierKeys::shiftModifier };

class GestureSequences : public Gestures
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = kLeft) { roll->mouseDown (event (at, at, mods)); }
};
} // namespace

TEST_F (GestureSequences, aShiftDragLeftOfANewNotesStartKeepsAGridRoundedQuarterBeatAndNeverLessThanAThirtySecond)
{
    struct Case { int gridDivision; double length; };
    for (const auto& c : { Case { 1, 1.0 / 32.0 },    // a quarter beat rounds to no beats at all
                           Case { 4, 0.25 } })
    {
        store().clearNotes();
        roll->syncNotesFromModel();
        roll->tool = PianoRollTool::pencil;
        roll->gridState.gridDivision = c.gridDivision;
        const juce::Point<float> at { xOfBeat (4.0), yOfPitch (60) };
        press (at);
        ASSERT_EQ (store().getNotes().size(), 1u) << c.gridDivision;
        const int id = store().getNotes().front().id;

        // The pointer ends two beats left of the start, yet the note neither moves nor gets a
        // negative length; the shortened note stays anchored at beat 4.
        drag ({ xOfBeat (2.0), yOfPitch (60) }, at, kShift);
        EXPECT_DOUBLE_EQ (stored (id).lengthBeats, c.length) << "grid " << c.gridDivision;
        EXPECT_DOUBLE_EQ (stored (id).startBeat, 4.0) << "grid " << c.gridDivision;
        release ({ xOfBeat (2.0), yOfPitch (60) }, at, kShift);
    }
}

TEST_F (GestureSequences, aCtrlMoveBendsTheCurveByTheFractionOfARowAndLettingGoOfCtrlTakesItBack)
{
    roll->tool = PianoRollTool::pencil;
    const int id = add (makeNote (60, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) }));
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    const juce::Point<float> at { xOfBeat (3.0), yOfPitch (60) };
    press (at);
    ASSERT_TRUE (roll->gesture->noteMoveActive);

    // Six pixels up from y 350 gives 344, still inside the row from 340 to 360, so the note number
    // must stay 60.
    const juce::Point<float> up { at.x, at.y - 0.3f * kRowHeight };   // 0.3 of a row higher
    drag (up, at, kCtrl);
    EXPECT_EQ (stored (id).noteNumber, 60);
    for (const auto& point : stored (id).pitchPoints)
        EXPECT_NEAR (point.value, 0.3, 1.0e-4) << "with Ctrl the curve carries the fraction";

    // The pointer has not moved since the last step; only the key changed, so the offset must be
    // worked out afresh rather than added up.
    drag (up, at, kNone);
    EXPECT_EQ (stored (id).noteNumber, 60);
    for (const auto& point : stored (id).pitchPoints)
        EXPECT_NEAR (point.value, 0.0, 1.0e-4) << "without Ctrl the fraction is taken back";

    release (up, at);
}

TEST_F (GestureSequences, aNewLfoSpanReleasedBelowAFiftiethOfASemitoneDeepIsRemovedAndDeeperItBecomesTheEditedSpan)
{
    struct Case { double depth; bool kept; };
    for (const auto& c : { Case { 0.04, false }, Case { 0.05, true } })
    {
        store().clearNotes();
        const int id = add (makeNote (60, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) }));
        LfoSpan span;
        span.depth = c.depth;
        store().addNoteLfoSpan (id, span);
        roll->syncNotesFromModel();
        // No span is being edited beforehand, so a pair of id and 0 afterwards can only come from
        // the release.
        roll->gesture->activeLfoSpan = { -1, -1 };
        roll->gesture->newLfoDepthDrag = { id, 0 };

        release ({ xOfBeat (3.0), yOfPitch (62) }, { xOfBeat (3.0), yOfPitch (60) });
        EXPECT_EQ (stored (id).lfoSpans.size(), c.kept ? 1u : 0u) << c.depth;
        EXPECT_EQ (roll->gesture->activeLfoSpan, c.kept ? std::make_pair (id, 0) : std::make_pair (-1, -1)) << c.depth;
        EXPECT_EQ (roll->gesture->newLfoDepthDrag.first, -1) << c.depth;
    }
}

TEST_F (GestureSequences, aKeyColumnWidthDraggedByItsEdgeIsKeptAndADoublePressOnTheEdgeGivesTheAutomaticWidthBack)
{
    const int automatic = roll->viewModel.keyColumnWidth;
    // Three pixels inside the column's right edge falls on its grip; after the drag to 150 the
    // grip has moved along, hence 147 below.
    const juce::Point<float> edge { static_cast<float> (automatic) - 3.0f, 300.0f };
    press (edge);
    ASSERT_TRUE (roll->gesture->keyColumnResizing);
    drag ({ 150.0f, 300.0f }, edge);
    release ({ 150.0f, 300.0f }, edge);
    EXPECT_EQ (roll->viewModel.keyColumnWidth, 150);
    EXPECT_EQ (UserSettings::instance().pianoKeyUserWidth, 150) << "the width is kept for the next roll";

    const juce::Point<float> newEdge { 147.0f, 300.0f };
    // pressAt() takes the click count, which press() fixes at one. A stored width of 0 stands for
    // the automatic one.
    pressAt (newEdge, kLeft, 2);
    EXPECT_EQ (UserSettings::instance().pianoKeyUserWidth, 0);
    EXPECT_EQ (roll->viewModel.keyColumnWidth, automatic);
    EXPECT_FALSE (roll->gesture->keyColumnResizing) << "a double press starts no drag";
}
