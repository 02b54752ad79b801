// Mouse handling: the drags of whole notes: the note just drawn, the move of one or several notes
// (with the Alt copy and the fine-pitch Ctrl move), the group drag, the resize from either end with
// its end bend, the transform box around notes, ghost painting and the erase stroke. The press
// pushed the gesture's undo snapshot; a drag pushes one only where a press that edited nothing
// becomes an edit (the end-badge resize, the erase stroke).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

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
        const auto it = std::find_if (notes.begin(), notes.end(), [this] (const NoteData& n) { return n.id == pencilNoteId; });

        if (it != notes.end())
        {
            const double length = p.alt ? std::max (kMinDrawnLength, beat - it->startBeat)
                                        : std::max (kMinDrawnLength,
                                                    snapBeatToGrid (std::max (snapBeatToGrid (kShortestSnappedLength),
                                                                              beat - it->startBeat)));
            sequence->setNoteLength (pencilNoteId, length);
            pencilLengthChanged = true;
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

    sequence->moveNote (pencilNoteId, row, beat);

    if (division)
        sequence->setNoteMicroPitch (pencilNoteId, pitch - row);

    if (processor != nullptr)
    {
        const auto wheel = juce::MidiMessage::pitchWheel (kPreviewChannel, previewBendFor (pitch - row));

        if (row != auditionNote)
        {
            if (auditionNote >= 0)
                queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, auditionNote, (juce::uint8) 0));

            auditionNote = row;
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
    const float dx = p.x - noteMovePressPos.x;
    const float dy = p.y - noteMovePressPos.y;

    if (pendingClickTarget >= 0 && (std::abs (dx) > kClickSlop || std::abs (dy) > kClickSlop))
        pendingClickTarget = -1;

    if (noteClickPending && (std::abs (dx) > kNoteClickSlop || std::abs (dy) > kNoteClickSlop))
        noteClickPending = false;

    if (altDuplicatePending && ! altDuplicateActive)
    {
        if (std::hypot (dx, dy) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        altDuplicateIds.clear();
        std::set<int> copies;

        for (const auto& note : localNotes)
        {
            if (! isNoteSelected (note.id))
                continue;

            const int copy = sequence->addNote (note);
            altDuplicateIds[note.id] = copy;
            copies.insert (copy);

            if (note.id == pressedNoteId)
            {
                noteMovePrimary = copy;
                primaryNoteId = copy;
            }
        }

        selectedNoteIds = copies;
        altDuplicateActive = true;
        altDuplicatePending = false;
        pendingPitchPointPress = false;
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
        if (std::abs (fineOffsetApplied) > kFineOffsetEpsilon)
        {
            const std::set<int> undone = severalSelected ? selectedNoteIds : std::set<int> { noteMovePrimary };

            for (const int id : undone)
                sequence->offsetPitchCurve (id, -fineOffsetApplied);

            fineOffsetApplied = 0.0;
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
                                    : snapBeat (noteMovePrimaryStart + rawDeltaBeats, false) - noteMovePrimaryStart;

    if (altDuplicateActive && ! altDuplicateIds.empty())
    {
        for (const auto& [source, copy] : altDuplicateIds)
        {
            const auto origin = altDuplicateOrigins.find (source);

            if (origin == altDuplicateOrigins.end())
                continue;

            const auto micro = altDuplicateMicroOrigins.find (source);
            place (copy, origin->second.first, micro != altDuplicateMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));
        }

        syncNotesFromModel();
        autoScrollNearEdges (p.x, p.y);
        repaint();
        return;
    }

    const double fineNow = fine - fineOffsetApplied;
    const bool applyFine = p.ctrl && std::abs (fineNow) > kFineOffsetEpsilon;

    if (! severalSelected || noteMoveOrigins.empty())
    {
        const double start = std::max (0.0, deltaBeats + noteMovePrimaryStart);
        const int row = place (noteMovePrimary, noteMovePrimaryNote, noteMovePrimaryMicro, start);

        if (applyFine)
            sequence->offsetPitchCurve (noteMovePrimary, fineNow);

        if (tuneSnapOn)
            retuneNote (noteMovePrimary);

        if (! severalSelected && processor != nullptr && auditionNote >= 0)
            followAudition (soundingPitch (row, sequence->findNote (noteMovePrimary)));
    }
    else
    {
        sequence->beginBatch();

        for (const int id : selectedNoteIds)
        {
            const auto origin = noteMoveOrigins.find (id);

            if (origin == noteMoveOrigins.end())
                continue;

            const auto micro = noteMoveMicroOrigins.find (id);
            place (id, origin->second.first, micro != noteMoveMicroOrigins.end() ? micro->second : 0.0,
                   std::max (0.0, deltaBeats + origin->second.second));

            if (applyFine)
                sequence->offsetPitchCurve (id, fineNow);
        }

        sequence->endBatch();

        if (tuneSnapOn)
            retuneNotes (selectedNoteIds);
    }

    if (p.ctrl)
        fineOffsetApplied = fine;

    // Lane points under the moved notes follow them while the expression panel is locked.
    std::vector<std::pair<int, double>> ranges;
    double minStart = noteMovePrimaryStart;

    if (! severalSelected || noteMoveOrigins.empty())
    {
        ranges.emplace_back (noteMovePrimary, noteMovePrimaryStart);
    }
    else
    {
        minStart = noteMoveOrigins.begin()->second.second;

        for (const int id : selectedNoteIds)
            if (const auto origin = noteMoveOrigins.find (id); origin != noteMoveOrigins.end())
                ranges.emplace_back (id, origin->second.second);

        for (const auto& entry : noteMoveOrigins)
            minStart = std::min (minStart, entry.second.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);

    syncNotesFromModel();
    autoScrollKeepingAnchor (p.x, p.y, noteMovePressPos);
    repaint();
}

void PianoRollEditor::followLanePoints (double deltaBeats, const std::vector<std::pair<int, double>>& ranges,
                                        double minStart)
{
    if (! laneLock || expressionLaneId < 0)
        return;

    if (lanePointsCaptured.empty() && std::abs (deltaBeats) > kLaneShiftEpsilon)
    {
        std::set<int> taken;

        for (const auto& [id, start] : ranges)
        {
            const NoteData* note = findLocalNote (id);
            const double length = note != nullptr ? note->lengthBeats : 1.0;

            for (const auto& ref : sequence->findCCLanePointsInRange (expressionLaneId, start, start + length))
                if (taken.insert (ref.pointIndex).second)
                    lanePointsCaptured.push_back (ref);
        }
    }

    if (lanePointsCaptured.empty())
        return;

    const double shift = std::max (deltaBeats, -minStart);
    sequence->commitCCLanePointDrag (expressionLaneId, lanePointsCaptured, laneShiftApplied, shift);
    laneShiftApplied = shift;
    refreshLocalCCLanes();
}

//==================================================================================================
void PianoRollEditor::dragGroup (const DragPoint& p)
{
    if (groupDragDuplicate && ! groupDragCopied)
    {
        if (groupDragPressPos.getDistanceFrom ({ p.x, p.y }) < kCopyDistance)
            return;

        // The press took the gesture's undo snapshot: the copies and their move undo as one step.
        groupDragCopyIds.clear();
        std::map<int, std::pair<int, double>> copyOrigins;
        std::set<int> copies;

        for (const auto& note : localNotes)
        {
            if (! isNoteSelected (note.id))
                continue;

            const int copy = sequence->addNote (note);
            groupDragCopyIds[note.id] = copy;
            copies.insert (copy);

            const auto origin = groupDragOrigins.find (note.id);
            copyOrigins[copy] = origin != groupDragOrigins.end() ? origin->second
                                                                 : std::make_pair (note.noteNumber, note.startBeat);
        }

        groupDragOrigins = copyOrigins;
        selectedNoteIds = copies;

        if (! copies.empty())
            primaryNoteId = *copies.begin();

        groupDragCopied = true;
        groupDragDuplicate = false;
        syncNotesFromModel();
    }

    double deltaBeats = xToBeat (p.x) - xToBeat (groupDragPressPos.x);

    if (! p.alt)
        deltaBeats = snapBeatToGrid (deltaBeats);

    const int deltaRows = yToPitch (p.y) - yToPitch (groupDragPressPos.y);

    sequence->beginBatch();

    for (const auto& [id, origin] : groupDragOrigins)
        sequence->moveNote (id, juce::jlimit (0, 127, origin.first + deltaRows), std::max (0.0, origin.second + deltaBeats));

    sequence->endBatch();

    if (tuneSnapOn && ! selectedNoteIds.empty())
        retuneNotes (selectedNoteIds);

    std::vector<std::pair<int, double>> ranges;
    double minStart = 0.0;

    for (const auto& [id, origin] : groupDragOrigins)
    {
        minStart = ranges.empty() ? origin.second : std::min (minStart, origin.second);
        ranges.emplace_back (id, origin.second);
    }

    followLanePoints (deltaBeats, ranges, minStart);
    syncNotesFromModel();

    for (const auto& held : heldAuditionNotes)
    {
        queuePreview (juce::MidiMessage::pitchWheel (held.channel, previewBendFor (deltaRows, held.baseBend)));
    }

    setMouseCursor (moveCursor);

    if (selectedNoteIds.size() <= 1 && processor != nullptr && auditionNote >= 0)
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

    const NoteData* note = findLocalNote (endBadgePressNoteId);

    if (note == nullptr)
        return;

    sequence->pushUndoSnapshot();
    resizeActive = true;
    resizeGroupEndPoints.clear();
    resizeGroupEndPitches.clear();
    setDragMode (kDragNoteResize);
    resizeFromLeft = false;
    resizeNoteId = note->id;
    resizeGroup.clear();

    if (selectedNoteIds.size() > 1 && selectedNoteIds.count (note->id) != 0)
    {
        for (const auto& other : localNotes)
            if (selectedNoteIds.count (other.id) != 0)
                resizeGroup[other.id] = other.lengthBeats;
    }
    else
    {
        resizeGroup[note->id] = note->lengthBeats;
    }

    endBadgePressNoteId = -1;
}

void PianoRollEditor::dragResize (const DragPoint& p)
{
    const double beat = snapBeat (xToBeat (p.x), p.alt);

    if (resizeFromLeft)
    {
        const auto start = resizeGroupStarts.find (resizeNoteId);
        const auto length = resizeGroup.find (resizeNoteId);
        const double s0 = start != resizeGroupStarts.end() ? start->second : 0.0;
        const double l0 = length != resizeGroup.end() ? length->second : kShortestSnappedLength;
        const double delta = std::max (0.0, std::min (beat, l0 + s0 - kMinNoteLength)) - s0;

        sequence->beginBatch();

        for (const auto& [id, noteStart] : resizeGroupStarts)
        {
            const auto noteLength = resizeGroup.find (id);

            if (noteLength == resizeGroup.end())
                continue;

            const double newStart = std::max (0.0, delta + noteStart);
            sequence->setNoteTiming (id, newStart, std::max (kMinNoteLength, noteLength->second + noteStart - newStart));
        }

        sequence->endBatch();
        syncNotesFromModel();
        repaint();
        return;
    }

    const NoteData* grabbed = findLocalNote (resizeNoteId);

    if (grabbed == nullptr)
        return;

    const double start = grabbed->startBeat;
    double lengthNow = beat - start;

    if (! p.alt)
        lengthNow = snapBeat (start + lengthNow, false) - start;

    const auto pressLength = resizeGroup.find (resizeNoteId);
    const double delta = std::max (kMinNoteLength, lengthNow)
                         - (pressLength != resizeGroup.end() ? pressLength->second : grabbed->lengthBeats);

    if (resizeGroupEndPitches.empty())
        for (const auto& [id, length] : resizeGroup)
            if (const NoteData* note = findLocalNote (id); note != nullptr && ! note->pitchPoints.empty())
                resizeGroupEndPitches[id] = note->pitchAtBeat (length + note->startBeat);

    sequence->beginBatch();

    for (const auto& [id, length] : resizeGroup)
        sequence->setNoteLength (id, std::max (kMinNoteLength, delta + length));

    sequence->endBatch();
    syncNotesFromModel();

    grabbed = findLocalNote (resizeNoteId);

    if (grabbed != nullptr && ! grabbed->pitchPoints.empty())
    {
        // The end of the curve follows the mouse pitch, and the other resized notes keep their
        // interval to the grabbed one.
        const bool snapPitch = ! p.ctrl && pitchSnap;
        double target = pixelsToSemitones (p.y - (fractionalPitchToY (grabbed->exactPitch()) + getKeyHeight() / 2.0f));

        if (snapPitch)
            target = snapPitchOffsetToDivision (grabbed->exactPitch(), target);

        const auto grabbedEnd = resizeGroupEndPitches.find (resizeNoteId);
        const double grabbedEndPitch = grabbedEnd != resizeGroupEndPitches.end() ? grabbedEnd->second : 0.0;
        bool clamped = false;

        sequence->beginBatch();

        for (const auto& entry : resizeGroup)
        {
            const int id = entry.first;
            const NoteData* note = findLocalNote (id);

            if (note == nullptr || note->pitchPoints.empty())
                continue;

            double value = target;

            if (id != resizeNoteId)
            {
                const auto end = resizeGroupEndPitches.find (id);
                value = target - grabbedEndPitch + (end != resizeGroupEndPitches.end() ? end->second : 0.0);

                if (snapPitch)
                    value = snapPitchOffsetToDivision (note->exactPitch(), value);
            }

            value = juce::jlimit (static_cast<double> (-note->noteNumber), static_cast<double> (127 - note->noteNumber), value);
            clamped = limitToBendRange (value) || clamped;

            const auto& points = note->pitchPoints;
            const int count = static_cast<int> (points.size());
            const auto isFree = [&points] (int i) { return i == 0 || points[(size_t) (i - 1)].time < kFreePointTime; };
            const auto recorded = resizeGroupEndPoints.find (id);

            if (recorded != resizeGroupEndPoints.end())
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
                    resizeGroupEndPoints[id] = index;
                    sequence->clearPitchPointOrigin (id, index);
                    sequence->movePitchPointBetweenNeighbours (id, index, 1.0, value);
                }
            }
            else
            {
                resizeGroupEndPoints[id] = sequence->insertPitchPoint (id, 1.0, value);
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
    const auto& box = noteBox;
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

    if (id < 0 || ghostVisited.count (id) != 0)
        return;

    // The first note the stroke touches decides whether the stroke ghosts or unghosts.
    if (! ghostTargetDecided)
    {
        const NoteData* note = findLocalNote (id);
        ghostTargetState = note == nullptr || ! note->ghosted;
        ghostTargetDecided = true;
    }

    sequence->setNoteGhosted (id, ghostTargetState);
    ghostVisited.insert (id);
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::dragEraseStroke (const DragPoint& p)
{
    setMouseCursor (eraseCursor);
    const int id = hitTestNote (p.x, p.y, true, false);

    if (id < 0)
        return;

    if (! erasePushedUndo)
    {
        sequence->pushUndoSnapshot();
        erasePushedUndo = true;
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
