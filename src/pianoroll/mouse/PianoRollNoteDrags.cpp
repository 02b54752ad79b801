// Mouse handling: the drags of whole notes: the note just drawn, the move of one or several notes
// (with the Alt copy and the fine-pitch Ctrl move), the group drag, the resize from either end with
// its end bend, the transform box around notes, ghost painting and the erase stroke. The press
// pushed the gesture's undo snapshot; a drag pushes one only where a press that edited nothing
// becomes an edit (the end-badge resize, the erase stroke).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kAuditionVelocity = 80;
constexpr double kMinNoteLength = 1.0 / 64.0;
constexpr double kMinDrawnLength = 1.0 / 32.0;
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
void PianoRollEditor::dragPencilNote (const DragPoint& p)
{
    if (p.shift)
    {
        const double beat = snapBeat (xToBeat (p.x), p.alt);
        const auto notes = sequence->getNotes();
        const auto it = std::find_if (notes.begin(), notes.end(), [this] (const NoteData& n) { return n.id == gesture->pencilNoteId; });

        if (it != notes.end())
        {
            const double length = p.alt ? std::max (kMinDrawnLength, beat - it->startBeat)
                                        : std::max (kMinDrawnLength,
                                                    snapBeatToGrid (std::max (snapBeatToGrid (kShortestSnappedLength),
                                                                              beat - it->startBeat)));
            sequence->setNoteLength (gesture->pencilNoteId, length);
            gesture->pencilLengthChanged = true;
        }

        syncNotesFromModel();
        autoScrollNearEdges (p.x, p.y);
        repaint();
        return;
    }

    const bool division = usesPitchDivision();
    const double pitch = division ? snapPitchToDivision (yToFractionalPitch (p.y))
                                  : static_cast<double> (snapPitchToScale (yToPitch (p.y)));
    const int row = clampRow (pitch);
    const double beat = std::max (0.0, snapBeat (xToBeat (p.x), p.alt));

    sequence->moveNote (gesture->pencilNoteId, row, beat);

    if (division)
        sequence->setNoteMicroPitch (gesture->pencilNoteId, pitch - row);

    if (processor != nullptr)
    {
        const auto wheel = juce::MidiMessage::pitchWheel (kPreviewChannel, previewBendFor (pitch - row));

        if (row != gesture->auditionNote)
        {
            if (gesture->auditionNote >= 0)
                queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, gesture->auditionNote, (juce::uint8) 0));

            gesture->auditionNote = row;
            queuePreview (wheel);
            previewExpressionDefaultsOnChannel16();
            queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, row, kAuditionVelocity));
        }
        else if (division)
        {
            queuePreview (wheel);
        }
    }

    syncNotesFromModel();
    autoScrollNearEdges (p.x, p.y);
    repaint();
}

//==================================================================================================
void PianoRollEditor::dragNoteMove (const DragPoint& p)
{
    const float dx = p.x - gesture->noteMovePressPos.x;
    const float dy = p.y - gesture->noteMovePressPos.y;

    if (gesture->pendingClickTarget >= 0 && (std::abs (dx) > kClickSlop || std::abs (dy) > kClickSlop))
        gesture->pendingClickTarget = -1;

    if (gesture->noteClickPending && (std::abs (dx) > kNoteClickSlop || std::abs (dy) > kNoteClickSlop))
        gesture->noteClickPending = false;

    if (gesture->altDuplicatePending && ! gesture->altDuplicateActive)
    {
        if (std::hypot (dx, dy) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        gesture->altDuplicateIds.clear();
        std::set<int> copies;

        for (const auto& note : localNotes)
        {
            if (! isNoteSelected (note.id))
                continue;

            const int copy = sequence->addNote (note);
            gesture->altDuplicateIds[note.id] = copy;
            copies.insert (copy);

            if (note.id == gesture->pressedNoteId)
            {
                gesture->noteMovePrimary = copy;
                primaryNoteId = copy;
            }
        }

        selectedNoteIds = copies;
        gesture->altDuplicateActive = true;
        gesture->altDuplicatePending = false;
        gesture->pendingPitchPointPress = false;
    }

    const double rawDeltaBeats = dx / getPixelsPerBeat();
    const double deltaRows = -(dy / getKeyHeight());
    const bool severalSelected = selectedNoteIds.size() >= 2;

    int rowShift = 0;
    double fine = 0.0;

    if (p.ctrl)
    {
        rowShift = static_cast<int> (std::floor (deltaRows + 0.5));
        fine = deltaRows - rowShift;
    }
    else
    {
        rowShift = static_cast<int> (std::lround (deltaRows));

        // Letting go of Ctrl takes back the fine offset the curves were given.
        if (std::abs (gesture->fineOffsetApplied) > kFineOffsetEpsilon)
        {
            const std::set<int> undone = severalSelected ? selectedNoteIds : std::set<int> { gesture->noteMovePrimary };

            for (const int id : undone)
                sequence->offsetPitchCurve (id, -gesture->fineOffsetApplied);

            gesture->fineOffsetApplied = 0.0;
        }
    }

    const bool divisionMove = usesPitchDivision() && ! p.ctrl;

    // Places a note at its new start and at the pitch the drag gives its pitch at the press.
    const auto place = [&] (int id, int noteAtPress, double microAtPress, double start)
    {
        if (divisionMove)
        {
            const double pitch = snapPitchToDivision (noteAtPress + microAtPress + deltaRows);
            const int row = clampRow (pitch);
            sequence->moveNote (id, row, start);
            sequence->setNoteMicroPitch (id, pitch - row);
            return row;
        }

        const int row = snapPitchToScale (juce::jlimit (0, 127, rowShift + noteAtPress));
        sequence->moveNote (id, row, start);
        return row;
    };

    const double deltaBeats = p.alt ? rawDeltaBeats
                                    : snapBeat (gesture->noteMovePrimaryStart + rawDeltaBeats, false) - gesture->noteMovePrimaryStart;

    if (gesture->altDuplicateActive && ! gesture->altDuplicateIds.empty())
    {
        for (const auto& [source, copy] : gesture->altDuplicateIds)
        {
            const auto origin = gesture->altDuplicateOrigins.find (source);

            if (origin == gesture->altDuplicateOrigins.end())
                continue;

            const auto micro = gesture->altDuplicateMicroOrigins.find (source);
            place (copy, origin->second.first, micro != gesture->altDuplicateMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));
        }

        syncNotesFromModel();
        autoScrollNearEdges (p.x, p.y);
        repaint();
        return;
    }

    const double fineNow = fine - gesture->fineOffsetApplied;
    const bool applyFine = p.ctrl && std::abs (fineNow) > kFineOffsetEpsilon;

    if (! severalSelected || gesture->noteMoveOrigins.empty())
    {
        const double start = std::max (0.0, deltaBeats + gesture->noteMovePrimaryStart);
        const int row = place (gesture->noteMovePrimary, gesture->noteMovePrimaryNote, gesture->noteMovePrimaryMicro, start);

        if (applyFine)
            sequence->offsetPitchCurve (gesture->noteMovePrimary, fineNow);

        if (tuneSnapOn)
            retuneNote (gesture->noteMovePrimary);

        if (! severalSelected && processor != nullptr && gesture->auditionNote >= 0)
            followAudition (soundingPitch (row, sequence->findNote (gesture->noteMovePrimary)));
    }
    else
    {
        sequence->beginBatch();

        for (const int id : selectedNoteIds)
        {
            const auto origin = gesture->noteMoveOrigins.find (id);

            if (origin == gesture->noteMoveOrigins.end())
                continue;

            const auto micro = gesture->noteMoveMicroOrigins.find (id);
            place (id, origin->second.first, micro != gesture->noteMoveMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));

            if (applyFine)
                sequence->offsetPitchCurve (id, fineNow);
        }

        sequence->endBatch();

        if (tuneSnapOn)
            retuneNotes (selectedNoteIds);
    }

    if (p.ctrl)
        gesture->fineOffsetApplied = fine;

    // Lane points under the moved notes follow them while the expression panel is locked.
    std::vector<std::pair<int, double>> ranges;
    double minStart = gesture->noteMovePrimaryStart;

    if (! severalSelected || gesture->noteMoveOrigins.empty())
    {
        ranges.emplace_back (gesture->noteMovePrimary, gesture->noteMovePrimaryStart);
    }
    else
    {
        minStart = gesture->noteMoveOrigins.begin()->second.second;

        for (const int id : selectedNoteIds)
            if (const auto origin = gesture->noteMoveOrigins.find (id); origin != gesture->noteMoveOrigins.end())
                ranges.emplace_back (id, origin->second.second);

        for (const auto& entry : gesture->noteMoveOrigins)
            minStart = std::min (minStart, entry.second.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);

    syncNotesFromModel();
    autoScrollKeepingAnchor (p.x, p.y, gesture->noteMovePressPos);
    repaint();
}

void PianoRollEditor::followLanePoints (double deltaBeats, const std::vector<std::pair<int, double>>& ranges,
                                        double minStart)
{
    if (! gesture->laneLock || expressionLaneId < 0)
        return;

    if (gesture->lanePointsCaptured.empty() && std::abs (deltaBeats) > kLaneShiftEpsilon)
    {
        std::set<int> taken;

        for (const auto& [id, start] : ranges)
        {
            const NoteData* note = findLocalNote (id);
            const double length = note != nullptr ? note->lengthBeats : 1.0;

            for (const auto& ref : sequence->findCCLanePointsInRange (expressionLaneId, start, start + length))
                if (taken.insert (ref.pointIndex).second)
                    gesture->lanePointsCaptured.push_back (ref);
        }
    }

    if (gesture->lanePointsCaptured.empty())
        return;

    const double shift = std::max (deltaBeats, -minStart);
    sequence->commitCCLanePointDrag (expressionLaneId, gesture->lanePointsCaptured, gesture->laneShiftApplied, shift);
    gesture->laneShiftApplied = shift;
    refreshLocalCCLanes();
}

//==================================================================================================
void PianoRollEditor::dragGroup (const DragPoint& p)
{
    if (gesture->groupDragDuplicate && ! gesture->groupDragCopied)
    {
        if (gesture->groupDragPressPos.getDistanceFrom ({ p.x, p.y }) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        gesture->groupDragCopyIds.clear();
        std::map<int, std::pair<int, double>> copyOrigins;
        std::set<int> copies;

        for (const auto& note : localNotes)
        {
            if (! isNoteSelected (note.id))
                continue;

            const int copy = sequence->addNote (note);
            gesture->groupDragCopyIds[note.id] = copy;
            copies.insert (copy);

            const auto origin = gesture->groupDragOrigins.find (note.id);
            copyOrigins[copy] = origin != gesture->groupDragOrigins.end() ? origin->second
                                                                 : std::make_pair (note.noteNumber, note.startBeat);
        }

        gesture->groupDragOrigins = copyOrigins;
        selectedNoteIds = copies;

        if (! copies.empty())
            primaryNoteId = *copies.begin();

        gesture->groupDragCopied = true;
        gesture->groupDragDuplicate = false;
        syncNotesFromModel();
    }

    double deltaBeats = xToBeat (p.x) - xToBeat (gesture->groupDragPressPos.x);

    if (! p.alt)
        deltaBeats = snapBeatToGrid (deltaBeats);

    const int deltaRows = yToPitch (p.y) - yToPitch (gesture->groupDragPressPos.y);

    sequence->beginBatch();

    for (const auto& [id, origin] : gesture->groupDragOrigins)
        sequence->moveNote (id, juce::jlimit (0, 127, origin.first + deltaRows), std::max (0.0, origin.second + deltaBeats));

    sequence->endBatch();

    if (tuneSnapOn && ! selectedNoteIds.empty())
        retuneNotes (selectedNoteIds);

    std::vector<std::pair<int, double>> ranges;
    double minStart = 0.0;

    for (const auto& [id, origin] : gesture->groupDragOrigins)
    {
        minStart = ranges.empty() ? origin.second : std::min (minStart, origin.second);
        ranges.emplace_back (id, origin.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);
    syncNotesFromModel();

    for (const auto& held : gesture->heldAuditionNotes)
    {
        queuePreview (juce::MidiMessage::pitchWheel (held.channel, previewBendFor (deltaRows, held.baseBend)));
    }

    setMouseCursor (cursors->moveCursor);

    if (selectedNoteIds.size() <= 1 && processor != nullptr && gesture->auditionNote >= 0)
        if (const NoteData* primary = findLocalNote (primaryNoteId))
            followAudition (soundingPitch (primary->noteNumber, primary));

    autoScrollNearEdges (p.x, p.y);
    repaint();
}

//==================================================================================================
void PianoRollEditor::dragEndBadge (const juce::MouseEvent& e)
{
    if (e.getDistanceFromDragStart() <= kEndBadgeDragDistance)
        return;

    const NoteData* note = findLocalNote (gesture->endBadgePressNoteId);

    if (note == nullptr)
        return;

    sequence->pushUndoSnapshot();
    gesture->resizeActive = true;
    gesture->resizeGroupEndPoints.clear();
    gesture->resizeGroupEndPitches.clear();
    setDragMode (kDragNoteResize);
    gesture->resizeFromLeft = false;
    gesture->resizeNoteId = note->id;
    gesture->resizeGroup.clear();

    if (selectedNoteIds.size() > 1 && selectedNoteIds.count (note->id) != 0)
    {
        for (const auto& other : localNotes)
            if (selectedNoteIds.count (other.id) != 0)
                gesture->resizeGroup[other.id] = other.lengthBeats;
    }
    else
    {
        gesture->resizeGroup[note->id] = note->lengthBeats;
    }

    gesture->endBadgePressNoteId = -1;
}

void PianoRollEditor::dragResize (const DragPoint& p)
{
    const double beat = snapBeat (xToBeat (p.x), p.alt);

    if (gesture->resizeFromLeft)
    {
        const auto start = gesture->resizeGroupStarts.find (gesture->resizeNoteId);
        const auto length = gesture->resizeGroup.find (gesture->resizeNoteId);
        const double s0 = start != gesture->resizeGroupStarts.end() ? start->second : 0.0;
        const double l0 = length != gesture->resizeGroup.end() ? length->second : kShortestSnappedLength;
        const double delta = std::max (0.0, std::min (beat, l0 + s0 - kMinNoteLength)) - s0;

        sequence->beginBatch();

        for (const auto& [id, noteStart] : gesture->resizeGroupStarts)
        {
            const auto noteLength = gesture->resizeGroup.find (id);

            if (noteLength == gesture->resizeGroup.end())
                continue;

            const double newStart = std::max (0.0, delta + noteStart);
            sequence->setNoteTiming (id, newStart, std::max (kMinNoteLength, noteLength->second + noteStart - newStart));
        }

        sequence->endBatch();
        syncNotesFromModel();
        repaint();
        return;
    }

    const NoteData* grabbed = findLocalNote (gesture->resizeNoteId);

    if (grabbed == nullptr)
        return;

    const double start = grabbed->startBeat;
    double lengthNow = beat - start;

    if (! p.alt)
        lengthNow = snapBeat (start + lengthNow, false) - start;

    const auto pressLength = gesture->resizeGroup.find (gesture->resizeNoteId);
    const double delta = std::max (kMinNoteLength, lengthNow)
                         - (pressLength != gesture->resizeGroup.end() ? pressLength->second : grabbed->lengthBeats);

    if (gesture->resizeGroupEndPitches.empty())
        for (const auto& [id, length] : gesture->resizeGroup)
            if (const NoteData* note = findLocalNote (id); note != nullptr && ! note->pitchPoints.empty())
                gesture->resizeGroupEndPitches[id] = note->pitchAtBeat (length + note->startBeat);

    sequence->beginBatch();

    for (const auto& [id, length] : gesture->resizeGroup)
        sequence->setNoteLength (id, std::max (kMinNoteLength, delta + length));

    sequence->endBatch();
    syncNotesFromModel();

    grabbed = findLocalNote (gesture->resizeNoteId);

    if (grabbed != nullptr && ! grabbed->pitchPoints.empty())
    {
        // The end of the curve follows the mouse pitch, and the other resized notes keep their
        // interval to the grabbed one.
        const bool snapPitch = ! p.ctrl && pitchSnap;
        double target = pixelsToSemitones (p.y - (fractionalPitchToY (grabbed->exactPitch()) + getKeyHeight() / 2.0f));

        if (snapPitch)
            target = snapPitchOffsetToDivision (grabbed->exactPitch(), target);

        const auto grabbedEnd = gesture->resizeGroupEndPitches.find (gesture->resizeNoteId);
        const double grabbedEndPitch = grabbedEnd != gesture->resizeGroupEndPitches.end() ? grabbedEnd->second : 0.0;
        bool clamped = false;

        sequence->beginBatch();

        for (const auto& entry : gesture->resizeGroup)
        {
            const int id = entry.first;
            const NoteData* note = findLocalNote (id);

            if (note == nullptr || note->pitchPoints.empty())
                continue;

            double value = target;

            if (id != gesture->resizeNoteId)
            {
                const auto end = gesture->resizeGroupEndPitches.find (id);
                value = target - grabbedEndPitch + (end != gesture->resizeGroupEndPitches.end() ? end->second : 0.0);

                if (snapPitch)
                    value = snapPitchOffsetToDivision (note->exactPitch(), value);
            }

            value = juce::jlimit (static_cast<double> (-note->noteNumber), static_cast<double> (127 - note->noteNumber), value);
            clamped = limitToBendRange (value) || clamped;

            const auto& points = note->pitchPoints;
            const int count = static_cast<int> (points.size());
            const auto isFree = [&points] (int i) { return i == 0 || points[(size_t) (i - 1)].time < kFreePointTime; };
            const auto recorded = gesture->resizeGroupEndPoints.find (id);

            if (recorded != gesture->resizeGroupEndPoints.end())
            {
                const int index = recorded->second;

                if (index >= 0 && index < count && isFree (index))
                    sequence->movePitchPointBetweenNeighbours (id, index, 1.0, value);
            }
            else if (std::abs (points.back().time - 1.0) <= kLastPointReach)
            {
                const int index = count - 1;

                if (isFree (index))
                {
                    gesture->resizeGroupEndPoints[id] = index;
                    sequence->clearPitchPointOrigin (id, index);
                    sequence->movePitchPointBetweenNeighbours (id, index, 1.0, value);
                }
            }
            else
            {
                gesture->resizeGroupEndPoints[id] = sequence->insertPitchPoint (id, 1.0, value);
            }
        }

        sequence->endBatch();
        showBendRangeHint (clamped);
        syncNotesFromModel();
    }

    repaint();
}

//==================================================================================================
void PianoRollEditor::dragNoteTransformBox (const DragPoint& p)
{
    const auto& box = gesture->noteBox;
    const int h = box.handle;
    const double beat = snapBeat (xToBeat (p.x), p.ctrl);
    const double pitch = 127.0 - ((p.y - static_cast<float> (headerHeight)) / getKeyHeight() + scrollKey);

    const double oldWidth = box.endBeat - box.startBeat;
    const double oldHeight = box.highPitch - box.lowPitch;
    const bool keepsPitches = oldHeight <= kFlatBoxHeight;

    double start = box.startBeat, end = box.endBeat, low = box.lowPitch, high = box.highPitch;

    if (h == 0 || h == 6 || h == 7)
        start = std::min (beat, box.endBeat - kMinNoteLength);

    if (h == 2 || h == 3 || h == 4)
        end = std::max (beat, start + kMinNoteLength);

    double factor = 1.0;

    if (! keepsPitches)
    {
        if (h == 0 || h == 1 || h == 2)
            high = std::max (pitch, low + 1.0);

        if (h == 4 || h == 5 || h == 6)
            low = std::min (pitch, high - 1.0);

        factor = std::max (1.0, high - low) / oldHeight;
    }

    const double newHeight = std::max (1.0, high - low);
    const double newWidth = std::max (kMinBoxWidth, end - start);

    sequence->beginBatch();

    for (const auto& [id, note] : box.notes)
    {
        const double relative = oldWidth > kFactorEpsilon ? (note.start - box.startBeat) / oldWidth : 0.0;
        const double newStart = std::max (0.0, relative * newWidth + start);
        const double newLength = std::max (kMinNoteLength, newWidth / std::max (kFactorEpsilon, oldWidth) * note.length);
        int row = note.noteNumber;

        if (! keepsPitches)
        {
            const double place = oldHeight > kFactorEpsilon ? (note.noteNumber - box.lowPitch) / oldHeight : 0.5;
            row = clampRow (place * newHeight + low);
        }

        sequence->moveNote (id, row, newStart);
        sequence->setNoteLengthOnly (id, newLength);

        if (std::abs (factor - 1.0) > kFactorEpsilon && ! note.points.empty())
        {
            auto points = note.points;

            for (auto& point : points)
            {
                point.value *= factor;
                point.handleInY *= factor;
                point.handleOutY *= factor;
            }

            sequence->setPitchPoints (id, points);
        }
    }

    sequence->endBatch();
    syncNotesFromModel();
    repaint();
}

//==================================================================================================
void PianoRollEditor::dragGhostPaint (const DragPoint& p)
{
    const int id = hitTestNote (p.x, p.y, false, true);

    if (id < 0 || gesture->ghostVisited.count (id) != 0)
        return;

    // The first note the stroke touches decides whether the stroke ghosts or unghosts.
    if (! gesture->ghostTargetDecided)
    {
        const NoteData* note = findLocalNote (id);
        gesture->ghostTargetState = note == nullptr || ! note->ghosted;
        gesture->ghostTargetDecided = true;
    }

    sequence->setNoteGhosted (id, gesture->ghostTargetState);
    gesture->ghostVisited.insert (id);
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::dragEraseStroke (const DragPoint& p)
{
    setMouseCursor (cursors->eraseCursor);
    const int id = hitTestNote (p.x, p.y, true, false);

    if (id < 0)
        return;

    if (! gesture->erasePushedUndo)
    {
        sequence->pushUndoSnapshot();
        gesture->erasePushedUndo = true;
    }

    sequence->removeNote (id);

    if (id == primaryNoteId)
        primaryNoteId = -1;

    selectedNoteIds.erase (id);
    selectedPoints.clear();
    selectedSegments.clear();
    syncNotesFromModel();
    repaint();
}
