// Mouse handling: the drags that reshape pitch curves: a press on a point that pulls out a handle,
// a point's Bezier handles, a segment bent by its handles, a segment moved as a whole, one point or
// the selected points, and the transform box around selected points. The curve stays sorted by
// time: points that pass a neighbour are re-ordered with the anchors that name them.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr float kHandlePullDistance = 8.0f;   // px before a press on a point pulls out a handle
constexpr float kHandleSideDistance = 4.0f;   // px before the pulled handle's side is decided
constexpr float kSegmentPressSlop = 4.0f;
constexpr double kMinNoteLength = 1.0 / 64.0;
constexpr double kMinSegmentSpan = 0.001;
constexpr double kMinBendPlace = 0.05, kMaxBendPlace = 0.95;
constexpr double kNeighbourGap = 1.0e-4;
constexpr double kLastKeptTime = 0.999;
constexpr double kFirstKeptTime = 0.001;
constexpr double kMinScaledLength = 1.0e-4;
constexpr double kGroupTimeEpsilon = 0.001;
constexpr double kStepEpsilon = 1.0e-9;
constexpr double kMinBoxBeats = 1.0e-4;
constexpr double kMinBoxPitch = 0.001;
constexpr double kMinBoxEdgeBeats = 0.001;
constexpr double kMinBoxEdgePitch = 0.01;
constexpr double kTimingEpsilon = 1.0e-4;
constexpr int kFallbackNoteNumber = 60;

/** Between lo and hi, or their middle when the neighbours leave no room. */
double keepBetween (double value, double lo, double hi) noexcept
{
    return lo <= hi ? juce::jlimit (lo, hi, value) : (lo + hi) / 2.0;
}

double handleScale (double oldLength, double newLength) noexcept
{
    return oldLength > kMinScaledLength ? oldLength / newLength : 1.0;
}

void scaleHandleTimes (PitchPoint& point, double scale) noexcept
{
    point.handleInX *= scale;
    point.handleOutX *= scale;
}

/** The points sorted by time, stable, with the new index of every old one. */
std::vector<int> stableTimeOrder (const std::vector<PitchPoint>& points)
{
    std::vector<int> order (points.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&points] (int a, int b) { return points[(size_t) a].time < points[(size_t) b].time; });
    return order;
}
} // namespace

//==================================================================================================
bool PianoRollEditor::dragPitchPointPress (const juce::MouseEvent& e)
{
    const auto pressPosition = e.getMouseDownPosition().toFloat();

    if (pressPosition.getDistanceFrom ({ static_cast<float> (e.x), static_cast<float> (e.y) }) < kHandlePullDistance)
        return false;

    if (pendingPointIndex >= 0.0)
    {
        pointHandleDragActive = true;
        setDragMode (kDragPitchEdit);
        pointHandleNoteId = pendingPointNote;
        pointHandlePointIndex = static_cast<int> (pendingPointIndex);
        pointHandlePending = true;
        pointHandleIsIn = false;
        pointHandlePressPos = pressPosition;
    }

    pendingPitchPointPress = false;
    pendingPointNote = -1;
    return true;
}

//==================================================================================================
void PianoRollEditor::dragPointHandle (const DragPoint& p)
{
    setMouseCursor (moveCursor);

    if (pointHandlePending)
    {
        if (pointHandlePressPos.getDistanceFrom ({ p.x, p.y }) < kHandleSideDistance)
            return;

        // The side follows the mouse for the whole drag: left of the press pulls the incoming handle.
        pointHandleIsIn = pointHandlePressPos.x > p.x;
    }

    const NoteData* note = findLocalNote (pointHandleNoteId);
    const int index = pointHandlePointIndex;

    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return;

    const int id = note->id;
    const PitchPoint point = note->pitchPoints[(size_t) index];
    const auto geo = getNoteGeometry (*note);
    const float px = geo.x + geo.width * static_cast<float> (point.time);
    const float py = fractionalPitchToY (note->exactPitch()) + geo.keyHeight / 2.0f + semitonesToPixels (point.value);
    float dx = p.x - px, dy = p.y - py;

    if (p.shift)
        (std::abs (dx) >= std::abs (dy) ? dy : dx) = 0.0f;

    const double hx = geo.width > 0.0f ? dx / geo.width : 0.0;
    const double hy = pixelsToSemitones (dy);
    const bool in = pointHandleIsIn;

    const auto setMirrored = [this, in, hx, hy] (int noteId, int pointIndex)
    {
        if (in)
            sequence->setPitchPointHandles (noteId, pointIndex, hx, hy, -hx, -hy);
        else
            sequence->setPitchPointHandles (noteId, pointIndex, -hx, -hy, hx, hy);
    };

    sequence->beginBatch();

    if (point.handlesBroken)
    {
        if (p.ctrl)
        {
            // The other handle moves against the dragged one, keeping the bend's balance.
            const double changeX = hx - (in ? point.handleInX : point.handleOutX);
            const double changeY = hy - (in ? point.handleInY : point.handleOutY);

            if (in)
                sequence->setPitchPointHandles (id, index, hx, hy, point.handleOutX - changeX, point.handleOutY - changeY);
            else
                sequence->setPitchPointHandles (id, index, point.handleInX - changeX, point.handleInY - changeY, hx, hy);
        }
        else
        {
            sequence->setPitchPointHandle (id, index, in, hx, hy);
        }
    }
    else
    {
        setMirrored (id, index);
    }

    for (const auto& [otherNote, otherIndex] : selectedPoints)
    {
        if (otherNote == id && std::abs (otherIndex - index) <= 1)
            continue;

        if (point.handlesBroken)
            sequence->setPitchPointHandle (otherNote, otherIndex, in, hx, hy);
        else
            setMirrored (otherNote, otherIndex);
    }

    sequence->endBatch();
    syncNotesFromModel();
    followUpNoteLfos (id);
    repaint();
}

//==================================================================================================
bool PianoRollEditor::dragSegmentBend (const DragPoint& p)
{
    if (pendingSegmentBend.first >= 0 && ! segmentBendActive && ! noteMoveActive && ! pointDragActive
        && ! resizeActive && ! pointHandleDragActive && ! expressionPanelOpen && ! boxSelectActive && ! groupDragActive)
    {
        if (segmentPressPos.getDistanceFrom ({ p.x, p.y }) <= kSegmentPressSlop)
            return true;

        const auto [noteId, segment] = pendingSegmentBend;

        if (p.shift && selectedPoints.size() > 1)
        {
            selectedPoints.insert ({ noteId, segment });
            selectedPoints.insert ({ noteId, segment + 1 });
            selectedSegments.insert ({ noteId, segment });
            selectedNoteIds.insert (noteId);
            pendingSegmentBend = { -1, -1 };
            syncNotesFromModel();
            repaint();
            return true;
        }

        sequence->pushUndoSnapshot();
        segmentBendActive = true;
        setDragMode (kDragPitchEdit);
        segmentBendTarget = { noteId, segment };

        if (! p.shift)
        {
            selectedPoints.clear();
            selectedSegments.clear();
        }

        selectedSegments.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment + 1 });
        segmentAnchor = segmentPressPos;
        sequence->setPitchPointHandlesBroken (noteId, segment, true);
        sequence->setPitchPointHandlesBroken (noteId, segment + 1, true);
        syncNotesFromModel();
    }

    pendingSegmentBend = { -1, -1 };

    if (! segmentBendActive)
        return false;

    const auto [noteId, segment] = segmentBendTarget;
    const NoteData* note = findLocalNote (noteId);

    if (note == nullptr || segment < 0 || segment + 1 >= static_cast<int> (note->pitchPoints.size()))
        return true;

    const auto& points = note->pitchPoints;
    const PitchPoint left = points[(size_t) segment];
    const PitchPoint right = points[(size_t) segment + 1];
    const double start = note->startBeat, length = note->lengthBeats, exact = note->exactPitch();

    // An automatic end point becomes an ordinary one where the curve runs now.
    const double leftValue = left.origin ? pitchCurveValueAt (points, left.time) : left.value;
    const double rightValue = right.origin ? pitchCurveValueAt (points, right.time) : right.value;

    sequence->beginBatch();

    if (left.origin)
        sequence->setPitchPointValue (noteId, segment, leftValue);

    if (right.origin)
        sequence->setPitchPointValue (noteId, segment + 1, rightValue);

    const double span = right.time - left.time;

    if (span < kMinSegmentSpan)
    {
        sequence->endBatch();
        return true;
    }

    const double f = juce::jlimit (kMinBendPlace, kMaxBendPlace, ((xToBeat (p.x) - start) / length - left.time) / span);
    const double m = pixelsToSemitones (p.y - (fractionalPitchToY (exact) + getKeyHeight() / 2.0f));

    sequence->setPitchPointHandles (noteId, segment, left.handleInX, left.handleInY, f * span, m - leftValue);
    sequence->setPitchPointHandles (noteId, segment + 1, -(1.0 - f) * span, m - rightValue, right.handleOutX, right.handleOutY);
    sequence->endBatch();

    syncNotesFromModel();
    autoScrollKeepingAnchor (p.x, p.y, segmentAnchor);
    followUpNoteLfos (noteId);
    repaint();
    return true;
}

//==================================================================================================
void PianoRollEditor::dragSegmentMove (const DragPoint& p)
{
    syncNotesFromModel();

    const int id = segmentMoveNote;
    const int first = segmentMoveFirst, second = segmentMoveSecond;
    const auto count = static_cast<int> (segmentMoveOrigins.size());

    double dv = pixelsToSemitones (p.y - segmentMovePressPos.y);

    if (! p.ctrl)
        dv = std::round (dv);

    double db = (p.x - segmentMovePressPos.x) / getPixelsPerBeat();

    if (! p.alt)
        db = snapBeatToGrid (db);

    const double s0 = segmentMoveNoteStart, l0 = segmentMoveNoteLength;
    const double beatA = std::max (0.0, l0 * segmentMoveTimeA + s0 + db);
    const double beatB = std::max (0.0, l0 * segmentMoveTimeB + s0 + db);
    double valueA = segmentMoveValueA + dv;
    double valueB = segmentMoveValueB + dv;
    const bool clampedA = limitToBendRange (valueA);
    const bool clampedB = limitToBendRange (valueB);
    showBendRangeHint (clampedA || clampedB);

    const NoteData* local = findLocalNote (id);
    const int noteNumber = local != nullptr ? local->noteNumber : kFallbackNoteNumber;

    if (scaleLock && ! usesPitchDivision() && ! p.ctrl)
    {
        valueA = snapPitchToScale (noteNumber + static_cast<int> (std::lround (valueA))) - noteNumber;
        valueB = snapPitchToScale (noteNumber + static_cast<int> (std::lround (valueB))) - noteNumber;
    }

    // The note grows to hold the moved points; its own ends move only with its end points.
    double start = first == 0 ? beatA : (second == 0 ? beatB : s0);
    double end = first == count - 1 ? beatA : (second == count - 1 ? beatB : s0 + l0);
    start = std::min ({ start, beatA, beatB });
    end = std::max ({ end, beatA, beatB });

    for (int i = 0; i < count; ++i)
    {
        if (i == first || i == second)
            continue;

        start = std::min (start, segmentMoveOrigins[(size_t) i].first);
        end = std::max (end, segmentMoveOrigins[(size_t) i].first);
    }

    start = std::max (0.0, start);
    const double length = std::max (kMinNoteLength, end - start);

    sequence->beginBatch();
    sequence->setNoteTiming (id, start, length);

    // The whole new curve is built from the press beats and written once: a segment that passes a
    // neighbour re-orders the curve, so index-by-index moves would land later points on the wrong ones.
    if (const NoteData* live = sequence->findNote (id); live != nullptr && static_cast<int> (live->pitchPoints.size()) == count)
    {
        if (static_cast<int> (segmentMoveOrder.size()) != count)
        {
            segmentMoveOrder.resize ((size_t) count);
            std::iota (segmentMoveOrder.begin(), segmentMoveOrder.end(), 0);
        }

        NoteData edited = *live;
        auto& points = edited.pitchPoints;

        for (int k = 0; k < count; ++k)
        {
            const int i = segmentMoveOrder[(size_t) k];
            const double beat = i == first ? beatA : (i == second ? beatB : segmentMoveOrigins[(size_t) i].first);
            points[(size_t) k].time = juce::jlimit (0.0, 1.0, (beat - start) / length);
            points[(size_t) k].value = i == first ? valueA : (i == second ? valueB : segmentMoveOrigins[(size_t) i].second);
        }

        const auto order = stableTimeOrder (points);
        std::vector<PitchPoint> sorted;
        std::vector<std::int32_t> oldToNew ((size_t) count);
        std::vector<int> pressIndexOf ((size_t) count);

        for (int k = 0; k < count; ++k)
        {
            const int old = order[(size_t) k];
            sorted.push_back (points[(size_t) old]);
            oldToNew[(size_t) old] = k;
            pressIndexOf[(size_t) k] = segmentMoveOrder[(size_t) old];
        }

        points = std::move (sorted);
        edited.remapPitchPointAnchors (oldToNew);
        edited.syncOriginEndPoints();
        edited.refitLfoSpans();
        sequence->replaceNote (id, edited);
        segmentMoveOrder = std::move (pressIndexOf);
    }

    sequence->endBatch();
    syncNotesFromModel();

    if (processor != nullptr && auditionNote >= 0)
    {
        queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, previewBendFor (valueA)));
        lastAuditionPitch = noteNumber + static_cast<int> (std::lround (valueA));
    }

    autoScrollKeepingAnchor (p.x, p.y, segmentMovePressPos);
    followUpNoteLfos (id);
    repaint();
}

//==================================================================================================
void PianoRollEditor::dragPitchPoint (const DragPoint& p)
{
    const NoteData* found = findLocalNote (primaryNoteId);

    if (found == nullptr || pointDragIndex >= static_cast<int> (found->pitchPoints.size()))
        return;

    const NoteData note = *found;
    const int id = note.id;
    const int index = pointDragIndex;
    const int noteNumber = note.noteNumber;
    const auto geo = getNoteGeometry (note);

    double t = geo.width > 0.0f ? (p.x - geo.x) / geo.width : 0.0;

    if (! p.alt)
        t = (snapBeat (t * note.lengthBeats + note.startBeat, false) - note.startBeat) / note.lengthBeats;

    double v = pointValueAtPress + pixelsToSemitones (p.y - pointDragPressPos.y);

    if (! p.ctrl && pitchSnap)
        v = snapPitchOffsetToDivision (note.exactPitch(), v);

    v = juce::jlimit (static_cast<double> (-noteNumber), static_cast<double> (127 - noteNumber), v);
    showBendRangeHint (limitToBendRange (v));

    if (scaleLock && ! usesPitchDivision() && ! p.ctrl)
        v = snapPitchToScale (noteNumber + static_cast<int> (v)) - noteNumber;

    if (pointDragTimeOnly)
        v = pointValueAtPress;

    const bool groupMove = (tool == PianoRollTool::pencil || tool == PianoRollTool::point) && selectedPoints.size() > 1
                           && ! pointDragTimeOnly && (selectedPoints.size() > 2 || pointGroupDrag);

    if (groupMove)
    {
        dragPitchPointGroup (p, note, v);
    }
    else
    {
        const auto& points = note.pitchPoints;
        const int count = static_cast<int> (points.size());
        const double s = note.startBeat, l0 = note.lengthBeats;

        if (index == count - 1 && index > 0)
        {
            // The end point carries the note's end: the note grows or shrinks with it, and every
            // other point keeps its beat.
            const double newLength = std::max (kMinNoteLength, l0 * t);
            const double scale = handleScale (l0, newLength);
            std::vector<PitchPoint> moved;

            for (int k = 0; k < count; ++k)
            {
                PitchPoint q = points[(size_t) k];
                const double beat = l0 * q.time + s;

                if (k == index)
                {
                    q.time = 1.0;
                    q.value = v;
                    q.origin = false;
                }
                else
                {
                    const double time = (beat - s) / newLength;

                    if (newLength < l0 && time > kLastKeptTime)
                        continue;

                    q.time = juce::jlimit (0.0, kLastKeptTime, time);
                }

                scaleHandleTimes (q, scale);
                moved.push_back (q);
            }

            sequence->beginBatch();
            sequence->setNoteLength (id, newLength);
            sequence->setPitchPoints (id, moved);
            sequence->endBatch();

            // Points that fell past the new end are gone: the dragged point is the last one again.
            pointDragIndex = static_cast<int> (moved.size()) - 1;
        }
        else if (index == 0)
        {
            // The start point carries the note's start.
            const double end = s + l0;
            double newStart = 0.0, newLength = 0.0;

            if (t < 0.0)
            {
                newStart = std::max (0.0, l0 * t + s);
                newLength = std::max (kMinNoteLength, s + l0 - newStart);
            }
            else
            {
                newLength = std::max (kMinNoteLength, end - (l0 * t + s));
                newStart = end - newLength;
            }

            const double scale = handleScale (l0, newLength);
            std::vector<PitchPoint> moved;

            for (int k = 0; k < count; ++k)
            {
                PitchPoint q = points[(size_t) k];

                if (k == 0)
                {
                    q.time = 0.0;
                    q.value = v;

                    if (t < 0.0)
                        scaleHandleTimes (q, scale);

                    moved.push_back (q);
                    continue;
                }

                const double time = (l0 * q.time + s - newStart) / newLength;

                if (t < 0.0 ? (time > kLastKeptTime && k != count - 1) : time < kFirstKeptTime)
                    continue;

                q.time = juce::jlimit (kFirstKeptTime, 1.0, time);
                scaleHandleTimes (q, scale);
                moved.push_back (q);
            }

            sequence->beginBatch();
            sequence->setNoteTiming (id, newStart, newLength);
            sequence->setPitchPoints (id, moved);
            sequence->endBatch();
        }
        else
        {
            const LfoSpan* dialogSpan = lfoEditNoteId == id && lfoEditSpanIndex >= 0
                                                && lfoEditSpanIndex < static_cast<int> (note.lfoSpans.size())
                                            ? &note.lfoSpans[(size_t) lfoEditSpanIndex]
                                            : nullptr;

            if (dialogSpan != nullptr && (index == dialogSpan->ai0 || index == dialogSpan->ai1))
            {
                sequence->movePitchPointBetweenNeighbours (id, index, t, v);
            }
            else
            {
                if (! p.alt)
                    t = keepBetween (t, points[(size_t) index - 1].time + kNeighbourGap,
                                     points[(size_t) index + 1].time - kNeighbourGap);

                const int newIndex = sequence->movePitchPoint (id, index, t, v);

                // With Alt the point may pass a neighbour; the drag follows it to its new place.
                if (newIndex >= 0 && newIndex != index)
                {
                    pointDragIndex = newIndex;

                    if (selectedPoints.size() == 1)
                        selectedPoints = { { id, newIndex } };
                }
            }
        }

        syncNotesFromModel();
    }

    if (tuneSnapOn)
        retuneNote (id);

    if (! groupMove && index == 0 && ! p.ctrl && sequence->rebaseNoteToCurveStart (id))
        pointValueAtPress -= std::round (v);

    syncNotesFromModel();

    if (processor != nullptr && auditionNote >= 0)
    {
        followAudition (noteNumber + v);
        previewNoteExpressionAt (id, t);
        lastAuditionPitch = static_cast<int> (std::lround (noteNumber + v));
    }

    juce::Point<float> anchor { 0.0f, pointDragPressPos.y };
    autoScrollKeepingAnchor (p.x, p.y, anchor);
    pointDragPressPos.y = anchor.y;

    followUpNoteLfos (id);
    repaint();
}

void PianoRollEditor::dragPitchPointGroup (const DragPoint& p, const NoteData& grabbed, double v)
{
    const auto grabbedOrigin = pointGroupNoteOrigins.find (grabbed.id);
    const double grabbedStart = grabbedOrigin != pointGroupNoteOrigins.end() ? grabbedOrigin->second.first : grabbed.startBeat;
    const double grabbedLength = grabbedOrigin != pointGroupNoteOrigins.end() ? grabbedOrigin->second.second : grabbed.lengthBeats;
    const double base = grabbedStart + grabbedLength * pointTimeAtPress;

    double dt = (p.x - pointDragPressPos.x) / getPixelsPerBeat();

    if (! p.alt)
        dt = snapBeat (base + dt, false) - base;

    double dv = v - pointValueAtPress;

    if (! p.ctrl && pitchSnap)
    {
        const double step = getPitchDivisionStep();

        if (step > kStepEpsilon)
            dv = std::round (pixelsToSemitones (p.y - pointDragPressPos.y) / step) * step;
    }

    followAudition (grabbed.noteNumber + v);

    std::map<int, std::vector<int>> indicesByNote;

    for (const auto& [noteId, pointIndex] : selectedPoints)
        indicesByNote[noteId].push_back (pointIndex);

    bool clamped = false;
    const bool scaleLocked = scaleLock && ! usesPitchDivision() && ! p.ctrl;
    const bool timeMoves = std::abs (dt) > kGroupTimeEpsilon;

    sequence->beginBatch();

    for (const auto& [noteId, indices] : indicesByNote)
    {
        const NoteData* note = findLocalNote (noteId);
        const auto origin = pointGroupNoteOrigins.find (noteId);

        if (note == nullptr || origin == pointGroupNoteOrigins.end())
            continue;

        const auto& points = note->pitchPoints;
        const int count = static_cast<int> (points.size());
        const double s0 = origin->second.first, l0 = origin->second.second;
        const int number = note->noteNumber;
        const std::set<int> chosen (indices.begin(), indices.end());
        const bool firstChosen = chosen.count (0) != 0;
        const bool lastChosen = count > 0 && chosen.count (count - 1) != 0;

        // A structured binding cannot be captured before C++20 (clang refuses it).
        const auto pressOf = [&, id = noteId] (int k)
        {
            const auto it = pointGroupOrigins.find ({ id, k });
            return it != pointGroupOrigins.end() ? it->second : std::make_pair (points[(size_t) k].time, points[(size_t) k].value);
        };

        const auto movedValue = [&] (int k)
        {
            double value = pressOf (k).second + dv;
            clamped = limitToBendRange (value) || clamped;

            if (scaleLocked)
                value = snapPitchToScale (number + static_cast<int> (std::lround (value))) - number;

            return value;
        };

        std::vector<PitchPointMove> moves;
        const double nowStart = note->startBeat, nowLength = note->lengthBeats;

        // Unchosen points keep their beats when the note's ends move with the chosen ones.
        const auto keepBeat = [&] (int k, double newStart, double newLength)
        {
            const double beat = nowStart + nowLength * points[(size_t) k].time;
            moves.push_back ({ points[(size_t) k].value, juce::jlimit (0.0, 1.0, (beat - newStart) / newLength), k });
        };

        if (firstChosen && lastChosen && timeMoves)
        {
            sequence->setNoteTiming (noteId, std::max (0.0, s0 + dt), l0);

            for (const int k : chosen)
                if (k < count)
                    moves.push_back ({ movedValue (k), pressOf (k).first, k });
        }
        else if (firstChosen && timeMoves)
        {
            const double newStart = std::max (0.0, s0 + dt);
            const double newLength = std::max (kMinNoteLength, l0 + s0 - newStart);

            for (int k = 0; k < count; ++k)
            {
                if (chosen.count (k) == 0)
                    keepBeat (k, newStart, newLength);
                else
                    moves.push_back ({ movedValue (k),
                                       k == 0 ? 0.0 : juce::jlimit (0.0, 1.0, (l0 * pressOf (k).first + s0 + dt - newStart) / newLength), k });
            }

            sequence->setNoteTiming (noteId, newStart, newLength);
        }
        else if (lastChosen && timeMoves)
        {
            const double newLength = std::max (s0 + kMinNoteLength, l0 + s0 + dt) - s0;

            for (int k = 0; k < count; ++k)
            {
                if (chosen.count (k) == 0)
                    keepBeat (k, s0, newLength);
                else
                    moves.push_back ({ movedValue (k), juce::jlimit (0.0, 1.0, (l0 * pressOf (k).first + dt) / newLength), k });
            }

            sequence->setNoteTiming (noteId, s0, newLength);
        }
        else
        {
            for (const int k : chosen)
                if (k < count)
                    moves.push_back ({ movedValue (k), juce::jlimit (0.0, 1.0, pressOf (k).first + dt / l0), k });
        }

        sequence->movePitchPoints (noteId, moves);
    }

    sequence->endBatch();
    showBendRangeHint (clamped);
    syncNotesFromModel();
}

//==================================================================================================
void PianoRollEditor::dragPointTransformBox (const DragPoint& p)
{
    const auto& box = pointBox;
    const int h = box.handle;
    const double beat = xToBeat (p.x);
    const double pitch = 127.0 - ((p.y - static_cast<float> (headerHeight)) / getKeyHeight() + scrollKey);

    const double oldWidth = box.endBeat - box.startBeat;
    const double oldHeight = box.highPitch - box.lowPitch;

    // Maps a point's beat and absolute pitch, and scales its handles, from the old box to the new.
    double newStart = box.startBeat, newEnd = box.endBeat, newLow = box.lowPitch, newHigh = box.highPitch;
    double shiftBeats = 0.0, shiftPitch = 0.0;

    if (h == 8)
    {
        const double centre = (box.startBeat + box.endBeat) / 2.0;
        shiftBeats = beat - centre;

        if (! p.alt)
            shiftBeats = snapBeat (centre + shiftBeats, false) - centre;

        shiftPitch = pitch - (box.lowPitch + box.highPitch) / 2.0;
    }
    else
    {
        if (h == 0 || h == 6 || h == 7)
            newStart = std::min (beat, box.endBeat - kMinBoxEdgeBeats);

        if (h == 2 || h == 3 || h == 4)
            newEnd = std::max (beat, box.startBeat + kMinBoxEdgeBeats);

        if (h == 0 || h == 1 || h == 2)
            newHigh = std::max (pitch, box.lowPitch + kMinBoxEdgePitch);

        if (h == 4 || h == 5 || h == 6)
            newLow = std::min (pitch, box.highPitch - kMinBoxEdgePitch);
    }

    const bool scalesBeats = h != 8 && oldWidth >= kMinBoxBeats;
    const bool scalesPitch = h != 8 && oldHeight >= kMinBoxPitch;
    const double widthFactor = oldWidth > kMinBoxBeats ? (newEnd - newStart) / oldWidth : 1.0;
    const double heightFactor = oldHeight > kMinBoxPitch ? (newHigh - newLow) / oldHeight : 1.0;

    sequence->beginBatch();

    for (const auto& [id, note] : box.notes)
    {
        struct Placed { PitchPoint point; double beat; double pitch; bool selected; };
        std::vector<Placed> placed;
        double earliest = note.start, latest = note.start;

        for (const auto& entry : note.points)
        {
            Placed item { entry.point, note.start + entry.point.time * note.length, note.noteNumber + entry.point.value, entry.selected };

            if (entry.selected)
            {
                if (h == 8)
                {
                    item.beat += shiftBeats;
                    item.pitch += shiftPitch;
                }
                else
                {
                    if (scalesBeats)
                        item.beat = newStart + (item.beat - box.startBeat) * widthFactor;

                    if (scalesPitch)
                        item.pitch = newLow + (item.pitch - box.lowPitch) * heightFactor;

                    if (oldWidth > kMinBoxBeats)
                        scaleHandleTimes (item.point, widthFactor);

                    if (oldHeight > kMinBoxPitch)
                    {
                        item.point.handleInY *= heightFactor;
                        item.point.handleOutY *= heightFactor;
                    }
                }
            }

            earliest = placed.empty() ? item.beat : std::min (earliest, item.beat);
            latest = placed.empty() ? item.beat : std::max (latest, item.beat);
            placed.push_back (item);
        }

        const double start = std::min (note.start, earliest);
        const double end = std::max (latest, start + kMinNoteLength);
        const double length = std::max (kMinNoteLength, end - start);

        if (std::abs (start - note.start) > kTimingEpsilon || std::abs (end - (note.start + note.length)) > kTimingEpsilon)
            sequence->setNoteTiming (id, start, length);

        std::vector<PitchPoint> points;

        for (auto& item : placed)
        {
            item.point.time = juce::jlimit (0.0, 1.0, (item.beat - start) / length);

            if (item.selected)
                item.point.value = item.pitch - note.noteNumber;

            points.push_back (item.point);
        }

        std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        sequence->setPitchPoints (id, points);
    }

    sequence->endBatch();

    for (const auto& entry : box.notes)
        refitNoteLfos (entry.first);

    syncNotesFromModel();
    repaint();
}
