// Mouse handling: the smaller release steps: a quick right-click that deletes a note or a pitch
// point (a longer press opens its menu instead), the pitch-point menu a right-press left pending,
// the ruler's time range that selects the notes overlapping it, and the Perform tool's take, which
// becomes one note with a pitch curve and, when chosen, an expression curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PerformTake.h"
#include "pianoroll/mouse/NoteRemoval.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::int64_t kQuickDeleteMs = 250;   // a right-click shorter than this deletes
} // namespace

std::int64_t PianoRollEditor::wallClockMs() const
{
    return tickClocks.wallMs ? tickClocks.wallMs() : juce::Time::currentTimeMillis();
}

bool PianoRollEditor::releaseRightButtonPresses()
{
    const auto now = wallClockMs();

    if (menuRequests->deferredNoteMenu && menuRequests->deferredNoteMenuId >= 0)
    {
        const int noteId = menuRequests->deferredNoteMenuId;
        const float x = menuRequests->deferredNoteMenuX;
        const bool quick = now - menuRequests->deferredNoteMenuMs < kQuickDeleteMs;
        menuRequests->deferredNoteMenu = false;
        menuRequests->deferredNoteMenuId = -1;

        if (! quick)
        {
            pendingNoteMenu = { true, noteId, x };
        }
        else
        {
            removeNoteAsOneStep (*sequence, noteId, primaryNoteId, selectedNoteIds);
            syncNotesFromModel();
            repaint();
            return true;
        }
    }

    if (menuRequests->deferredPointMenu && menuRequests->deferredPointMenuNoteId >= 0)
    {
        const int noteId = menuRequests->deferredPointMenuNoteId, index = menuRequests->deferredPointMenuIndex;
        const float x = menuRequests->deferredPointMenuX, y = menuRequests->deferredPointMenuY;
        const bool quick = now - menuRequests->deferredPointMenuMs < kQuickDeleteMs;
        menuRequests->deferredPointMenu = false;
        menuRequests->deferredPointMenuNoteId = -1;
        menuRequests->deferredPointMenuIndex = -1;

        if (quick)
        {
            const NoteData* note = sequence->findNote (noteId);

            if (note != nullptr && index >= 0 && index < static_cast<int> (note->pitchPoints.size()))
            {
                sequence->pushUndoSnapshot();
                sequence->removePitchPoint (noteId, index);
                refitNoteLfos (noteId);
            }

            selectedPoints.erase ({ noteId, index });
            syncNotesFromModel();
            repaint();
            return true;
        }

        pendingPointMenu = { true, noteId, index, x, y };
    }

    if (pendingPointMenu.active && pendingPointMenu.noteId >= 0)
    {
        const auto menu = pendingPointMenu;
        pendingPointMenu = {};
        showPitchPointMenu (menu.noteId, menu.pointIndex, menu.x, menu.y);
        return true;
    }

    return false;
}

void PianoRollEditor::releaseTimeRange()
{
    timeRangeSelecting = false;

    if (toolbarState->timeRangeShown && toolbarState->timeRangeStart < toolbarState->timeRangeEnd)
    {
        playheadMarkerBeat = toolbarState->timeRangeStart;
        selectedNoteIds.clear();
        primaryNoteId = -1;

        for (const auto& note : localNotes)
            if (note.startBeat < toolbarState->timeRangeEnd && note.startBeat + note.lengthBeats > toolbarState->timeRangeStart)
                selectedNoteIds.insert (note.id);

        for (const auto& note : localNotes)
        {
            if (selectedNoteIds.count (note.id) != 0)
            {
                primaryNoteId = note.id;
                break;
            }
        }
    }

    repaint();
}

double PianoRollEditor::fractionalPitchAt (float y) const
{
    const int row = yToPitch (y);
    return row + pixelsToSemitones (y - pitchToY (row) - getKeyHeight() / 2.0f);
}

std::vector<PitchPaintPoint> PianoRollEditor::takeBeforeLoopWrap (std::vector<PitchPaintPoint> trail) const
{
    // The play position jumps back at the loop end; what came after the jump belongs to the next
    // pass, and the take ends at the loop end.
    for (size_t i = 1; i < trail.size(); ++i)
    {
        if (trail[i].beat < trail[i - 1].beat - PerformTake::kLoopWrapBeats)
        {
            trail.resize (i);
            PerformTake::closeAtLoopEnd (trail, getLoopEndBeat());
            break;
        }
    }

    return trail;
}

void PianoRollEditor::releasePerformance (const juce::MouseEvent& e)
{
    performTake->performNoteHeld = false;
    performTake->pitchPaintRequested = false;

    if (performTake->performRecording)
    {
        performTake->performTrail.push_back ({ playheadBeat.load (std::memory_order_acquire), fractionalPitchAt (e.position.y),
                                  performTake->performExpressionValue });
        performTake->performRecording = false;
    }

    const auto trail = performTake->performTrail.size() >= 2 ? takeBeforeLoopWrap (performTake->performTrail) : std::vector<PitchPaintPoint>();
    performTake->performTrail.clear();

    if (const int id = PerformTake::addTrailAsNote (*sequence, trail, performTake->performExpressionTarget); id >= 0)
    {
        selectedNoteIds = { id };
        primaryNoteId = id;
        polishTakeNote (id, false, true);
    }

    syncNotesFromModel();
    repaint();
}
