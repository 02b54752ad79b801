// Mouse handling: the presses that do not depend on the tool. The middle button pulls handles out of
// a pitch point, bends a curve segment or straightens it with a quick second press, and otherwise pans
// the view; a right double press in the note area starts ghost painting. Here too are the curve
// pieces the Pencil and Point tools share with the middle button (the segment double press, the
// handle pull-out).
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
constexpr std::int64_t kSegmentDoublePressMs = 400;   // a second segment press within this straightens it
constexpr float kSegmentDoublePressReach = 20.0f;     // px between the two presses
constexpr PianoRollDragMode kDragGhostPaint = 13;
} // namespace

std::int64_t RollMouseHandlers::segmentPressClockMs() const
{
    return static_cast<std::int64_t> (roll.rollClockMs());
}

bool RollMouseHandlers::straightenOnSecondSegmentPress (int noteId, int segment, juce::Point<float> at)
{
    const auto now = segmentPressClockMs();

    if (now - roll.gesture->lastSegmentPressMs < kSegmentDoublePressMs && roll.gesture->lastSegmentPressPos.getDistanceFrom (at) < kSegmentDoublePressReach)
    {
        straightenPressedSegment (noteId, segment, at);
        return true;
    }

    roll.gesture->lastSegmentPressMs = now;
    roll.gesture->lastSegmentPressPos = at;
    return false;
}

void RollMouseHandlers::straightenPressedSegment (int noteId, int segment, juce::Point<float> at)
{
    roll.gesture->lastSegmentPressPos = at;
    roll.gesture->lastSegmentPressMs = 0;   // a third press starts afresh
    roll.sequence->holdUndoSnapshot();
    roll.sequence->setPitchPointHandle (noteId, segment, false, 0.0, 0.0);
    roll.sequence->setPitchPointHandle (noteId, segment + 1, true, 0.0, 0.0);
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
}

void RollMouseHandlers::startHandlePullOut (int noteId, int pointIndex, const PressPoint& p)
{
    roll.noteSelection.primaryNoteId = noteId;
    roll.noteSelection.selectedPoints = { { noteId, pointIndex } };
    roll.noteSelection.selectedSegments.clear();
    roll.sequence->holdUndoSnapshot();
    startHandleDrag (noteId, pointIndex, false, true, p);
}

bool RollMouseHandlers::pressMiddleButton (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);

    if (! p.middle())
        return false;

    if (const auto [noteId, index] = hitTestPitchPoint (p.x, p.y); noteId >= 0)
    {
        startHandlePullOut (noteId, index, p);
        roll.repaint();
        return true;
    }

    const auto [noteId, segment] = hitTestAnySegment (p.x, p.y);

    if (noteId < 0)
    {
        roll.gesture->panGestureActive = true;
        roll.gesture->panPressPos = p.position();
        roll.gesture->panScrollAtPress = { roll.viewModel.scrollBeat, roll.viewModel.scrollKey };
        roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return true;
    }

    if (! straightenOnSecondSegmentPress (noteId, segment, p.position()))
    {
        roll.sequence->holdUndoSnapshot();
        startSegmentBend (noteId, segment, p);
        roll.gesture->pendingClickTarget = -1;   // a middle click selects no note when it comes up
    }

    roll.repaint();
    return true;
}

bool RollMouseHandlers::pressGhostPainting (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);

    if (! p.right() || p.clicks < 2 || p.y < static_cast<float> (roll.viewModel.headerHeight) || p.x < static_cast<float> (roll.viewModel.keyColumnWidth))
        return false;

    roll.gesture->ghostPaintActive = true;
    setDragMode (kDragGhostPaint);
    roll.gesture->ghostVisited.clear();
    roll.gesture->ghostTargetDecided = false;
    roll.gesture->pendingNoteMenu = {};

    // The stroke is one undo step even when it starts on empty grid; one that toggles nothing leaves none.
    roll.sequence->holdUndoSnapshot();

    if (const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, true); noteId >= 0)
    {
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId))
        {
            roll.gesture->ghostTargetState = ! note->ghosted;
            roll.gesture->ghostTargetDecided = true;
            roll.sequence->setNoteGhosted (noteId, roll.gesture->ghostTargetState);
            roll.gesture->ghostVisited.insert (noteId);
            roll.syncNotesFromModel();
        }
    }

    roll.setMouseCursor (juce::MouseCursor::NormalCursor);
    roll.repaint();
    return true;
}
