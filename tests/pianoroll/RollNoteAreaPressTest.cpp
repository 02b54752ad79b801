// The note-area checks every tool meets first: presses outside the song or the keyboard, Alt on a
// pitch handle, the smart-copy link badge and the Shift + right smart copy.
#include "RollGestureSupport.h"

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

    int undoSteps()
    {
        int steps = 0;
        for (; store().canUndo(); ++steps)
            store().undo();
        return steps;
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
        roll->scrollBeat = c.scrollBeat;
        roll->scrollKey = c.scrollKey;
        roll->statusText = {};

        press (c.at);

        EXPECT_EQ (roll->statusText, juce::String (c.status));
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
    EXPECT_TRUE (roll->pointHandleDragActive);
    EXPECT_EQ (roll->pointHandleNoteId, id);
    EXPECT_EQ (roll->pointHandlePointIndex, 0);
    EXPECT_FALSE (roll->pointHandlePending);
    EXPECT_EQ (roll->dragMode, kDragPitchEdit);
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
    EXPECT_EQ (roll->primaryNoteId, copyId);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { copyId });
    EXPECT_TRUE (roll->noteMoveActive);
    EXPECT_EQ (roll->dragMode, kDragNoteMove);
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
    roll->unlinkQuestion = [&] (const juce::String& title, const juce::String& message, std::function<void (bool)> reply)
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
