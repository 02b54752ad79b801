// Mouse handling: the press dispatch. Every press inside the roll walks one fixed chain of targets,
// first match wins: the panels and overlays over the roll, the toolbar, the lanes under the grid,
// the header and key column, and last the note grid, where the current tool acts. The targets test
// the rectangles their painters stored during the last paint. Here too are the pitch-curve presses
// that come before every panel: the point time rail, the pressed segment and the point marquee.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/paint/RollNavigationView.h"

namespace
{
constexpr int kHighlightSelectModifier = 0;
} // namespace

PianoRollEditor::PressPoint RollMouseHandlers::pressPointOf (const juce::MouseEvent& e) noexcept
{
    return { static_cast<float> (e.x), static_cast<float> (e.y), e.mods, e.getNumberOfClicks() };
}

bool RollMouseHandlers::isInNoteGrid (float x, float y) const noexcept
{
    return x >= static_cast<float> (roll.viewModel.keyColumnWidth) && y >= static_cast<float> (roll.viewModel.headerHeight)
           && y < static_cast<float> (RollCoordinateSteps { roll }.getGridArea().getBottom());
}

void PianoRollEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);

    // An earlier gesture whose release never arrived ends here, so that its start cannot swallow
    // this one's changes.
    sequence->settleHeldUndoSnapshot();

    if (panelFlags.scanAudioPanelOpen)
    {
        RollMouseHandlers { *this }.pressScanAudioPanel (e);
        return;
    }

    gesture->mouseDownNoteId = p.y >= static_cast<float> (viewModel.headerHeight) ? RollHitTestSteps { *this }.hitTestNote (p.x, p.y, false, false) : -1;

    if (! hasKeyboardFocus (true))
        grabKeyboardFocus();

    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);

    // The record badge and the controller-lane recording panel are painted under the modal panels
    // that come after them; where one of those lies over them, the press is that panel's.
    if (! RollMouseHandlers { *this }.panelCoveredAt (RollPanel::controllerRecord, p.position()) && RollPanelCommands { *this }.pressRecordingControls (e))
        return;

    gesture->pendingSegmentSelect = { -1, -1 };
    gesture->pointRailDrag = false;
    gesture->pointGroupDrag = false;

    // A press on the Note Design card never reaches what lies behind it.
    if (panelFlags.noteDesignOpen && RollPanelCommands { *this }.getCentredPanelBounds().toFloat().contains (p.position())
        && ! RollMouseHandlers { *this }.panelCoveredAt (RollPanel::noteDesign, p.position()))
    {
        RollMouseHandlers { *this }.clearStaleGestureFlags();
        RollMouseHandlers { *this }.pressDesignPanels (e);
        return;
    }

    // The curves' own presses and the note-tool strip come first, but they are painted under every
    // panel: where an open panel lies over them, the press is the panel's.
    const bool underAPanel = RollMouseHandlers { *this }.topPanelAt (p.position()) != RollPanel::none
                             || (viewModel.navigationShown && viewModel.navigationFloating && navigation->navigationPanelBounds.contains (p.position()));

    if (! underAPanel)
    {
        if (RollMouseHandlers { *this }.pressPointTimeRail (p))
            return;

        RollMouseHandlers { *this }.recordPressedSegment (p);

        if (RollMouseHandlers { *this }.pressPointMarquee (p) || RollMouseHandlers { *this }.pressLfoRegionEdit (e))
            return;
    }

    RollMouseHandlers { *this }.clearStaleGestureFlags();

    if (! underAPanel && p.left() && RollMouseHandlers { *this }.pressNoteToolStrip (e))
        return;

    if (panelFlags.saveAsPatternOpen)
    {
        RollMouseHandlers { *this }.pressSaveAsPatternPanel (e);
        return;
    }

    const bool settingsPanelShown = panelFlags.preferencesOpen || panelFlags.cameraPanelOpen || panelFlags.mpeDefaultsOpen || panelFlags.recordingPanelOpen
                                    || panelFlags.tuningSnapPanelOpen || panelFlags.setPitchPanelOpen || panelFlags.playbackSettingsPanelOpen;

    // At small window sizes the Help card or the Export panel reaches over the docked navigation
    // strip; a press on a panel painted over the strip, or over the snapping button, is the panel's.
    if (! settingsPanelShown && ! panelFlags.designPanelOpen
        && ((! RollMouseHandlers { *this }.navigationCoveredAt (p.position()) && RollMouseHandlers { *this }.handleNavigationPanelPress (e))
            || (! underAPanel && RollMouseHandlers { *this }.pressSnappingButton (p))))
        return;

    if (RollMouseHandlers { *this }.pressCustomChordRow (e) || RollMouseHandlers { *this }.pressSettingsPanel (e) || RollMouseHandlers { *this }.pressLinkPanels (e))
        return;

    {
        const int underPress = RollHitTestSteps { *this }.hitTestNote (p.x, p.y, false, false);
        gesture->pressOnUnselectedNote = underPress >= 0 && ! RollNoteQueries { *this }.isNoteSelected (underPress);

        if (const NoteData* primary = RollNoteQueries { *this }.findLocalNote (noteSelection.primaryNoteId))
            stamp->stampDefaultLength = primary->lengthBeats;
    }

    if (panelFlags.exportPanelOpen)
    {
        RollExportSteps { *this }.exportPanelMouseDown (e);
        return;
    }

    if (panelFlags.designPanelOpen)
    {
        RollMouseHandlers { *this }.pressDesignPanels (e);
        return;
    }

    // The image overlay panel comes after every modal panel: they keep their clicks.
    if (RollMouseHandlers { *this }.pressHelpOverlayButtons (e) || RollMouseHandlers { *this }.pressScanOverlays (e) || imageOverlay->pressImageOverlayPanel (e))
        return;

    // A press outside the Note Design card that nothing above took closes it.
    if (panelFlags.noteDesignOpen)
    {
        RollMouseHandlers { *this }.pressDesignPanels (e);
        return;
    }

    if (panelFlags.shortcutOverlayOpen)
    {
        RollMouseHandlers { *this }.pressShortcutOverlay (e);
        return;
    }

    if (RollMouseHandlers { *this }.pressToolbarHelpButtons (e))
        return;

    if (RollMouseHandlers { *this }.pressToolbarRow (p) || RollMouseHandlers { *this }.pressBottomPlaybackSwitch (p, true))
        return;

    if (RollMouseHandlers { *this }.pressExpressionEditor (e) || RollMouseHandlers { *this }.pressMiddleButton (e) || RollMouseHandlers { *this }.pressGhostPainting (e))
        return;

    if (RollMouseHandlers { *this }.pressToolButton (p) || RollMouseHandlers { *this }.pressHeaderAndKeys (e) || RollMouseHandlers { *this }.pressBottomPlaybackSwitch (p, false))
        return;

    if (! RollMouseHandlers { *this }.isInNoteGrid (p.x, p.y))
        return;

    // The expression lanes take double presses too: one removes the point under it.
    if (tool == PianoRollTool::pencil && p.left() && quickSettings.curveLayer != 0)
    {
        RollMouseHandlers { *this }.pressExpressionLane (e);
        return;
    }

    if (p.clicks >= 2)
        return;

    if (RollMouseHandlers { *this }.pressNoteAreaBeforeTools (e))
        return;

    // A right press on the stamp panel or its chord creator belongs to the Stamp tool, not to the
    // notes that lie under it.
    const bool onStampPanel = tool == PianoRollTool::stamp && (stamp->stampPanelBounds.contains (p.position()) || stamp->customChordEditorOpen);

    if (p.right() && ! onStampPanel)
    {
        RollMouseHandlers { *this }.pressNoteAreaRightButton (e);
        return;
    }

    if (! p.left() && ! onStampPanel)
        return;

    switch (tool)
    {
        case PianoRollTool::select:  RollMouseHandlers { *this }.pressSelectTool (p); break;
        case PianoRollTool::camera:
        case PianoRollTool::cut:
        case PianoRollTool::brush:   RollMouseHandlers { *this }.pressCutBrushCamera (e); break;
        case PianoRollTool::perform: RollMouseHandlers { *this }.pressPerformTool (p); break;
        case PianoRollTool::stamp:   RollMouseHandlers { *this }.pressStampTool (e); break;
        case PianoRollTool::point:   RollMouseHandlers { *this }.pressPointTool (p); break;
        case PianoRollTool::pencil:  RollMouseHandlers { *this }.pressPencil (p); break;
    }
}

void RollMouseHandlers::clearStaleGestureFlags()
{
    const bool stale = roll.gesture->pointDragActive || roll.gesture->noteMoveActive || roll.gesture->resizeActive || roll.gesture->pointHandleDragActive || roll.gesture->segmentBendActive
                       || roll.gesture->segmentMoveActive || roll.gesture->cameraDragKey >= 0 || roll.gesture->loopEndDragging;

    if (! stale)
        return;

    roll.gesture->pointDragActive = false;
    roll.gesture->noteMoveActive = false;
    roll.gesture->resizeActive = false;
    roll.gesture->resizeFromLeft = false;
    roll.gesture->pointHandleDragActive = false;
    roll.gesture->segmentBendActive = false;
    roll.gesture->segmentMoveActive = false;
    roll.gesture->cameraHandleDragActive = false;
    roll.gesture->loopEndDragging = false;
    roll.gesture->loopStartDragging = false;
    roll.gesture->playheadMarkerDragging = false;
    roll.gesture->pointDragIndex = -1;
    roll.gesture->noteMovePrimary = -1;
    roll.gesture->resizeNoteId = -1;
    roll.gesture->endBadgePressNoteId = -1;
    roll.gesture->cameraDragKey = -1;
    roll.expressionEditor->clearExprDrags();
    roll.expressionEditor->clearLaneDrags();
}

//==================================================================================================
bool RollMouseHandlers::pressPointTimeRail (const PressPoint& p)
{
    if (! p.left() || p.right() || roll.quickSettings.curveLayer != 0 || roll.gesture->activeLfoSpan.first >= 0
        || (roll.tool != PianoRollTool::pencil && roll.tool != PianoRollTool::point))
        return false;

    const auto [noteId, index] = hitTestPointTimeRail (p.x, p.y);
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return false;

    roll.sequence->holdUndoSnapshot();
    startPointRailDrag (noteId, index, p);
    return true;
}

void RollMouseHandlers::startPointRailDrag (int noteId, int index, const PressPoint& p)
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return;

    const PitchPoint point = note->pitchPoints[(size_t) index];
    roll.noteSelection.primaryNoteId = noteId;
    roll.gesture->pointDragActive = true;
    roll.gesture->pointDragIndex = index;
    roll.gesture->pointRailDrag = true;
    setDragMode (kDragCurveEdit);
    roll.gesture->pointDragPressPos = p.position();
    roll.gesture->pointTimeAtPress = point.time;
    roll.gesture->pointValueAtPress = point.value;
    roll.gesture->pointGroupOrigins.clear();
    roll.gesture->pointGroupNoteOrigins.clear();
    roll.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    roll.repaint();
}

void RollMouseHandlers::recordPressedSegment (const PressPoint& p)
{
    if (! p.left() || p.right() || roll.quickSettings.curveLayer != 0 || roll.gesture->activeLfoSpan.first >= 0
        || p.x <= static_cast<float> (roll.viewModel.keyColumnWidth) || p.y <= static_cast<float> (roll.viewModel.headerHeight))
        return;

    const auto segment = hitTestAnySegment (p.x, p.y);

    if (segment.first >= 0 && hitTestPitchPoint (p.x, p.y).first < 0)
    {
        roll.gesture->pendingSegmentSelect = { segment.first, segment.second };
    }
}

bool RollMouseHandlers::pressPointMarquee (const PressPoint& p)
{
    if (! p.right() || ! ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods)
        || roll.gesture->activeLfoSpan.first >= 0 || roll.quickSettings.curveLayer != 0 || ! isInNoteGrid (p.x, p.y))
        return false;

    if (! p.shift())
    {
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
    }

    roll.gesture->transformBoxVisible = false;
    roll.gesture->boxSelectPoints = true;
    startSelectionBox (p);
    roll.setMouseCursor (roll.cursors->pointCursor);
    roll.repaint();
    return true;
}

std::pair<int, int> RollMouseHandlers::hitTestAnySegment (float x, float y) const
{
    const auto segment = hitTestPitchSegment (x, y);
    return segment.first >= 0 ? segment : hitTestLfoBaseSegment (x, y);
}

void RollMouseHandlers::startSelectionBox (const PressPoint& p)
{
    roll.gesture->boxSelectActive = true;
    setDragMode (kDragBoxSelect);
    roll.gesture->boxSelectEndX = p.x;
    roll.gesture->boxSelectEndY = p.y;
    roll.gesture->boxAnchorBeat = RollCoordinateSteps { roll }.xToBeat (p.x);
    roll.gesture->boxAnchorRow = static_cast<float> (RollCoordinateSteps { roll }.yToRow (p.y));
}
