// Mouse handling: the note-area checks that come before the tool switch and hold for several tools:
// presses outside the playable rows or before bar 1, the Pencil's transform boxes and its move of the
// whole selection, the pitch handles reachable with Alt, pitch points added with the Add Pitch Points
// modifier, the selection's LFO and Chop buttons, the link badge of smart copies (unlinking them)
// and the smart copy made with Shift and the right button.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollLinkPanel.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr int kAddPitchPointsModifier = ModifierBinding::kAddPitchPoints;
constexpr int kHighlightSelectModifier = ModifierBinding::kHighlightSelect;
constexpr int kOutsideHintMs = 4000;
// A stub in beats for the note that a first pitch point creates; later points to its right
// lengthen it.
constexpr double kInsertedNoteLength = 0.03125;
// The grab zone at a note's end is 15% of its width, held between 3 and 6 pixels: a 30 pixel note
// gets 4.5, a 100 pixel note gets 6.
constexpr float kEndZoneFraction = 0.15f, kMinEndZone = 3.0f, kMaxEndZone = 6.0f;
// Both are fractions of the note's length, used for notes with a pitch curve.
constexpr double kEndZoneBeyondCurve = 0.02, kLastPointNearEnd = 0.95;

/** The answer to the Unlink Smart Copies question: "Unlink" (1) frees the notes while the roll exists. */
struct UnlinkSmartCopiesResult
{
    // The answer can come after the editor is gone; the pointer then reads null and the answer is
    // dropped.
    juce::Component::SafePointer<PianoRollEditor> roll;
    // Its own copy, because the set built by the press ends with the press.
    std::set<int> ids;

    void operator() (int result) const
    {
        if (roll != nullptr && result == 1)
            RollMouseHandlers { *roll }.unlinkSmartCopies (ids);
    }
};
} // namespace

bool RollMouseHandlers::isYOutsideKeyRange (float y) const noexcept
{
    // The 128 keys fill rows from 0 up to but not including 128.
    const double row = RollCoordinateSteps { roll }.yToRow (y);
    return row < 0.0 || row >= 128.0;
}

bool RollMouseHandlers::pressNoteAreaBeforeTools (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);

    // Comes first, so the checks below work with a press on a real key and at or after beat 0.
    if (pressOutsideTheRows (p))
        return true;

    if (roll.tool == PianoRollTool::pencil && ! p.right() && pressPencilBoxes (p))
        return true;

    // The first check that accepts the press ends the chain. The handle check stands before the
    // one that adds points because the same modifier opens both: on a handle it grabs, elsewhere
    // it adds.
    if (pressAltPitchHandle (p) || pressAddPitchPoint (p) || pressSelectionButtons (p) || pressLinkBadge (p)
        || pressSmartCopy (p))
        return true;

    return false;
}

bool RollMouseHandlers::pressOutsideTheRows (const PressPoint& p)
{
    const bool beforeBarOne = RollCoordinateSteps { roll }.xToBeat (p.x) < 0.0;

    if (! beforeBarOne && ! isYOutsideKeyRange (p.y))
        return false;

    // A press that is outside both ways gets the text about bar 1.
    roll.showStatusText (beforeBarOne ? "Before bar 1 - the song starts at the bright line"
                                 : "Past the end of the keyboard - no notes out here",
                    kOutsideHintMs);
    roll.repaint();
    return true;
}

bool RollMouseHandlers::pressPencilBoxes (const PressPoint& p)
{
    // Note box handles are tried before point box handles, so they win where the two boxes
    // overlap.
    if (roll.gesture->transformBoxVisible)
    {
        if (const int handle = RollHitTestSteps { roll }.hitTestNoteBoxHandle (p.x, p.y); handle >= 0)
        {
            startNoteBoxDrag (handle);
            return true;
        }
    }

    // Fewer than three selected points have no box to grab here.
    if (roll.noteSelection.selectedPoints.size() >= 3)
    {
        if (const int handle = RollHitTestSteps { roll }.hitTestPointBoxHandle (p.x, p.y); handle >= 0)
        {
            startPointBoxDrag (handle);
            return true;
        }
    }

    if (! roll.gesture->transformBoxVisible)
        return false;

    const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false);
    const NoteData* pressed = RollNoteQueries { roll }.findLocalNote (noteId);

    // A press off the selection hides the box but is not used up: the later checks and the tool
    // still get it.
    if (pressed == nullptr || ! RollNoteQueries { roll }.isNoteSelected (noteId))
    {
        roll.gesture->transformBoxVisible = false;
        return false;
    }

    // The end of a selected note still resizes it.
    if (isOnSelectedNoteEndZone (p))
        return false;

    roll.sequence->holdUndoSnapshot();
    roll.gesture->boxMoveActive = true;
    roll.gesture->boxMovePressPos = p.position();
    // Emplacing does not overwrite an existing id, so start positions left from an earlier move
    // have to go first.
    roll.gesture->boxMoveStartNotes.clear();

    // A move carries every curve along unchanged, so only where each note sat is recorded.
    for (const auto& note : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            roll.gesture->boxMoveStartNotes.emplace_hint (roll.gesture->boxMoveStartNotes.end(), note.id,
                                            NoteTransformBox::Note { note.startBeat, note.lengthBeats, note.noteNumber, {} });

    RollAuditions { roll }.previewSelectedNotesAt (p.x);
    roll.gesture->boxMoveShiftAtPress = p.shift();
    // The move's record starts empty; offsets and changed notes of a previous move must not carry
    // over.
    roll.gesture->boxMoved = false;
    roll.gesture->boxMoveOffset = {};
    roll.gesture->boxMoveAdded.clear();
    roll.gesture->boxMoveRemoved.clear();
    roll.noteSelection.primaryNoteId = noteId;
    roll.setMouseCursor (roll.cursors->moveCursor);

    // With a single selected note the pressed spot is heard with its bend: a press 30 pixels into
    // a 120 pixel note reads the curve at 0.25. A note without width reads it at its start.
    if (roll.noteSelection.selectedNoteIds.size() < 2)
    {
        const auto geo = RollNoteQueries { roll }.getNoteGeometry (*pressed);
        const double fraction = geo.width > 0.0f ? std::clamp (static_cast<double> ((p.x - geo.x) / geo.width), 0.0, 1.0) : 0.0;
        auditionOnPreviewChannel (pressed->noteNumber, RollNoteEditSteps { roll }.getNoteBendAt (noteId, fraction),
                                  [this] { RollAuditions { roll }.previewExpressionDefaultsOnChannel16(); });
    }

    roll.repaint();
    return true;
}

bool RollMouseHandlers::isOnSelectedNoteEndZone (const PressPoint& p) const
{
    if (hitTestNoteEndBadge (p.x, p.y) >= 0)
        return true;

    // Every selected note's end zone counts, the press being on a selected note: a press past the
    // last point of any selected curve is left to the Pencil.
    for (const auto& note : roll.localNotes)
    {
        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

        // Without a curve the zone reaches to both sides of the right edge and is limited to the
        // note's own row.
        if (note.pitchPoints.empty())
        {
            const float zone = std::max (kMinEndZone, std::min (kMaxEndZone, kEndZoneFraction * geo.width));

            if (std::abs (p.x - geo.right) <= zone && geo.rowTop <= p.y && p.y <= geo.rowTop + geo.keyHeight)
                return true;

            continue;
        }

        // Takes the latest time of all points, so it does not depend on their order.
        double last = 0.0;

        for (const auto& point : note.pitchPoints)
            last = std::max (last, point.time);

        // With the last point at 0.6, a press at 0.63 counts and one at 0.61 does not. A last
        // point at 0.95 or later leaves no zone. Height is not tested, as the caller has already
        // found the press on a selected note.
        if (geo.width > 0.0f && (p.x - geo.x) / geo.width > last + kEndZoneBeyondCurve && last < kLastPointNearEnd)
            return true;
    }

    return false;
}

bool RollMouseHandlers::pressAltPitchHandle (const PressPoint& p)
{
    const bool modifierHeld = p.alt() || ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods);

    // Handles can be reached this way in whichever tool is active, but just on curve layer 0 and
    // not with the right or middle button.
    if (! modifierHeld || p.right() || p.middle() || roll.quickSettings.curveLayer != 0)
        return false;

    // Where handles of several notes overlap, the first note in list order gets the press.
    for (const auto& note : roll.localNotes)
    {
        bool incoming = false;
        const int index = hitTestPitchPointHandle (note.id, p.x, p.y, incoming);

        if (index < 0)
            continue;

        grabPitchPointHandle ({ note.id, index, incoming }, true, p);
        return true;
    }

    return false;
}

bool RollMouseHandlers::pressAddPitchPoint (const PressPoint& p)
{
    const auto& shortcuts = ShortcutRegistry::instance();

    // The highlight-select modifier wins when both are held, and a press on a note body is left to
    // the checks after this one.
    if (roll.tool != PianoRollTool::pencil || roll.quickSettings.curveLayer != 0 || p.right() || ! shortcuts.isModifierHeld (kAddPitchPointsModifier, p.mods)
        || shortcuts.isModifierHeld (kHighlightSelectModifier, p.mods) || RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false) >= 0)
        return false;

    // Existing points, segments and handles keep their own press behaviour instead of getting a
    // new point on top.
    if (hitTestPitchPoint (p.x, p.y).first >= 0 || hitTestAnySegment (p.x, p.y).first >= 0 || hitTestAnyNoteHandle (p.x, p.y))
        return false;

    // Shift places the point off the grid; otherwise the beat is snapped.
    double beat = std::max (0.0, RollCoordinateSteps { roll }.xToBeat (p.x));

    if (! p.shift())
        beat = RollSnapSteps { roll }.snapBeat (beat, false);

    const NoteData* primary = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId);

    if (primary == nullptr)
    {
        // With a pitch division in use the pitch may lie between keys; otherwise it is a whole key
        // fitted to the scale.
        const double pitch = RollCoordinateSteps { roll }.usesPitchDivision() ? RollCoordinateSteps { roll }.snapPitchToDivision (RollCoordinateSteps { roll }.yToFractionalPitch (p.y))
                                                 : static_cast<double> (RollSnapSteps { roll }.snapPitchToScale (RollCoordinateSteps { roll }.yToPitch (p.y)));
        // The nearest key becomes the note number and the rest its micro pitch: 60.25 gives 60 and
        // 0.25, 60.75 gives 61 and -0.25.
        const int number = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
        roll.sequence->holdUndoSnapshot();
        const int noteId = roll.sequence->addNoteAt (number, beat, kInsertedNoteLength);

        if (RollCoordinateSteps { roll }.usesPitchDivision())
            roll.sequence->setNoteMicroPitch (noteId, pitch - number);

        RollNoteEditSteps { roll }.applyExpressionDefaultsToNote (noteId);
        roll.applyCurrentDesignToNote (noteId);
        roll.applyKeyColourToNote (noteId, number);
        RollNoteEditSteps { roll }.retuneNote (noteId);
        // Being primary, this note takes the next added points, so repeated presses draw one
        // curve. The point at time 0 and offset 0 is its start.
        roll.noteSelection.primaryNoteId = noteId;
        roll.sequence->insertPitchPoint (noteId, 0.0, 0.0);
        roll.syncNotesFromModel();
        roll.repaint();
        return true;
    }

    // A copy, because the store is changed and the local notes are synced while these values are
    // still in use.
    const NoteData note = *primary;
    const double offset = pitchPointOffsetAt (note, p.y, p.ctrl());
    roll.sequence->holdUndoSnapshot();

    // A press beyond the end stretches the note to reach it: a one-beat note at beat 4 pressed at
    // beat 6 becomes two beats long.
    if (note.startBeat + note.lengthBeats < beat)
        roll.sequence->setNoteLength (note.id, beat - note.startBeat);

    // Uses the stretched length, since the copy still holds the old one. In the example t is 1; a
    // press before the note's start is held at 0.
    const double length = std::max (note.lengthBeats, beat - note.startBeat);
    const double t = length > 0.0 ? std::clamp ((beat - note.startBeat) / length, 0.0, 1.0) : 0.0;
    roll.insertPitchPoint (note.id, t, offset);

    if (roll.tuningState.tuneSnapOn)
        RollNoteEditSteps { roll }.retuneNote (note.id);

    roll.syncNotesFromModel();

    // The new point is found again by time in the synced note. On a tie the earlier index stays.
    int nearest = -1;

    if (const NoteData* updated = RollNoteQueries { roll }.findLocalNote (note.id))
        for (size_t i = 0; i < updated->pitchPoints.size(); ++i)
            if (nearest < 0 || std::abs (updated->pitchPoints[i].time - t) < std::abs (updated->pitchPoints[(size_t) nearest].time - t))
                nearest = static_cast<int> (i);

    // Inserting shifts the indices of later points and segments, so the old selection could name
    // the wrong ones; the new point replaces it.
    roll.noteSelection.selectedSegments.clear();
    roll.noteSelection.selectedPoints.clear();

    if (nearest >= 0)
        roll.noteSelection.selectedPoints.insert ({ note.id, nearest });

    // Leaves the note, time and index of the new point for the drag that can follow this press.
    roll.gesture->pointInsertDragActive = true;
    roll.gesture->pointInsertNoteId = note.id;
    roll.gesture->pointInsertTime = t;
    roll.gesture->pointInsertIndex = nearest;
    roll.repaint();
    return true;
}

bool RollMouseHandlers::pressSelectionButtons (const PressPoint& p)
{
    // Empty bounds mean the button is not there. If the two overlapped, LFO would win.
    const bool onLfo = ! roll.toolbarState->selectionLfoButtonBounds.isEmpty() && roll.toolbarState->selectionLfoButtonBounds.contains (p.position());
    const bool onChop = ! onLfo && ! roll.toolbarState->selectionChopButtonBounds.isEmpty() && roll.toolbarState->selectionChopButtonBounds.contains (p.position());

    if (! onLfo && ! onChop)
        return false;

    // A selected segment goes before the primary note, and just the first one is used; its range
    // runs from its own point to the next.
    if (! roll.noteSelection.selectedSegments.empty())
    {
        const auto [noteId, segment] = *roll.noteSelection.selectedSegments.begin();

        if (onLfo)
        {
            RollLfoCommands { roll }.openPitchLfoDialog (noteId, segment, segment + 1);
        }
        else if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
                 note != nullptr && segment + 1 < static_cast<int> (note->pitchPoints.size()))
        {
            // The note becomes the whole selection before the dialog opens. The check above makes
            // sure that the segment's end point still exists.
            roll.noteSelection.primaryNoteId = noteId;
            roll.noteSelection.selectedNoteIds = { noteId };
            RollToolCommands { roll }.showChopDialog (segment, segment + 1);
        }

        // The button uses up the press even when no dialog could open, so nothing behind it
        // reacts.
        return true;
    }

    const NoteData* primary = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId);

    if (primary == nullptr)
        return true;

    if (onLfo)
    {
        // The LFO range starts at point 0, so that point must exist, and the sync brings it into
        // the local notes before the dialog opens.
        roll.sequence->ensurePitchStartPoint (roll.noteSelection.primaryNoteId);
        roll.syncNotesFromModel();
        RollLfoCommands { roll }.openPitchLfoDialog (roll.noteSelection.primaryNoteId, 0, 1);
        return true;
    }

    // Chop covers the whole curve: five points give the range 0 to 4. With fewer than two points
    // there is no range, which is passed as -1, -1.
    const int points = static_cast<int> (primary->pitchPoints.size());
    roll.noteSelection.selectedNoteIds = { roll.noteSelection.primaryNoteId };

    if (points >= 2)
        RollToolCommands { roll }.showChopDialog (0, points - 1);
    else
        RollToolCommands { roll }.showChopDialog (-1, -1);

    return true;
}

bool RollMouseHandlers::pressLinkBadge (const PressPoint& p)
{
    // A plain left press is required; combinations with modifiers or other buttons go on to the
    // next check or the tool.
    if (p.right() || p.middle() || p.shift() || p.ctrl() || p.alt())
        return false;

    const int badgeNote = hitTestStackGroupBadge (p.x, p.y);

    if (badgeNote < 0)
        return false;

    std::set<int> candidates { badgeNote };

    // The badge of a selected or primary note speaks for the whole selection. The primary note is
    // added by itself, as it need not be in the selected set.
    if (RollNoteQueries { roll }.isNoteSelected (badgeNote) || badgeNote == roll.noteSelection.primaryNoteId)
    {
        candidates.insert (roll.noteSelection.selectedNoteIds.begin(), roll.noteSelection.selectedNoteIds.end());
        candidates.insert (roll.noteSelection.primaryNoteId);
    }

    std::set<int> linked;

    // Keeps existing notes that are in a group, so the count in the question matches what will be
    // freed.
    for (const auto& note : roll.localNotes)
        if (candidates.count (note.id) != 0 && note.stackGroup > 0)
            linked.insert (note.id);

    // No question is asked when nothing is linked, yet the press still counts as used.
    if (! linked.empty())
        askToUnlinkSmartCopies (linked);

    return true;
}

void RollMouseHandlers::askToUnlinkSmartCopies (const std::set<int>& ids)
{
    const auto count = ids.size();
    const juce::String message = juce::String ((int) count)
                                 + (count == 1 ? " note will break free and become independent."
                                               : " notes will break free and become independent.");

    const UnlinkSmartCopiesResult result { juce::Component::SafePointer<PianoRollEditor> (&roll), ids };

    // When a question callback is set it replaces the message box; its yes or no is turned into
    // the box's 1 or 0, so both ways end in the same result object.
    if (roll.linkPanelState->unlinkQuestion != nullptr)
    {
        roll.linkPanelState->unlinkQuestion ("Unlink Smart Copies", message, [result] (bool unlink) { result (unlink ? 1 : 0); });
        return;
    }

    // With a callback the box returns at once, and the notes are freed later, when the answer
    // arrives.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Unlink Smart Copies", message, "Unlink", "Cancel", &roll,
                                        juce::ModalCallbackFunction::create (result));
}

void RollMouseHandlers::unlinkSmartCopies (const std::set<int>& ids)
{
    // The snapshot is taken after the answer, so a cancelled question leaves no undo step.
    roll.sequence->pushUndoSnapshot();
    // A copy, so replacing notes in the last loop does not disturb the list being walked.
    const auto notes = roll.sequence->getNotes();
    std::map<int, int> membersLeft;   // group that loses a member -> members that stay in it

    // The affected groups are collected first and counted in a second pass, because staying
    // members can stand in the list before the leaving ones. Group 0 means unlinked and does not
    // enter the map.
    for (const auto& note : notes)
        if (note.stackGroup > 0 && ids.count (note.id) != 0)
            membersLeft[note.stackGroup] = 0;

    for (const auto& note : notes)
        if (membersLeft.count (note.stackGroup) != 0 && ids.count (note.id) == 0)
            ++membersLeft[note.stackGroup];

    roll.sequence->beginBatch();

    for (const auto& note : notes)
    {
        const auto remaining = membersLeft.find (note.stackGroup);
        // A note left alone in its group is freed too, as it has nothing to be linked with.
        // Freeing two of three frees the third; freeing two of four leaves the other two linked.
        const bool leaves = note.stackGroup > 0 && (ids.count (note.id) != 0 || (remaining != membersLeft.end() && remaining->second == 1));

        if (leaves)
        {
            NoteData freed = note;
            freed.stackGroup = 0;
            roll.sequence->replaceNote (note.id, freed);
        }
    }

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    roll.repaint();
}

bool RollMouseHandlers::pressSmartCopy (const PressPoint& p)
{
    if (! p.shift() || ! p.right())
        return false;

    const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false);
    const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);

    if (found == nullptr)
        return false;

    // Copied before the store is touched, since the found note belongs to the local list that the
    // sync refreshes.
    NoteData copy = *found;
    roll.sequence->holdUndoSnapshot();
    // The original is put into a group first, if need be, and the copy takes the same number; that
    // shared number is the link.
    copy.stackGroup = roll.sequence->ensureStackGroup (noteId);
    const int copyId = roll.sequence->addNote (copy);
    roll.syncNotesFromModel();

    roll.noteSelection.primaryNoteId = copyId;
    roll.noteSelection.selectedNoteIds = { copyId };
    // The copy still carries the original's id. Without this line the move would start on the
    // original.
    copy.id = copyId;
    RollMouseHandlers { roll }.startNoteMove (copy, p.position(), false);
    // Set after the move has started, so the copy alone is recorded as moving. Its origin is the
    // original's place, where it lies until the drag carries it off.
    roll.gesture->noteMoveOrigins = { { copyId, { copy.noteNumber, copy.startBeat } } };
    roll.gesture->noteMoveMicroOrigins = { { copyId, copy.microPitch } };
    roll.repaint();
    return true;
}
