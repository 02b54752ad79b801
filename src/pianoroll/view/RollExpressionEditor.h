// The expression editor's gesture state and code: what the presses on its bar, header strip and
// body leave for the drags (resize, velocity strokes, point and marquee drags, the lane and curve
// selections and clipboards), the drags and release themselves, and the painters of its tabs. The
// editor's geometry and its open flag stay on the roll, which the painters and the tests share.
// Message thread only.
#pragma once
#include "pianoroll/mouse/ExpressionEditorState.h"

#include <set>
#include <utility>
#include <vector>

struct RollExpressionEditor
{
    explicit RollExpressionEditor (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The expression editor's drags and release.
    bool dragExpressionEditor (const PianoRollEditor::DragPoint& p);
    void dragExpressionRuler (const PianoRollEditor::DragPoint& p);
    void dragExpressionMarquee (const PianoRollEditor::DragPoint& p);
    void dragCurveGesture (const PianoRollEditor::DragPoint& p);
    bool dragHandleSide (ExpressionPointDrag& drag, const PianoRollEditor::DragPoint& p);
    static void takeDragOrigins (ExpressionPointDrag& drag, const std::vector<PitchPoint>& points);
    void rememberAutoExpressionDefault (double value) noexcept;
    /** Re-renders the dragged note's expression LFOs unless they were rendered less than 16 ms
        ago; true when it rendered. */
    bool renderExpressionLfosIfDue (int noteId);
    /** The fraction of the note under x, 0..1, snapped through the time snap when asked. */
    double noteFractionAt (const NoteData& note, float x, bool snap) const;

    /** Ends every expression editor gesture; false when none was under way. */
    bool releaseExpressionEditor();
    // The expression editor's painters.
    void paintExpressionBodyBackground (juce::Graphics& g, juce::Rectangle<float> area);
    void paintExpressionRuler (juce::Graphics& g);
    void paintVelocityTabBody (juce::Graphics& g, juce::Rectangle<float> body);
    void paintVelocityBar (juce::Graphics& g, float x, int value, int noteId, bool selected, bool slice);
    void paintCurveTabBody (juce::Graphics& g);
    void paintLaneTabBody (juce::Graphics& g);
    void paintExpressionTimeGrid (juce::Graphics& g, juce::Rectangle<float> body, bool laneColours);
    void paintBelowZeroBand (juce::Graphics& g, juce::Rectangle<float> body);
    void paintPointHandles (juce::Graphics& g, const PitchPoint& pt, juce::Point<float> at, float timeScale, float h,
                            juce::Colour colour, float lineAlpha, float endAlpha);
    void paintExpressionMarquee (juce::Graphics& g);
    bool isExpressionTabArmed() const;

    // Expression editor presses: what the bar, the header strip and the body leave for the drag.
    bool expressionPanelResizing = false;
    float expressionResizePressY = 0.0f;
    int expressionResizeHeightAtPress = 0;
    std::vector<juce::Rectangle<float>> laneChipBounds;  // one per local lane, in lane order
    juce::Rectangle<float> addLaneChipBounds, expressionHandleBounds;
    int velocityEditMode = 0;                     // 0 strike, 1 release
    bool expressionSnap = true;                   // "Snap": inserted points snap to grid and value steps
    bool velocityRecordArmed = false, panRecordArmed = false;
    // The header strip's copy range (shown, being dragged) and paste marker: beats on a lane,
    // fractions of a note on a curve.
    bool laneRangeShown = false, laneRangeDragging = false;
    double laneRangeStart = 0.0, laneRangeEnd = 0.0;
    bool laneMarkerShown = false, laneMarkerDragging = false;
    double laneMarkerBeat = 0.0;
    bool noteRangeShown = false, noteRangeDragging = false;
    double noteRangeStart = 0.0, noteRangeEnd = 0.0;
    int noteRangeNoteId = -1;
    bool noteMarkerShown = false, noteMarkerDragging = false;
    double noteMarkerFraction = 0.0;
    int noteMarkerNoteId = -1;
    bool velocityDragActive = false, velocityPaintActive = false;
    int velocityDragNoteId = -1;
    /** The velocity stroke took its undo snapshot: a stroke that starts off every note takes it at
        its first change, so it never merges into the step before. */
    bool velocityUndoTaken = false;
    std::set<int> selectedLanePoints;
    int selectedLanePointsLaneId = -1;
    std::set<int> selectedExpressionPoints;
    int selectedExpressionPointsNoteId = -1;
    double laneValueClipboard = -1.0, expressionValueClipboard = -1.0;    // negative: empty
    // A body press leaves at most one of each four for the drag: a point, the selection, a point's
    // handle or a segment's bend.
    ExpressionPointDrag lanePointDrag, laneGroupDrag, laneHandleDrag, laneSegmentBend;
    ExpressionPointDrag exprPointDrag, exprGroupDrag, exprHandleDrag, exprSegmentBend;
    bool laneDragActive() const noexcept { return lanePointDrag.active || laneGroupDrag.active || laneHandleDrag.active || laneSegmentBend.active; }
    bool exprDragActive() const noexcept { return exprPointDrag.active || exprGroupDrag.active || exprHandleDrag.active || exprSegmentBend.active; }
    /** The lane or curve gesture under way; the point drag's record when none is. */
    ExpressionPointDrag& activeLaneDrag() noexcept
    { return laneGroupDrag.active ? laneGroupDrag : laneHandleDrag.active ? laneHandleDrag : laneSegmentBend.active ? laneSegmentBend : lanePointDrag; }
    ExpressionPointDrag& activeExprDrag() noexcept
    { return exprGroupDrag.active ? exprGroupDrag : exprHandleDrag.active ? exprHandleDrag : exprSegmentBend.active ? exprSegmentBend : exprPointDrag; }
    void clearLaneDrags() noexcept { lanePointDrag = laneGroupDrag = laneHandleDrag = laneSegmentBend = {}; }
    void clearExprDrags() noexcept { exprPointDrag = exprGroupDrag = exprHandleDrag = exprSegmentBend = {}; }
    // The dragged note's expression LFOs follow its curve at most once per 16 ms (counter clock);
    // a step that skips them leaves them pending for the next step or the release.
    bool curveLfosRendered = false, curveLfosPending = false;
    juce::uint32 lastExprLfoRender = 0;
    bool laneBoxSelecting = false, expressionBoxSelecting = false;   // the lane tab's box, a curve tab's box
    juce::Point<float> exprBoxAnchor, exprBoxCorner;

    /** Stores the bar's lane tabs, add-lane button and open handle for the presses. */
    void storeExpressionBarBounds();
    bool pressExpressionResizeEdge (const PianoRollEditor::PressPoint& p);
    bool pressExpressionBarOpen (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p);
    bool pressExpressionBarClosed (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p);
    bool pressExpressionHeader (const PianoRollEditor::PressPoint& p);
    void pressVelocityBody (const PianoRollEditor::PressPoint& p);
    void pressLaneBody (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p);
    void pressCurveBody (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p);
    /** With "Snap" on and no Alt: the beat on the grid and the value on the body's step. */
    std::pair<double, double> snapExpressionInsert (double beat, double value, bool alt, juce::Rectangle<float> body) const;
    std::vector<PitchPoint> expressionCurveOf (const NoteData& note) const;
    void writeExpressionCurvePoints (int noteId, const std::vector<PitchPoint>& points);
    /** One step of a velocity stroke: the note's strike or release velocity from y; the stroke's
        undo snapshot comes before its first change. */
    void paintVelocityOf (int noteId, float y);
    void dragVelocityStroke (float x, float y);
};
