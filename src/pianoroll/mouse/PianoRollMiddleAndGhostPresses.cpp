// Mouse handling: the presses that do not depend on the tool. The middle button pulls handles out of
// a pitch point, bends a curve segment or straightens it with a quick second press, and otherwise pans
// the view; a right double press in the note area starts ghost painting. Here too are the curve
// pieces the Pencil and Point tools share with the middle button (the segment double press, the
// handle pull-out).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollGesture.h"

namespace
{
constexpr std::int64_t kSegmentDoublePressMs = 400;   // a second segment press within this straightens it
constexpr float kSegmentDoublePressReach = 20.0f;     // px between the two presses
constexpr PianoRollDragMode kDragGhostPaint = 13;
} // namespace

std::int64_t PianoRollEditor::segmentPressClockMs() const
{
    return static_cast<std::int64_t> (rollClockMs());
}

bool PianoRollEditor::straightenOnSecondSegmentPress (int noteId, int segment, juce::Point<float> at)
{
    const auto now = segmentPressClockMs();

    if (now - gesture->lastSegmentPressMs < kSegmentDoublePressMs && gesture->lastSegmentPressPos.getDistanceFrom (at) < kSegmentDoublePressReach)
    {
        straightenPressedSegment (noteId, segment, at);
        return true;
    }

    gesture->lastSegmentPressMs = now;
    gesture->lastSegmentPressPos = at;
    return false;
}

void PianoRollEditor::straightenPressedSegment (int noteId, int segment, juce::Point<float> at)
{
    gesture->lastSegmentPressPos = at;
    gesture->lastSegmentPressMs = 0;   // a third press starts afresh
    sequence->holdUndoSnapshot();
    sequence->setPitchPointHandle (noteId, segment, false, 0.0, 0.0);
    sequence->setPitchPointHandle (noteId, segment + 1, true, 0.0, 0.0);
    syncNotesFromModel();
    refitNoteLfos (noteId);
}

void PianoRollEditor::startHandlePullOut (int noteId, int pointIndex, const PressPoint& p)
{
    primaryNoteId = noteId;
    selectedPoints = { { noteId, pointIndex } };
    selectedSegments.clear();
    sequence->holdUndoSnapshot();
    startHandleDrag (noteId, pointIndex, false, true, p);
}

bool PianoRollEditor::pressMiddleButton (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    if (! p.middle())
        return false;

    if (const auto [noteId, index] = hitTestPitchPoint (p.x, p.y); noteId >= 0)
    {
        startHandlePullOut (noteId, index, p);
        repaint();
        return true;
    }

    const auto [noteId, segment] = hitTestAnySegment (p.x, p.y);

    if (noteId < 0)
    {
        gesture->panGestureActive = true;
        gesture->panPressPos = p.position();
        gesture->panScrollAtPress = { scrollBeat, scrollKey };
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return true;
    }

    if (! straightenOnSecondSegmentPress (noteId, segment, p.position()))
    {
        sequence->holdUndoSnapshot();
        startSegmentBend (noteId, segment, p);
        gesture->pendingClickTarget = -1;   // a middle click selects no note when it comes up
    }

    repaint();
    return true;
}

bool PianoRollEditor::pressGhostPainting (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    if (! p.right() || p.clicks < 2 || p.y < static_cast<float> (headerHeight) || p.x < static_cast<float> (keyColumnWidth))
        return false;

    gesture->ghostPaintActive = true;
    setDragMode (kDragGhostPaint);
    gesture->ghostVisited.clear();
    gesture->ghostTargetDecided = false;
    gesture->pendingNoteMenu = {};

    // The stroke is one undo step even when it starts on empty grid; one that toggles nothing leaves none.
    sequence->holdUndoSnapshot();

    if (const int noteId = hitTestNote (p.x, p.y, false, true); noteId >= 0)
    {
        if (const NoteData* note = findLocalNote (noteId))
        {
            gesture->ghostTargetState = ! note->ghosted;
            gesture->ghostTargetDecided = true;
            sequence->setNoteGhosted (noteId, gesture->ghostTargetState);
            gesture->ghostVisited.insert (noteId);
            syncNotesFromModel();
        }
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
    return true;
}
