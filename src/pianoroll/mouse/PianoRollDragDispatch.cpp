// Mouse handling: the drag dispatch. Every drag inside the roll walks one fixed chain of gesture
// tests that the press prepared, first match wins; the rows that change the view and the timeline
// rather than notes are written out in the chain itself. Here too are the rules its handlers share: the
// bend-range limit and its hint, the audition that follows the dragged pitch, auto-scroll that keeps
// the drag's anchor, and the LFO spans following an edited curve.
#include "pianoroll/core/PianoRollEditor.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/mouse/LfoDepthSnap.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/BrushPanelDrag.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr float kClickSlop = 4.0f;          // px a press may wander and still be a click
constexpr int kMenuCancelDistance = 4;      // px of drag that cancel a pending right-press menu
// The highest value of a 14-bit MIDI pitch wheel, whose centre is 8192.
constexpr int kMaxBend = 16383;
// In semitones, for a roll without a processor to ask.
constexpr int kFallbackBendRange = 48;
// Keeps a new span's depth above zero even when the pointer returns to the press.
constexpr double kMinLfoDepth = 0.001;
constexpr int kMinKeyColumn = 28, kMaxKeyColumn = 240;
// Relative zoom change per pixel: 100 pixels give 0.4, which takes a zoom of 2 to 2.8.
constexpr float kZoomPerPixel = 0.004f;
// The horizontal zoom may reach the larger of this ceiling and the timeline's length in beats.
constexpr float kMinHorizontalZoom = 1.0f, kMinTimelineZoomCeiling = 128.0f;
constexpr float kMinVerticalZoom = 0.5f, kMaxVerticalZoom = 8.0f;
constexpr float kOvershootFraction = 0.25f;     // how far the view may show beyond either end
// In beats: the least length of a cue, and the least distance of its return point from its start.
constexpr double kShortestCue = 1.0, kShortestReturn = 0.25;
// A brush point is stored once the stroke has moved further than one of these from the last stored
// point.
constexpr double kBrushBeatStep = 0.01, kBrushPitchStep = 0.05;
constexpr int kWheelCentre = 8192;
constexpr int kAuditionVelocity = 100;
constexpr double kSamePoint = 1.0e-4;           // a camera point found again after the sort
constexpr float kHandlePullDistance = 8.0f;     // px before a pulled handle appears
constexpr float kTracePulseStep = 0.15f;        // radians the trace preview pulses per drag step

// The modes in which the primary note's edit is copied to its stack group at the start of the next
// drag step.
bool propagatesStackGroup (PianoRollDragMode mode) noexcept
{
    return mode == kDragCurveEdit || mode == kDragNoteMove || mode == kDragPitchEdit || mode == kDragLanePoint;
}
} // namespace

// Takes the event's whole-pixel x and y, while rows that read e.position directly see fractions of
// a pixel.
PianoRollEditor::DragPoint RollMouseHandlers::dragPointOf (const juce::MouseEvent& e) noexcept
{
    return { static_cast<float> (e.x), static_cast<float> (e.y),
             e.mods.isShiftDown(), e.mods.isCtrlDown(), e.mods.isAltDown() };
}

// A handler that returns a bool normally answers true when it has taken the step, and false passes
// the step down the chain. A new row must therefore stand above any row whose state can be active
// at the same time, and it must return once it has acted, unless later rows are meant to run too.
void PianoRollEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers { *this }.dragPointOf (e);

    // A press that wanders off its click target is no click, whichever gesture takes the drag.
    if (gesture->pendingClickTarget >= 0
        && (std::abs (p.x - gesture->pendingClickPos.x) > kClickSlop || std::abs (p.y - gesture->pendingClickPos.y) > kClickSlop))
        gesture->pendingClickTarget = -1;

    // Stands before the chain so that none of the early returns below can skip it.
    RollMouseHandlers { *this }.endHoldByDrag();

    // While pitch is painted the row band follows the pointer of the drag.
    if (tool == PianoRollTool::perform && performTake->pitchPainting)
    {
        RollMouseHandlers { *this }.followPerformRowAt (e.getPosition());
        hoverHints->commitLit();
    }

    // The chain below is one fixed order, first match wins; a few rows act and let the drag go on.
    // Panels that float over the grid come first, so a drag begun on them never edits what lies below.
    if (gesture->panelScrollDragging)
    {
        settingsPanels->dragShortcutScrollbar (p.y);
        repaint();
        return;
    }

    if (recordingPanels->recordSimplifySliderDragged >= 0)
    {
        // Index 0 is the first slider and anything higher is read as the second. An empty
        // rectangle sets nothing, but the return below still keeps the drag from reaching the
        // grid.
        if (const auto slider = recordingPanels->layoutRecordingPanel().strengthSliders[(size_t) std::min (recordingPanels->recordSimplifySliderDragged, 1)]; ! slider.isEmpty())
        {
            // The pointer is turned into the panel's own coordinates first, because the panel may
            // be shown shrunk.
            const float v = PanelLayout::sliderFractionAt (slider, RollMouseHandlers { *this }.inPanel (RollPanel::recording, e).position.x);
            auto& settings = UserSettings::instance();
            recordingPanels->recordSimplifySliderDragged == 0 ? settings.setRecordSimplifyStrength (v, false) : settings.setRecordSimplifyStrengthExpr (v, false);
            repaint();
        }
        return;
    }

    if (recordingPanels->recordingPanelDragging)
    {
        // A panel shrunk into the roll shows centred in it wherever it is placed: only one shown at
        // its own size follows the title.
        if (! RollMouseHandlers { *this }.panelFit (RollPanel::recording).fitted)
        {
            // The grab is the pointer's offset inside the panel at the press. With the pointer at
            // 300 and a grab of 20 the panel's left edge goes to 280, so the title stays under the
            // hand.
            const auto to = e.position - recordingPanels->recordingPanelGrab;
            recordingPanels->recordingPanelPos = { std::max (0.0f, to.x), std::max (0.0f, to.y) };   // the paint keeps it inside the roll
            repaint();
        }
        return;
    }

    // The previous step's edit of a stacked note reaches the rest of its stack group.
    if (noteSelection.primaryNoteId >= 0 && propagatesStackGroup (gesture->dragMode))
    {
        const NoteData* primary = RollNoteQueries { *this }.findLocalNote (noteSelection.primaryNoteId);

        // Stack group 0 means the note belongs to none. The copy runs one step late: what this
        // step edits further down reaches the group at the next call.
        if (primary != nullptr && primary->stackGroup > 0)
        {
            sequence->propagateToStackGroup (noteSelection.primaryNoteId);
            syncNotesFromModel();
        }
    }

    // A note id below zero means that no such drag is running. The other id and index fields
    // tested in this chain use the same convention.
    if (gesture->newLfoDepthDrag.first >= 0)
    {
        RollMouseHandlers { *this }.dragNewLfoDepth (p);
        return;
    }

    if (gesture->keyColumnResizing)
    {
        // The column's right edge follows the pointer, within limits: a pointer at 10 leaves a
        // width of 28.
        viewModel.keyColumnWidth = std::clamp (juce::roundToInt (e.position.x), kMinKeyColumn, kMaxKeyColumn);
        repaint();
        return;
    }

    if (lfoOverlay->dragLfoSpanRows (e))
        return;

    if (navigation->navigationMouseDrag (e))
        return;

    if (spectrogramTrace->spectrogramTraceActive && processor != nullptr)
    {
        // When the trace yields nothing new the notes found so far stay, while the pulse below
        // still advances, so the preview keeps moving.
        if (auto traced = ScanPanels::extendTrace (*this, processor->getSpectrogramScanner(), e.position))
            spectrogramTrace->spectrogramTraceNotes = std::move (*traced);
        spectrogramTrace->tracePulsePhase += kTracePulseStep;
        repaint();
        return;
    }

    // The answer reads the other way round here: false ends the step, and true lets the drag go on
    // down the chain.
    if (gesture->pendingPitchPointPress && gesture->pendingPointNote >= 0 && ! RollMouseHandlers { *this }.dragPitchPointPress (e))
        return;

    if (panelFlags.linkMergeDragging)
    {
        // The step stores only where the preview is drawn; no link is merged here.
        linkPanelState->linkMergePreviewPos = e.position;
        repaint();
        return;
    }

    // While the Export panel, the renderer popup or Set Pitch is open, a drag edits nothing behind it.
    if (RollExportSteps { *this }.exportPanelMouseDrag (e) || settingsPanels->rendererPopupOpen || panelFlags.setPitchPanelOpen)
        return;

    // A Manual MPE default follows its slider's drag, clamped to the track.
    if (panelFlags.mpeDefaultsOpen && noteLook.mpeDefaultsMode == 1 && recordingPanels->mpeDefaultsSliderDragged >= 0 && recordingPanels->mpeDefaultsSliderDragged < 3)
    {
        // The slider is chosen by the stored index and not by the pointer, so the drag keeps
        // setting the same value after the mouse has left the track. The test above keeps the
        // index within the three sliders.
        const auto track = recordingPanels->layoutMpeDefaultsPanel().sliders[(size_t) recordingPanels->mpeDefaultsSliderDragged];
        const int slider = recordingPanels->mpeDefaultsSliderDragged;
        (slider == 0 ? noteLook.manualPressure : slider == 1 ? noteLook.manualSlide : noteLook.manualPan) = PanelLayout::sliderFractionAt (track, RollMouseHandlers { *this }.inPanel (RollPanel::mpeDefaults, e).position.x);
        repaint();
        return;
    }

    // Preferences' scroll bar and trackpad speed, then the Camera sliders.
    if (settingsPanels->dragSettingsPanel (e))
        return;

    // The same handler is asked again further down for other drags of the panel. Here the resize
    // goes ahead of the practice area and the Stamp tool, and it ends the step whatever the
    // handler answers.
    if (expressionEditor->expressionPanelResizing)
    {
        expressionEditor->dragExpressionEditor (p);
        return;
    }

    // The Help card's practice mini-roll, after the expression panel's height and before the Stamp
    // tool: a right drag erases, then a curve point, then an item.
    if (settingsPanels->dragPracticeArea (e))
        return;

    // The Stamp tool's panel and Gate slider end the drag; a pending stamp only follows the mouse, and
    // the rest of the chain still runs.
    if (stamp->stampMouseDrag (e))
        return;

    // The key column's audition glide and the Brush stroke follow the mouse.
    if (gesture->keyAuditionNote >= 0 && processor != nullptr && e.position.x < static_cast<float> (viewModel.keyColumnWidth))
    {
        const int row = RollCoordinateSteps { *this }.yToPitch (e.position.y);
        // Staying on the same key must not start its note again at each mouse step, and a row
        // outside the keyboard has no note to play.
        if (row < 0 || row >= kNumKeys || row == gesture->keyAuditionNote)
            return;

        // The sounding key is released before its number is overwritten; the other way round the
        // note-off would name the new key and the old one would keep sounding.
        RollAuditions { *this }.queuePreview (juce::MidiMessage::noteOff (GlimmerodeAudioProcessor::kPreviewChannel, gesture->keyAuditionNote, (juce::uint8) 0));
        gesture->keyAuditionNote = row;
        // The wheel is centred before the new note starts, so a bend left from an earlier audition
        // cannot detune it.
        RollAuditions { *this }.queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, kWheelCentre));
        RollAuditions { *this }.queuePreview (juce::MidiMessage::noteOn (GlimmerodeAudioProcessor::kPreviewChannel, row, (juce::uint8) kAuditionVelocity));
        repaint();
        return;
    }

    if (gesture->pencilDragActive && gesture->pencilNoteId >= 0)
    {
        RollMouseHandlers { *this }.dragPencilNote (p);
        return;
    }

    // Asked before the stroke, so a step taken here adds no brush point.
    if (BrushPanelDrag::follow (*this, e.position))
        return;

    if (gesture->brushStrokeActive)
    {
        const float x = e.position.x, y = e.position.y;
        // Scrolling comes first because the beat and pitch below are worked out from the scroll
        // position. Converted earlier, they would belong to the view before the scroll.
        RollMouseHandlers { *this }.autoScrollNearEdges (x, y);
        const double beat = RollCoordinateSteps { *this }.xToBeat (x);
        const int row = RollCoordinateSteps { *this }.yToPitch (y);
        // The row gives the whole semitone and the distance from the row's centre gives the
        // fraction, so a pointer exactly on the centre yields the row itself.
        double pitch = row + RollCoordinateSteps { *this }.pixelsToSemitones (y - (RollCoordinateSteps { *this }.pitchToY (row) + RollCoordinateSteps { *this }.getKeyHeight() / 2.0f));

        // Shift or the right button holds the stroke on the semitone it reached.
        if (! curveTools->brushStroke.empty() && (juce::ModifierKeys::currentModifiers.isRightButtonDown() || e.mods.isShiftDown()))
            pitch = std::round (curveTools->brushStroke.back().pitch);

        // Thins out the stroke. After a point at beat 4.0, a move to 4.005 with a pitch change of
        // 0.02 adds nothing, while a pitch change of 0.06 at the same beat adds a point.
        if (curveTools->brushStroke.empty() || std::abs (beat - curveTools->brushStroke.back().beat) > kBrushBeatStep
            || std::abs (pitch - curveTools->brushStroke.back().pitch) > kBrushPitchStep)
            curveTools->brushStroke.push_back ({ beat, pitch });

        if (processor != nullptr && gesture->auditionNote >= 0 && ! curveTools->brushStroke.empty())
        {
            // One held note is bent along the whole stroke instead of new notes being started. A
            // pitch equal to the audition note gives the centre, 8192, and pitches too far away
            // stop at the wheel's ends.
            const double bend = std::trunc (RollSnapSteps { *this }.getBendUnitsPerSemitone() * (pitch - gesture->auditionNote)) + kWheelCentre;
            RollAuditions { *this }.queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel,
                                                         static_cast<int> (std::clamp (bend, 0.0, static_cast<double> (kMaxBend)))));
        }

        repaint();
        return;
    }

    // The Design colour picker, the pitch-paint header's strength sliders, then the layout sliders.
    if ((designPanel->themeHueDragging || designPanel->themeSaturationDragging || designPanel->themeBrightnessDragging)
        && designPanel->dragDesignPanel (e.position))
        return;

    // The value is saved at the release.
    if (performTake->recordSimplifySliderDragged2 >= 0)
    {
        // These bounds are compared with the roll's own coordinates, so the pointer needs no
        // conversion as it does in the recording panel.
        const auto& panel = performTake->performPanelBounds;
        const bool expression = performTake->recordSimplifySliderDragged2 == RollPerformTake::kExpressionStrengthSlider;
        const auto& slider = expression ? panel.expressionSlider : panel.pitchSlider;
        // A slider at x 100 that is 200 wide gives 0.25 for a pointer at 150. The divisor is at
        // least 1, so a slider without width cannot cause a division by zero.
        const float v = juce::jlimit (0.0f, 1.0f, (p.x - slider.getX()) / std::max (1.0f, slider.getWidth()));
        auto& settings = UserSettings::instance();
        expression ? settings.setRecordSimplifyStrengthExpr (v, false) : settings.setRecordSimplifyStrength (v, false);
        repaint();
        return;
    }

    // The call above is made only for the three colour bars. This one serves the panel's remaining
    // drags, after the strength sliders have had their turn.
    if (designPanel->dragDesignPanel (e.position))
        return;

    if (processor != nullptr && ScanPanelsState::of (*this).spectrogramPanelDragging)
    {
        // The panel travels under the pointer: what it lights is what lies under the pointer now.
        hoverHints->light (RollHoverHints::Lit::spectrogramPanel, e.position, cardBounds->scanPanelBounds);
        hoverHints->commitLit();
        // If the panel does not take the step, the chain goes on with the scan panel's light
        // already updated.
        if (ScanPanels::dragSpectrogramPanel (*this, processor->getSpectrogramScanner(), e.position))
            return;
    }

    if (linkPanelState->linkPanelMoving)
    {
        // As with the recording panel, the grab keeps the point that was pressed under the
        // pointer.
        linkPanelState->linkPanelPos = e.position - linkPanelState->linkPanelGrab;
        repaint();
        return;
    }

    // Reached by scan panel drags other than moving the panel itself, which was asked about above.
    if (processor != nullptr && ScanPanels::dragSpectrogramPanel (*this, processor->getSpectrogramScanner(), e.position))
        return;

    if (imageOverlay->draggedOverlaySlider >= 0 && imageOverlay->dragImageOverlaySlider (e.position.x))
        return;

    if (noteDesignPanel->dragNoteDesignPanel (e.position))
        return;

    // Sets just the cursor and does not return; the gesture itself is handled further down.
    if (gesture->noteMoveActive || gesture->pointDragActive || (tool == PianoRollTool::camera && gesture->cameraDragKey >= 0)
        || gesture->resizeActive || gesture->groupDragActive)
        setMouseCursor (cursors->grabCursor);

    // The expression panel: velocity, then the lanes' and the note curves' points, markers and boxes.
    if (expressionEditor->velocityPaintActive && gesture->dragMode == kDragLanePoint)
    {
        // A velocity stroke shares its drag mode with lane points, so its own flag is tested
        // before the lane handlers get the step.
        expressionEditor->dragVelocityStroke (p.x, p.y);
        return;
    }

    if (RollMouseHandlers { *this }.dragControllerLane (p) || expressionEditor->dragExpressionEditor (p))
        return;

    // Measured from the press and not from the last step, so a slow drag cancels the menus too. A
    // distance of exactly 4 pixels still keeps them.
    if (e.getDistanceFromDragStart() > kMenuCancelDistance)
    {
        gesture->pendingNoteMenu = {};
        gesture->pendingPointMenu = {};
        menuRequests->deferredPointMenu = false;
        menuRequests->deferredPointMenuNoteId = -1;
    }

    if (gesture->ghostPaintActive)
    {
        RollMouseHandlers { *this }.dragGhostPaint (p);
        return;
    }

    // The view and the timeline: the playback start, the time range, the loop and cue markers, pan
    // and zoom around the press, the box selection, and the Camera tool's path points and handles.
    const auto zoomTimeAround = [this] (float focusX, float s)
    {
        const float keyColumn = static_cast<float> (viewModel.keyColumnWidth), gridWidth = static_cast<float> (getWidth()) - keyColumn;
        // Zoom, scroll and length are copied before they are written below, because the beat under
        // the focus has to be found at the old scale.
        const float z0 = viewModel.horizontalZoom, b0 = viewModel.scrollBeat, t0 = static_cast<float> (viewModel.timelineBeats);

        // A share s of 0.4 takes a zoom of 2 to 2.8. At zoom 1 the whole timeline is visible, and
        // on a timeline of 256 beats the ceiling of 256 leaves one beat visible.
        viewModel.horizontalZoom = std::clamp ((1.0f + s) * z0, kMinHorizontalZoom, std::max (kMinTimelineZoomCeiling, t0));
        viewModel.timelineBeats = RollLayoutUpdates { *this }.updateTimelineLength();
        const float visible = static_cast<float> (viewModel.timelineBeats) / viewModel.horizontalZoom;
        // The beat under the focus before the zoom. With 64 beats at zoom 4, 16 are visible; on a
        // grid 800 wide that is 50 pixels per beat, so a focus 200 pixels into the grid with
        // scroll 8 is beat 12.
        const float beatAtFocus = (focusX - keyColumn) / (gridWidth / (t0 / z0)) + b0;
        const float m = UserSettings::instance().viewBeforeBarOne ? visible * kOvershootFraction : 0.0f;
        // Places that beat under the focus again. At zoom 8 eight beats are visible, a quarter of
        // them left of the focus, so the view starts at 12 - 2 = 10.
        const float start = beatAtFocus - std::clamp ((focusX - keyColumn) / gridWidth, 0.0f, 1.0f) * visible;
        // The view may start before beat 0 only when the setting allows it, and then by a quarter
        // of the visible beats: with eight visible, no earlier than -2. At the far end it stops
        // where the timeline's last beat meets the right edge.
        viewModel.scrollBeat = start < -m ? -m : std::min (start, std::max (std::max (static_cast<float> (viewModel.timelineBeats) - visible, 0.0f), -m));
    };
    const auto zoomPitchAround = [this] (float focusY, float s)
    {
        const float header = static_cast<float> (viewModel.headerHeight), gridHeight = static_cast<float> (getHeight()) - header;
        // Copied before the new zoom is written, for the same reason as in the time zoom.
        const float zv = viewModel.verticalZoom, ks = viewModel.scrollKey;

        viewModel.verticalZoom = std::clamp ((1.0f + s) * zv, kMinVerticalZoom, kMaxVerticalZoom);
        // The focus is a whole row here: the fraction is dropped, so the picture can shift by part
        // of a row as it zooms.
        const int row = static_cast<int> ((focusY - header) / (gridHeight / (static_cast<float> (kNumKeys) / zv)) + ks);
        const float rows = static_cast<float> (kNumKeys) / viewModel.verticalZoom;
        viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey (static_cast<float> (std::clamp (row, 0, kNumKeys - 1))
                                    - rows * std::clamp ((focusY - header) / gridHeight, 0.0f, 1.0f));
    };
    // Answers true when a marker took the step. The end badge is the exception: its row acts and
    // lets the tests after it run.
    const auto dragMarkerRows = [&]
    {
        const float x = e.position.x;
        const bool alt = e.mods.isAltDown();

        if (gesture->playheadMarkerDragging)
        {
            // The pointer's beat is raised to 0 before it is snapped, so a pointer left of the
            // first beat counts as beat 0.
            playbackState.playheadMarkerBeat = RollSnapSteps { *this }.snapBeat (std::max (0.0, RollCoordinateSteps { *this }.xToBeat (x)), alt);
            repaint();
            return true;
        }

        if (gesture->timeRangeSelecting)
        {
            const double b = RollSnapSteps { *this }.snapBeatNonNegative (RollCoordinateSteps { *this }.xToBeat (x), alt);
            // The anchor stays where the press was, and sorting the two ends allows a drag to
            // either side: anchor 8 and pointer 4 give the range 4 to 8.
            toolbarState->timeRangeStart = std::min (b, gesture->timeRangeAnchor);
            toolbarState->timeRangeEnd = std::max (b, gesture->timeRangeAnchor);
            repaint();
            return true;
        }

        // An end-badge press becomes a resize once it travels; the markers below still get the step.
        if (gesture->endBadgePressNoteId >= 0)
            RollMouseHandlers { *this }.dragEndBadge (e);

        if (gesture->loopStartDragging)
        {
            const double b = RollSnapSteps { *this }.snapBeat (std::max (0.0, RollCoordinateSteps { *this }.xToBeat (x)), alt);
            // The loop starts at least one beat before the content ends: with content up to 16 it
            // stops at 15. The outer maximum comes last, so content shorter than a beat gives 0
            // and not a negative start.
            playbackState.loopWrapStart = std::max (0.0, std::min (b, RollNoteQueries { *this }.getContentEndBeat() - 1.0));
            repaint();
            return true;
        }

        if (gesture->loopEndDragging)
        {
            // Never beyond the visible right edge, never before the first beat.
            playbackState.loopEndBeat = RollSnapSteps { *this }.snapBeat (std::min (std::max (1.0, RollCoordinateSteps { *this }.xToBeat (x)), RollCoordinateSteps { *this }.xToBeat (static_cast<float> (getWidth()))), alt);
            playbackState.loopEndManual = true;
            repaint();
            return true;
        }

        if (gesture->cueDragging && toolbarState->cueEditor != nullptr)
        {
            // A reference to the editor's own list, so the changes below show in the editor at
            // once; the processor gets a copy afterwards.
            auto& cues = toolbarState->cueEditor->getWorkingCues();
            const int selected = toolbarState->cueEditor->getSelectedCueIndex();
            // Without a valid selection nothing is changed and the step goes on down the chain.
            if (selected >= 0 && selected < static_cast<int> (cues.size()))
            {
                auto& cue = cues[(size_t) selected];
                const double b = RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (x), alt);
                if (gesture->cueDragPart == 0)
                {
                    cue.startBeat = std::max (0.0, b);
                    // An end of 0 means that the cue has none, so moving the start must not create
                    // one.
                    if (cue.endBeat > 0.0)
                    {
                        // A start dragged past the end pushes the end ahead of it: start 10 with
                        // end 8 gives end 11. The loop duration is worked out again from both.
                        cue.endBeat = std::max (cue.startBeat + kShortestCue, cue.endBeat);
                        cue.loopDur = cue.endBeat - cue.startBeat;
                    }
                }
                else if (gesture->cueDragPart == 1)
                {
                    // The end stops one beat after the start instead of pushing it, unlike a start
                    // dragged against the end.
                    cue.endBeat = std::max (cue.startBeat + kShortestCue, b);
                    cue.loopDur = cue.endBeat - cue.startBeat;
                }
                else
                {
                    // The return point stays between a quarter beat after the start and the cue's
                    // end, or the content's end if the cue has none. With start 4 and end 8, a
                    // pointer at 2 gives 4.25 and one at 12 gives 8. The upper limit is applied
                    // last, so it wins if the two conflict.
                    cue.loopBack = std::min (std::max (cue.startBeat + kShortestReturn, b), cue.endBeat > 0.0 ? cue.endBeat : RollNoteQueries { *this }.getContentEndBeat());
                }

                if (processor != nullptr)
                {
                    // The cues are handed over before the refresh, so that the refresh works with
                    // the new values.
                    processor->getTriggerCues() = cues;
                    processor->refreshTriggerSnapshots();
                }
                toolbarState->cueEditor->repaint();
                repaint();
                return true;
            }
        }

        return false;
    };
    if (dragMarkerRows())
        return;

    const float x = e.position.x, y = e.position.y;
    const bool alt = e.mods.isAltDown();

    if (gesture->eraseStrokeActive)
    {
        RollMouseHandlers { *this }.dragEraseStroke (p);
        return;
    }

    if (gesture->panGestureActive)
    {
        const float dx = x - gesture->panPressPos.x, dy = y - gesture->panPressPos.y;
        // The focus stays at the press for the whole gesture. Only the reference for measuring
        // movement advances, so the zoom's centre does not wander with the mouse.
        const auto zoomFocus = e.mouseDownPosition;
        const bool ctrl = e.mods.isCtrlDown();

        if (ctrl || alt)
        {
            // Ctrl: up and down zoom pitch, sideways time; Alt the other way round. Each step is
            // relative to the last, so the reference moves with it.
            if (ctrl)
            {
                // Moving up makes dy negative and zooms in: 50 pixels up give a share of 0.2,
                // which is 1.2 times the zoom.
                zoomPitchAround (zoomFocus.y, -dy * kZoomPerPixel);
                zoomTimeAround (zoomFocus.x, dx * kZoomPerPixel);
            }
            else
            {
                zoomTimeAround (zoomFocus.x, -dy * kZoomPerPixel);
                zoomPitchAround (zoomFocus.y, dx * kZoomPerPixel);
            }
            // The argument is true when this step mainly zoomed time: sideways movement with Ctrl,
            // vertical movement with Alt. Ctrl with 3 pixels across and 10 down gives false.
            RollPanelCommands { *this }.showZoomAxisCursor (ctrl ? std::abs (dx) > std::abs (dy) : std::abs (dy) >= std::abs (dx));
            gesture->panPressPos = e.position;
            // The pan's starting scroll is taken again after each zoom step, so letting go of the
            // key in mid-drag pans on from the current view without a jump.
            gesture->panScrollAtPress = { viewModel.scrollBeat, viewModel.scrollKey };
        }
        else
        {
            // The scroll is worked out from its value at the press and not added up step by step,
            // so rounding cannot build up. At 50 pixels per beat, 100 pixels to the right scroll
            // two beats back and the grid follows the hand.
            viewModel.scrollBeat = RollCoordinateSteps { *this }.clampScrollBeat (gesture->panScrollAtPress.x - dx / RollCoordinateSteps { *this }.getPixelsPerBeat(),
                                          std::max (0.0f, static_cast<float> (viewModel.timelineBeats) - RollCoordinateSteps { *this }.getVisibleBeats()));
            viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey (gesture->panScrollAtPress.y - dy / RollCoordinateSteps { *this }.getKeyHeight());
        }
        repaint();
        return;
    }

    if (gesture->boxSelectActive)
    {
        if (gesture->boxSelectPoints)
            setMouseCursor (cursors->pointSelectCursor);

        // The anchor is kept as a beat and a row and turned into pixels at each step, so the box's
        // first corner stays on the grid when the view scrolls.
        const juce::Point<float> boxAnchorPos (beatToX (gesture->boxAnchorBeat),
                                               RollCoordinateSteps { *this }.rowToY (gesture->boxAnchorRow));
        gesture->boxSelectEndX = e.position.x;
        gesture->boxSelectEndY = e.position.y;

        if (gesture->boxSelectPoints || tool == PianoRollTool::point)
        {
            // The corners are sorted, so the box can be drawn in any direction from its anchor.
            const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (boxAnchorPos.x, x), std::min (boxAnchorPos.y, y),
                                                                        std::max (boxAnchorPos.x, x), std::max (boxAnchorPos.y, y));
            // Without Shift the selection is built anew at each step, so a point the box has left
            // is dropped. With Shift it only grows, and a point once covered stays selected.
            if (! e.mods.isShiftDown())
            {
                noteSelection.selectedPoints.clear();
                noteSelection.selectedSegments.clear();
            }
            for (const auto& note : localNotes)
            {
                if (note.ghosted)
                    continue;
                const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
                for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                {
                    const auto at = RollNoteQueries::pitchPointPosition (geo, note.pitchPoints[i].time, note.pitchPoints[i].value);
                    // Compared by hand because all four edges count: a JUCE rectangle's contains()
                    // leaves out the right and bottom edges, and a box without width would hold
                    // nothing.
                    if (at.x >= box.getX() && at.x <= box.getRight() && at.y >= box.getY() && at.y <= box.getBottom())
                        noteSelection.selectedPoints.insert ({ note.id, static_cast<int> (i) });
                }
            }
            // With Shift this is also true when the box is empty but earlier points are still
            // selected.
            gesture->selectedPointsFound = ! noteSelection.selectedPoints.empty();
        }
        else
        {
            RollNoteEditSteps { *this }.selectInRect (boxAnchorPos.x, boxAnchorPos.y, x, y, e.mods.isShiftDown());
        }

        // Scrolls after the selection was made, so what comes into view is tested at the next
        // step.
        RollMouseHandlers { *this }.autoScrollNearEdges (x, y);
        repaint();
        return;
    }

    if (gesture->groupDragActive)
    {
        RollMouseHandlers { *this }.dragGroup (p);
        return;
    }

    if (gesture->noteTransformBoxDragging)
    {
        RollMouseHandlers { *this }.dragNoteTransformBox (p);
        return;
    }

    if (gesture->pointTransformBoxDragging)
    {
        RollMouseHandlers { *this }.dragPointTransformBox (p);
        return;
    }

    if (tool == PianoRollTool::camera && gesture->cameraDragKey >= 0 && gesture->cameraDragKey < static_cast<int> (followCamera->cameraPath.size()))
    {
        const float centreY = static_cast<float> (RollCoordinateSteps { *this }.getGridArea().getCentreY());
        const double beat = RollSnapSteps { *this }.snapBeat (std::max (0.0, RollCoordinateSteps { *this }.xToBeat (x)), alt);
        // Semitones above the centre of the grid: 30 pixels above it with keys 15 pixels high
        // gives 2.
        const double value = (centreY - y) / RollCoordinateSteps { *this }.getKeyHeight();
        auto& point = followCamera->cameraPath[(size_t) gesture->cameraDragKey];
        point.time = beat;
        point.value = value;
        // The path must stay ordered by time. Once the sort has moved points, the reference taken
        // above names a place in the list and no longer surely the dragged point, so it is not
        // used after this.
        std::stable_sort (followCamera->cameraPath.begin(), followCamera->cameraPath.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        // Finds the dragged point's new index by its time and value, so that the next step moves
        // the same point after it has passed a neighbour. If several points match, the last one is
        // taken.
        for (size_t i = 0; i < followCamera->cameraPath.size(); ++i)
            if (std::abs (followCamera->cameraPath[i].time - beat) < kSamePoint && std::abs (followCamera->cameraPath[i].value - value) < kSamePoint)
                gesture->cameraDragKey = static_cast<int> (i);
        repaint();
        return;
    }

    if (gesture->cutStrokeActive)
    {
        // The step only moves the end of the cut line. Alt takes the pointer's x as it is,
        // otherwise the end goes to the snapped beat; Shift puts it on the middle of the row.
        gesture->cutStrokeEndX = p.alt ? p.x : beatToX (RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (p.x), false));
        gesture->cutStrokeEndY = p.shift ? RollCoordinateSteps { *this }.pitchToY (RollCoordinateSteps { *this }.yToPitch (p.y)) + RollCoordinateSteps { *this }.getKeyHeight() / 2.0f : p.y;
        repaint();
        return;
    }

    if (gesture->cameraHandleDragActive && gesture->cameraHandlePoint >= 0 && gesture->cameraHandlePoint < static_cast<int> (followCamera->cameraPath.size()))
    {
        if (gesture->cameraHandlePending)
        {
            // Measured from the press. Once the pull has gone far enough the pending flag is
            // cleared, so coming back within 8 pixels still moves the handle.
            if (e.position.getDistanceFrom (gesture->cameraHandlePressPos) < kHandlePullDistance)
                return;
            gesture->cameraHandlePending = false;
        }

        auto& point = followCamera->cameraPath[(size_t) gesture->cameraHandlePoint];
        const auto at = RollMouseHandlers { *this }.cameraPointPosition (point);
        // A handle is stored as an offset from its point, in beats and semitones, with upwards
        // positive. At 25 pixels per beat and 15 per key, a pointer 50 to the right and 30 above
        // gives 2 and 2.
        double hx = (x - at.x) / RollCoordinateSteps { *this }.getPixelsPerBeat(), hy = -(y - at.y) / RollCoordinateSteps { *this }.getKeyHeight();
        if (e.mods.isShiftDown())
        {
            // Shift keeps the handle on the longer screen axis.
            if (std::abs (x - at.x) >= std::abs (y - at.y))
                hy = 0.0;
            else
                hx = 0.0;
        }

        // Broken handles move separately, so only the side that was grabbed is written.
        if (point.handlesBroken)
        {
            (gesture->cameraHandleIsOut ? point.handleOutX : point.handleInX) = hx;
            (gesture->cameraHandleIsOut ? point.handleOutY : point.handleInY) = hy;
        }
        else
        {
            // Unbroken handles stay mirror images of each other: in at (-1, 2) puts out at (1,
            // -2), so the path runs through the point without a corner.
            point.handleInX = hx;
            point.handleInY = hy;
            point.handleOutX = -hx;
            point.handleOutY = -hy;
        }
        repaint();
        return;
    }

    // Also asked while the bend is still pending. If the handler answers false, the note edits
    // below get the step.
    if ((gesture->pendingSegmentBend.first >= 0 || gesture->segmentBendActive) && RollMouseHandlers { *this }.dragSegmentBend (p))
        return;

    // At most one of these edits runs per step. Moving a segment also needs the note-move flag,
    // because it is chosen inside that branch.
    if (gesture->pointHandleDragActive && gesture->pointHandleNoteId >= 0 && gesture->pointHandlePointIndex >= 0)
        RollMouseHandlers { *this }.dragPointHandle (p);
    else if (gesture->resizeActive && gesture->resizeNoteId >= 0)
        RollMouseHandlers { *this }.dragResize (p);
    else if (gesture->noteMoveActive && gesture->noteMovePrimary >= 0)
        (gesture->segmentMoveActive && gesture->segmentMoveNote >= 0) ? RollMouseHandlers { *this }.dragSegmentMove (p) : RollMouseHandlers { *this }.dragNoteMove (p);
    else if (gesture->pointDragActive && noteSelection.primaryNoteId >= 0 && gesture->pointDragIndex >= 0)
        RollMouseHandlers { *this }.dragPitchPoint (p);
}

void RollMouseHandlers::dragNewLfoDepth (const DragPoint& p)
{
    // The depth is the distance from the press, whichever way the mouse goes.
    const auto [noteId, spanIndex] = roll.gesture->newLfoDepthDrag;
    // The lower limit is applied after the rounding to whole semitones, so a distance rounded to 0
    // still leaves a depth of 0.001.
    const double depth = std::max (kMinLfoDepth, snapToWholeIfClose (std::abs (RollCoordinateSteps { roll }.pixelsToSemitones (roll.gesture->lfoPressPos.y - p.y))));
    roll.sequence->setNoteLfoDepth (noteId, spanIndex, depth);
    // The new depth is written first, the note's LFOs are fitted to it next, and the local notes
    // are copied last, so the repaint shows the finished state.
    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
int RollMouseHandlers::getOutputBendRange() const noexcept
{
    // Asked anew at each call, so the limit and its hint follow a change of the processor's range.
    return roll.processor != nullptr ? roll.processor->getActiveBendRange() : kFallbackBendRange;
}

// Limits the caller's value in place and returns whether that changed it. With a range of 48, 50
// becomes 48 and returns true, while exactly 48 returns false.
bool RollMouseHandlers::limitToBendRange (double& semitones) const noexcept
{
    const auto range = static_cast<double> (getOutputBendRange());
    const double limited = juce::jlimit (-range, range, semitones);
    const bool clamped = limited != semitones;
    semitones = limited;
    return clamped;
}

// An unclamped step clears the hint, so callers pass on the result of each step and not just a
// clamped one; otherwise the message would stay after the pitch has come back into range.
void RollMouseHandlers::showBendRangeHint (bool clamped)
{
    roll.hoverHints->itemHint = clamped ? "Max pitch bend range reached (+/-" + juce::String (getOutputBendRange()) + "st)"
                       : juce::String();
}

int RollAuditions::previewBendFor (double semitones, int centre) const noexcept
{
    // Rounded to the nearest wheel unit, while the brush stroke cuts the fraction off. Zero
    // semitones give the centre itself.
    const auto bend = std::lround (RollSnapSteps { roll }.getBendUnitsPerSemitone() * semitones) + centre;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (kMaxBend), bend));
}

// Bends the sounding audition note towards the pitch instead of starting a new one: pitch 62 over
// an audition note of 60 is a bend of two semitones. Without a sounding note it does nothing.
void RollMouseHandlers::followAudition (double pitch)
{
    if (roll.processor == nullptr || roll.gesture->auditionNote < 0)
        return;

    RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, RollAuditions { roll }.previewBendFor (pitch - roll.gesture->auditionNote)));
    // Remembers the nearest whole pitch, so 61.6 is kept as 62.
    roll.gesture->lastAuditionPitch = static_cast<int> (std::lround (pitch));
}

// As followAudition, but the pitch is read from the note's own curve at t, and the wheel value is
// worked out for the key that is sounding, which need not be the note's own row.
void RollMouseHandlers::followNoteAt (const NoteData& note, double t)
{
    if (roll.processor == nullptr || roll.gesture->auditionNote < 0)
        return;

    RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel,
                                                                        RollAuditions { roll }.pitchWheelValueForNoteOnKey (note, t, roll.gesture->auditionNote)));
    roll.gesture->lastAuditionPitch = static_cast<int> (std::lround (note.noteNumber + RollAuditions::semitonesAboveRowAt (note, t)));
}

// Keeps a pixel anchor on its beat and row while the view scrolls beneath it. At 50 pixels per
// beat, a scroll from 8 to 9 moves an anchor at x 400 to 350.
void RollMouseHandlers::autoScrollKeepingAnchor (float x, float y, juce::Point<float>& anchor)
{
    // Read before scrolling, since the anchor moves by the difference.
    const float beatBefore = roll.viewModel.scrollBeat, keyBefore = roll.viewModel.scrollKey;
    RollMouseHandlers { roll }.autoScrollNearEdges (x, y);
    anchor.x -= RollCoordinateSteps { roll }.getPixelsPerBeat() * (roll.viewModel.scrollBeat - beatBefore);
    anchor.y -= RollCoordinateSteps { roll }.getKeyHeight() * (roll.viewModel.scrollKey - keyBefore);
}

void RollMouseHandlers::followUpNoteLfos (int noteId)
{
    // While the LFO dialog previews this note, its copy of the curve is what follows the edit.
    if (roll.lfoOverlay->lfoEditNoteId != noteId)
        RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    else
        roll.lfoEditing->followPitchEdit (noteId);
    // Runs after either branch, so the expression LFOs are rendered once the pitch LFOs have
    // followed the edit.
    RollNoteEditSteps { roll }.renderExpressionLfos (noteId);
}

// Without a processor the message is dropped, so callers need no test of their own.
void RollAuditions::queuePreview (const juce::MidiMessage& message)
{
    if (roll.processor != nullptr)
        roll.processor->queuePreviewMidi (message);
}
