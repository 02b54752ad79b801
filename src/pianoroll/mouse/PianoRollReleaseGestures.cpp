// Mouse handling: the smaller release steps: a quick right-click that deletes a note or a pitch
// point (a longer press opens its menu instead), the pitch-point menu a right-press left pending,
// the ruler's time range that selects the notes overlapping it, and the Perform tool's take, which
// becomes one note with a pitch curve and, when chosen, an expression curve.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PerformTake.h"
#include "pianoroll/mouse/NoteRemoval.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Finishes the right-click, time-range and Perform gestures when the button goes up. The press
// handlers leave their state in roll.menuRequests, roll.gesture and roll.performTake; each release
// step here copies what it needs, resets that state, and then changes the sequence or the
// selection. Edits go to roll.sequence first, and syncNotesFromModel follows before the repaint.
constexpr std::int64_t kQuickDeleteMs = 250;   // a right-click shorter than this deletes
} // namespace

// An installed roll.tickClocks.wallMs replaces the system clock. The press stamp and the release
// must both be read through here, or their difference means nothing.
std::int64_t RollNoteQueries::wallClockMs() const
{
    return roll.tickClocks.wallMs ? roll.tickClocks.wallMs() : juce::Time::currentTimeMillis();
}

// Returns true when the release was used up by a deletion or by opening the pitch-point menu. A
// long press on a note only fills pendingNoteMenu and can still return false, so the caller goes
// on.
bool RollMouseHandlers::releaseRightButtonPresses()
{
    const auto now = RollNoteQueries { roll }.wallClockMs();

    if (roll.menuRequests->deferredNoteMenu && roll.menuRequests->deferredNoteMenuId >= 0)
    {
        const int noteId = roll.menuRequests->deferredNoteMenuId;
        const float x = roll.menuRequests->deferredNoteMenuX;
        // The limit is exclusive: 249 ms deletes the note, 250 ms leads to its menu.
        const bool quick = now - roll.menuRequests->deferredNoteMenuMs < kQuickDeleteMs;
        // Disarmed before anything else happens, so a later release cannot act on the same press
        // again.
        roll.menuRequests->deferredNoteMenu = false;
        roll.menuRequests->deferredNoteMenuId = -1;

        if (! quick)
        {
            roll.gesture->pendingNoteMenu = { true, noteId, x };
        }
        else
        {
            removeNoteAsOneStep (*roll.sequence, noteId, roll.noteSelection.primaryNoteId, roll.noteSelection.selectedNoteIds);
            roll.syncNotesFromModel();
            roll.repaint();
            return true;
        }
    }

    if (roll.menuRequests->deferredPointMenu && roll.menuRequests->deferredPointMenuNoteId >= 0)
    {
        const int noteId = roll.menuRequests->deferredPointMenuNoteId, index = roll.menuRequests->deferredPointMenuIndex;
        const float x = roll.menuRequests->deferredPointMenuX, y = roll.menuRequests->deferredPointMenuY;
        const bool quick = now - roll.menuRequests->deferredPointMenuMs < kQuickDeleteMs;
        roll.menuRequests->deferredPointMenu = false;
        roll.menuRequests->deferredPointMenuNoteId = -1;
        roll.menuRequests->deferredPointMenuIndex = -1;

        if (quick)
        {
            const NoteData* note = roll.sequence->findNote (noteId);

            // The index dates from the press, so it is checked against the note as it is now. The
            // undo snapshot sits inside the check, so a point that is gone adds no empty undo
            // step.
            if (note != nullptr && index >= 0 && index < static_cast<int> (note->pitchPoints.size()))
            {
                roll.sequence->pushUndoSnapshot();
                roll.sequence->removePitchPoint (noteId, index);
                RollNoteEditSteps { roll }.refitNoteLfos (noteId);
            }

            roll.noteSelection.selectedPoints.erase ({ noteId, index });
            roll.syncNotesFromModel();
            roll.repaint();
            return true;
        }

        // Falls into the next block, which opens the menu within this same call.
        roll.gesture->pendingPointMenu = { true, noteId, index, x, y };
    }

    if (roll.gesture->pendingPointMenu.active && roll.gesture->pendingPointMenu.noteId >= 0)
    {
        // Copied before the reset, since the menu call still needs the ids and the position.
        const auto menu = roll.gesture->pendingPointMenu;
        roll.gesture->pendingPointMenu = {};
        roll.showPitchPointMenu (menu.noteId, menu.pointIndex, menu.x, menu.y);
        return true;
    }

    return false;
}

// An empty range leaves the selection and the playhead marker as they were.
void RollMouseHandlers::releaseTimeRange()
{
    roll.gesture->timeRangeSelecting = false;

    if (roll.toolbarState->timeRangeShown && roll.toolbarState->timeRangeStart < roll.toolbarState->timeRangeEnd)
    {
        roll.playbackState.playheadMarkerBeat = roll.toolbarState->timeRangeStart;
        roll.noteSelection.selectedNoteIds.clear();
        roll.noteSelection.primaryNoteId = -1;

        // Touching ends do not overlap. With a range from 4 to 8, a note from 2 to 4 stays out,
        // one from 3 to 5 is selected, and one starting at 8 stays out.
        for (const auto& note : roll.localNotes)
            if (note.startBeat < roll.toolbarState->timeRangeEnd && note.startBeat + note.lengthBeats > roll.toolbarState->timeRangeStart)
                roll.noteSelection.selectedNoteIds.insert (note.id);

        // The primary note is the first selected one in localNotes order; with no overlap it stays
        // -1.
        for (const auto& note : roll.localNotes)
        {
            if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            {
                roll.noteSelection.primaryNoteId = note.id;
                break;
            }
        }
    }

    roll.repaint();
}

// Measures from the centre of the row, so a y on the centre line gives the whole pitch. With a row
// top at 100 and keys 20 px high, y 115 adds the semitones for 5 px.
double RollCoordinateSteps::fractionalPitchAt (float y) const
{
    const int row = yToPitch (y);
    return row + pixelsToSemitones (y - pitchToY (row) - getKeyHeight() / 2.0f);
}

// Works on its own copy of the trail and cuts at the first backward jump larger than
// kLoopWrapBeats; smaller steps back are kept. For beats 6, 7.9, 0.1 the wrap is found at index 2,
// and the first two points remain.
std::vector<PitchPaintPoint> RollMouseHandlers::takeBeforeLoopWrap (std::vector<PitchPaintPoint> trail) const
{
    // The play position jumps back at the loop end; what came after the jump belongs to the next
    // pass, and the take ends at the loop end.
    for (size_t i = 1; i < trail.size(); ++i)
    {
        if (trail[i].beat < trail[i - 1].beat - PerformTake::kLoopWrapBeats)
        {
            trail.resize (i);
            PerformTake::closeAtLoopEnd (trail, roll.getLoopEndBeat());
            break;
        }
    }

    return trail;
}

void RollMouseHandlers::releasePerformance (const juce::MouseEvent& e)
{
    roll.performTake->performNoteHeld = false;
    roll.performTake->pitchPaintRequested = false;

    if (roll.performTake->pitchPainting)
    {
        // The release adds a last point, so the take reaches the playhead and pitch at which the
        // button went up.
        roll.performTake->pitchPaintTrail.push_back ({ roll.playheadBeat.load (std::memory_order_acquire), RollCoordinateSteps { roll }.fractionalPitchAt (e.position.y),
                                  roll.performTake->performExpressionValue });
        roll.performTake->pitchPainting = false;
    }

    // Fewer than two points make no take: the empty trail is passed on instead.
    const auto trail = roll.performTake->pitchPaintTrail.size() >= 2 ? takeBeforeLoopWrap (roll.performTake->pitchPaintTrail) : std::vector<PitchPaintPoint>();
    roll.performTake->pitchPaintTrail.clear();

    // Zero is a valid note id; a negative one means that no note was added, and the selection then
    // stays.
    if (const int id = PerformTake::addTrailAsNote (*roll.sequence, trail, roll.performTake->performExpressionTarget); id >= 0)
    {
        roll.noteSelection.selectedNoteIds = { id };
        roll.noteSelection.primaryNoteId = id;
        RollNoteEditSteps { roll }.polishTakeNote (id, false, true);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}
