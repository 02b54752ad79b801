// Mouse handling: the Pencil's press in the note grid. It grabs what lies under the mouse in a fixed
// order (an LFO-add chip, an LFO badge or region, a Bezier handle, with Alt a point or segment, a
// curve segment, a note's start or end edge, an end badge, a note body, a pitch point) and draws a
// new note where nothing is hit. Every grab that edits notes holds the gesture's one undo snapshot
// here, so that the drag and the release that follow undo with it as one step; the release makes it
// a step only when the gesture changed something. The Point tool and the Brush hand presses on to
// this chain.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kAuditionVelocity = 80;
constexpr int kHighlightSelectModifier = 0, kAddPitchPointsModifier = 1;

constexpr float kChipReach = 4.0f;              // px around an LFO-add chip that still take the press
constexpr double kLfoCyclesPerBeat = 4.0;
constexpr double kNewLfoDepth = 0.001;          // the drag that follows gives the span its depth
constexpr double kMinNoteBeats = 1.0e-9;

constexpr float kMinEdgeZone = 3.0f, kMaxEdgeZone = 6.0f, kEdgeZoneFraction = 0.15f;
constexpr float kTouchingEdges = 3.0f;          // px between an end and a start that count as one seam
constexpr double kEndZoneBeyondCurve = 0.02;    // of a note, past its last pitch point
constexpr double kLastPointNearEnd = 0.95;
constexpr double kSegmentSlack = 1.0e-9;
constexpr double kMinSegmentSpan = 0.001;
constexpr double kShortestDrawnLength = 1.0 / 32.0;

/** Half-width of the zone around a note's start or end that resizes it. */
float edgeZone (float noteWidth) noexcept
{
    return std::max (kMinEdgeZone, std::min (kMaxEdgeZone, kEdgeZoneFraction * noteWidth));
}

/** The curve's value at t along straight segments: what the audition of a pressed note bends to. */
double linearCurveValue (const std::vector<PitchPoint>& points, double t) noexcept
{
    if (points.size() < 2)
        return 0.0;

    if (t <= points.front().time)
        return points.front().value;

    if (t >= points.back().time)
        return points.back().value;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];

        if (t < a.time || t > b.time)
            continue;

        const double span = b.time - a.time;
        return span < kMinSegmentSpan ? a.value : a.value + (b.value - a.value) * (t - a.time) / span;
    }

    return 0.0;
}

double firstValueOr (const std::vector<PitchPoint>& points, double fallback) noexcept
{
    return points.empty() ? fallback : points.front().value;
}
} // namespace

//==================================================================================================
void PianoRollEditor::pressPencil (const PressPoint& p)
{
    const float x = p.x, y = p.y;

    // An LFO-add chip: a new sine span over its run of segments, sized by the drag that follows.
    if (activeLfoSpan.first < 0 && newLfoDepthDrag.first < 0 && ! hitTestAnyNoteHandle (x, y))
    {
        const auto chip = std::find_if (segmentBrackets.begin(), segmentBrackets.end(), [x, y] (const SegmentBracket& b)
                                        { return b.bounds.expanded (kChipReach).contains (x, y); });

        if (chip != segmentBrackets.end())
        {
            const SegmentBracket bracket = *chip;
            const NoteData* before = findLocalNote (bracket.noteId);
            const auto countBefore = before != nullptr ? before->pitchPoints.size() : 0;

            sequence->holdUndoSnapshot();
            sequence->ensurePitchStartPoint (bracket.noteId);
            syncNotesFromModel();

            const NoteData* note = findLocalNote (bracket.noteId);

            if (note == nullptr)
                return;

            const auto& points = note->pitchPoints;
            const int n = static_cast<int> (points.size());

            if (n < 2)
                return;

            // The chip counted the points as they were painted: a start point added just now moves
            // every later point one place on.
            const int shift = before != nullptr && points.size() == countBefore + 1 ? 1 : 0;
            const int first = bracket.firstPoint >= 0 ? bracket.firstPoint + shift : 0;
            const int i0 = juce::jlimit (0, n - 1, first);
            const int i1 = bracket.endPoint >= 0 ? juce::jlimit (0, n - 1, bracket.endPoint + shift) : n - 1;

            if (i0 >= i1)
                return;

            LfoSpan span;
            span.t0 = points[(size_t) i0].time;
            span.t1 = points[(size_t) i1].time;
            span.startValue = points[(size_t) i0].value;
            span.endValue = points[(size_t) i1].value;
            span.ai0 = i0;
            span.ai1 = i1;
            span.cycles = std::max (1.0, std::max (kMinNoteBeats, note->lengthBeats) * (span.t1 - span.t0) * kLfoCyclesPerBeat);
            span.depth = kNewLfoDepth;
            span.tiedEndpoints = true;
            span.shape = makeSineShapePoints();
            span.depthEnv = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
            span.speedEnv = span.depthEnv;
            span.renderedPoints = renderLfoToPoints (span, [curve = points] (double t) { return pitchCurveValueAt (curve, t); });

            const int noteId = note->id;
            sequence->addNoteLfoSpan (noteId, span);
            syncNotesFromModel();

            const NoteData* withSpan = findLocalNote (noteId);

            if (withSpan != nullptr && ! withSpan->lfoSpans.empty())
            {
                newLfoDepthDrag = { noteId, static_cast<int> (withSpan->lfoSpans.size()) - 1 };
                lfoPressPos = p.position();
                primaryNoteId = noteId;
                selectedNoteIds = { noteId };
                setDragMode (kDragCurveEdit);
                repaint();
            }

            return;
        }
    }

    // An LFO badge, then an LFO region: the span is dragged as a whole.
    for (const bool badge : { true, false })
    {
        const auto [noteId, spanIndex] = badge ? hitTestLfoBadge (x, y) : hitTestLfoRegion (x, y);

        if (noteId < 0)
            continue;

        sequence->holdUndoSnapshot();
        draggedLfoSpan = { noteId, spanIndex };
        lfoRegionDragPhase = 0;
        lfoBadgeDragged = badge;
        lfoPressPos = p.position();

        if (const NoteData* note = findLocalNote (noteId); note != nullptr && spanIndex < static_cast<int> (note->lfoSpans.size()))
        {
            lfoRegionSpanAtPress = note->lfoSpans[(size_t) spanIndex];
            lfoRegionBaseCurve = note->pitchPoints;
        }

        setDragMode (kDragCurveEdit);
        repaint();
        return;
    }

    // A Bezier handle with no point under it (or any handle with Alt).
    if (const auto handle = hitTestFirstPitchPointHandle (x, y);
        handle.noteId >= 0 && (hitTestPitchPoint (x, y).first < 0 || p.alt()))
    {
        grabPitchPointHandle (handle, p.alt(), p);
        return;
    }

    // Alt on a point pulls new handles out of it; Alt on a segment bends it.
    if (p.alt() && curveLayer == 0)
    {
        const auto now = segmentPressClockMs();
        const auto [pointNote, pointIndex] = hitTestPitchPoint (x, y);

        if (pointNote >= 0)
        {
            startHandlePullOut (pointNote, pointIndex, p);
            repaint();
            return;
        }

        const auto [segmentNote, segment] = hitTestAnySegment (x, y);

        if (segmentNote >= 0)
        {
            lastSegmentPressMs = now;
            lastSegmentPressPos = p.position();
            sequence->holdUndoSnapshot();
            startSegmentBend (segmentNote, segment, p);
            repaint();
            return;
        }
    }

    // A curve segment pressed with the Pencil itself: a selected one drags the selected points.
    if (tool == PianoRollTool::pencil && ! p.alt() && curveLayer == 0)
    {
        const auto [segmentNote, segment] = hitTestAnySegment (x, y);

        if (segmentNote >= 0 && hitTestPitchPoint (x, y).first < 0)
        {
            if (isSegmentSelected (segmentNote, segment) && ! p.shift())
            {
                primaryNoteId = segmentNote;
                sequence->holdUndoSnapshot();
                materialiseSelectedPoints();
                pointGroupDrag = true;
                startPointDrag (segmentNote, segment, p, PointAudition::fromSelectedSegment);
                repaint();
                return;
            }

            pendingSegmentBend = { segmentNote, segment };
            segmentPressPos = p.position();

            if (! p.shift())
            {
                primaryNoteId = segmentNote;
                selectedPoints = { { segmentNote, segment }, { segmentNote, segment + 1 } };
                selectedSegments = { { segmentNote, segment } };
            }
        }
    }

    const auto pointUnder = hitTestPitchPoint (x, y);
    const bool noteLevel = curveLayer != 0 || p.shift() || selectedNoteIds.size() > 1 || transformBoxVisible
                           || pointUnder.first < 0;

    if (! noteLevel)
    {
        // A pitch point: it is selected and dragged.
        const auto [noteId, index] = pointUnder;
        primaryNoteId = noteId;

        if (tool != PianoRollTool::point && selectedPoints.count (pointUnder) == 0)
        {
            selectedPoints.clear();
            selectedSegments.clear();
        }

        selectedPoints.insert (pointUnder);
        sequence->holdUndoSnapshot();

        if (const NoteData* note = findLocalNote (noteId);
            note != nullptr && index < static_cast<int> (note->pitchPoints.size()) && note->pitchPoints[(size_t) index].origin)
        {
            sequence->setPitchPointValue (noteId, index, pitchCurveValueAt (note->pitchPoints, note->pitchPoints[(size_t) index].time));
            syncNotesFromModel();
        }

        startPointDrag (noteId, index, p, PointAudition::atValue);
        repaint();
        return;
    }

    // The Point tool drags the selected points of the note under the press from any of its places.
    if (tool == PianoRollTool::point && ! selectedPoints.empty() && curveLayer == 0)
    {
        const int noteId = hitTestNote (x, y, false, false);
        const auto firstOfNote = std::find_if (selectedPoints.begin(), selectedPoints.end(),
                                               [noteId] (const auto& point) { return point.first == noteId; });

        if (noteId >= 0 && firstOfNote != selectedPoints.end())
        {
            sequence->holdUndoSnapshot();
            startPointDrag (noteId, firstOfNote->second, p, PointAudition::atValue);
            repaint();
            return;
        }
    }

    if (pressPencilNoteEdges (p))
        return;

    const int noteId = hitTestNote (x, y, false, false);

    if (noteId >= 0)
    {
        pressNoteBody (p, noteId);
        return;
    }

    if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
    {
        boxSelectPointMode = false;

        if (! p.shift())
            selectedNoteIds.clear();

        startSelectionBox (p);
        setMouseCursor (selectCursor);
        repaint();
        return;
    }

    primaryNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
    pressNewNote (p);
}

//==================================================================================================
bool PianoRollEditor::pressPencilNoteEdges (const PressPoint& p)
{
    const float x = p.x, y = p.y;

    // The end edge of the first plain note (no curve, no rendered LFO) under the press.
    int endNote = -1;
    float endX = 0.0f;

    for (const auto& note : localNotes)
    {
        const bool rendersLfo = std::any_of (note.lfoSpans.begin(), note.lfoSpans.end(),
                                             [] (const LfoSpan& s) { return ! s.renderedPoints.empty(); });

        if (! note.pitchPoints.empty() || rendersLfo)
            continue;

        const auto geo = getNoteGeometry (note);

        if (std::abs (x - geo.right) <= edgeZone (geo.width) && y >= geo.rowTop && y <= geo.rowTop + geo.keyHeight)
        {
            endNote = note.id;
            endX = geo.right;
            break;
        }
    }

    int startNote = hitTestNoteStartHandle (x, y);

    // Where one note ends just where the next starts, the side of the seam decides.
    if (startNote >= 0 && endNote >= 0 && startNote != endNote)
    {
        if (const NoteData* a = findLocalNote (startNote))
        {
            const float startX = getNoteGeometry (*a).x;

            if (std::abs (endX - startX) < kTouchingEdges)
                (x < (endX + startX) / 2.0f ? startNote : endNote) = -1;
        }
    }

    const bool somethingSelected = primaryNoteId >= 0 || ! selectedNoteIds.empty();

    if (startNote >= 0 && (! somethingSelected || isNoteSelected (startNote)))
    {
        sequence->holdUndoSnapshot();
        resizeActive = true;
        resizeFromLeft = true;
        resizeNoteId = startNote;
        resizeGroupEndPitches.clear();
        resizeGroupEndPoints.clear();
        setDragMode (kDragNoteResize);
        primaryNoteId = startNote;
        resizeGroup.clear();
        resizeGroupStarts.clear();

        const bool wholeSelection = selectedNoteIds.size() > 1 && selectedNoteIds.count (startNote) != 0;

        if (! wholeSelection)
            selectedNoteIds = { startNote };

        for (const auto& note : localNotes)
        {
            if (wholeSelection ? selectedNoteIds.count (note.id) == 0 : note.id != startNote)
                continue;

            resizeGroup[note.id] = note.lengthBeats;
            resizeGroupStarts[note.id] = note.startBeat;
        }

        repaint();
        return true;
    }

    if (pressNoteEndBadge (p))
        return true;

    if (endNote >= 0)
    {
        const bool wholeSelection = isNoteSelected (endNote) && selectedNoteIds.size() > 1;
        startNoteResizeFromEnd (endNote, ! wholeSelection);
        setMouseCursor (trimCursor);
        repaint();
        return true;
    }

    return false;
}

void PianoRollEditor::startNoteResizeFromEnd (int noteId, bool selectAlone)
{
    primaryNoteId = noteId;

    if (selectAlone)
        selectedNoteIds = { noteId };

    sequence->holdUndoSnapshot();
    resizeActive = true;
    resizeFromLeft = false;
    resizeNoteId = noteId;
    resizeGroupEndPitches.clear();
    resizeGroupEndPoints.clear();
    resizeGroup.clear();
    resizeGroupStarts.clear();
    setDragMode (kDragNoteResize);

    const bool wholeSelection = selectedNoteIds.size() > 1 && isNoteSelected (noteId);

    for (const auto& note : localNotes)
        if (wholeSelection ? isNoteSelected (note.id) : note.id == noteId)
            resizeGroup[note.id] = note.lengthBeats;
}

//==================================================================================================
void PianoRollEditor::startNoteMove (const NoteData& note, juce::Point<float> pressPos, bool copying)
{
    noteMoveActive = true;
    noteMovePrimary = note.id;
    pressedNoteId = note.id;
    altDuplicatePending = copying;
    altDuplicateActive = false;
    noteMovePrimaryNote = note.noteNumber;
    noteMovePrimaryMicro = note.microPitch;
    noteMovePrimaryStart = note.startBeat;
    noteMovePressPos = pressPos;
    fineOffsetApplied = 0.0;
    laneShiftApplied = 0.0;
    lanePointsCaptured.clear();
    setDragMode (kDragNoteMove);
    setMouseCursor (moveCursor);
}

void PianoRollEditor::pressNoteBody (const PressPoint& p, int noteId)
{
    const float x = p.x;

    // With the Add Pitch Points modifier a click on the note adds a point there on release.
    if (ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods) && ! p.ctrl())
    {
        if (const NoteData* note = findLocalNote (noteId))
        {
            const auto geo = getNoteGeometry (*note);
            const double t = geo.width > 0.0f ? std::clamp (static_cast<double> ((x - geo.x) / geo.width), 0.0, 1.0) : 0.0;
            const auto& points = note->pitchPoints;
            pendingClickTarget = noteId;
            pendingClickPos = p.position();

            if (points.size() >= 2)
            {
                int segment = static_cast<int> (points.size()) - 2;

                for (size_t i = 0; i + 1 < points.size(); ++i)
                {
                    if (points[i].time - kSegmentSlack <= t && t <= points[i + 1].time + kSegmentSlack)
                    {
                        segment = static_cast<int> (i);
                        break;
                    }
                }

                pendingSegmentBend = { noteId, segment };
                segmentPressPos = p.position();
            }
        }

        if (! p.shift())
        {
            repaint();
            return;
        }
    }

    const NoteData* found = findLocalNote (noteId);

    if (found == nullptr)
        return;

    const NoteData note = *found;
    const auto geo = getNoteGeometry (note);
    const double fraction = geo.width > 0.0f ? (x - geo.x) / geo.width : 0.0;
    const double clampedFraction = std::clamp (fraction, 0.0, 1.0);

    const auto startMove = [&] (bool copying)
    {
        sequence->holdUndoSnapshot();
        startNoteMove (note, p.position(), copying);
    };

    const auto recordSelection = [this] (std::map<int, std::pair<int, double>>& origins, std::map<int, double>& micros)
    {
        origins.clear();
        micros.clear();

        for (const auto& n : localNotes)
        {
            if (! isNoteSelected (n.id))
                continue;

            origins[n.id] = { n.noteNumber, n.startBeat };
            micros[n.id] = n.microPitch;
        }
    };

    if (p.shift())
    {
        // Shift copies: the drag makes the copies and moves them.
        if (! isNoteSelected (noteId))
        {
            if (primaryNoteId >= 0)
                selectedNoteIds.insert (primaryNoteId);

            selectedNoteIds.insert (noteId);
        }

        primaryNoteId = noteId;
        startMove (true);
        recordSelection (altDuplicateOrigins, altDuplicateMicroOrigins);

        if (processor != nullptr && selectedNoteIds.size() < 2)
            auditionOnPreviewChannel (note.noteNumber, pitchWheelValueForNoteAt (noteId, clampedFraction),
                                      [this] { previewExpressionDefaultsOnChannel16(); });

        repaint();
        return;
    }

    const bool keepCurveSelection = pendingSegmentBend.first == noteId && pendingSegmentBend.second >= 0;
    primaryNoteId = noteId;

    if (selectedNoteIds.count (noteId) == 0)
        selectedNoteIds = { noteId };

    if (! keepCurveSelection)
    {
        selectedPoints.clear();
        selectedSegments.clear();
    }

    lastNoteLength = std::max (kShortestDrawnLength, note.lengthBeats);
    adoptNoteDesign (noteId);

    const auto& points = note.pitchPoints;

    // The end of a note resizes it: past its curve for a curved note, in its end zone otherwise.
    const bool curvedEnd = [&]
    {
        if (points.empty())
            return false;

        double last = 0.0;

        for (const auto& point : points)
            last = std::max (last, point.time);

        return fraction > last + kEndZoneBeyondCurve && last < kLastPointNearEnd;
    }();

    if (curvedEnd || (points.empty() && x >= geo.right - edgeZone (geo.width)))
    {
        startNoteResizeFromEnd (noteId, false);

        if (points.empty())
            setMouseCursor (trimCursor);

        repaint();
        return;
    }

    startMove (false);
    pendingClickTarget = p.alt() && p.clicks == 1 && curveLayer == 0 ? noteId : -1;
    pendingClickPos = p.position();

    if (processor != nullptr && selectedNoteIds.size() < 2)
    {
        const int wheel = points.empty() ? kPitchWheelCentre : previewBendFor (linearCurveValue (points, clampedFraction));
        autoExpressionDefaults = { firstValueOr (note.pressurePoints, NoteData::defaultPressure),
                                   firstValueOr (note.slidePoints, NoteData::defaultSlide),
                                   firstValueOr (note.panPoints, NoteData::defaultPan) };
        auditionOnPreviewChannel (note.noteNumber, wheel, [this] { previewExpressionDefaultsOnChannel16(); });
    }

    if (points.size() >= 2 && selectedNoteIds.size() <= 1)
        startHoldOnCurve (note, p, clampedFraction);

    recordSelection (noteMoveOrigins, noteMoveMicroOrigins);
    repaint();
}

void PianoRollEditor::startHoldOnCurve (const NoteData& note, const PressPoint& p, double fraction)
{
    const auto& points = note.pitchPoints;
    int first = 0;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        if (points[i].time <= fraction && fraction <= points[i + 1].time)
        {
            first = static_cast<int> (i);
            break;
        }
    }

    const PitchPoint& a = points[(size_t) first];
    const PitchPoint& b = points[(size_t) first + 1];

    // The move started above took this press's undo snapshot: the hold edits within it.
    transformBoxVisible = false;
    holdNoteId = note.id;
    holdPointA = first;
    holdPointB = first + 1;
    holdX = p.x;
    holdY = p.y;
    holdStartMs = juce::Time::getMillisecondCounter();
    holdRingActive = true;
    holdSegmentActive = true;
    curvePressNoteId = note.id;
    curvePressTime = holdStartMs;
    startTimer (kTimerPeriodMs);

    segmentMoveActive = true;
    segmentMoveNote = note.id;
    segmentMoveFirst = first;
    segmentMoveSecond = first + 1;
    segmentMovePressPos = p.position();
    segmentMoveValueA = a.value;
    segmentMoveValueB = b.value;
    segmentMoveTimeA = a.time;
    segmentMoveTimeB = b.time;
    segmentMoveNoteStart = note.startBeat;
    segmentMoveNoteLength = note.lengthBeats;
    segmentMoveOrder.clear();
    segmentMoveOrigins.clear();

    for (const auto& point : points)
        segmentMoveOrigins.emplace_back (note.startBeat + point.time * note.lengthBeats, point.value);

    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    selectedSegments.clear();
    selectedPoints = { { note.id, first }, { note.id, first + 1 } };

    if (processor != nullptr && auditionNote >= 0)
    {
        queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, previewBendFor (a.value)));
        lastAuditionPitch = static_cast<int> (std::lround (a.value)) + note.noteNumber;
    }
}

//==================================================================================================
void PianoRollEditor::pressNewNote (const PressPoint& p)
{
    const bool division = usesPitchDivision();
    const double pitch = division ? snapPitchToDivision (yToFractionalPitch (p.y))
                                  : static_cast<double> (snapPitchToScale (yToPitch (p.y)));
    const int key = static_cast<int> (juce::jlimit (0LL, 127LL, std::llround (pitch)));
    double beat = xToBeat (p.x);

    if (! p.alt())
        beat = snapBeat (beat, false);

    beat = std::max (0.0, beat);

    if (isPitchOccupiedAt (pitch, beat))
        return;

    if (const auto handle = p.alt() ? hitTestFirstPitchPointHandle (p.x, p.y) : PitchHandleHit {}; handle.noteId >= 0)
    {
        grabPitchPointHandle (handle, true, p);
        return;
    }

    sequence->holdUndoSnapshot();
    const double length = p.alt() ? kShortestDrawnLength : std::max (kShortestDrawnLength, lastNoteLength);
    const int id = sequence->addNoteAt (key, beat, length);

    if (division)
        sequence->setNoteMicroPitch (id, pitch - key);

    applyExpressionDefaultsToNote (id);
    applyCurrentDesignToNote (id);
    applyKeyColourToNote (id, key);
    retuneNote (id);
    syncNotesFromModel();

    primaryNoteId = id;
    selectedNoteIds = { id };
    selectedPoints.clear();
    selectedSegments.clear();
    pencilDragActive = true;
    pencilNoteId = id;
    pencilLengthChanged = false;
    setDragMode (kDragNoteDraw);
    setMouseCursor (moveCursor);

    if (processor != nullptr)
        auditionOnPreviewChannel (key, previewBendFor (pitch - key), [this] { previewExpressionDefaultsOnChannel16(); });

    repaint();
}

//==================================================================================================
void PianoRollEditor::auditionOnPreviewChannel (int noteNumber, int wheel, const std::function<void()>& expression)
{
    if (processor == nullptr)
        return;

    if (auditionNote >= 0)
        queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, auditionNote, (juce::uint8) 0));

    auditionNote = noteNumber;
    queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, wheel));
    expression();
    queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, noteNumber, kAuditionVelocity));
}

void PianoRollEditor::startHandleDrag (int noteId, int pointIndex, bool incoming, bool pullOut, const PressPoint& p)
{
    pointHandleDragActive = true;
    pointHandleNoteId = noteId;
    pointHandlePointIndex = pointIndex;
    pointHandleIsIn = incoming;
    pointHandlePending = pullOut;
    pointHandlePressPos = p.position();
    setDragMode (kDragPitchEdit);
}

void PianoRollEditor::grabPitchPointHandle (const PitchHandleHit& handle, bool breakPair, const PressPoint& p)
{
    sequence->holdUndoSnapshot();
    primaryNoteId = handle.noteId;

    if (breakPair)
    {
        sequence->setPitchPointHandlesBroken (handle.noteId, handle.pointIndex, true);
        syncNotesFromModel();
    }

    startHandleDrag (handle.noteId, handle.pointIndex, handle.incoming, false, p);
    repaint();
}

bool PianoRollEditor::pressNoteEndBadge (const PressPoint& p)
{
    if (primaryNoteId < 0 && selectedNoteIds.empty())
        return false;

    for (const auto& note : localNotes)
    {
        juce::Rectangle<float> badge, hitBox;

        if (getNoteEndBadgeBounds (note, badge, hitBox) && hitBox.contains (p.x, p.y))
        {
            endBadgePressNoteId = note.id;
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            repaint();
            return true;
        }
    }

    return false;
}

void PianoRollEditor::startSegmentBend (int noteId, int segment, const PressPoint& p)
{
    segmentBendActive = true;
    segmentBendTarget = { noteId, segment };
    segmentAnchor = p.position();
    setDragMode (kDragPitchEdit);

    if (! p.shift())
    {
        selectedPoints.clear();
        selectedSegments.clear();
    }

    selectedSegments.insert ({ noteId, segment });
    selectedPoints.insert ({ noteId, segment });
    selectedPoints.insert ({ noteId, segment + 1 });
    pendingClickTarget = noteId;
    pendingClickPos = p.position();

    sequence->setPitchPointHandlesBroken (noteId, segment, true);
    sequence->setPitchPointHandlesBroken (noteId, segment + 1, true);
    syncNotesFromModel();
}

void PianoRollEditor::startPointDrag (int noteId, int pointIndex, const PressPoint& p, PointAudition audition)
{
    primaryNoteId = noteId;
    pointDragActive = true;
    pointDragIndex = pointIndex;
    setDragMode (kDragCurveEdit);
    pointDragPressPos = p.position();
    setMouseCursor (grabCursor);
    pointGroupOrigins.clear();
    pointGroupNoteOrigins.clear();

    const NoteData* note = findLocalNote (noteId);

    if (note != nullptr && pointIndex >= 0 && pointIndex < static_cast<int> (note->pitchPoints.size()))
    {
        const PitchPoint point = note->pitchPoints[(size_t) pointIndex];
        pointTimeAtPress = point.time;
        pointValueAtPress = point.value;

        if (processor != nullptr)
        {
            const bool segmentPress = audition == PointAudition::fromSelectedSegment;
            const double sounding = audition == PointAudition::withFinePitch ? point.value + note->microPitch : point.value;

            auditionOnPreviewChannel (note->noteNumber, previewBendFor (sounding), [this, segmentPress, noteId, point]
            {
                if (segmentPress)
                    previewExpressionDefaultsOnChannel16();

                previewNoteExpressionAt (noteId, point.time);
            });

            if (! segmentPress)
                lastAuditionPitch = static_cast<int> (std::lround (point.value)) + note->noteNumber;
        }
    }

    for (const auto& local : localNotes)
    {
        bool hasSelected = false;

        for (const auto& [selectedNote, index] : selectedPoints)
        {
            if (selectedNote != local.id || index < 0 || index >= static_cast<int> (local.pitchPoints.size()))
                continue;

            hasSelected = true;
            pointGroupOrigins[{ selectedNote, index }] = { local.pitchPoints[(size_t) index].time,
                                                           local.pitchPoints[(size_t) index].value };
        }

        if (hasSelected)
            pointGroupNoteOrigins[local.id] = { local.startBeat, local.lengthBeats };
    }
}

void PianoRollEditor::materialiseSelectedPoints()
{
    bool changed = false;

    for (const auto& [noteId, index] : selectedPoints)
    {
        const NoteData* note = findLocalNote (noteId);

        if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size())
            || ! note->pitchPoints[(size_t) index].origin)
            continue;

        sequence->setPitchPointValue (noteId, index, pitchCurveValueAt (note->pitchPoints, note->pitchPoints[(size_t) index].time));
        changed = true;
    }

    if (changed)
        syncNotesFromModel();
}
