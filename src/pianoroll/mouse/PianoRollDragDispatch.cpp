// Mouse handling: the drag dispatch. Every drag inside the roll walks one fixed chain of gesture
// tests that the press prepared, first match wins; here too are the rules its handlers share: the
// bend-range limit and its hint, the audition that follows the dragged pitch, auto-scroll that keeps
// the drag's anchor, and the LFO spans following an edited curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/PanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kClickSlop = 4.0f;          // px a press may wander and still be a click
constexpr int kMenuCancelDistance = 4;      // px of drag that cancel a pending right-press menu
constexpr int kMaxBend = 16383;
constexpr int kFallbackBendRange = 48;
constexpr double kMinLfoDepth = 0.001;
constexpr int kMinKeyColumn = 28, kMaxKeyColumn = 240;

bool propagatesStackGroup (PianoRollDragMode mode) noexcept
{
    return mode == kDragCurveEdit || mode == kDragNoteResize || mode == kDragPitchEdit || mode == kDragLanePoint;
}
} // namespace

PianoRollEditor::DragPoint PianoRollEditor::dragPointOf (const juce::MouseEvent& e) noexcept
{
    return { static_cast<float> (e.x), static_cast<float> (e.y),
             e.mods.isShiftDown(), e.mods.isCtrlDown(), e.mods.isAltDown() };
}

void PianoRollEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (stampMouseDrag (e))
        return;

    if (draggedOverlaySlider >= 0 && dragImageOverlaySlider (e.position.x))
        return;
    if (navigationMouseDrag (e))
        return;

    const auto p = dragPointOf (e);

    if (pendingClickTarget >= 0
        && (std::abs (p.x - pendingClickPos.x) > kClickSlop || std::abs (p.y - pendingClickPos.y) > kClickSlop))
        pendingClickTarget = -1;

    // The previous step's edit of a stacked note reaches the rest of its stack group.
    if (primaryNoteId >= 0 && propagatesStackGroup (dragMode))
    {
        const NoteData* primary = findLocalNote (primaryNoteId);

        if (primary != nullptr && primary->stackGroup > 0)
        {
            sequence->propagateToStackGroup (primaryNoteId);
            syncNotesFromModel();
        }
    }

    if (velocityPainting && dragMode == kDragLanePoint)
    {
        dragVelocityStroke (p.x, p.y);
        return;
    }

    if (dragControllerLane (p) || dragExpressionEditor (p))
        return;

    if (newLfoDepthDrag.first >= 0)
    {
        dragNewLfoDepth (p);
        return;
    }

    if (keyColumnResizing)
    {
        keyColumnWidth = std::clamp (juce::roundToInt (e.position.x), kMinKeyColumn, kMaxKeyColumn);
        repaint();
        return;
    }

    if (dragLfoSpanRows (e))
        return;

    if (pendingPitchPointPress && pendingPointNote >= 0 && ! dragPitchPointPress (e))
        return;

    if (exportPanelMouseDrag (e) || setPitchPanelOpen)
        return;

    // A Manual MPE default follows its slider's drag, clamped to the track.
    if (mpeDefaultsPanelOpen && mpeDefaultsMode == 1 && mpeActiveSlider >= 0 && mpeActiveSlider < 3)
    {
        const auto track = layoutMpeDefaultsPanel().sliders[(size_t) mpeActiveSlider];
        auto& d = manualExpressionDefaults;
        (mpeActiveSlider == 0 ? d.pressure : mpeActiveSlider == 1 ? d.slide : d.pan) = PanelLayout::sliderValueAt (track, e.position.x);
        repaint();
        return;
    }

    if (pencilDragActive && pencilNoteId >= 0)
    {
        dragPencilNote (p);
        return;
    }

    if (noteMoveActive || pointDragActive || (tool == PianoRollTool::camera && cameraPointDragged >= 0)
        || resizeActive || groupDragActive)
        setMouseCursor (grabCursor);

    if (e.getDistanceFromDragStart() > kMenuCancelDistance)
    {
        pendingNoteMenu = {};
        pendingPointMenu = {};
        quickDeletePointPress = {};
    }

    if (ghostPaintActive)
    {
        dragGhostPaint (p);
        return;
    }

    if (endBadgePressNoteId >= 0)
        dragEndBadge (e);

    if (eraseStrokeActive)
    {
        dragEraseStroke (p);
        return;
    }

    if (cutLineActive)
    {
        cutLineEnd = { p.alt ? p.x : beatToX (snapBeat (xToBeat (p.x), false)),
                       p.shift ? pitchToY (yToPitch (p.y)) + getKeyHeight() / 2.0f : p.y };
        repaint();
        return;
    }

    if (groupDragActive)
    {
        dragGroup (p);
        return;
    }

    if (noteTransformBoxDragging)
    {
        dragNoteTransformBox (p);
        return;
    }

    if (pointTransformBoxDragging)
    {
        dragPointTransformBox (p);
        return;
    }

    if ((pendingSegmentBend.first >= 0 || segmentBendActive) && dragSegmentBend (p))
        return;

    if (pointHandleDragActive && pointHandleNoteId >= 0 && pointHandlePointIndex >= 0)
        dragPointHandle (p);
    else if (resizeActive && resizeNoteId >= 0)
        dragResize (p);
    else if (noteMoveActive && noteMovePrimary >= 0)
        (segmentMoveActive && segmentMoveNote >= 0) ? dragSegmentMove (p) : dragNoteMove (p);
    else if (pointDragActive && primaryNoteId >= 0 && pointDragIndex >= 0)
        dragPitchPoint (p);
}

void PianoRollEditor::dragNewLfoDepth (const DragPoint& p)
{
    // The depth is the distance from the press, whichever way the mouse goes.
    const auto [noteId, spanIndex] = newLfoDepthDrag;
    const double depth = std::max (kMinLfoDepth, snapToWholeIfClose (std::abs (pixelsToSemitones (lfoPressPos.y - p.y))));
    sequence->setNoteLfoDepth (noteId, spanIndex, depth);
    refitNoteLfos (noteId);
    syncNotesFromModel();
    repaint();
}

//==================================================================================================
int PianoRollEditor::getOutputBendRange() const noexcept
{
    return processor != nullptr ? processor->getActiveBendRange() : kFallbackBendRange;
}

bool PianoRollEditor::limitToBendRange (double& semitones) const noexcept
{
    const auto range = static_cast<double> (getOutputBendRange());
    const double limited = juce::jlimit (-range, range, semitones);
    const bool clamped = limited != semitones;
    semitones = limited;
    return clamped;
}

void PianoRollEditor::showBendRangeHint (bool clamped)
{
    itemHint = clamped ? "Max pitch bend range reached (+/-" + juce::String (getOutputBendRange()) + "st)"
                       : juce::String();
}

int PianoRollEditor::previewBendFor (double semitones, int centre) const noexcept
{
    const auto bend = std::lround (getBendUnitsPerSemitone() * semitones) + centre;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (kMaxBend), bend));
}

void PianoRollEditor::followAudition (double pitch)
{
    if (processor == nullptr || auditionNote < 0)
        return;

    queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, previewBendFor (pitch - auditionNote)));
    lastAuditionPitch = static_cast<int> (std::lround (pitch));
}

void PianoRollEditor::autoScrollKeepingAnchor (float x, float y, juce::Point<float>& anchor)
{
    const float beatBefore = scrollBeat, keyBefore = scrollKey;
    autoScrollNearEdges (x, y);
    anchor.x -= getPixelsPerBeat() * (scrollBeat - beatBefore);
    anchor.y -= getKeyHeight() * (scrollKey - keyBefore);
}

void PianoRollEditor::followUpNoteLfos (int noteId)
{
    // While the LFO dialog previews this note, its copy of the curve is what follows the edit.
    if (lfoDialogNoteId != noteId)
        refitNoteLfos (noteId);
    renderExpressionLfos (noteId);
}

void PianoRollEditor::queuePreview (const juce::MidiMessage& message)
{
    if (processor != nullptr)
        processor->queuePreviewMidi (message);
}
