// Mouse handling: the drags of whole notes: the note just drawn, the move of one or several notes
// (with the Alt copy and the fine-pitch Ctrl move), the group drag, the resize from either end with
// its end bend, the transform box around notes, ghost painting and the erase stroke. The press
// pushed the gesture's undo snapshot; a drag pushes one only where a press that edited nothing
// becomes an edit (the end-badge resize, the erase stroke).
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kAuditionVelocity = 80;
// Floor for both resize directions and for the transform box, in beats. It keeps an edge dragged
// past the opposite one from giving a zero or negative length.
constexpr double kMinNoteLength = 1.0 / 64.0;
constexpr double kMinDrawnLength = 1.0 / 32.0;
// A drawn note's length is raised to this value, itself snapped to the grid first, before
// rounding. The left-edge resize also falls back on it when the grabbed note has no recorded
// length.
constexpr double kShortestSnappedLength = 0.25;
constexpr float kCopyDistance = 5.0f;          // px before a copying drag makes its copies
constexpr float kClickSlop = 4.0f;
constexpr float kNoteClickSlop = 3.0f;
constexpr int kEndBadgeDragDistance = 4;
constexpr double kFineOffsetEpsilon = 1.0e-4;
constexpr double kLaneShiftEpsilon = 1.0e-9;
constexpr double kFlatBoxHeight = 1.001;       // semitones: a box this low keeps every pitch
constexpr double kMinBoxWidth = 0.25;          // beats
constexpr double kFactorEpsilon = 0.001;
constexpr double kLastPointReach = 0.001;      // a point this close to time 1 is the end point
constexpr double kFreePointTime = 0.999;

int clampRow (double pitch) noexcept
{
    // The limit is applied to the 64-bit result, before the cast, so a pitch far outside the
    // keyboard still narrows to a valid row. Halves round away from zero: 60.5 gives row 61.
    return static_cast<int> (juce::jlimit (0LL, 127LL, std::llround (pitch)));
}

/** The sounding pitch of an auditioned note: its row plus the rounded start of its curve. */
int soundingPitch (int row, const NoteData* note) noexcept
{
    if (note == nullptr || note->pitchPoints.empty())
        return row;

    return row + static_cast<int> (std::lround (note->pitchPoints.front().value));
}
} // namespace

//==================================================================================================
void RollMouseHandlers::dragPencilNote (const DragPoint& p)
{
    // Shift keeps the start where it is and drags the length; without it the whole note follows
    // the pointer. Shift can change during the drag, so each event chooses again.
    if (p.shift)
    {
        const double beat = RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), p.alt);
        const auto notes = roll.sequence->getNotes();
        const auto it = std::find_if (notes.begin(), notes.end(), [this] (const NoteData& n) { return n.id == roll.gesture->pencilNoteId; });

        if (it != notes.end())
        {
            // With Alt the length is the plain distance from the start, at least 1/32 beat.
            // Otherwise the distance is first raised to the snapped quarter beat and then rounded
            // to the grid. With the pointer half a beat left of the start, Alt gives 1/32 and the
            // other path rounds that snapped quarter. The outer floor still holds if the grid
            // rounds to zero.
            const double length = p.alt ? std::max (kMinDrawnLength, beat - it->startBeat)
                                        : std::max (kMinDrawnLength,
                                                    RollSnapSteps { roll }.snapBeatToGrid (std::max (RollSnapSteps { roll }.snapBeatToGrid (kShortestSnappedLength),
                                                                              beat - it->startBeat)));
            roll.sequence->setNoteLength (roll.gesture->pencilNoteId, length);
            roll.gesture->pencilLengthChanged = true;
        }

        roll.syncNotesFromModel();
        RollMouseHandlers { roll }.autoScrollNearEdges (p.x, p.y);
        roll.repaint();
        return;
    }

    const bool division = RollCoordinateSteps { roll }.usesPitchDivision();
    const double pitch = division ? RollCoordinateSteps { roll }.snapPitchToDivision (RollCoordinateSteps { roll }.yToFractionalPitch (p.y))
                                  : static_cast<double> (RollSnapSteps { roll }.snapPitchToScale (RollCoordinateSteps { roll }.yToPitch (p.y)));
    // The pitch is split into the nearest row and a signed remainder, which is stored as the fine
    // pitch below. A pitch of 60.5 becomes row 61 with -0.5, and 60.25 becomes row 60 with 0.25.
    // Without a pitch division the pitch is already whole and there is no remainder to store.
    const int row = clampRow (pitch);
    const double beat = std::max (0.0, RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), p.alt));

    roll.sequence->moveNote (roll.gesture->pencilNoteId, row, beat);

    if (division)
        roll.sequence->setNoteMicroPitch (roll.gesture->pencilNoteId, pitch - row);

    // The tuning the press gave the note belongs to the row it was drawn on.
    if (roll.tuningState.tuneSnapOn)
        RollNoteEditSteps { roll }.retuneNote (roll.gesture->pencilNoteId);

    if (roll.processor != nullptr)
    {
        // The note as it now stands: its fine pitch and whatever curve the tuning gave it.
        const NoteData* drawn = roll.sequence->findNote (roll.gesture->pencilNoteId);
        // The note is read from the sequence because the local notes are synced only at the end of
        // this method. If it can't be found, the bend comes from the pitch remainder alone.
        const int bend = drawn != nullptr ? RollAuditions { roll }.pitchWheelValueForNoteAt (*drawn, 0.0)
                                          : RollAuditions { roll }.previewBendFor (pitch - row);
        const auto wheel = juce::MidiMessage::pitchWheel (kPreviewChannel, bend);

        // A new row needs a new note: the old one is released, then the wheel and the expression
        // defaults go out ahead of the note-on, so the new note starts at its own pitch and not at
        // the bend of the last one. A negative audition note means there is nothing to release.
        if (row != roll.gesture->auditionNote)
        {
            if (roll.gesture->auditionNote >= 0)
                RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->auditionNote, (juce::uint8) 0));

            roll.gesture->auditionNote = row;
            RollAuditions { roll }.queuePreview (wheel);
            RollAuditions { roll }.previewExpressionDefaultsOnChannel16();
            RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, row, kAuditionVelocity));
        }
        else if (division)
        {
            // Within one row the pitch can still step between divisions, so the sounding note is
            // bent without being struck again.
            RollAuditions { roll }.queuePreview (wheel);
        }
    }

    roll.syncNotesFromModel();
    RollMouseHandlers { roll }.autoScrollNearEdges (p.x, p.y);
    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::dragNoteMove (const DragPoint& p)
{
    // Distances are taken from the press position, not from the last event. Each event places the
    // notes afresh from their recorded origins, so rounding can't build up over a long drag.
    const float dx = p.x - roll.gesture->noteMovePressPos.x;
    const float dy = p.y - roll.gesture->noteMovePressPos.y;

    // Passing the slop on either axis drops the pending click for good: coming back to the press
    // position doesn't restore it. The note click below works the same way with its smaller slop.
    if (roll.gesture->pendingClickTarget >= 0 && (std::abs (dx) > kClickSlop || std::abs (dy) > kClickSlop))
        roll.gesture->pendingClickTarget = -1;

    if (roll.gesture->noteClickPending && (std::abs (dx) > kNoteClickSlop || std::abs (dy) > kNoteClickSlop))
        roll.gesture->noteClickPending = false;

    if (roll.gesture->altDuplicatePending && ! roll.gesture->altDuplicateActive)
    {
        // Until the pointer has gone far enough nothing is copied and nothing moves. The distance
        // is diagonal, so 3 px across and 4 px down is exactly 5 and makes the copies.
        if (std::hypot (dx, dy) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        roll.gesture->altDuplicateIds.clear();
        // The copies gather in a set of their own, so the selection that decides which notes to
        // copy stays unchanged while the loop runs.
        std::set<int> copies;

        for (const auto& note : roll.localNotes)
        {
            if (! RollNoteQueries { roll }.isNoteSelected (note.id))
                continue;

            const int copy = roll.sequence->addNote (note);
            roll.gesture->altDuplicateIds[note.id] = copy;
            copies.insert (copy);

            // The copy of the pressed note takes over as primary. The recorded primary start stays
            // valid because the copy begins where its source does.
            if (note.id == roll.gesture->pressedNoteId)
            {
                roll.gesture->noteMovePrimary = copy;
                roll.noteSelection.primaryNoteId = copy;
            }
        }

        // From here the copies are the selection and the sources stay in place. Active replaces
        // pending so that later events skip this block, while this event carries on and moves the
        // new copies.
        roll.noteSelection.selectedNoteIds = copies;
        roll.gesture->altDuplicateActive = true;
        roll.gesture->altDuplicatePending = false;
        roll.gesture->pendingPitchPointPress = false;
    }

    const double rawDeltaBeats = dx / RollCoordinateSteps { roll }.getPixelsPerBeat();
    // Screen y grows downwards, so the sign is turned: 30 px up with 20 px keys is +1.5 rows.
    const double deltaRows = -(dy / RollCoordinateSteps { roll }.getKeyHeight());
    const bool severalSelected = roll.noteSelection.selectedNoteIds.size() >= 2;

    int rowShift = 0;
    double fine = 0.0;

    if (p.ctrl)
    {
        // Ctrl splits the distance into whole rows and a remainder from -0.5 up to, but not
        // including, 0.5. A drag of 1.7 rows is 2 rows and -0.3, so the sum still follows the
        // pointer exactly.
        rowShift = static_cast<int> (std::floor (deltaRows + 0.5));
        fine = deltaRows - rowShift;
    }
    else
    {
        rowShift = static_cast<int> (std::lround (deltaRows));

        // Letting go of Ctrl takes back the fine offset the curves were given.
        if (std::abs (roll.gesture->fineOffsetApplied) > kFineOffsetEpsilon)
        {
            const std::set<int> undone = severalSelected ? roll.noteSelection.selectedNoteIds : std::set<int> { roll.gesture->noteMovePrimary };

            for (const int id : undone)
                roll.sequence->offsetPitchCurve (id, -roll.gesture->fineOffsetApplied);

            // Zeroing the record makes the removal happen once, and lets a later press of Ctrl
            // apply its full offset again.
            roll.gesture->fineOffsetApplied = 0.0;
        }
    }

    // Ctrl takes precedence over the pitch division: its remainder goes into the pitch curve as a
    // free offset and isn't snapped to a division step.
    const bool divisionMove = RollCoordinateSteps { roll }.usesPitchDivision() && ! p.ctrl;

    // Places a note at its new start and at the pitch the drag gives its pitch at the press.
    const auto place = [&] (int id, int noteAtPress, double microAtPress, double start)
    {
        if (divisionMove)
        {
            // The unrounded row distance is added to the note's full pitch at the press, fine
            // pitch included, and only the sum is snapped. Rounding the distance to rows first
            // would lose the steps between rows.
            const double pitch = RollCoordinateSteps { roll }.snapPitchToDivision (noteAtPress + microAtPress + deltaRows);
            const int row = clampRow (pitch);
            roll.sequence->moveNote (id, row, start);
            roll.sequence->setNoteMicroPitch (id, pitch - row);
            return row;
        }

        // This branch sets only the row and start. The fine pitch at the press isn't used, and the
        // row is held to the keyboard before the scale snap looks at it.
        const int row = RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, rowShift + noteAtPress));
        roll.sequence->moveNote (id, row, start);
        return row;
    };

    // The primary note's destination is snapped, not the distance, and the others shift by the
    // same amount. If the primary starts at 1.1, is dragged by 0.5 and snaps to 1.5, the shift is
    // 0.4 and a note at 2.3 goes to 2.7.
    const double deltaBeats = p.alt ? rawDeltaBeats
                                    : RollSnapSteps { roll }.snapBeat (roll.gesture->noteMovePrimaryStart + rawDeltaBeats, false) - roll.gesture->noteMovePrimaryStart;

    if (roll.gesture->altDuplicateActive && ! roll.gesture->altDuplicateIds.empty())
    {
        // Copies are placed from the row, fine pitch and start recorded for their sources. The map
        // made above links the two, and a copy whose source has no recorded origin stays where it
        // was added.
        for (const auto& [source, copy] : roll.gesture->altDuplicateIds)
        {
            const auto origin = roll.gesture->altDuplicateOrigins.find (source);

            if (origin == roll.gesture->altDuplicateOrigins.end())
                continue;

            const auto micro = roll.gesture->altDuplicateMicroOrigins.find (source);
            // Each start is limited to beat 0 on its own. Starts of 0.5 and 2 shifted by -1 become
            // 0 and 1, so the gap narrows, but it opens again when the drag returns because the
            // origins are untouched.
            place (copy, origin->second.first, micro != roll.gesture->altDuplicateMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));
        }

        roll.syncNotesFromModel();
        RollMouseHandlers { roll }.autoScrollNearEdges (p.x, p.y);
        roll.repaint();
        return;
    }

    // The curve offset is relative, so only the difference from what was already applied is added.
    // With 0.2 applied and 0.35 wanted, the curves get another 0.15.
    const double fineNow = fine - roll.gesture->fineOffsetApplied;
    const bool applyFine = p.ctrl && std::abs (fineNow) > kFineOffsetEpsilon;

    if (! severalSelected || roll.gesture->noteMoveOrigins.empty())
    {
        const double start = std::max (0.0, deltaBeats + roll.gesture->noteMovePrimaryStart);
        const int row = place (roll.gesture->noteMovePrimary, roll.gesture->noteMovePrimaryNote, roll.gesture->noteMovePrimaryMicro, start);

        if (applyFine)
            roll.sequence->offsetPitchCurve (roll.gesture->noteMovePrimary, fineNow);

        if (roll.tuningState.tuneSnapOn)
            RollNoteEditSteps { roll }.retuneNote (roll.gesture->noteMovePrimary);

        // Only a single moved note is followed by ear, and only while a note is being auditioned.
        // The note is read back from the sequence, so the bend includes the fine offset and
        // retuning just applied; the bare row is the fallback.
        if (! severalSelected && roll.processor != nullptr && roll.gesture->auditionNote >= 0)
        {
            if (const NoteData* moved = roll.sequence->findNote (roll.gesture->noteMovePrimary))
                followMovedNote (*moved);
            else
                followAudition (row);
        }
    }
    else
    {
        // All moves and fine offsets go into one batch. Retuning waits until it has ended, when
        // every note has its new row.
        roll.sequence->beginBatch();

        for (const int id : roll.noteSelection.selectedNoteIds)
        {
            const auto origin = roll.gesture->noteMoveOrigins.find (id);

            if (origin == roll.gesture->noteMoveOrigins.end())
                continue;

            const auto micro = roll.gesture->noteMoveMicroOrigins.find (id);
            place (id, origin->second.first, micro != roll.gesture->noteMoveMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));

            if (applyFine)
                roll.sequence->offsetPitchCurve (id, fineNow);
        }

        roll.sequence->endBatch();

        if (roll.tuningState.tuneSnapOn)
            RollNoteEditSteps { roll }.retuneNotes (roll.noteSelection.selectedNoteIds);
    }

    // The total now in the curves is kept, not the last step, because both the next difference and
    // the removal after Ctrl is released are worked out from it.
    if (p.ctrl)
        roll.gesture->fineOffsetApplied = fine;

    // Lane points under the moved notes follow them while the expression panel is locked.
    std::vector<std::pair<int, double>> ranges;
    // The earliest start at the press limits how far left the lane points may go. For a group it
    // is taken over all recorded origins.
    double minStart = roll.gesture->noteMovePrimaryStart;

    if (! severalSelected || roll.gesture->noteMoveOrigins.empty())
    {
        ranges.emplace_back (roll.gesture->noteMovePrimary, roll.gesture->noteMovePrimaryStart);
    }
    else
    {
        minStart = roll.gesture->noteMoveOrigins.begin()->second.second;

        for (const int id : roll.noteSelection.selectedNoteIds)
            if (const auto origin = roll.gesture->noteMoveOrigins.find (id); origin != roll.gesture->noteMoveOrigins.end())
                ranges.emplace_back (id, origin->second.second);

        for (const auto& entry : roll.gesture->noteMoveOrigins)
            minStart = std::min (minStart, entry.second.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);

    roll.syncNotesFromModel();
    autoScrollKeepingAnchor (p.x, p.y, roll.gesture->noteMovePressPos);
    roll.repaint();
}

void RollMouseHandlers::followLanePoints (double deltaBeats, const std::vector<std::pair<int, double>>& ranges,
                                        double minStart)
{
    // A negative lane id means no lane is open, so there is nothing to carry along.
    if (! roll.gesture->laneLock || roll.expressionPanel.expressionLaneId < 0)
        return;

    // Points are captured once, at the first real shift in time, while they still lie under the
    // notes' starts at the press. Later events reuse that list; searching again would pick up
    // points the notes merely pass over. A purely vertical drag captures nothing.
    if (roll.gesture->lanePointsCaptured.empty() && std::abs (deltaBeats) > kLaneShiftEpsilon)
    {
        // Notes may overlap: a point at beat 1.5 lies under both a note from 0 to 2 and one from 1
        // to 3. Remembering the indices keeps it from being captured twice.
        std::set<int> taken;

        for (const auto& [id, start] : ranges)
        {
            const NoteData* note = RollNoteQueries { roll }.findLocalNote (id);
            const double length = note != nullptr ? note->lengthBeats : 1.0;

            for (const auto& ref : roll.sequence->findCCLanePointsInRange (roll.expressionPanel.expressionLaneId, start, start + length))
                if (taken.insert (ref.pointIndex).second)
                    roll.gesture->lanePointsCaptured.push_back (ref);
        }
    }

    if (roll.gesture->lanePointsCaptured.empty())
        return;

    // The shift stops where the earliest note reaches beat 0. With that note at 0.75 and a drag of
    // -1, the points move by -0.75.
    const double shift = std::max (deltaBeats, -minStart);
    roll.sequence->commitCCLanePointDrag (roll.expressionPanel.expressionLaneId, roll.gesture->lanePointsCaptured, roll.gesture->laneShiftApplied, shift);
    // The shift is a total from the press. The next call passes it as the amount already applied,
    // next to the new total.
    roll.gesture->laneShiftApplied = shift;
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
}

/** The bend sounds the moved note as it now stands, at its first pitch point (where a one-point
    curve has its only value) and with its fine pitch; the key column lights its row plus the
    rounded value of that point. */
void RollMouseHandlers::followMovedNote (const NoteData& note)
{
    followNoteAt (note, note.pitchPoints.empty() ? 0.0 : note.pitchPoints.front().time);
    roll.gesture->lastAuditionPitch = soundingPitch (note.noteNumber, &note);
}

//==================================================================================================
void RollMouseHandlers::dragGroup (const DragPoint& p)
{
    if (roll.gesture->groupDragDuplicate && ! roll.gesture->groupDragCopied)
    {
        if (roll.gesture->groupDragPressPos.getDistanceFrom ({ p.x, p.y }) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        roll.gesture->groupDragCopyIds.clear();
        // These origins are keyed by the copies and replace those of the sources below, so the
        // move loop needs no separate case: it simply moves whatever the origin map names.
        std::map<int, std::pair<int, double>> copyOrigins;
        std::set<int> copies;

        for (const auto& note : roll.localNotes)
        {
            if (! RollNoteQueries { roll }.isNoteSelected (note.id))
                continue;

            const int copy = roll.sequence->addNote (note);
            roll.gesture->groupDragCopyIds[note.id] = copy;
            copies.insert (copy);

            const auto origin = roll.gesture->groupDragOrigins.find (note.id);
            copyOrigins[copy] = origin != roll.gesture->groupDragOrigins.end() ? origin->second
                                                                 : std::make_pair (note.noteNumber, note.startBeat);
        }

        roll.gesture->groupDragOrigins = copyOrigins;
        roll.noteSelection.selectedNoteIds = copies;

        if (! copies.empty())
            roll.noteSelection.primaryNoteId = *copies.begin();

        roll.gesture->groupDragCopied = true;
        roll.gesture->groupDragDuplicate = false;
        // The local notes must hold the copies before the lane points are captured further down,
        // since that lookup takes each note's length from them and would otherwise assume one
        // beat.
        roll.syncNotesFromModel();
    }

    double deltaBeats = RollCoordinateSteps { roll }.xToBeat (p.x) - RollCoordinateSteps { roll }.xToBeat (roll.gesture->groupDragPressPos.x);

    // Here the distance itself is snapped, unlike in the single-note move. A note that starts off
    // the grid keeps its offset: at 1.1, a shift of 0.5 takes it to 1.6.
    if (! p.alt)
        deltaBeats = RollSnapSteps { roll }.snapBeatToGrid (deltaBeats);

    // Rows are counted between the key under the press and the key under the pointer, so the group
    // steps as soon as the pointer crosses a key edge, however short the movement.
    const int deltaRows = RollCoordinateSteps { roll }.yToPitch (p.y) - RollCoordinateSteps { roll }.yToPitch (roll.gesture->groupDragPressPos.y);

    roll.sequence->beginBatch();

    // Row and start are limited for each note separately, always from the recorded origin.
    // Intervals squeezed at the edge of the keyboard or at beat 0 come back when the drag turns
    // round.
    for (const auto& [id, origin] : roll.gesture->groupDragOrigins)
        roll.sequence->moveNote (id, juce::jlimit (0, 127, origin.first + deltaRows), std::max (0.0, origin.second + deltaBeats));

    roll.sequence->endBatch();

    if (roll.tuningState.tuneSnapOn && ! roll.noteSelection.selectedNoteIds.empty())
        RollNoteEditSteps { roll }.retuneNotes (roll.noteSelection.selectedNoteIds);

    std::vector<std::pair<int, double>> ranges;
    double minStart = 0.0;

    for (const auto& [id, origin] : roll.gesture->groupDragOrigins)
    {
        // The empty list marks the first pass, which takes its start as the minimum; this test
        // must therefore come before the entry is added.
        minStart = ranges.empty() ? origin.second : std::min (minStart, origin.second);
        ranges.emplace_back (id, origin.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);
    roll.syncNotesFromModel();

    // Each held note bends from the wheel it started with by the rows, and by what retuning for its
    // new row changed in the dragged note's own pitch at the point that sounds.
    for (const auto& held : roll.gesture->heldAuditionNotes)
    {
        // Held notes are recorded under the ids they had at the press. Once copies exist they are
        // the ones moving, so the id is translated to that of the copy.
        const auto& copies = roll.gesture->groupDragCopyIds;
        const auto copy = roll.gesture->groupDragCopied ? copies.find (held.noteId) : copies.end();
        const int dragged = copy != copies.end() ? copy->second : held.noteId;
        const NoteData* note = roll.gesture->groupDragOrigins.count (dragged) != 0 ? RollNoteQueries { roll }.findLocalNote (dragged) : nullptr;
        // This is the change in the note's pitch above its row since the audition began. If it was
        // 0.1 semitones and is now 0.3, 0.2 is turned into bend units and added to the starting
        // wheel. A note that isn't part of the drag adds nothing.
        const double retuned = note != nullptr ? RollAuditions::semitonesAboveRowAt (*note, held.fraction) - held.semitonesAboveRow : 0.0;
        const auto base = held.baseBend + std::lround (RollSnapSteps { roll }.getBendUnitsPerSemitone() * retuned);
        RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (held.channel, RollAuditions { roll }.previewBendFor (deltaRows, static_cast<int> (base))));
    }

    roll.setMouseCursor (roll.cursors->moveCursor);

    if (roll.noteSelection.selectedNoteIds.size() <= 1 && roll.processor != nullptr && roll.gesture->auditionNote >= 0)
        if (const NoteData* primary = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId))
            followMovedNote (*primary);

    RollMouseHandlers { roll }.autoScrollNearEdges (p.x, p.y);
    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::dragEndBadge (const juce::MouseEvent& e)
{
    if (e.getDistanceFromDragStart() <= kEndBadgeDragDistance)
        return;

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.gesture->endBadgePressNoteId);

    if (note == nullptr)
        return;

    // The snapshot comes after the distance and lookup checks, so a press that stays a click adds
    // no undo step, and before any edit, so the whole resize can be undone.
    roll.sequence->pushUndoSnapshot();
    roll.gesture->resizeActive = true;
    // The resize fills these two maps as it goes and treats existing entries as its own, so those
    // of an earlier gesture must be gone before it starts.
    roll.gesture->resizeGroupEndPoints.clear();
    roll.gesture->resizeGroupEndPitches.clear();
    setDragMode (kDragNoteResize);
    roll.gesture->resizeFromLeft = false;
    roll.gesture->resizeNoteId = note->id;
    roll.gesture->resizeGroup.clear();

    // The whole selection is resized only when the grabbed note belongs to it and it holds more
    // than one note. The lengths stored here are the base for every later event.
    if (roll.noteSelection.selectedNoteIds.size() > 1 && roll.noteSelection.selectedNoteIds.count (note->id) != 0)
    {
        for (const auto& other : roll.localNotes)
            if (roll.noteSelection.selectedNoteIds.count (other.id) != 0)
                roll.gesture->resizeGroup[other.id] = other.lengthBeats;
    }
    else
    {
        roll.gesture->resizeGroup[note->id] = note->lengthBeats;
    }

    roll.gesture->endBadgePressNoteId = -1;
}

void RollMouseHandlers::dragResize (const DragPoint& p)
{
    const double beat = RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), p.alt);

    if (roll.gesture->resizeFromLeft)
    {
        const auto start = roll.gesture->resizeGroupStarts.find (roll.gesture->resizeNoteId);
        const auto length = roll.gesture->resizeGroup.find (roll.gesture->resizeNoteId);
        const double s0 = start != roll.gesture->resizeGroupStarts.end() ? start->second : 0.0;
        const double l0 = length != roll.gesture->resizeGroup.end() ? length->second : kShortestSnappedLength;
        // The new start of the grabbed note is held between beat 0 and 1/64 before its end. For a
        // note at 2 with length 1 the shift therefore lies between -2 and 0.984375, and it is
        // applied to the whole group.
        const double delta = std::max (0.0, std::min (beat, l0 + s0 - kMinNoteLength)) - s0;

        roll.sequence->beginBatch();

        for (const auto& [id, noteStart] : roll.gesture->resizeGroupStarts)
        {
            const auto noteLength = roll.gesture->resizeGroup.find (id);

            if (noteLength == roll.gesture->resizeGroup.end())
                continue;

            const double newStart = std::max (0.0, delta + noteStart);
            // The length is the old end minus the new start, so the right end stays put: start 2
            // and length 1 shifted by 0.5 give 2.5 and 0.5. A shorter note in the group stops at
            // the minimum length once its start has passed its old end.
            roll.sequence->setNoteTiming (id, newStart, std::max (kMinNoteLength, noteLength->second + noteStart - newStart));
        }

        roll.sequence->endBatch();
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }

    const NoteData* grabbed = RollNoteQueries { roll }.findLocalNote (roll.gesture->resizeNoteId);

    if (grabbed == nullptr)
        return;

    const double start = grabbed->startBeat;
    double lengthNow = beat - start;

    if (! p.alt)
        lengthNow = RollSnapSteps { roll }.snapBeat (start + lengthNow, false) - start;

    const auto pressLength = roll.gesture->resizeGroup.find (roll.gesture->resizeNoteId);
    // The change is measured against the length at the press and shared by all resized notes. If
    // the grabbed note goes from 1 to 1.5 beats, one of 2 beats becomes 2.5.
    const double delta = std::max (kMinNoteLength, lengthNow)
                         - (pressLength != roll.gesture->resizeGroup.end() ? pressLength->second : grabbed->lengthBeats);

    // End pitches are read once, before the first length change, at the place where each note
    // ended at the press. They preserve the intervals between the curve ends for the rest of the
    // drag.
    if (roll.gesture->resizeGroupEndPitches.empty())
        for (const auto& [id, length] : roll.gesture->resizeGroup)
            if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (id); note != nullptr && ! note->pitchPoints.empty())
                roll.gesture->resizeGroupEndPitches[id] = note->pitchAtBeat (length + note->startBeat);

    roll.sequence->beginBatch();

    for (const auto& [id, length] : roll.gesture->resizeGroup)
        roll.sequence->setNoteLength (id, std::max (kMinNoteLength, delta + length));

    roll.sequence->endBatch();
    roll.syncNotesFromModel();

    // The note is looked up again because the sync may have replaced the local notes, and the
    // length has changed since the first lookup.
    grabbed = RollNoteQueries { roll }.findLocalNote (roll.gesture->resizeNoteId);

    if (grabbed != nullptr && ! grabbed->pitchPoints.empty())
    {
        // The end of the curve follows the mouse pitch, and the other resized notes keep their
        // interval to the grabbed one.
        const bool snapPitch = ! p.ctrl && roll.gridState.pitchSnap;
        // The bend is measured from the middle of the note's row, which is why half a key height
        // is added, and is relative to its exact pitch.
        double target = RollCoordinateSteps { roll }.pixelsToSemitones (p.y - (RollCoordinateSteps { roll }.fractionalPitchToY (grabbed->exactPitch()) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f));

        if (snapPitch)
            target = RollCoordinateSteps { roll }.snapPitchOffsetToDivision (grabbed->exactPitch(), target);

        const auto grabbedEnd = roll.gesture->resizeGroupEndPitches.find (roll.gesture->resizeNoteId);
        const double grabbedEndPitch = grabbedEnd != roll.gesture->resizeGroupEndPitches.end() ? grabbedEnd->second : 0.0;
        bool clamped = false;

        roll.sequence->beginBatch();

        for (const auto& entry : roll.gesture->resizeGroup)
        {
            const int id = entry.first;
            const NoteData* note = RollNoteQueries { roll }.findLocalNote (id);

            if (note == nullptr || note->pitchPoints.empty())
                continue;

            double value = target;

            if (id != roll.gesture->resizeNoteId)
            {
                const auto end = roll.gesture->resizeGroupEndPitches.find (id);
                // With the grabbed end at 1 and this one at 3 when captured, a target of 2 gives 2
                // - 1 + 3 = 4, two semitones above as before.
                value = target - grabbedEndPitch + (end != roll.gesture->resizeGroupEndPitches.end() ? end->second : 0.0);

                if (snapPitch)
                    value = RollCoordinateSteps { roll }.snapPitchOffsetToDivision (note->exactPitch(), value);
            }

            // The limit depends on the note's row, so that row plus bend stays within 0 to 127:
            // row 120 allows -120 to 7.
            value = juce::jlimit (static_cast<double> (-note->noteNumber), static_cast<double> (127 - note->noteNumber), value);
            // The call stands first in the condition so that it runs for every note; the other way
            // round it would be skipped once one note had been clamped.
            clamped = limitToBendRange (value) || clamped;

            const auto& points = note->pitchPoints;
            const int count = static_cast<int> (points.size());
            // A point may be put at the end only if its left neighbour is earlier than 0.999 or it
            // has none. Otherwise two points would crowd together at the end of the note.
            const auto isFree = [&points] (int i) { return i == 0 || points[(size_t) (i - 1)].time < kFreePointTime; };
            const auto recorded = roll.gesture->resizeGroupEndPoints.find (id);

            if (recorded != roll.gesture->resizeGroupEndPoints.end())
            {
                // The end point chosen by an earlier event is used again, so the drag holds on to
                // one point. The index is checked against the current curve before use.
                const int index = recorded->second;

                if (index >= 0 && index < count && isFree (index))
                    roll.sequence->movePitchPointBetweenNeighbours (id, index, 1.0, value);
            }
            else if (std::abs (points.back().time - 1.0) <= kLastPointReach)
            {
                const int index = count - 1;

                if (isFree (index))
                {
                    // An end point that was already there is adopted: its index is recorded and
                    // its origin cleared only this once, as later events take the branch above.
                    roll.gesture->resizeGroupEndPoints[id] = index;
                    roll.sequence->clearPitchPointOrigin (id, index);
                    roll.sequence->movePitchPointBetweenNeighbours (id, index, 1.0, value);
                }
            }
            else
            {
                // A curve that stops short of the end gets a new point there. Recording its index
                // keeps the next event from inserting another.
                roll.gesture->resizeGroupEndPoints[id] = roll.sequence->insertPitchPoint (id, 1.0, value);
            }
        }

        roll.sequence->endBatch();
        showBendRangeHint (clamped);
        roll.syncNotesFromModel();
    }

    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::dragNoteTransformBox (const DragPoint& p)
{
    // The box holds its edges and notes as they were before the drag. Each event scales from those
    // values, never from the result of the last one.
    const auto& box = roll.gesture->noteBox;
    const int h = box.handle;
    const double beat = RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), p.ctrl);
    const double pitch = 127.0 - RollCoordinateSteps { roll }.yToRow (p.y);

    const double oldWidth = box.endBeat - box.startBeat;
    const double oldHeight = box.highPitch - box.lowPitch;
    const bool keepsPitches = oldHeight <= kFlatBoxHeight;

    double start = box.startBeat, end = box.endBeat, low = box.lowPitch, high = box.highPitch;

    // The handle numbers run clockwise from the top left corner: 0, 6 and 7 move the left edge, 2,
    // 3 and 4 the right, 0 to 2 the top and 4 to 6 the bottom. A corner belongs to two of these
    // groups.
    if (h == 0 || h == 6 || h == 7)
        start = std::min (beat, box.endBeat - kMinNoteLength);

    if (h == 2 || h == 3 || h == 4)
        end = std::max (beat, start + kMinNoteLength);

    double factor = 1.0;

    if (! keepsPitches)
    {
        // The top stays at least a semitone above the bottom, and the bottom below the top, so the
        // box can't be turned over.
        if (h == 0 || h == 1 || h == 2)
            high = std::max (pitch, low + 1.0);

        if (h == 4 || h == 5 || h == 6)
            low = std::min (pitch, high - 1.0);

        factor = std::max (1.0, high - low) / oldHeight;
    }

    const double newHeight = std::max (1.0, high - low);
    // The edge itself may come within 1/64 beat of the other, but the notes are never laid out
    // over less than a quarter beat.
    const double newWidth = std::max (kMinBoxWidth, end - start);

    roll.sequence->beginBatch();

    for (const auto& [id, note] : box.notes)
    {
        // A note keeps its relative place in the box. When a box from 4 to 8 is stretched to 10, a
        // note at 6 with length 1 is halfway in and lands at 0.5 * 6 + 4 = 7, with length 1.5.
        const double relative = oldWidth > kFactorEpsilon ? (note.start - box.startBeat) / oldWidth : 0.0;
        const double newStart = std::max (0.0, relative * newWidth + start);
        const double newLength = std::max (kMinNoteLength, newWidth / std::max (kFactorEpsilon, oldWidth) * note.length);
        int row = note.noteNumber;

        if (! keepsPitches)
        {
            // Rows scale in the same way and are then rounded. In a box from 60 to 64 raised to
            // 68, row 62 is halfway up and becomes 64.
            const double place = oldHeight > kFactorEpsilon ? (note.noteNumber - box.lowPitch) / oldHeight : 0.5;
            row = clampRow (place * newHeight + low);
        }

        roll.sequence->moveNote (id, row, newStart);
        roll.sequence->setNoteLengthOnly (id, newLength);

        if (std::abs (factor - 1.0) > kFactorEpsilon && ! note.points.empty())
        {
            // Working on a copy leaves the recorded curve as it was; scaling that one in place
            // would compound the factor with each event. The handles' vertical parts scale with
            // the values so the curve keeps its shape.
            auto points = note.points;

            for (auto& point : points)
            {
                point.value *= factor;
                point.handleInY *= factor;
                point.handleOutY *= factor;
            }

            roll.sequence->setPitchPoints (id, points);
        }
    }

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::dragGhostPaint (const DragPoint& p)
{
    const int id = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, true);

    // Each note is set at most once in a stroke, so passing over it again changes nothing.
    if (id < 0 || roll.gesture->ghostVisited.count (id) != 0)
        return;

    // The first note the stroke touches decides whether the stroke ghosts or unghosts.
    if (! roll.gesture->ghostTargetDecided)
    {
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (id);
        // The stroke takes the opposite of the first note's state and gives it to every note it
        // touches, whatever their own state was.
        roll.gesture->ghostTargetState = note == nullptr || ! note->ghosted;
        roll.gesture->ghostTargetDecided = true;
    }

    roll.sequence->setNoteGhosted (id, roll.gesture->ghostTargetState);
    roll.gesture->ghostVisited.insert (id);
    roll.syncNotesFromModel();
    roll.repaint();
}

void RollMouseHandlers::dragEraseStroke (const DragPoint& p)
{
    roll.setMouseCursor (roll.cursors->eraseCursor);
    const int id = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, true, false);

    if (id < 0)
        return;

    // The snapshot waits for the first note hit and is taken before its removal. The whole stroke
    // is one undo step, and a stroke over empty space adds none.
    if (! roll.gesture->erasePushedUndo)
    {
        roll.sequence->pushUndoSnapshot();
        roll.gesture->erasePushedUndo = true;
    }

    roll.sequence->removeNote (id);

    // A removed note must not stay behind as primary or in the selection, since other drags look
    // notes up by these ids. Selected points and segments are dropped altogether, including those
    // of other notes.
    if (id == roll.noteSelection.primaryNoteId)
        roll.noteSelection.primaryNoteId = -1;

    roll.noteSelection.selectedNoteIds.erase (id);
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    roll.syncNotesFromModel();
    roll.repaint();
}
