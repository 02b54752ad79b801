// Mouse handling: the press dispatch. Every press inside the roll walks one fixed chain of targets,
// first match wins: the panels and overlays over the roll, the toolbar, the lanes under the grid,
// the header and key column, and last the note grid, where the current tool acts. The targets test
// the rectangles their painters stored during the last paint. Here too are the pitch-curve presses
// that come before every panel: the point time rail, the pressed segment and the point marquee.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/view/RollExpressionEditor.h"

namespace
{
constexpr int kHighlightSelectModifier = 0;
} // namespace

PianoRollEditor::PressPoint PianoRollEditor::pressPointOf (const juce::MouseEvent& e) noexcept
{
    return { static_cast<float> (e.x), static_cast<float> (e.y), e.mods, e.getNumberOfClicks() };
}

bool PianoRollEditor::isInNoteGrid (float x, float y) const noexcept
{
    return x >= static_cast<float> (keyColumnWidth) && y >= static_cast<float> (headerHeight)
           && y < static_cast<float> (getGridArea().getBottom());
}

void PianoRollEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    // An earlier gesture whose release never arrived ends here, so that its start cannot swallow
    // this one's changes.
    sequence->settleHeldUndoSnapshot();

    if (scanAudioPanelOpen)
    {
        pressScanAudioPanel (e);
        return;
    }

    mouseDownNoteId = p.y >= static_cast<float> (headerHeight) ? hitTestNote (p.x, p.y, false, false) : -1;

    if (! hasKeyboardFocus (true))
        grabKeyboardFocus();

    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);

    if (pressRecordingControls (e))
        return;

    pendingSegmentNoteId = -1;
    pendingSegmentIndex = -1;
    pointDragTimeOnly = false;
    pointGroupDrag = false;

    // A press on the Note Design card never reaches what lies behind it.
    if (noteDesignOpen && getCentredPanelBounds().toFloat().contains (p.position()))
    {
        clearStaleGestureFlags();
        pressDesignPanels (e);
        return;
    }

    if (pressPointTimeRail (p))
        return;

    recordPressedSegment (p);

    if (pressPointMarquee (p) || pressLfoRegionEdit (e))
        return;

    clearStaleGestureFlags();

    if (p.left() && pressNoteToolStrip (e))
        return;

    if (saveAsPatternOpen)
    {
        pressSaveAsPatternPanel (e);
        return;
    }

    const bool settingsPanelShown = preferencesOpen || cameraPanelOpen || mpeDefaultsOpen || recordingPanelOpen
                                    || tuningSnapPanelOpen || setPitchPanelOpen || playbackSettingsPanelOpen;

    if (! settingsPanelShown && ! designPanelOpen && handleNavigationPanelPress (e))
        return;

    if (pressCustomChordRow (e) || pressSettingsPanel (e) || pressLinkPanels (e))
        return;

    {
        const int underPress = hitTestNote (p.x, p.y, false, false);
        pressOnUnselectedNote = underPress >= 0 && ! isNoteSelected (underPress);

        if (const NoteData* primary = findLocalNote (primaryNoteId))
            stamp->stampDefaultLength = primary->lengthBeats;
    }

    if (exportPanelOpen)
    {
        exportPanelMouseDown (e);
        return;
    }

    if (designPanelOpen)
    {
        pressDesignPanels (e);
        return;
    }

    // The image overlay panel comes after every modal panel: they keep their clicks.
    if (pressHelpOverlayButtons (e) || pressScanOverlays (e) || imageOverlay->pressImageOverlayPanel (e))
        return;

    // A press outside the Note Design card that nothing above took closes it.
    if (noteDesignOpen)
    {
        pressDesignPanels (e);
        return;
    }

    if (shortcutOverlayOpen)
    {
        pressShortcutOverlay (e);
        return;
    }

    if (pressToolbarHelpButtons (e))
        return;

    if (pressToolbarRow (p) || pressBottomPlaybackSwitch (p, true))
        return;

    if (pressExpressionEditor (e) || pressMiddleButton (e) || pressGhostPainting (e))
        return;

    if (pressToolButton (p) || pressHeaderAndKeys (e) || pressBottomPlaybackSwitch (p, false))
        return;

    if (! isInNoteGrid (p.x, p.y))
        return;

    // The expression lanes take double presses too: one removes the point under it.
    if (tool == PianoRollTool::pencil && p.left() && curveLayer != 0)
    {
        pressExpressionLane (e);
        return;
    }

    if (p.clicks >= 2)
        return;

    if (pressNoteAreaBeforeTools (e))
        return;

    if (p.right())
    {
        pressNoteAreaRightButton (e);
        return;
    }

    if (! p.left())
        return;

    switch (tool)
    {
        case PianoRollTool::select:  pressSelectTool (p); break;
        case PianoRollTool::camera:
        case PianoRollTool::cut:
        case PianoRollTool::brush:   pressCutBrushCamera (e); break;
        case PianoRollTool::perform: pressPerformTool (p); break;
        case PianoRollTool::stamp:   pressStampTool (e); break;
        case PianoRollTool::point:   pressPointTool (p); break;
        case PianoRollTool::pencil:  pressPencil (p); break;
    }
}

void PianoRollEditor::clearStaleGestureFlags()
{
    const bool stale = pointDragActive || noteMoveActive || resizeActive || pointHandleDragActive || segmentBendActive
                       || segmentMoveActive || cameraPointDragged >= 0 || loopEndDragging;

    if (! stale)
        return;

    pointDragActive = false;
    noteMoveActive = false;
    resizeActive = false;
    resizeFromLeft = false;
    pointHandleDragActive = false;
    segmentBendActive = false;
    segmentMoveActive = false;
    cameraHandleDragActive = false;
    loopEndDragging = false;
    loopStartDragging = false;
    playheadMarkerDragging = false;
    pointDragIndex = -1;
    noteMovePrimary = -1;
    resizeNoteId = -1;
    endBadgePressNoteId = -1;
    cameraPointDragged = -1;
    expressionEditor->curvePointDrag = {};
    expressionEditor->lanePointDrag = {};
}

//==================================================================================================
bool PianoRollEditor::pressPointTimeRail (const PressPoint& p)
{
    if (! p.left() || p.right() || curveLayer != 0 || activeLfoSpan.first >= 0
        || (tool != PianoRollTool::pencil && tool != PianoRollTool::point))
        return false;

    const auto [noteId, index] = hitTestPointTimeRail (p.x, p.y);
    const NoteData* note = findLocalNote (noteId);

    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return false;

    sequence->holdUndoSnapshot();
    startPointRailDrag (noteId, index, p);
    return true;
}

void PianoRollEditor::startPointRailDrag (int noteId, int index, const PressPoint& p)
{
    const NoteData* note = findLocalNote (noteId);
    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return;

    const PitchPoint point = note->pitchPoints[(size_t) index];
    primaryNoteId = noteId;
    pointDragActive = true;
    pointDragIndex = index;
    pointDragTimeOnly = true;
    setDragMode (kDragCurveEdit);
    pointDragPressPos = p.position();
    pointTimeAtPress = point.time;
    pointValueAtPress = point.value;
    pointGroupOrigins.clear();
    pointGroupNoteOrigins.clear();
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    repaint();
}

void PianoRollEditor::recordPressedSegment (const PressPoint& p)
{
    if (! p.left() || p.right() || curveLayer != 0 || activeLfoSpan.first >= 0
        || p.x <= static_cast<float> (keyColumnWidth) || p.y <= static_cast<float> (headerHeight))
        return;

    const auto segment = hitTestAnySegment (p.x, p.y);

    if (segment.first >= 0 && hitTestPitchPoint (p.x, p.y).first < 0)
    {
        pendingSegmentNoteId = segment.first;
        pendingSegmentIndex = segment.second;
    }
}

bool PianoRollEditor::pressPointMarquee (const PressPoint& p)
{
    if (! p.right() || ! ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods)
        || activeLfoSpan.first >= 0 || curveLayer != 0 || ! isInNoteGrid (p.x, p.y))
        return false;

    if (! p.shift())
    {
        selectedPoints.clear();
        selectedSegments.clear();
    }

    transformBoxVisible = false;
    boxSelectPointMode = true;
    startSelectionBox (p);
    setMouseCursor (pointCursor);
    repaint();
    return true;
}

std::pair<int, int> PianoRollEditor::hitTestAnySegment (float x, float y) const
{
    const auto segment = hitTestPitchSegment (x, y);
    return segment.first >= 0 ? segment : hitTestLfoBaseSegment (x, y);
}

void PianoRollEditor::startSelectionBox (const PressPoint& p)
{
    boxSelectActive = true;
    setDragMode (kDragBoxSelect);
    boxCurrentPos = p.position();
    boxAnchorBeat = xToBeat (p.x);
    boxAnchorRow = (p.y - static_cast<float> (headerHeight)) / getKeyHeight() + scrollKey;
}
