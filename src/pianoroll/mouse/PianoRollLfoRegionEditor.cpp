// Mouse handling: the presses on an LFO region open for editing in place: its depth envelope's
// points and Bezier handles, its badge and bar (which move the region), its anchors, its phase and
// shape buttons, its speed bar and its body. A press on empty space closes the region.
// Every edit holds one undo snapshot at the press, also a press that only starts a drag, so the drag
// forms one step with it; a press and drag that change nothing leave no step.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoShapes.h"
#include "modulation/panels/LFODialog.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/tools/RollLfoCommands.h"

namespace
{
// A press within the first two reaches edits the envelope. One that misses them but lies within 18
// px is swallowed by pressLfoRegionEdit, so a slightly wrong aim does not close the region.
constexpr float kHandleReach = 9.0f, kPointReach = 11.0f, kNearMissReach = 18.0f;
constexpr float kSpeedPointReach = 12.0f;
constexpr float kStemReachX = 7.0f, kStemReachY = 5.0f;
constexpr float kBarReachY = 7.0f, kBarReachX = 4.0f;
constexpr float kControlGrow = 3.0f, kSpeedBoxGrow = 6.0f;
constexpr double kBodyInset = 1.0e-4;           // a depth point added in the body keeps off the region's ends
// Tells whether two times are the same point, and guards divisions by a region or note of no
// length.
constexpr double kSameTime = 1.0e-9;
// An added speed point keeps off both ends of the bar.
constexpr double kSpeedTimeMin = 0.001, kSpeedTimeMax = 0.999;
constexpr double kDefaultHandleReach = 0.08;    // fraction of the region a pulled-out handle reaches
// Deleting a point is refused at this count, for depth and speed envelopes alike.
constexpr std::size_t kMinEnvelopePoints = 2;

float distance (juce::Point<float> a, float x, float y) noexcept
{
    return a.getDistanceFrom ({ x, y });
}

/** Inserts the point in time order and answers its index. */
int insertInTimeOrder (std::vector<PitchPoint>& points, const PitchPoint& point)
{
    // The strict comparison puts the new point after those of equal time: 0.5 added to 0, 0.5 and
    // 1 gets index 2.
    const auto at = std::find_if (points.begin(), points.end(), [&] (const PitchPoint& q) { return q.time > point.time; });
    return static_cast<int> (points.insert (at, point) - points.begin());
}

// handlesBroken is left as it is; a caller that wants a joined pair again resets it.
void clearHandles (PitchPoint& point) noexcept
{
    point.handleInX = point.handleInY = point.handleOutX = point.handleOutY = 0.0;
}
} // namespace

//==================================================================================================
RollLfoRegionControls RollMouseHandlers::layoutLfoRegionControls (const NoteData& note, int spanIndex) const
{
    // The rectangles start empty, and an empty one takes no press. That is the answer for an index
    // out of range and for a region that is not the open one.
    RollLfoRegionControls c;
    if (spanIndex < 0 || spanIndex >= static_cast<int> (note.lfoSpans.size()))
        return c;

    // The anchors are the bound handles the depth curve's painter drew for the open region: beside
    // the anchor points, not on them, so a press there is not the pitch point's own. The badge, the
    // buttons and the speed bar are placed by the paint and stay empty here.
    if (roll.gesture->activeLfoSpan == std::pair<int, int> { note.id, spanIndex })
    {
        // The stored bounds belong to the region open for editing, so they may not be given out
        // for another.
        c.startAnchor = roll.lfoOverlay->lfoStartBoundBounds;
        c.endAnchor = roll.lfoOverlay->lfoEndBoundBounds;
    }
    return c;
}

//==================================================================================================
bool RollMouseHandlers::pressLfoRegionEdit (const juce::MouseEvent& e)
{
    // Without an open region the press is left to the other stages. Below, true means the press is
    // used up and false passes it on.
    if (roll.gesture->activeLfoSpan.first < 0)
        return false;

    const auto p = RollMouseHandlers::pressPointOf (e);
    const auto [noteId, spanIndex] = roll.gesture->activeLfoSpan;
    const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);

    // The open region no longer exists, so the press is treated like one away from it, which can
    // clear the stale pair.
    if (found == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (found->lfoSpans.size()))
        return roll.lfoOverlay->leaveLfoRegionEdit (p);

    // The edits below re-read the notes: work on a copy.
    const NoteData note = *found;

    // Handles come before points, so a short handle whose end lies inside its point's reach can
    // still be grabbed.
    if (roll.lfoOverlay->pressLfoDepthHandle (p, note, spanIndex) || roll.lfoOverlay->pressLfoDepthPoint (p, note, spanIndex))
        return true;

    // A pitch point keeps the region open and goes on to the curve's own presses.
    if (hitTestPitchPoint (p.x, p.y).first >= 0)
        return false;

    float bx = 0.0f, top = 0.0f, bottom = 0.0f;
    // The position is asked first because it fills bx, top and bottom, which the comparisons after
    // it read. The stem takes a press up to 7 px to the side and 5 px past its ends.
    const bool onStem = RollLfoGeometry { roll }.getLfoBadgePosition (note, spanIndex, bx, top, bottom) && std::abs (p.x - bx) <= kStemReachX
                        && top - kStemReachY <= p.y && p.y <= bottom + kStemReachY;

    // The bar answers a plain press off the stem. Right and middle presses go on to the controls,
    // and the stem has its own move further down.
    if (! p.right() && ! p.middle() && ! onStem)
    {
        float x0, x1, barY;
        if (RollLfoGeometry { roll }.getLfoRegionExtent (note, spanIndex, x0, x1, barY) && std::abs (p.y - barY) <= kBarReachY
            && x0 - kBarReachX <= p.x && p.x <= x1 + kBarReachX)
        {
            // The snapshot is held before the move is set up, so it has the notes as they were at
            // the press.
            roll.sequence->holdUndoSnapshot();
            roll.lfoOverlay->startLfoRegionMove (note, spanIndex, p, false);
            return true;
        }
    }

    // A plain press on the stem skips the controls that may lie under it and moves the region by
    // its badge. Right and middle presses reach the controls even there.
    if ((p.right() || p.middle() || ! onStem) && roll.lfoOverlay->pressLfoRegionControls (p, note, spanIndex))
        return true;

    if (onStem && p.left() && ! p.right() && ! p.middle())
    {
        roll.sequence->holdUndoSnapshot();
        roll.lfoOverlay->startLfoRegionMove (note, spanIndex, p, true);
        roll.repaint();
        return true;
    }

    // A press just beside the envelope is taken as a miss of it, not as a press on empty space.
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    // t0 and t1 are fractions of the note, so a region from 0.25 to 0.75 on a note 400 px wide is
    // 200 px.
    const float regionWidth = geo.width * static_cast<float> (span.t1 - span.t0);

    for (int i = 0; i < static_cast<int> (span.depthEnv.size()); ++i)
    {
        float px, py;
        if (! RollLfoGeometry { roll }.getSegmentPointScreenPos (note, spanIndex, i, px, py))
            continue;

        bool near = distance ({ px, py }, p.x, p.y) <= kNearMissReach;
        const auto& point = span.depthEnv[(size_t) i];

        // Here the outer handles of the first and last point count as well, although
        // pressLfoDepthHandle does not let them be grabbed. In a region of 1 px or less the
        // handles are not looked at.
        if (! near && point.hasHandles() && regionWidth > 1.0f)
        {
            const juce::Point<float> in (px + regionWidth * (float) point.handleInX, py + RollCoordinateSteps { roll }.semitonesToPixels (point.handleInY * span.depth));
            const juce::Point<float> out (px + regionWidth * (float) point.handleOutX, py + RollCoordinateSteps { roll }.semitonesToPixels (point.handleOutY * span.depth));
            near = distance (in, p.x, p.y) <= kNearMissReach || distance (out, p.x, p.y) <= kNearMissReach;
        }

        // Uses up the press without an edit or an undo snapshot; the region stays open.
        if (near)
        {
            roll.repaint();
            return true;
        }
    }

    // Nothing of the region was hit, so this decides whether it closes and whether the press goes
    // on.
    return roll.lfoOverlay->leaveLfoRegionEdit (p);
}

// Takes the first point in time order that has a handle end within reach. A right press clears
// both its handles; another press starts dragging the side that was hit. False means no handle was
// hit and nothing changed.
bool RollLfoOverlay::pressLfoDepthHandle (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const int count = static_cast<int> (span.depthEnv.size());
    const float regionWidth = RollNoteQueries { roll }.getNoteGeometry (note).width * static_cast<float> (span.t1 - span.t0);

    for (int i = 0; i < count; ++i)
    {
        const auto& point = span.depthEnv[(size_t) i];
        float px, py;
        if (! point.hasHandles() || ! RollLfoGeometry { roll }.getSegmentPointScreenPos (note, spanIndex, i, px, py))
            continue;

        const juce::Point<float> in (px + regionWidth * (float) point.handleInX, py + RollCoordinateSteps { roll }.semitonesToPixels (point.handleInY * span.depth));
        const juce::Point<float> out (px + regionWidth * (float) point.handleOutX, py + RollCoordinateSteps { roll }.semitonesToPixels (point.handleOutY * span.depth));
        // The in handle of the first point and the out handle of the last one point out of the
        // region and cannot be grabbed.
        const bool hitIn = i > 0 && distance (in, p.x, p.y) <= kHandleReach;
        const bool hitOut = i < count - 1 && distance (out, p.x, p.y) <= kHandleReach;

        if (! hitIn && ! hitOut)
            continue;

        // The span belongs to the caller's copy of the note, so the edit is made on a list of its
        // own and written back through the sequence.
        auto points = span.depthEnv;
        roll.sequence->holdUndoSnapshot();

        if (p.right())
        {
            clearHandles (points[(size_t) i]);
            writeLfoDepthPoints (note.id, spanIndex, points);
            roll.repaint();
            return true;
        }

        // Alt parts the pair, so that one side can move without the other. The flag alone moves no
        // point or handle, so this write goes without the refit that writeLfoDepthPoints adds.
        if (p.alt() && ! point.handlesBroken)
        {
            points[(size_t) i].handlesBroken = true;
            roll.sequence->setNoteLfoDepthPoints (note.id, spanIndex, points);
            roll.syncNotesFromModel();
        }

        roll.gesture->lfoDepthPointDragged = i;
        // -1 is the in side and 1 the out side; 0, set by pressLfoDepthPoint, means the point
        // itself. When both ends are within reach the in side wins.
        roll.gesture->lfoDepthHandleSide = hitIn ? -1 : 1;
        RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
        roll.setMouseCursor (roll.cursors->grabCursor);
        return true;
    }

    return false;
}

// A press on a point: right deletes it, middle clears its handles or pulls new ones, Alt pulls new
// ones, and a plain press drags the point. True is answered for a hit even when nothing could be
// done.
bool RollLfoOverlay::pressLfoDepthPoint (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const int count = static_cast<int> (span.depthEnv.size());

    for (int i = 0; i < count; ++i)
    {
        float px, py;
        if (! RollLfoGeometry { roll }.getSegmentPointScreenPos (note, spanIndex, i, px, py) || distance ({ px, py }, p.x, p.y) > kPointReach)
            continue;

        auto points = span.depthEnv;
        auto& point = points[(size_t) i];
        // The last point has no room after it, so its in handle is pulled; the other points pull
        // their out handle.
        const int pullSide = i == count - 1 ? -1 : 1;

        if (p.right())
        {
            // With two points left the press is swallowed. The snapshot is held inside this
            // branch, so a refused delete takes none.
            if (points.size() > kMinEnvelopePoints)
            {
                roll.sequence->holdUndoSnapshot();
                points.erase (points.begin() + i);
                writeLfoDepthPoints (note.id, spanIndex, points);
                roll.repaint();
            }
            return true;
        }

        roll.sequence->holdUndoSnapshot();

        if (p.middle())
        {
            // The middle button toggles: existing handles are cleared and the press ends there,
            // while a point without any gets a pair and starts dragging it.
            if (point.hasHandles())
            {
                clearHandles (point);
                writeLfoDepthPoints (note.id, spanIndex, points);
            }
            else
            {
                // A new handle reaches 0.08 of the region but not past its end: at time 0.95 the
                // out handle is 0.05 long and the in handle 0.08. The outer sides of the first and
                // last point stay at zero.
                point.handleOutX = i == count - 1 ? 0.0 : std::min (kDefaultHandleReach, 1.0 - point.time);
                point.handleInX = i == 0 ? 0.0 : -std::min (kDefaultHandleReach, point.time);
                point.handlesBroken = false;
                writeLfoDepthPoints (note.id, spanIndex, points);
                roll.gesture->lfoDepthPointDragged = i;
                roll.gesture->lfoDepthHandleSide = pullSide;
                RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
                roll.setMouseCursor (roll.cursors->grabCursor);
            }
            roll.repaint();
            return true;
        }

        // Alt resets the point's handles and pulls new ones out of it in the same press.
        if (p.alt() && point.hasHandles())
        {
            // Written before the drag mode is set, so the drag starts from a point without
            // handles.
            clearHandles (point);
            point.handlesBroken = false;
            writeLfoDepthPoints (note.id, spanIndex, points);
        }

        // The drag needs the index in both cases below; the side stored with it tells whether a
        // handle or the point moves.
        roll.gesture->lfoDepthPointDragged = i;

        if (p.alt())
        {
            roll.gesture->lfoDepthHandleSide = pullSide;
            RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
            roll.setMouseCursor (roll.cursors->grabCursor);
        }
        else
        {
            // A plain press writes no points. It moves the point itself, in the curve drag mode
            // instead of the pitch one used for handles.
            roll.gesture->lfoDepthHandleSide = 0;
            RollMouseHandlers { roll }.setDragMode (kDragCurveEdit);
        }
        return true;
    }

    return false;
}

// Asks anchors, phase button, shape button, speed bar and body in this order; the body comes last
// because the other controls can lie over it. False means none of them took the press.
bool RollLfoOverlay::pressLfoRegionControls (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex)
{
    // The buttons and the bar are where the last paint put them: one it did not paint takes no press.
    const auto controls = RollMouseHandlers { roll }.layoutLfoRegionControls (note, spanIndex);
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto hits = [&] (juce::Rectangle<float> r) { return ! r.isEmpty() && r.expanded (kControlGrow).contains (p.position()); };
    const int pointCount = static_cast<int> (note.pitchPoints.size());

    // The anchors move their pitch point along the time rail.
    for (const auto& [bounds, index] : { std::pair { controls.startAnchor, span.ai0 }, std::pair { controls.endAnchor, span.ai1 } })
    {
        // An anchor index may no longer name a pitch point. That anchor then takes no press, and
        // the controls below are still asked.
        if (hits (bounds) && index >= 0 && index < pointCount)
        {
            roll.sequence->holdUndoSnapshot();
            RollMouseHandlers { roll }.startPointRailDrag (note.id, index, p);
            return true;
        }
    }

    if (! p.right() && hits (lfoPhaseButtonBounds))
    {
        // A span without a shape of its own is flipped from the sine points, so the result is
        // stored as an explicit shape.
        auto shape = span.shape.empty() ? makeSineShapePoints() : span.shape;
        for (auto& point : shape)
        {
            // Values and handle heights change sign while times and handle widths stay: 0.8 with a
            // handle height of 0.2 becomes -0.8 with -0.2.
            point.value = std::clamp (-point.value, -1.0, 1.0);
            point.handleInY = -point.handleInY;
            point.handleOutY = -point.handleOutY;
        }

        roll.sequence->holdUndoSnapshot();
        roll.sequence->setNoteLfoShapePoints (note.id, spanIndex, shape);
        // The refit follows the write so that it works from the flipped shape, and the sync comes
        // last so that the editor's notes include both.
        RollNoteEditSteps { roll }.refitNoteLfos (note.id);
        roll.syncNotesFromModel();
        roll.repaint();
        return true;
    }

    if (hits (lfoShapeButtonBounds))
    {
        int a = span.ai0, b = span.ai1;
        // The dialog needs two existing points in rising order. If the anchors do not give them,
        // it opens over the whole curve, from point 0 to the last.
        if (a < 0 || a >= b || b >= pointCount)
        {
            a = 0;
            b = pointCount - 1;
        }

        // The dialog shows the region's own LFO, also when its anchors no longer name its points.
        const LfoSpan copy = span;
        RollLfoCommands { roll }.openPitchLfoDialog (note.id, a, b);
        // The dialog is opened by point range, which does not name a span, so the index of the
        // edited one is stored separately.
        roll.lfoOverlay->lfoEditSpanIndex = spanIndex;
        if (roll.lfoEditing->lfoDialog != nullptr)
            roll.lfoEditing->lfoDialog->loadSpan (copy);
        roll.repaint();
        return true;
    }

    // pressLfoSpeedBox answers true on each of its paths, so a press on the bar or up to 6 px
    // around it does not reach the body.
    if (const auto bar = roll.lfoOverlay->lfoSpeedBarBounds; ! bar.isEmpty() && bar.expanded (kSpeedBoxGrow).contains (p.position()))
        return pressLfoSpeedBox (p, note, spanIndex, bar);

    return ! p.right() && pressLfoRegionBody (p, note, spanIndex);
}

// A press near an existing point deletes or drags it; a plain press elsewhere adds a point and
// drags it at once. The box must be the painted bar, as times and values are read from its edges.
bool RollLfoOverlay::pressLfoSpeedBox (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex, juce::Rectangle<float> box)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    auto points = span.speedEnv;

    for (int i = 0; i < static_cast<int> (points.size()); ++i)
    {
        const auto& point = points[(size_t) i];
        const juce::Point<float> at (box.getX() + box.getWidth() * (float) point.time,
                                     box.getBottom() - (float) std::clamp (point.value, 0.0, 1.0) * box.getHeight());
        if (distance (at, p.x, p.y) > kSpeedPointReach)
            continue;

        if (p.right())
        {
            // The last two points are kept, and the press is used up without an undo snapshot.
            if (points.size() > kMinEnvelopePoints)
            {
                roll.sequence->holdUndoSnapshot();
                points.erase (points.begin() + i);
                roll.sequence->setNoteLfoSpeedPoints (note.id, spanIndex, points);
                RollNoteEditSteps { roll }.refitNoteLfos (note.id);
                roll.syncNotesFromModel();
                roll.repaint();
            }
            return true;
        }

        roll.sequence->holdUndoSnapshot();
        roll.gesture->lfoSpeedPointDragged = i;
        RollMouseHandlers { roll }.setDragMode (kDragCurveEdit);
        return true;
    }

    // Right and middle presses away from a point are swallowed. The size test protects the
    // divisions by width and height below.
    if (p.right() || p.middle() || box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return true;

    // The bar takes presses slightly outside its edges, so this may fall below 0 or above 1; it is
    // limited when the point is made.
    double time = static_cast<double> ((p.x - box.getX()) / box.getWidth());
    const double regionBeats = (span.t1 - span.t0) * note.lengthBeats;

    if (regionBeats > kSameTime && note.lengthBeats > kSameTime)
    {
        // Snapping works on song beats, so the time goes there and back. On a 4-beat note at beat
        // 4 with a region from 0.25 to 0.75, time 0.45 is beat 5.9; snapped to 6 it returns as
        // 0.5.
        const double beat = note.startBeat + (span.t0 + time * (span.t1 - span.t0)) * note.lengthBeats;
        time = ((RollSnapSteps { roll }.snapBeat (beat, p.alt()) - note.startBeat) / note.lengthBeats - span.t0) / (span.t1 - span.t0);
    }

    PitchPoint added (std::clamp (time, kSpeedTimeMin, kSpeedTimeMax),
                      std::clamp (static_cast<double> ((box.getBottom() - p.y) / box.getHeight()), 0.0, 1.0));

    roll.sequence->holdUndoSnapshot();
    insertInTimeOrder (points, added);
    roll.sequence->setNoteLfoSpeedPoints (note.id, spanIndex, points);
    RollNoteEditSteps { roll }.refitNoteLfos (note.id);
    roll.syncNotesFromModel();
    roll.repaint();

    // Looks up the new point by its time. The last match counts, and insertInTimeOrder put the new
    // point after those of equal time.
    for (int i = 0; i < static_cast<int> (points.size()); ++i)
        if (std::abs (points[(size_t) i].time - added.time) <= kSameTime)
            roll.gesture->lfoSpeedPointDragged = i;

    RollMouseHandlers { roll }.setDragMode (kDragCurveEdit);
    return true;
}

// A plain press starts moving the region. With Alt or the middle button it adds a depth point on
// the envelope and pulls a handle out of it.
bool RollLfoOverlay::pressLfoRegionBody (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex)
{
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    // The width test comes first, since the position below is divided by it. A press on another
    // region, also of the same note, is not taken.
    if (geo.width <= 1.0f || RollMouseHandlers { roll }.hitTestLfoRegion (p.x, p.y) != std::pair<int, int> { note.id, spanIndex })
        return false;

    const auto& span = note.lfoSpans[(size_t) spanIndex];

    // A region narrower than the two insets has no room between them: its middle is taken.
    const auto clampIntoBody = [&] (double f)
    {
        // std::clamp is undefined when its lower limit exceeds the upper one, hence the test.
        const double lo = span.t0 + kBodyInset, hi = span.t1 - kBodyInset;
        return lo <= hi ? std::clamp (f, lo, hi) : (span.t0 + span.t1) / 2.0;
    };

    // f is a fraction of the note, not of the region; u below is the one within the region.
    double f = clampIntoBody (static_cast<double> ((p.x - geo.x) / geo.width));

    if (! p.alt() && ! p.middle())
    {
        // The second press of a double click starts no move and holds no snapshot, but it is still
        // used up.
        if (p.clicks < 2)
        {
            roll.sequence->holdUndoSnapshot();
            startLfoRegionMove (note, spanIndex, p, false);
        }
        roll.repaint();
        return true;
    }

    // Alt already means adding a point here, so Ctrl is handed to the snapping in its place. The
    // result is limited again because a snapped beat can lie outside the region.
    f = clampIntoBody ((RollSnapSteps { roll }.snapBeat (note.startBeat + f * note.lengthBeats, p.ctrl()) - note.startBeat) / note.lengthBeats);
    // In a region from 0.25 to 0.75, f 0.625 gives u 0.75.
    const double u = (f - span.t0) / std::max (kSameTime, span.t1 - span.t0);

    auto points = span.depthEnv;
    // A span without an envelope counts as full depth throughout, so it gets its two end points
    // before the new one is added.
    if (points.empty())
        points = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };

    // Read before the insertion, so the new point lands on the height the envelope has there.
    const double value = std::clamp (evaluateCurveHeld (points, u), 0.0, 1.0);
    roll.sequence->holdUndoSnapshot();
    insertInTimeOrder (points, PitchPoint (u, value));
    writeLfoDepthPoints (note.id, spanIndex, points);

    for (int i = 0; i < static_cast<int> (points.size()); ++i)
        if (std::abs (points[(size_t) i].time - u) <= kSameTime)
            roll.gesture->lfoDepthPointDragged = i;

    // The same press goes on to pull the new point's out handle.
    roll.gesture->lfoDepthHandleSide = 1;
    RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
    roll.repaint();
    return true;
}

// Decides what a press away from the controls does. On a note's end badge the region closes and
// the press goes on; on an LFO region nothing closes and the press goes on; elsewhere the region
// closes and the press is used up.
bool RollLfoOverlay::leaveLfoRegionEdit (const PianoRollEditor::PressPoint& p)
{
    if (RollMouseHandlers { roll }.hitTestNoteEndBadge (p.x, p.y) >= 0)
    {
        roll.gesture->activeLfoSpan = { -1, -1 };
        return false;
    }

    // This includes the region now open, so activeLfoSpan is left for the later stages.
    if (RollMouseHandlers { roll }.hitTestLfoRegion (p.x, p.y).first >= 0)
        return false;

    roll.gesture->activeLfoSpan = { -1, -1 };
    roll.repaint();
    return true;
}

//==================================================================================================
void RollLfoOverlay::startLfoRegionMove (const NoteData& note, int spanIndex, const PianoRollEditor::PressPoint& p, bool byBadge)
{
    // Sets up the drag without changing a note. The callers hold the undo snapshot first, which
    // makes the press and the moves after it one step.
    roll.gesture->draggedLfoSpan = { note.id, spanIndex };
    roll.gesture->lfoRegionDragPhase = 0;
    roll.gesture->lfoBadgeMoved = byBadge;
    roll.gesture->lfoPressPos = p.position();
    // The span and the pitch curve are copied as they are at the press, so the drag has a fixed
    // start to work from while the notes change.
    roll.gesture->lfoRegionSpanAtPress = note.lfoSpans[(size_t) spanIndex];
    roll.gesture->lfoRegionBaseCurve = note.pitchPoints;
    RollMouseHandlers { roll }.setDragMode (kDragCurveEdit);
}

// The order matters: the store gets the points, the refit works from them, and the sync brings
// both to the editor's notes. The undo snapshot is the caller's part and has to be held before,
// and the caller's own copy of the note is out of date afterwards.
void RollLfoOverlay::writeLfoDepthPoints (int noteId, int spanIndex, const std::vector<PitchPoint>& points)
{
    roll.sequence->setNoteLfoDepthPoints (noteId, spanIndex, points);
    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    roll.syncNotesFromModel();
}
