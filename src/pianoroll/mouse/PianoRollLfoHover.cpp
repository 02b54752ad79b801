// Mouse handling: the hover stage over the LFO furniture around pitch curves: the segment brackets
// that offer a new LFO, stacked notes' link badges, the controls of the span being edited (its
// envelope points and handles, phase, shape and bound buttons, badge and speed bar), the highlight
// of badges and depth curves, and the selection's LFO and Chop buttons. Each zone sets the cursor
// and hint and ends the move; the rectangles are the ones the painters stored.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <utility>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollLfoGeometry.h"

namespace
{
constexpr float kBracketGrow = 4.0f, kButtonGrow = 3.0f;
// The grab reaches are tested first and exceed the edit reaches tested near the end, which leaves
// that later test just the outer handles of the first and last point.
constexpr float kGrabPointReach = 12.0f, kGrabHandleReach = 9.0f;
constexpr float kEditPointReach = 11.0f, kEditHandleReach = 8.0f;
constexpr float kSpeedPointReach = 12.0f;

bool within (juce::Point<float> a, juce::Point<float> b, float reach) noexcept
{
    return a.getDistanceFrom (b) <= reach;
}
} // namespace

// Tests the zones by priority and answers true at the first that takes the pointer. False sends
// the move on to the caller's next stage, even when a hint was filled in on the way, so the order
// of the blocks decides who wins where zones overlap.
bool RollMouseHandlers::hoverLfoFurniture (const juce::MouseEvent& e)
{
    const auto mouse = e.position;
    const float x = mouse.x, y = mouse.y;
    const bool overHandle = hitTestAnyNoteHandle (x, y);
    const bool overPoint = hitTestPitchPoint (x, y).first >= 0;

    // A note handle wins over a bracket under it, and among overlapping brackets the first in the
    // list wins.
    int bracket = -1;
    if (! overHandle)
        for (int i = 0; i < static_cast<int> (roll.lfoOverlay->segmentBrackets.size()) && bracket < 0; ++i)
            if (roll.lfoOverlay->segmentBrackets[(size_t) i].bounds.expanded (kBracketGrow).contains (mouse))
                bracket = i;

    // Repaints on a change of bracket, not on each move inside the same one. The old highlight is
    // cleared here too, with -1.
    if (bracket != roll.hoverHints->hoveredSegmentBracket)
    {
        roll.hoverHints->hoveredSegmentBracket = bracket;
        roll.repaint();
    }
    if (bracket >= 0)
    {
        roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        roll.hoverHints->hoverHint = "LFO  |  Drag up: add modulation (sine)  -  release tiny to cancel";
        return true;
    }

    if (hitTestStackGroupBadge (x, y) >= 0)
    {
        roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        roll.hoverHints->hoverHint = "Smart copy link  |  Click: unlink";
        return true;
    }

    // The envelope points and handles of the span being edited, found the way the painter places them.
    const NoteData* activeNote = RollNoteQueries { roll }.findLocalNote (roll.gesture->activeLfoSpan.first);
    // The note or the span may have gone since it was opened. A null activeSpan then switches off
    // the zones of the open span below, whatever rectangles are still stored.
    const LfoSpan* activeSpan = activeNote != nullptr && roll.gesture->activeLfoSpan.second >= 0
                                        && roll.gesture->activeLfoSpan.second < static_cast<int> (activeNote->lfoSpans.size())
                                    ? &activeNote->lfoSpans[(size_t) roll.gesture->activeLfoSpan.second] : nullptr;
    // Dereferences activeSpan and activeNote, so it may be called only after the null check.
    // allHandles adds the handles that point out of the span at its two ends.
    const auto envelopeHit = [&] (float pointReach, float handleReach, bool allHandles)
    {
        // t0 and t1 are fractions of the note. A span from 0.25 to 0.75 of a 4-beat note is 2
        // beats, or 200 px at 100 px per beat.
        const float w = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> ((activeSpan->t1 - activeSpan->t0) * activeNote->lengthBeats);
        const float kh = RollCoordinateSteps { roll }.getKeyHeight();
        const int count = static_cast<int> (activeSpan->depthEnv.size());
        for (int k = 0; k < count; ++k)
        {
            float px, py;
            if (! RollLfoGeometry { roll }.getSegmentPointScreenPos (*activeNote, roll.gesture->activeLfoSpan.second, k, px, py))
                continue;
            if (within ({ px, py }, mouse, pointReach))
                return true;

            const auto& point = activeSpan->depthEnv[(size_t) k];
            if (! point.hasHandles() || (allHandles && w <= 1.0f))
                continue;
            // A handle's x is a fraction of the span's width, its y a fraction of the depth in
            // keys. With hy 0.5, depth 2 and keys 10 px high the end lies 10 px above the point.
            const auto end = [&] (double hx, double hy)
            { return juce::Point<float> (px + w * static_cast<float> (hx), py - static_cast<float> (hy * activeSpan->depth) * kh); };
            // The first point's in handle and the last point's out handle are left out of the
            // narrower test.
            if ((allHandles || k > 0) && within (end (point.handleInX, point.handleInY), mouse, handleReach))
                return true;
            if ((allHandles || k < count - 1) && within (end (point.handleOutX, point.handleOutY), mouse, handleReach))
                return true;
        }
        return false;
    };

    // The open span's phase and shape buttons light under the pointer: a move onto or off one repaints.
    const auto overButton = [&mouse] (juce::Rectangle<float> r) { return ! r.isEmpty() && r.expanded (kButtonGrow).contains (mouse); };
    // Phase is asked before shape, so it wins where the grown rectangles of the two overlap.
    const int litButton = activeSpan == nullptr                                  ? RollLfoOverlay::noLfoButton
                          : overButton (roll.lfoOverlay->lfoPhaseButtonBounds) ? RollLfoOverlay::phaseLfoButton
                          : overButton (roll.lfoOverlay->lfoShapeButtonBounds) ? RollLfoOverlay::shapeLfoButton
                                                                                : RollLfoOverlay::noLfoButton;
    // The two buttons stand side by side: repainting both keeps the neighbour's edge whole where
    // the repainted area would cut through it.
    if (litButton != RollLfoOverlay::noLfoButton)
        roll.hoverHints->light (RollHoverHints::Lit::lfoButtons, mouse,
                                roll.lfoOverlay->lfoPhaseButtonBounds.getUnion (roll.lfoOverlay->lfoShapeButtonBounds).expanded (kButtonGrow), litButton);

    if (activeSpan != nullptr)
    {
        // With a span open, a pitch point gets the grab cursor too, and this comes before the
        // buttons and badges around it. The hint is emptied so that an earlier one does not
        // linger.
        if (overPoint || envelopeHit (kGrabPointReach, kGrabHandleReach, false))
        {
            roll.setMouseCursor (roll.cursors->grabCursor);
            roll.hoverHints->hoverHint.clear();
            return true;
        }

        const auto zone = [&] (juce::Rectangle<float> r, juce::MouseCursor::StandardCursorType shape, const char* hint)
        {
            // An empty rectangle grown by 3 px would still be a target of 6 by 6 px, so it is
            // refused before growing.
            if (r.isEmpty() || ! r.expanded (kButtonGrow).contains (mouse))
                return false;
            roll.setMouseCursor (shape);
            roll.hoverHints->hoverHint = hint;
            return true;
        };

        // The chain stops at the first zone that matches, so just one of them sets cursor and
        // hint.
        if (zone (roll.lfoOverlay->lfoPhaseButtonBounds, juce::MouseCursor::PointingHandCursor, "LFO phase  |  Click: flip the waveform vertically")
            || zone (roll.lfoOverlay->lfoShapeButtonBounds, juce::MouseCursor::PointingHandCursor, "LFO shape  |  Click: advanced settings")
            || zone (roll.lfoOverlay->lfoStartBoundBounds, juce::MouseCursor::LeftRightResizeCursor, "LFO bound  |  Drag: move start/end point in time")
            || zone (roll.lfoOverlay->lfoEndBoundBounds, juce::MouseCursor::LeftRightResizeCursor, "LFO bound  |  Drag: move start/end point in time"))
            return true;

        if (hitTestLfoBadge (x, y).first >= 0)
        {
            roll.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            roll.hoverHints->hoverHint = "LFO Speed  |  Drag: cycles (Alt = free)  -  Dbl-click: window";
            return true;
        }
    }

    // One highlight at a time: a pitch point suppresses both, and a badge suppresses the depth
    // curve under it.
    const int badgeNote = overPoint ? -1 : hitTestLfoBadge (x, y).first;
    const int curveNote = overPoint || badgeNote >= 0 ? -1 : hitTestLfoDepthCurve (x, y).first;
    // Both values are stored before the repaint, as moving from a badge to a curve changes the two
    // together.
    if (badgeNote != roll.lfoOverlay->hoveredLfoBadgeNote || curveNote != roll.lfoOverlay->hoveredLfoDepthCurveNote)
    {
        roll.lfoOverlay->hoveredLfoBadgeNote = badgeNote;
        roll.lfoOverlay->hoveredLfoDepthCurveNote = curveNote;
        roll.repaint();
    }

    // With a span open, the same badge hit has already returned above, so this hint, which also
    // names the tap, appears when none is open.
    if (! overPoint && ! overHandle && badgeNote >= 0)
    {
        roll.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        roll.hoverHints->hoverHint = "LFO Speed  |  Drag: cycles (Alt = free)  -  Tap: edit on note  -  Dbl-click: window";
        return true;
    }

    // The bar grows in height alone; its left and right edges stay exact.
    if (! roll.lfoOverlay->lfoSpeedBarBounds.isEmpty() && ! overPoint && roll.lfoOverlay->lfoSpeedBarBounds.expanded (0.0f, kButtonGrow).contains (mouse))
    {
        // Speed points are placed by time across the bar and by value up from its bottom. In a bar
        // of 100 by 20 px the point 0.25, 0.5 lies 25 px from the left and 10 px above the bottom.
        // Without an open span there are no points to be near.
        bool nearPoint = false;
        const auto bar = roll.lfoOverlay->lfoSpeedBarBounds;
        if (activeSpan != nullptr)
            for (const auto& point : activeSpan->speedEnv)
                nearPoint = nearPoint
                            || within ({ bar.getX() + static_cast<float> (point.time) * bar.getWidth(),
                                         bar.getBottom() - static_cast<float> (std::clamp (point.value, 0.0, 1.0)) * bar.getHeight() },
                                       mouse, kSpeedPointReach);
        roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        roll.hoverHints->hoverHint = nearPoint ? "Speed point  |  Drag: move (Alt = no snap)  -  RClick: delete"
                              : "LFO Speed  |  Click: add point (Alt = no snap)  -  Dbl-click: window";
        return true;
    }

    // Over a point or handle the depth curve is not tested. A running span drag still keeps its
    // cursor there; otherwise the move goes on to the selection buttons.
    if (overPoint || overHandle)
    {
        if (roll.gesture->draggedLfoSpan.first >= 0)
        {
            roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            return true;
        }
    }
    else if (const auto depth = hitTestLfoDepthCurve (x, y); depth.first >= 0 || roll.gesture->draggedLfoSpan.first >= 0)
    {
        // Adding a point is offered on the curve of the open span alone and not during a drag.
        // While a drag runs, depth may name no curve at all, and the other branch keeps the
        // cursor.
        if (e.mods.isAltDown() && roll.gesture->draggedLfoSpan.first < 0 && depth == roll.gesture->activeLfoSpan)
        {
            roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
            roll.hoverHints->hoverHint = "LFO envelope  |  Alt+Click: add point with handles";
        }
        else
        {
            roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            roll.hoverHints->hoverHint = "LFO Depth  |  Drag up/down: depth  -  sideways: rate (Alt = free)";
        }
        return true;
    }

    // 0 stands for the LFO button, 1 for Chop and -1 for neither.
    const int button = roll.toolbarState->selectionLfoButtonBounds.contains (mouse) ? 0 : roll.toolbarState->selectionChopButtonBounds.contains (mouse) ? 1 : -1;
    // Leaving a button arrives here with -1 and clears its highlight.
    if (button != roll.hoverHints->hoveredSelectionButton)
    {
        roll.hoverHints->hoveredSelectionButton = button;
        roll.repaint();
    }
    if (button >= 0)
    {
        roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        roll.hoverHints->hoverHint = button == 0 ? "LFO  |  Add an LFO to this selection" : "Chop  |  Slice this selection";
        return true;
    }

    if (activeSpan != nullptr)
    {
        // Points and inner handles were caught by the wider grab test above, so what is found here
        // is an outer handle at either end of the envelope.
        if (envelopeHit (kEditPointReach, kEditHandleReach, true))
        {
            roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
            roll.hoverHints->hoverHint = "Drag to shape  |  Alt: detach pair  -  Right: reset";
            return true;
        }
        // A general hint for the open span, set where no other hint stands. It does not claim the
        // move, so the later stages still run.
        if (roll.hoverHints->hoverHint.isEmpty())
            roll.hoverHints->hoverHint = "LFO envelope edit  |  Drag: height  -  Dbl-click: add  -  Mid/Alt: bezier  -  Click away: done";
    }

    return false;
}
