// The note-area checks every tool meets first: presses outside the song or the keyboard, Alt on a
// pitch handle, the smart-copy link badge and the Shift + right smart copy.
#include "RollGestureSupport.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollLinkPanel.h"

using namespace RollTestSupport;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
} // namespace

class RollNoteAreaPress : public Gestures
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = left)
    {
        roll->mouseDown (event (at, at, mods));
    }
};

TEST_F (RollNoteAreaPress, APressBeforeBarOneOrPastTheKeyboardOnlyExplains)
{
    struct Case
    {
        float scrollBeat, scrollKey;
        juce::Point<float> at;
        const char* status;
    };

    for (const auto& c : { Case { -4.0f, 55.0f, { xOfBeat (1.0), yOfPitch (60) }, "Before bar 1 - the song starts at the bright line" },
                           Case { 0.0f, 120.0f, { xOfBeat (2.0), 500.0f }, "Past the end of the keyboard - no notes out here" } })
    {
        SCOPED_TRACE (c.status);
        roll->tool = PianoRollTool::pencil;
        roll->viewModel.scrollBeat = c.scrollBeat;
        roll->viewModel.scrollKey = c.scrollKey;
        roll->hoverHints->statusText = {};

        press (c.at);

        EXPECT_EQ (roll->hoverHints->statusText, juce::String (c.status));
        EXPECT_TRUE (store().getNotes().empty());
        EXPECT_FALSE (store().canUndo());
    }
}

TEST_F (RollNoteAreaPress, AltOnAPitchHandleBreaksThePairAndDragsThatSideWithAnyTool)
{
    PitchPoint a (0.0, 0.0), b (1.0, 2.0);
    a.handleOutX = 0.25;   // a quarter of the four-beat note: one beat right of the start point
    a.handleOutY = 1.0;
    const int id = add (makeNote (60, 1.0, 4.0, { a, b }));
    store().clearUndoHistory();
    roll->tool = PianoRollTool::select;

    press ({ xOfBeat (2.0), yOfPitch (61) }, left.withFlags (juce::ModifierKeys::altModifier));

    EXPECT_TRUE (stored (id).pitchPoints[0].handlesBroken);
    EXPECT_TRUE (roll->gesture->pointHandleDragActive);
    EXPECT_EQ (roll->gesture->pointHandleNoteId, id);
    EXPECT_EQ (roll->gesture->pointHandlePointIndex, 0);
    EXPECT_FALSE (roll->gesture->pointHandlePending);
    EXPECT_EQ (roll->gesture->dragMode, kDragPitchEdit);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollNoteAreaPress, ShiftRightOnANoteStartsDraggingASmartCopyThatSharesANewGroup)
{
    const int id = add (makeNote (60, 1.0, 2.0));
    store().clearUndoHistory();

    press ({ xOfBeat (2.0), yOfPitch (60) }, right.withFlags (juce::ModifierKeys::shiftModifier));

    const auto notes = store().getNotes();
    ASSERT_EQ (notes.size(), 2u);
    const int copyId = notes[0].id == id ? notes[1].id : notes[0].id;
    EXPECT_GT (stored (id).stackGroup, 0);
    EXPECT_EQ (stored (copyId).stackGroup, stored (id).stackGroup);
    EXPECT_EQ (stored (copyId).startBeat, 1.0);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, copyId);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { copyId });
    EXPECT_TRUE (roll->gesture->noteMoveActive);
    EXPECT_EQ (roll->gesture->dragMode, kDragNoteMove);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollNoteAreaPress, UnlinkingOneOfAGroupOfTwoFreesBothAfterTheQuestion)
{
    const int first = add (makeNote (60, 1.0, 2.0));
    const int group = store().ensureStackGroup (first);
    NoteData copy = makeNote (64, 1.0, 2.0);
    copy.stackGroup = group;
    const int second = add (copy);
    NoteData other = makeNote (67, 1.0, 2.0);
    other.stackGroup = group + 1;
    const int bystander = add (other);
    store().clearUndoHistory();

    juce::String asked;
    bool answer = false;
    roll->linkPanelState->unlinkQuestion = [&] (const juce::String& title, const juce::String& message, std::function<void (bool)> reply)
    {
        asked = title + ": " + message;
        reply (answer);
    };

    // The link badge sits left of the note's start, centred on its row.
    const juce::Point<float> badge (xOfBeat (1.0) - 14.0f, yOfPitch (60));
    press (badge);
    EXPECT_EQ (asked, "Unlink Smart Copies: 1 note will break free and become independent.");
    EXPECT_EQ (stored (first).stackGroup, group) << "Cancel changes nothing";
    EXPECT_FALSE (store().canUndo());

    answer = true;
    press (badge);
    EXPECT_EQ (stored (first).stackGroup, 0);
    EXPECT_EQ (stored (second).stackGroup, 0) << "a group of one is no group";
    EXPECT_EQ (stored (bystander).stackGroup, group + 1);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollNoteAreaPress, WithThePencilBoxShownAPressOnTheSelectionMovesItButItsEndStillResizes)
{
    attachProcessor();
    roll->tool = PianoRollTool::pencil;
    const int id = add (makeNote (60, 1.0, 4.0));
    roll->noteSelection.selectedNoteIds = { id };
    roll->gesture->transformBoxVisible = true;
    store().clearUndoHistory();

    press ({ xOfBeat (2.0), yOfPitch (60) });

    EXPECT_TRUE (roll->gesture->boxMoveActive);
    EXPECT_EQ (roll->gesture->boxMoveStartNotes.size(), 1u);
    EXPECT_EQ (roll->gesture->boxMoveStartNotes.count (id), 1u);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id);
    EXPECT_FALSE (roll->gesture->noteMoveActive) << "the box move, not the Pencil's own move";
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 wheel 8192", "ch16 cc10 64", "ch16 cc74 64", "ch16 pressure 127",
                                           "ch16 note-on 60 v80" }));
    EXPECT_EQ (undoSteps(), 1);

    // The end of a shorter selected note inside the box still resizes it.
    roll->gesture->boxMoveActive = false;
    const int shorter = add (makeNote (62, 1.0, 2.0));
    roll->noteSelection.selectedNoteIds = { id, shorter };
    press ({ xOfBeat (3.0) - 2.0f, yOfPitch (62) });
    EXPECT_FALSE (roll->gesture->boxMoveActive);
    EXPECT_TRUE (roll->gesture->resizeActive);
    EXPECT_TRUE (roll->gesture->transformBoxVisible);

    // A press off the selection hides the box and goes on to the Pencil.
    roll->gesture->resizeActive = false;
    press ({ xOfBeat (8.0), yOfPitch (50) });
    EXPECT_FALSE (roll->gesture->transformBoxVisible);
    EXPECT_FALSE (roll->gesture->boxMoveActive);
}

TEST_F (RollNoteAreaPress, TheAddPitchPointsModifierMakesAShortNoteOrExtendsThePrimaryToThePress)
{
    roll->tool = PianoRollTool::pencil;
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);

    press ({ xOfBeat (2.1), yOfPitch (62) }, alt);

    ASSERT_EQ (store().getNotes().size(), 1u);
    const auto made = store().getNotes().front();
    EXPECT_EQ (made.noteNumber, 62);
    EXPECT_DOUBLE_EQ (made.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (made.lengthBeats, 0.03125);
    ASSERT_FALSE (made.pitchPoints.empty());
    EXPECT_DOUBLE_EQ (made.pitchPoints.front().time, 0.0);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, made.id);
    EXPECT_EQ (undoSteps(), 1);

    store().clearNotes();
    const int id = add (makeNote (60, 1.0, 2.0));
    roll->noteSelection.primaryNoteId = id;
    store().clearUndoHistory();

    // Two beats past the end and a row above it: the note now ends at the press, whose point ends the curve.
    press ({ xOfBeat (5.0), yOfPitch (61) }, alt);

    const auto longer = stored (id);
    EXPECT_DOUBLE_EQ (longer.lengthBeats, 4.0);
    ASSERT_FALSE (longer.pitchPoints.empty());
    EXPECT_DOUBLE_EQ (longer.pitchPoints.back().time, 1.0);
    EXPECT_NEAR (longer.pitchPoints.back().value, 1.0, 1.0e-6);
    EXPECT_TRUE (roll->gesture->pointInsertDragActive);
    EXPECT_EQ (roll->noteSelection.selectedPoints,
               (std::set<std::pair<int, int>> { { id, static_cast<int> (longer.pitchPoints.size()) - 1 } }));
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollNoteAreaPress, TheSelectionsChopButtonNarrowsTheSelectionToThePrimaryNote)
{
    roll->tool = PianoRollTool::select;
    const int a = add (makeNote (60, 1.0, 2.0));
    const int b = add (makeNote (64, 1.0, 2.0));
    roll->noteSelection.selectedNoteIds = { a, b };
    roll->noteSelection.primaryNoteId = a;
    roll->toolbarState->selectionChopButtonBounds = { xOfBeat (12.0), yOfPitch (70), 20.0f, 20.0f };
    roll->toolbarState->selectionLfoButtonBounds = { xOfBeat (14.0), yOfPitch (70), 20.0f, 20.0f };

    press (roll->toolbarState->selectionChopButtonBounds.getCentre());
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { a });
    EXPECT_FALSE (roll->gesture->boxSelectActive) << "the Select tool never saw the press";

    // The LFO button gives a curveless primary note the start point its LFO needs.
    press (roll->toolbarState->selectionLfoButtonBounds.getCentre());
    EXPECT_FALSE (stored (a).pitchPoints.empty());
}

TEST_F (RollNoteAreaPress, APressPastTheLastPointOfAnySelectedCurvedNoteIsLeftToThePencil)
{
    roll->tool = PianoRollTool::pencil;
    // Its curve ends halfway (0.5 < 0.95), so every press right of 0.52 of its width is its end zone,
    // also one on another selected note.
    const int curved = add (makeNote (60, 1.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0) }));
    const int plain = add (makeNote (64, 10.0, 4.0));

    struct Case { const char* where; juce::Point<float> at; bool boxMove; };
    const Case cases[] = {
        { "on the plain note, past the curve's end", { xOfBeat (11.0), yOfPitch (64) }, false },
        { "on the curved note, before its last point", { xOfBeat (1.5), yOfPitch (60) }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        roll->noteSelection.selectedNoteIds = { curved, plain };
        roll->gesture->transformBoxVisible = true;
        roll->gesture->boxMoveActive = false;

        press (c.at);

        EXPECT_EQ (roll->gesture->boxMoveActive, c.boxMove);
        EXPECT_TRUE (roll->gesture->transformBoxVisible);
        roll->mouseUp (event (c.at, c.at, {}));
    }
}
