// Mouse handling: the smaller release steps: a quick right-click that deletes a note or a pitch
// point (a longer press opens its menu instead), the pitch-point menu a right-press left pending,
// the ruler's time range that selects the notes overlapping it, and the Perform tool's take, which
// becomes one note with a pitch curve and, when chosen, an expression curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/NoteRemoval.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::int64_t kQuickDeleteMs = 250;   // a right-click shorter than this deletes
constexpr double kLoopWrapBeats = 0.5;         // a play position this far back wrapped at the loop end
constexpr double kShortestTake = 0.05;         // beats
constexpr int kTakeVelocity = 100;
} // namespace

std::int64_t PianoRollEditor::wallClockMs() const
{
    return tickClocks.wallMs ? tickClocks.wallMs() : juce::Time::currentTimeMillis();
}

bool PianoRollEditor::releaseRightButtonPresses()
{
    const auto now = wallClockMs();

    if (deferredNoteMenu && deferredNoteMenuId >= 0)
    {
        const int noteId = deferredNoteMenuId;
        const float x = deferredNoteMenuX;
        const bool quick = now - deferredNoteMenuMs < kQuickDeleteMs;
        deferredNoteMenu = false;
        deferredNoteMenuId = -1;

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

    if (quickDeletePointPress.active && quickDeletePointPress.noteId >= 0)
    {
        const auto press = quickDeletePointPress;
        quickDeletePointPress = {};

        if (now - press.timeMs < kQuickDeleteMs)
        {
            const NoteData* note = sequence->findNote (press.noteId);

            if (note != nullptr && press.pointIndex >= 0 && press.pointIndex < static_cast<int> (note->pitchPoints.size()))
            {
                sequence->pushUndoSnapshot();
                sequence->removePitchPoint (press.noteId, press.pointIndex);
                refitNoteLfos (press.noteId);
            }

            selectedPoints.erase ({ press.noteId, press.pointIndex });
            syncNotesFromModel();
            repaint();
            return true;
        }

        pendingPointMenu = { true, press.noteId, press.pointIndex, press.x, press.y };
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

    if (timeRangeShown && timeRangeStart < timeRangeEnd)
    {
        markerBeat = timeRangeStart;
        selectedNoteIds.clear();
        primaryNoteId = -1;

        for (const auto& note : localNotes)
            if (note.startBeat < timeRangeEnd && note.startBeat + note.lengthBeats > timeRangeStart)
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

std::vector<PerformSample> PianoRollEditor::takeBeforeLoopWrap (std::vector<PerformSample> trail) const
{
    // The play position jumps back at the loop end; what came after the jump belongs to the next
    // pass, and the take ends at the loop end.
    for (size_t i = 1; i < trail.size(); ++i)
    {
        if (trail[i].beat < trail[i - 1].beat - kLoopWrapBeats)
        {
            trail.resize (i);
            const double loopEnd = getLoopEndBeat();

            if (trail.front().beat < loopEnd)
                trail.push_back ({ loopEnd, trail.back().pitch, trail.back().value });

            break;
        }
    }

    return trail;
}

void PianoRollEditor::releasePerformance (const juce::MouseEvent& e)
{
    performNoteHeld = false;

    if (performRecording)
    {
        performTrail.push_back ({ playheadBeat.load (std::memory_order_acquire), fractionalPitchAt (e.position.y),
                                  performExpressionValue });
        performRecording = false;
    }

    const auto trail = performTrail.size() >= 2 ? takeBeforeLoopWrap (performTrail) : std::vector<PerformSample>();
    performTrail.clear();

    if (trail.size() >= 2 && trail.back().beat - trail.front().beat > kShortestTake)
    {
        const double start = trail.front().beat, length = trail.back().beat - start;
        double sum = 0.0;

        for (const auto& sample : trail)
            sum += sample.pitch;

        const int pitch = static_cast<int> (juce::jlimit (0L, 127L, std::lround (sum / static_cast<double> (trail.size()))));
        sequence->pushUndoSnapshot();
        const int id = sequence->addNoteAt (pitch, start, length);
        sequence->setNoteVelocity (id, kTakeVelocity);
        sequence->setPitchPoints (id, {});

        const auto timeOf = [&] (const PerformSample& s) { return juce::jlimit (0.0, 1.0, (s.beat - start) / length); };

        for (const auto& sample : trail)
            sequence->insertPitchPoint (id, timeOf (sample), sample.pitch - pitch);

        sequence->insertPitchPoint (id, 1.0, trail.back().pitch - pitch);

        using Insert = void (NoteSequence::*) (std::int32_t, double, double);
        const Insert inserts[] = { &NoteSequence::insertPressurePoint, &NoteSequence::insertSlidePoint, &NoteSequence::insertPanPoint };

        if (performExpressionTarget >= 1 && performExpressionTarget <= 3)
        {
            const auto insert = inserts[performExpressionTarget - 1];

            for (const auto& sample : trail)
                (sequence->*insert) (id, timeOf (sample), juce::jlimit (0.0, 1.0, sample.value));

            (sequence->*insert) (id, 1.0, juce::jlimit (0.0, 1.0, trail.back().value));
        }

        selectedNoteIds = { id };
        primaryNoteId = id;
        polishTakeNote (id, false, true);
    }

    syncNotesFromModel();
    repaint();
}
