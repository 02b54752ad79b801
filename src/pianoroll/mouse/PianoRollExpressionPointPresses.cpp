// Mouse handling: presses on points in the expression editor's body: the selected controller lane
// (tab 4) and the pressure, slide and pan curves of the selected notes (tabs 1 to 3). Picking,
// selecting, deleting and inserting points, handle resets and the point menus; every edit takes
// one undo snapshot before its first change (a press holds it until its release shows a change).
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/view/RollExpressionEditor.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/curves/RollCurveCommands.h"

namespace
{
// Pixel distances: within 7 a point counts as under the press, below 10 it is the nearest point or
// a handle, and 12 is the slack around a curve segment and around the lane's body.
constexpr float kUnderReach = 7.0f, kNearestReach = 10.0f, kLaneBodySlack = 12.0f;
// How far a stored time or value may differ from the inserted one and still be taken as the same
// point.
constexpr double kInsertMatch = 0.001;
constexpr int kHighlightSelectModifier = 0;

// The item ids of the expression editor's point and segment menus.
enum LanePointMenuAction { lanePointDelete = 1, lanePointCopyValue = 2, lanePointPasteValue = 3, lanePointAddLfo = 4 };
enum LaneSegmentMenuAction { laneSegmentAddLfo = 1 };
// Ids start at 1 because JUCE keeps 0 for a menu closed without a choice.
enum ExpressionPointMenuAction
{
    expressionPointDelete = 1,
    expressionPointCopyValue = 2,
    expressionPointPasteValue = 3,
    expressionPointAddLfo = 4,
    expressionPointSimplify = 5
};
enum ExpressionSegmentMenuAction { expressionSegmentAddLfo = 1 };

/** Index of the point nearest the press below 10 px (ties keep the lower index), and its distance. */
template <typename PositionOf>
std::pair<int, float> nearestPoint (const std::vector<PitchPoint>& points, juce::Point<float> at, PositionOf positionOf)
{
    int best = -1;
    // Starting at the reach makes one comparison do both jobs: a point exactly 10 px away is not
    // found, and with no point in reach the result is index -1 with distance 10.
    float bestDistance = kNearestReach;
    for (int i = 0; i < (int) points.size(); ++i)
    {
        const float d = at.getDistanceFrom (positionOf (points[(size_t) i]));
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return { best, bestDistance };
}

/** The segment (index of its first point) whose curve, as drawn with its handles, passes within
    12 px of the press, or -1; curves of fewer than two points have none. */
template <typename PositionOf>
int segmentUnderPress (const std::vector<PitchPoint>& points, juce::Point<float> at, PositionOf positionOf)
{
    // Stops one short of the end, so a returned index always has a point after it. Callers rely on
    // this when they use segment + 1.
    for (int i = 0; i + 1 < (int) points.size(); ++i)
    {
        const auto& left = points[(size_t) i];
        const auto& right = points[(size_t) i + 1];
        const auto a = positionOf (left), b = positionOf (right);
        // Segments without width are skipped, which also keeps the division below from dividing by
        // zero.
        if (at.x < a.x || at.x > b.x || b.x - a.x <= 0.0f)
            continue;
        // Turns x into time along the segment: from x 100 to 200 and time 0.2 to 0.6, a press at
        // 125 gives 0.3.
        const double t = left.time + (right.time - left.time) * (double) ((at.x - a.x) / (b.x - a.x));
        // Handles can push the curve past its end values, so the result is held to the range 0 to
        // 1 before it is compared.
        const double value = std::clamp (curveSegmentValue (left, right, t), 0.0, 1.0);
        // Measured straight up or down at the pressed x, not as the shortest way to the curve, so
        // a steep segment must be met closely across.
        if (std::abs (at.y - positionOf (PitchPoint (t, value)).y) <= kLaneBodySlack)
            return i;
    }
    return -1;
}

/** The handle of a selected point that has handles within 10 px of the press, in index order and
    the in-handle before the out-handle: (index, in-handle), or index -1. */
template <typename PositionOf>
std::pair<int, bool> selectedHandleAt (const std::vector<PitchPoint>& points, const std::set<int>& selected, juce::Point<float> at,
                                       PositionOf positionOf, float timeScale, float valueScale)
{
    for (const int i : selected)
    {
        // Selected indexes may outlive an edit of the curve, so those out of range are passed over
        // rather than read.
        if (i < 0 || i >= (int) points.size() || ! points[(size_t) i].hasHandles())
            continue;
        const auto& pt = points[(size_t) i];
        const auto base = positionOf (pt);
        // Handles are stored as offsets from their point in time and value. With the point at
        // (200, 80), an offset of -0.1 at 400 px per time unit and 0.25 at 100 px per value unit
        // gives (160, 55); y is subtracted because values grow upward.
        const juce::Point<float> in (base.x + (float) pt.handleInX * timeScale, base.y - (float) pt.handleInY * valueScale);
        const juce::Point<float> out (base.x + (float) pt.handleOutX * timeScale, base.y - (float) pt.handleOutY * valueScale);
        if (at.getDistanceFrom (in) < kNearestReach)
            return { i, true };
        if (at.getDistanceFrom (out) < kNearestReach)
            return { i, false };
    }
    return { -1, false };
}

/** The drag of a point's handle, begun at `press`. */
/** A drag of one point (or of the selection it belongs to) that the press starts. */
ExpressionPointDrag pointDrag (int owner, int index, juce::Point<float> press)
{
    // The owner is a lane id or a note id, depending on the caller. Fields not set here keep their
    // defaults, so a drag begins without anything left from the one before.
    ExpressionPointDrag drag;
    drag.active = true;
    drag.owner = owner;
    drag.index = index;
    drag.press = press;
    return drag;
}

// Adds the handle's side to a point drag. Callers pass sidePending as true when the point has no
// handles yet, so isIn does not yet say which side is meant; handleDragBreak carries the state of
// Alt at the press.
ExpressionPointDrag handleDrag (int owner, int index, bool isIn, bool sidePending, bool handleDragBreak, juce::Point<float> press)
{
    auto drag = pointDrag (owner, index, press);
    drag.isIn = isIn;
    drag.sidePending = sidePending;
    drag.handleDragBreak = handleDragBreak;
    return drag;
}

// Gives "1 point" and "3 points"; the s is added from 2 upward.
juce::String plural (int n, const char* word) { return juce::String (n) + " " + word + (n >= 2 ? "s" : ""); }
} // namespace

// Returns the beat and value unchanged when snapping is off or Alt is held. Otherwise the beat
// goes to the roll's grid and the value to a step that depends on the body's height: with a step
// of 0.1, 0.47 becomes 0.5.
std::pair<double, double> RollExpressionEditor::snapExpressionInsert (double beat, double value, bool alt,
                                                                 juce::Rectangle<float> body) const
{
    if (! expressionSnap || alt)
        return { beat, value };
    const double step = RollExpressionGeometry::expressionValueSnapStep (body.getHeight());
    return { RollSnapSteps { roll }.snapBeat (beat, false), std::clamp (std::round (value / step) * step, 0.0, 1.0) };
}

// Returns a copy of the curve shown by the current tab. Callers change the copy and hand it to
// writeExpressionCurvePoints(), so the model does not change until then.
std::vector<PitchPoint> RollExpressionEditor::expressionCurveOf (const NoteData& note) const
{
    switch (roll.expressionPanel.expressionTab)
    {
        case 1:  return note.pressurePoints;
        case 2:  return note.slidePoints;
        default: return note.panPoints;
    }
}

// Chooses the curve from the tab at the time of the call, so the tab must be the same as when
// expressionCurveOf() was read, or one curve would overwrite another. The menu handler carries the
// kind with it for this reason.
void RollExpressionEditor::writeExpressionCurvePoints (int noteId, const std::vector<PitchPoint>& points)
{
    switch (roll.expressionPanel.expressionTab)
    {
        case 1:  roll.sequence->setPressurePoints (noteId, points); break;
        case 2:  roll.sequence->setSlidePoints (noteId, points); break;
        default: roll.sequence->setPanPoints (noteId, points); break;
    }
}

//==================================================================================================
void RollExpressionEditor::pressLaneBody (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p)
{
    // The tests run in a fixed order: handles of selected points, then the right button, then the
    // nearest point, the box selection, an Alt bend of a segment, and last the insert of a new
    // point. Each branch returns, so one press does one thing.
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    // Read from the roll's copy: the store's edit accessor marks the lanes changed, which would
    // republish every lane for a press that edits nothing.
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    const CCLane* lane = nullptr;
    for (const auto& candidate : roll.localLanes)
        if (candidate.id == roll.expressionPanel.expressionLaneId)
            lane = &candidate;
    // The body is widened by 12 px on each side, so points on its border, such as value 0 or 1,
    // can be grabbed from just outside.
    if (lane == nullptr || ! body.expanded (kLaneBodySlack).contains (p.position()))
    {
        roll.repaint();
        return;
    }

    // The id is copied, while lane and points refer into roll.localLanes. Edits refresh that copy,
    // so no branch here reads lane or points after its refresh.
    const int laneId = lane->id;
    const auto& points = lane->points;
    // Lane points keep their time in song beats, so beatToX() applies directly; the points of note
    // curves are fractions of their note and need its width.
    const auto positionOf = [this, body] (const PitchPoint& pt)
    { return juce::Point<float> (roll.beatToX (pt.time), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body)); };
    const auto [nearest, distance] = nearestPoint (points, p.position(), positionOf);
    // Selected points are bare indexes and belong to one lane. Without this test, an index chosen
    // in another lane would pick a point here by chance.
    const bool ownSelection = selectedLanePointsLaneId == laneId;

    // A point within 7 px beats any handle. From 7 to 10 px a handle of a selected point comes
    // first, and only then the nearest point.
    if (! p.right() && (nearest < 0 || distance > kUnderReach) && ownSelection)
    {
        // The difference of two positions gives the scale alone, free of where beat 0 lies on
        // screen.
        const float pixelsPerBeat = roll.beatToX (1.0) - roll.beatToX (0.0);
        const auto [handlePoint, isIn] = selectedHandleAt (points, selectedLanePoints, p.position(), positionOf, pixelsPerBeat,
                                                               RollExpressionGeometry { roll }.expressionValueToHeight (1.0, body));
        if (handlePoint >= 0)
        {
            roll.sequence->holdUndoSnapshot();
            // The side is known from the handle that was hit, so it is not pending.
            laneHandleDrag = handleDrag (laneId, handlePoint, isIn, false, p.alt(), p.position());
            RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
            roll.repaint();
            return;
        }
    }

    // Shared by the right click and the double click. The whole selection is cleared because the
    // points after the removed one move down by an index.
    const auto removePoint = [this, laneId] (int index)
    {
        roll.sequence->holdUndoSnapshot();
        roll.sequence->removeCCLanePoint (laneId, index);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        selectedLanePoints.clear();
        roll.repaint();
    };

    // The right button looks for a point, then an LFO span, then a segment, and on empty ground
    // clears the selection. It never inserts a point.
    if (p.right())
    {
        if (nearest >= 0)
        {
            // Only a press on a member of a selection of two or more opens the menu; on any other
            // point the right button deletes it at once.
            const bool inMultiSelection = ownSelection && selectedLanePoints.size() > 1 && selectedLanePoints.count (nearest) != 0;
            if (inMultiSelection)
            {
                // The menu acts on the points selected now, whatever the selection is when it answers.
                roll.showRollMenu (RollMouseHandlers { roll }.buildLanePointMenu(), e.getPosition(), 0,
                                   [&roll = roll, laneId, chosen = selectedLanePoints] (int r)
                                   { RollMouseHandlers { roll }.handleLanePointMenuResult (r, laneId, chosen); });
                roll.repaint();
                return;
            }
            // A lane never loses its last point to a click.
            if (points.size() > 1)
                removePoint (nearest);
            return;
        }
        const double beat = std::max (0.0, RollCoordinateSteps { roll }.xToBeat (p.x));
        // Span limits are in beats and both ends count. Where spans overlap, the first in the list
        // is the one opened.
        for (int i = 0; i < (int) lane->lfoSpans.size(); ++i)
            if (lane->lfoSpans[(size_t) i].t0 <= beat && beat <= lane->lfoSpans[(size_t) i].t1)
            {
                // The LFO menu takes screen coordinates, while the roll menus above and below take
                // positions within the roll.
                const auto screen = roll.localPointToGlobal (e.getPosition());
                RollLfoCommands { roll }.showCcLaneLfoMenu (laneId, i, screen.x, screen.y);
                return;
            }
        if (const int segment = segmentUnderPress (points, p.position(), positionOf); segment >= 0)
        {
            juce::PopupMenu menu;
            menu.addItem (laneSegmentAddLfo, "Add LFO...");
            roll.showRollMenu (menu, e.getPosition(), 0, [this, laneId, segment] (int r)
            {
                // The segment's two end points set the reach of the new LFO.
                if (r == laneSegmentAddLfo)
                    RollLfoCommands { roll }.openCcLaneLfoDialog (laneId, segment, segment + 1);
            });
            return;
        }
        if (! selectedLanePoints.empty())
        {
            selectedLanePoints.clear();
            roll.repaint();
        }
        return;
    }

    if (nearest >= 0)
    {
        const auto& point = points[(size_t) nearest];
        // A lane with a single point skips this, and the double click goes on as a normal press on
        // that point.
        if (p.clicks >= 2 && points.size() > 1)
        {
            removePoint (nearest);
            return;
        }
        if (p.alt() || p.middle())
        {
            // Held once for both outcomes below, the reset and the handle drag.
            roll.sequence->holdUndoSnapshot();
            // Alt on a selected point that has handles removes them: the new PitchPoint is built
            // from time and value alone. The second Alt press thus undoes what the first began.
            if (point.hasHandles() && ownSelection && selectedLanePoints.count (nearest) != 0 && p.alt())
            {
                roll.sequence->editCCLane (laneId)->points[(size_t) nearest] = PitchPoint (point.time, point.value);
                RollNoteEditSteps { roll }.refreshLocalCCLanes();
                roll.repaint();
                return;
            }
            if (! p.shift() || ! ownSelection)
                selectedLanePoints.clear();
            selectedLanePoints.insert (nearest);
            selectedLanePointsLaneId = laneId;
            // A point without handles starts with its side pending, as the press alone does not
            // tell whether the in or the out side is pulled.
            laneHandleDrag = handleDrag (laneId, nearest, false, ! point.hasHandles(), p.alt(), p.position());
            RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
            roll.repaint();
            return;
        }
        roll.sequence->holdUndoSnapshot();
        // With several points selected and one of them pressed, the group drag starts and the
        // selection stays as it is. Otherwise only the pressed point is dragged.
        const bool inMultiSelection = ownSelection && selectedLanePoints.size() > 1 && selectedLanePoints.count (nearest) != 0;
        auto& drag = inMultiSelection ? laneGroupDrag : lanePointDrag;
        drag = pointDrag (laneId, nearest, p.position());
        if (! inMultiSelection)
        {
            if (! p.shift() && ! (ownSelection && selectedLanePoints.count (nearest) != 0))
                selectedLanePoints.clear();
            selectedLanePoints.insert (nearest);
            selectedLanePointsLaneId = laneId;
        }
        RollMouseHandlers { roll }.setDragMode (kDragLanePoint);
        roll.repaint();
        return;
    }

    // Reached only when no point is in reach, so the modifier held over a point still grabs that
    // point.
    if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
    {
        if (! p.shift())
            selectedLanePoints.clear();
        laneBoxSelecting = true;
        // Anchor and corner start at the same place, which makes the box empty until the pointer
        // moves.
        exprBoxAnchor = exprBoxCorner = p.position();
        RollMouseHandlers { roll }.setDragMode (kDragBoxSelect);
        roll.repaint();
        return;
    }

    // If Alt is held but no segment lies under the press, the code goes on to the insert, where
    // Alt turns the snapping off.
    if (p.alt() && points.size() >= 2)
    {
        if (const int segment = segmentUnderPress (points, p.position(), positionOf); segment >= 0)
        {
            roll.sequence->holdUndoSnapshot();
            if (CCLane* edited = roll.sequence->editCCLane (laneId))
            {
                // Both inner ends get broken handles so that bending this segment does not have to
                // turn the curve on the far side of either point.
                edited->points[(size_t) segment].handlesBroken = true;
                edited->points[(size_t) segment + 1].handlesBroken = true;
            }
            RollNoteEditSteps { roll }.refreshLocalCCLanes();
            selectedLanePoints = { segment, segment + 1 };
            selectedLanePointsLaneId = laneId;
            laneSegmentBend = pointDrag (laneId, segment, p.position());
            RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
            roll.repaint();
            return;
        }
    }

    const auto [beat, value] = snapExpressionInsert (RollCoordinateSteps { roll }.xToBeat (p.x), RollExpressionGeometry { roll }.yToExpressionValue (p.y, body), p.alt(), body);
    selectedLanePoints.clear();
    roll.sequence->holdUndoSnapshot();
    roll.sequence->insertCCLanePoint (laneId, beat, value);
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    // Emptied before the search, so if the new point is not found no earlier drag stays active.
    lanePointDrag = {};
    // The insert gives back no index, so the point is looked up by its beat. The edit accessor
    // costs nothing extra here, as the insert has changed the lane anyway.
    if (const CCLane* updated = roll.sequence->editCCLane (laneId))
    {
        for (int i = 0; i < (int) updated->points.size(); ++i)
        {
            if (std::abs (updated->points[(size_t) i].time - beat) <= kInsertMatch)
            {
                lanePointDrag.active = true;
                lanePointDrag.owner = laneId;
                lanePointDrag.index = i;
                lanePointDrag.press = p.position();
                break;
            }
        }
    }
    RollMouseHandlers { roll }.setDragMode (kDragLanePoint);
    roll.repaint();
}

// pressLaneBody() opens this menu only for two or more selected points, which is why Add LFO is
// added without a count test.
juce::PopupMenu RollMouseHandlers::buildLanePointMenu() const
{
    const int n = (int) roll.expressionEditor->selectedLanePoints.size();
    juce::PopupMenu menu;
    menu.addItem (lanePointDelete, "Delete " + plural (n, "point"));
    menu.addSeparator();
    // A negative clipboard means that no value has been copied. Values are shown on the scale 0 to
    // 127: 0.25 gives 31.75 and shows as 32.
    if (roll.expressionEditor->laneValueClipboard >= 0.0)
        menu.addItem (lanePointPasteValue, "Paste value (" + juce::String (juce::roundToInt (roll.expressionEditor->laneValueClipboard * 127.0)) + ") to "
                                          + plural (n, "point"));
    // Two separators in a row show as one, so without a value to paste only one stands here.
    menu.addSeparator();
    menu.addItem (lanePointAddLfo, "Add LFO...");
    return menu;
}

// Runs when the menu answers, which may be after the lane or its points have changed. The lane is
// therefore looked up again by id, and the chosen indexes are checked against the present number
// of points.
void RollMouseHandlers::handleLanePointMenuResult (int result, int laneId, const std::set<int>& chosen)
{
    // Read from the roll's copy: the store's edit accessor marks the lanes changed.
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    const CCLane* lane = RollExpressionGeometry { roll }.findLocalLane (laneId);
    if (lane == nullptr || chosen.empty())
        return;
    const int pointCount = (int) lane->points.size();
    auto& editor = *roll.expressionEditor;
    if (result == lanePointDelete)
    {
        // A lane keeps at least one point: a one-point lane has nothing to delete and no step to undo.
        if (pointCount < 2)
            return;
        // The edit is complete within this call, so the snapshot is pushed at once; a press only
        // holds one, since its drag may end without a change.
        roll.sequence->pushUndoSnapshot();
        int remaining = pointCount;
        // Goes from the highest index down, so that a removal does not shift those still to come.
        // With 4 points all chosen, 3, 2 and 1 go and point 0 stays.
        for (auto it = chosen.rbegin(); it != chosen.rend() && remaining > 1; ++it)
        {
            if (*it >= 0 && *it < remaining)
            {
                roll.sequence->removeCCLanePoint (laneId, *it);
                --remaining;
            }
        }
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        editor.selectedLanePoints.clear();
        editor.selectedLanePointsLaneId = -1;
        roll.repaint();
    }
    else if (result == lanePointCopyValue && chosen.size() == 1)
    {
        // The set can hold an index that no longer exists, so it is checked before the value is
        // read.
        if (const int index = *chosen.begin(); index >= 0 && index < pointCount)
            editor.laneValueClipboard = lane->points[(size_t) index].value;
    }
    else if (result == lanePointAddLfo && chosen.size() >= 2)
    {
        // The LFO spans from the lowest to the highest chosen point, including points between them
        // that were not chosen: {1, 4} covers 1 to 4.
        const int first = *chosen.begin(), last = *chosen.rbegin();
        if (first >= 0 && last < pointCount)
            RollLfoCommands { roll }.openCcLaneLfoDialog (laneId, first, last);
    }
    else if (result == lanePointPasteValue && editor.laneValueClipboard >= 0.0)
    {
        // Collects each valid index with its present time, because moveCCLanePoint() sets time and
        // value together and a paste must change the value only.
        std::vector<std::pair<int, double>> moves;
        for (const int index : chosen)
            if (index >= 0 && index < pointCount)
                moves.emplace_back (index, lane->points[(size_t) index].time);
        roll.sequence->pushUndoSnapshot();
        for (const auto& [index, time] : moves)
            roll.sequence->moveCCLanePoint (laneId, index, time, editor.laneValueClipboard);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        roll.repaint();
    }
}

//==================================================================================================
void RollExpressionEditor::pressCurveBody (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p)
{
    // Handles are tried first, then the nearest point of the selected and primary notes. With no
    // point in reach, the press may bend a segment, open an LFO menu, start a box or insert a
    // point, and it does these on the primary note only, apart from the box.
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();

    // A press near a handle of a selected point grabs the handle (steps before any point test).
    const auto pressSelectedCurveHandle = [&] (int nearestNote, int nearestIndex, float nearestDistance)
    {
        // The note that owns the selected points, which need not be the primary note or the one
        // nearest the press.
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (selectedExpressionPointsNoteId);
        if (note == nullptr || selectedExpressionPoints.empty())
            return false;

        const auto curve = expressionCurveOf (*note);
        const float x0 = roll.beatToX (note->startBeat), x1 = roll.beatToX (note->startBeat + note->lengthBeats);
        // Curve times run from 0 to 1 over the note: on a note drawn from x 100 to 300, time 0.25
        // lies at 150.
        const auto positionOf = [&] (const PitchPoint& pt)
        { return juce::Point<float> (x0 + (float) pt.time * (x1 - x0), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body)); };

        // A point of the note under the press wins over the handles, unless it is the nearest point,
        // selected, yet not under the press.
        const bool pointUnder = std::any_of (curve.begin(), curve.end(), [&] (const PitchPoint& pt)
                                             { return p.position().getDistanceFrom (positionOf (pt)) <= kUnderReach; });
        const bool nearestSelectedNotUnder = nearestNote == note->id && selectedExpressionPoints.count (nearestIndex) != 0
                                             && nearestDistance > kUnderReach;
        if (pointUnder && ! nearestSelectedNotUnder)
            return false;

        // A handle's time offset is also a fraction of the note, so its scale is the note's width
        // in pixels and not the pixels per beat used for lanes.
        const auto [index, isIn] = selectedHandleAt (curve, selectedExpressionPoints, p.position(), positionOf, x1 - x0,
                                                         RollExpressionGeometry { roll }.expressionValueToHeight (1.0, body));
        if (index < 0)
            return false;

        roll.sequence->holdUndoSnapshot();
        exprHandleDrag = handleDrag (note->id, index, isIn, false, p.alt(), p.position());
        RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
        roll.repaint();
        return true;
    };

    // Alt on a segment of the primary note's curve breaks its end points' handles and bends it.
    const auto pressCurveSegmentAlt = [&] (const NoteData& primary)
    {
        auto curve = expressionCurveOf (primary);
        const float x0 = roll.beatToX (primary.startBeat), x1 = roll.beatToX (primary.startBeat + primary.lengthBeats);
        // Notes drawn 1 px wide or less are refused, as a segment on them cannot be aimed at.
        if (curve.size() < 2 || x1 - x0 <= 1.0f || p.x < x0 || p.x > x1)
            return false;

        const int segment = segmentUnderPress (curve, p.position(), [&] (const PitchPoint& pt)
                                               { return juce::Point<float> (x0 + (float) pt.time * (x1 - x0), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body)); });
        if (segment < 0)
            return false;

        roll.sequence->holdUndoSnapshot();
        curve[(size_t) segment].handlesBroken = true;
        curve[(size_t) segment + 1].handlesBroken = true;
        // Copied before the write, because the primary note lies in the roll's local notes, which
        // syncNotesFromModel() renews.
        const int id = primary.id;
        writeExpressionCurvePoints (id, curve);
        roll.syncNotesFromModel();
        exprSegmentBend = pointDrag (id, segment, p.position());
        // Both end points are selected, so the handles on either side of the bent segment can be
        // grabbed by the next press.
        selectedExpressionPoints = { segment, segment + 1 };
        selectedExpressionPointsNoteId = id;
        RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
        roll.repaint();
        return true;
    };

    // The nearest point over the curves of the selected and primary notes.
    int nearestNote = -1, nearestIndex = -1;
    float nearestDistance = kNearestReach;
    for (const auto& note : roll.localNotes)
    {
        if (note.id != roll.noteSelection.primaryNoteId && roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;
        const float x0 = roll.beatToX (note.startBeat), x1 = roll.beatToX (note.startBeat + note.lengthBeats);
        const auto [index, d] = nearestPoint (expressionCurveOf (note), p.position(), [&] (const PitchPoint& pt)
                                              { return juce::Point<float> (x0 + (float) pt.time * (x1 - x0), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body)); });
        // The comparison is strict, so where points of two notes are equally near, the note that
        // comes first in the list keeps the press.
        if (index >= 0 && d < nearestDistance)
        {
            nearestNote = note.id;
            nearestIndex = index;
            nearestDistance = d;
        }
    }

    // The right button skips the handles, so it reaches the point or the menus behind them.
    if (! p.right() && pressSelectedCurveHandle (nearestNote, nearestIndex, nearestDistance))
        return;

    if (nearestIndex < 0)
    {
        const NoteData* primary = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId);
        if (p.alt() && ! p.right() && primary != nullptr && pressCurveSegmentAlt (*primary))
            return;
        if (p.right())
        {
            // A false result means that neither an LFO span nor a segment was under the press;
            // only then does the right press clear the selection.
            if (primary != nullptr && RollMouseHandlers { roll }.pressCurveLfoRightButton (e, p, *primary))
                return;
            if (! selectedExpressionPoints.empty())
            {
                selectedExpressionPoints.clear();
                roll.repaint();
            }
            return;
        }
        if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
        {
            if (! p.shift())
                selectedExpressionPoints.clear();
            expressionBoxSelecting = true;
            exprBoxAnchor = exprBoxCorner = p.position();
            RollMouseHandlers { roll }.setDragMode (kDragBoxSelect);
            roll.repaint();
            return;
        }
        if (primary == nullptr)
            return;
        const float x0 = roll.beatToX (primary->startBeat), x1 = roll.beatToX (primary->startBeat + primary->lengthBeats);
        // Keeps new points inside the primary note, and keeps the division by the width below away
        // from zero.
        if (x1 - x0 <= 1.0f || p.x < x0 || p.x > x1)
            return;

        const double t = (p.x - x0) / (x1 - x0);
        // Goes from fraction to song beat for the grid, and back to a fraction below. A note at
        // beat 8 with length 4 and t 0.3 gives beat 9.2; on a half-beat grid that is 9, so the
        // time becomes 0.25.
        auto [beat, value] = snapExpressionInsert (primary->startBeat + t * primary->lengthBeats, RollExpressionGeometry { roll }.yToExpressionValue (p.y, body),
                                                   p.alt(), body);
        // A grid beat can lie before or after the note, so the time is held to the range 0 to 1.
        const double time = std::clamp ((beat - primary->startBeat) / primary->lengthBeats, 0.0, 1.0);
        auto curve = expressionCurveOf (*primary);
        curve.emplace_back (time, value);
        // The new point was appended last and the sort is stable, so among points of equal time it
        // comes after the older ones.
        std::stable_sort (curve.begin(), curve.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        // Up to here only the copy has changed, so the snapshot still holds the curve without the
        // new point.
        roll.sequence->holdUndoSnapshot();
        const int id = primary->id;
        writeExpressionCurvePoints (id, curve);
        roll.syncNotesFromModel();
        selectedExpressionPoints.clear();
        selectedExpressionPointsNoteId = id;
        exprPointDrag = {};
        for (int i = 0; i < (int) curve.size(); ++i)
        {
            // Compares the value as well as the time, because an older point may sit at the same
            // time and come first in the order.
            if (std::abs (curve[(size_t) i].time - time) <= kInsertMatch && std::abs (curve[(size_t) i].value - value) <= kInsertMatch)
            {
                selectedExpressionPoints.insert (i);
                exprPointDrag.active = true;
                exprPointDrag.owner = id;
                exprPointDrag.index = i;
                exprPointDrag.press = p.position();
                break;
            }
        }
        RollMouseHandlers { roll }.setDragMode (kDragLanePoint);
        roll.repaint();
        return;
    }

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (nearestNote);
    // A copy, which the reset below can still read and change whatever happens to the local notes.
    const auto curve = expressionCurveOf (*note);
    const bool ownSelection = selectedExpressionPointsNoteId == nearestNote;
    const bool inMultiSelection = ownSelection && selectedExpressionPoints.size() > 1 && selectedExpressionPoints.count (nearestIndex) != 0;

    // The first point stays and at least two points remain. Where a right press fails this test,
    // for example on point 0, it goes on and can open the point menu. A right press inside a
    // selection of several points also goes on, so it does not delete.
    if (((p.right() && ! inMultiSelection) || p.clicks >= 2) && nearestIndex > 0 && curve.size() > 2)
    {
        roll.sequence->holdUndoSnapshot();
        switch (roll.expressionPanel.expressionTab)
        {
            case 1:  roll.sequence->removePressurePoint (nearestNote, nearestIndex); break;
            case 2:  roll.sequence->removeSlidePoint (nearestNote, nearestIndex); break;
            default: roll.sequence->removePanPoint (nearestNote, nearestIndex); break;
        }
        selectedExpressionPoints.clear();
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }

    // Works as on a lane: Alt on a selected point with handles drops them, and otherwise a handle
    // drag starts from the point.
    if (p.alt() || p.middle())
    {
        const auto& point = curve[(size_t) nearestIndex];
        roll.sequence->holdUndoSnapshot();
        if (point.hasHandles() && ownSelection && selectedExpressionPoints.count (nearestIndex) != 0 && p.alt())
        {
            auto reset = curve;
            // Built from time and value alone, so the point stays where it is and only loses its
            // handles.
            reset[(size_t) nearestIndex] = PitchPoint (point.time, point.value);
            writeExpressionCurvePoints (nearestNote, reset);
            roll.syncNotesFromModel();
            roll.repaint();
            return;
        }
        // Shift adds to the selection only within the same note, since indexes of another note's
        // curve would be meaningless here.
        if (! p.shift() || ! ownSelection)
            selectedExpressionPoints.clear();
        selectedExpressionPoints.insert (nearestIndex);
        selectedExpressionPointsNoteId = nearestNote;
        exprHandleDrag = handleDrag (nearestNote, nearestIndex, false, ! point.hasHandles(), p.alt(), p.position());
        RollMouseHandlers { roll }.setDragMode (kDragPitchEdit);
        roll.repaint();
        return;
    }

    if (p.right())
    {
        // A point outside the selection becomes the only one chosen. This must come before the
        // menu is built, because buildCurvePointMenu() counts the selected points for its texts
        // and items.
        if (! ownSelection || selectedExpressionPoints.count (nearestIndex) == 0)
        {
            selectedExpressionPoints = { nearestIndex };
            selectedExpressionPointsNoteId = nearestNote;
        }
        // The menu acts on the note, curve and points of this moment, whatever changes while it is open.
        roll.showRollMenu (RollMouseHandlers { roll }.buildCurvePointMenu (curve[(size_t) nearestIndex].value), e.getPosition(), 0,
                           [&roll = roll, noteId = nearestNote, expressionKind = roll.expressionPanel.expressionTab, chosen = selectedExpressionPoints] (int r)
                           { RollMouseHandlers { roll }.handleCurvePointMenuResult (r, noteId, expressionKind, chosen); });
        return;
    }

    roll.sequence->holdUndoSnapshot();
    // The group drag moves a selection of several points that holds the pressed one; otherwise the
    // press drags its own point.
    auto& drag = inMultiSelection ? exprGroupDrag : exprPointDrag;
    drag = pointDrag (nearestNote, nearestIndex, p.position());
    if (! inMultiSelection)
    {
        // Another note's selection is dropped even with Shift. Within the same note, Shift or a
        // press on a point already selected keeps what is chosen.
        if (! ownSelection || (! p.shift() && selectedExpressionPoints.count (nearestIndex) == 0))
            selectedExpressionPoints.clear();
        selectedExpressionPoints.insert (nearestIndex);
        selectedExpressionPointsNoteId = nearestNote;
    }
    RollMouseHandlers { roll }.setDragMode (kDragLanePoint);
    roll.repaint();
}

// Tries the LFO spans first and then the curve's segments, so a span hides the segment menu
// beneath it. True means that a menu was opened.
bool RollMouseHandlers::pressCurveLfoRightButton (const juce::MouseEvent& e, const PressPoint& p, const NoteData& primary)
{
    const float x0 = roll.beatToX (primary.startBeat), x1 = roll.beatToX (primary.startBeat + primary.lengthBeats);
    if (x1 - x0 <= 1.0f || p.x < x0 || p.x > x1)
        return false;

    const double t = (p.x - x0) / (x1 - x0);
    const int noteId = primary.id, expressionKind = roll.expressionPanel.expressionTab;
    for (int i = 0; i < (int) primary.expressionLfoSpans.size(); ++i)
    {
        const auto& span = primary.expressionLfoSpans[(size_t) i];
        // Span types count from 0 and tabs from 1: pressure on tab 1 is type 0, slide is 1 and pan
        // is 2. Limits are fractions of the note, like t, and both ends count.
        if (span.type == expressionKind - 1 && span.t0 <= t && t <= span.t1)
        {
            const auto screen = roll.localPointToGlobal (e.getPosition());
            RollLfoCommands { roll }.showExpressionLfoMenu (noteId, i, screen.x, screen.y);
            return true;
        }
    }

    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    const int segment = segmentUnderPress (roll.expressionEditor->expressionCurveOf (primary), p.position(), [&] (const PitchPoint& pt)
    { return juce::Point<float> (x0 + (float) pt.time * (x1 - x0), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body)); });
    if (segment < 0)
        return false;

    juce::PopupMenu menu;
    menu.addItem (expressionSegmentAddLfo, "Add LFO...");
    // Keeps the note id, kind and segment as plain values, so the answer acts on the curve that
    // was pressed even if the tab has changed meanwhile.
    roll.showRollMenu (menu, e.getPosition(), 0, [&roll = roll, noteId, expressionKind, segment] (int r)
    {
        if (r == expressionSegmentAddLfo)
            RollLfoCommands { roll }.openExpressionLfoDialog (noteId, expressionKind, segment, segment + 1);
    });
    return true;
}

// The items depend on the number of selected points: Copy needs exactly one, Add LFO at least two
// and Simplify at least three. Paste needs only a copied value, for which a negative clipboard
// stands as none.
juce::PopupMenu RollMouseHandlers::buildCurvePointMenu (double pressedValue) const
{
    const int n = (int) roll.expressionEditor->selectedExpressionPoints.size();
    juce::PopupMenu menu;
    menu.addItem (expressionPointDelete, "Delete " + plural (n, "point"));
    menu.addSeparator();
    if (n == 1)
        menu.addItem (expressionPointCopyValue, "Copy value (" + juce::String (juce::roundToInt (pressedValue * 127.0)) + ")");
    if (roll.expressionEditor->expressionValueClipboard >= 0.0)
        menu.addItem (expressionPointPasteValue, "Paste value (" + juce::String (juce::roundToInt (roll.expressionEditor->expressionValueClipboard * 127.0)) + ") to "
                                          + plural (n, "point"));
    if (n > 1)
    {
        menu.addSeparator();
        menu.addItem (expressionPointAddLfo, "Add LFO...");
    }
    if (n > 2)
        menu.addItem (expressionPointSimplify, "Simplify " + juce::String (n) + " points  (Ctrl+Q)");
    return menu;
}

// Uses the note, kind and points fixed when the menu opened. The note is looked up again and may
// be gone, in which case nothing happens; indexes are checked against the curve as it is now.
void RollMouseHandlers::handleCurvePointMenuResult (int result, int noteId, int expressionKind, const std::set<int>& chosen)
{
    const NoteData* note = roll.sequence->findNote (noteId);
    if (note == nullptr || chosen.empty())
        return;
    // Kind 1 pressure, 2 slide, anything else pan: the tab the menu was opened on.
    auto curve = expressionKind == 1 ? note->pressurePoints : (expressionKind == 2 ? note->slidePoints : note->panPoints);
    // Writes by the kind given, not by the current tab as writeExpressionCurvePoints() does, so a
    // change of tab while the menu is open cannot redirect the edit.
    const auto write = [this, noteId, expressionKind] (const std::vector<PitchPoint>& points)
    {
        switch (expressionKind)
        {
            case 1:  roll.sequence->setPressurePoints (noteId, points); break;
            case 2:  roll.sequence->setSlidePoints (noteId, points); break;
            default: roll.sequence->setPanPoints (noteId, points); break;
        }
    };
    auto& editor = *roll.expressionEditor;

    // Cases that changed the curve leave with break and reach the sync and repaint at the end.
    // Those that return have not edited the curve here.
    switch (result)
    {
        case expressionPointDelete:
        {
            // A curve of two points has none to spare, so the case ends before a snapshot is
            // pushed and leaves no empty undo step.
            if (curve.size() <= 2)
                return;
            roll.sequence->pushUndoSnapshot();
            // Erases from the highest index down, so the lower ones stay valid, and stops at two
            // points. With 4 points and {0, 1, 2} chosen, 2 and 1 go and point 0 stays.
            for (auto it = chosen.rbegin(); it != chosen.rend() && curve.size() > 2; ++it)
                if (*it >= 0 && *it < (int) curve.size())
                    curve.erase (curve.begin() + *it);
            write (curve);
            editor.selectedExpressionPoints.clear();
            editor.selectedExpressionPointsNoteId = -1;
            break;
        }
        case expressionPointCopyValue:
            // The menu offers Copy for a single point, so the first of the set is the one that was
            // pressed.
            if (const int first = *chosen.begin(); first >= 0 && first < (int) curve.size())
                editor.expressionValueClipboard = curve[(size_t) first].value;
            return;
        case expressionPointPasteValue:
            if (editor.expressionValueClipboard < 0.0)
                return;
            roll.sequence->pushUndoSnapshot();
            for (const int index : chosen)
                if (index >= 0 && index < (int) curve.size())
                    curve[(size_t) index].value = editor.expressionValueClipboard;
            write (curve);
            break;
        case expressionPointSimplify:
            RollCurveCommands { roll }.openExpressionSimplify();
            return;
        case expressionPointAddLfo:
            // An LFO needs a stretch between two points, from the lowest chosen index to the
            // highest.
            if (chosen.size() >= 2)
                RollLfoCommands { roll }.openExpressionLfoDialog (noteId, expressionKind, *chosen.begin(), *chosen.rbegin());
            return;
        default:
            return;
    }
    // The roll draws from its local notes, so the model's new curve must be copied over before the
    // repaint.
    roll.syncNotesFromModel();
    roll.repaint();
}
