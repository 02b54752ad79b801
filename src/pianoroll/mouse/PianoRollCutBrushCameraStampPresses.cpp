// Mouse handling: the presses of the Cut, Brush, Camera and Stamp tools in the note grid. They
// mostly record where a gesture starts (the cut line, the brush stroke) for the drag and release to
// finish; the Brush also works its floating settings panel, the Camera selects or adds a point of
// the camera path, and the Stamp tool's press belongs to the stamp gestures.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/BrushPanelDrag.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollAuditions.h"

namespace
{
constexpr int kHighlightSelectModifier = ModifierBinding::kHighlightSelect;
constexpr float kCameraPickReach = 12.0f;    // px around a camera point that a press selects
constexpr PianoRollDragMode kDragBrushStroke = 14;
} // namespace

void RollMouseHandlers::pressCutBrushCamera (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);
    // A pitch point, its handle, or (with Alt) a curve segment under a Brush press.
    const auto onCurve = [this, &p]
    {
        return hitTestAnyNoteHandle (p.x, p.y) || hitTestPitchPoint (p.x, p.y).first >= 0
               || (p.alt() && hitTestAnySegment (p.x, p.y).first >= 0);
    };

    if (roll.tool == PianoRollTool::cut)
        pressCutLine (p);
    else if (roll.tool == PianoRollTool::camera)
        pressCamera (p);
    else if (pressBrushPanel (p))
        return;
    else if (roll.quickSettings.curveLayer == 0 && onCurve())
        pressPencil (p);   // the Brush edits a curve's points and handles as the Pencil does
    else if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
    {
        RollMouseHandlers { roll }.toggleNoteOrStartBox (p);
        roll.repaint();
    }
    else if (startSpectrogramPaint (p))
        return;
    else
        pressBrushStroke (p);
}

bool RollMouseHandlers::startSpectrogramPaint (const PressPoint& p)
{
    // Over the scanned spectrogram the stroke traces the melody under it instead of drawing.
    if (! ScanPanels::startTrace (roll, p.position(), p.mods))
        return false;

    roll.spectrogramTrace->spectrogramTraceNotes.clear();
    roll.spectrogramTrace->tracePulsePhase = 0.0f;
    roll.spectrogramTrace->spectrogramTraceActive = true;
    roll.setMouseCursor (roll.cursors->brushCursor);
    roll.repaint();
    return true;
}

void RollMouseHandlers::pressCutLine (const PressPoint& p)
{
    juce::Point<float> start = p.position();

    if (! p.alt())
        start.x = roll.beatToX (RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), false));

    if (p.shift())
        start.y = RollCoordinateSteps { roll }.pitchToY (RollCoordinateSteps { roll }.yToPitch (p.y)) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;

    roll.gesture->cutStrokeActive = true;
    roll.gesture->cutStrokeStartX = roll.gesture->cutStrokeEndX = start.x;
    roll.gesture->cutStrokeStartY = roll.gesture->cutStrokeEndY = start.y;
    roll.repaint();
}

bool RollMouseHandlers::pressBrushPanel (const PressPoint& p)
{
    if (roll.curveTools->brushPanelBounds.isEmpty() || ! roll.curveTools->brushPanelBounds.contains (p.position()))
        return false;

    auto& settings = UserSettings::instance();

    // The slider takes its right edge too, so a press there reaches the top of its range.
    const auto& slider = roll.curveTools->brushSliderBounds;
    const bool onSlider = ! slider.isEmpty() && slider.getX() <= p.x && p.x <= slider.getRight()
                          && slider.getY() <= p.y && p.y < slider.getBottom();

    if (onSlider)
    {
        settings.setBrushSimplify (BrushPanelDrag::simplifyAt (slider, p.x));
        roll.gesture->brushSimplifyDragging = true;
    }
    else if (roll.curveTools->brushSnapRowBounds.contains (p.position()))
    {
        settings.setBrushSnapStart (! settings.getBrushSnapStart());
    }
    else if (roll.curveTools->brushPanelDragBounds.contains (p.position()))
    {
        roll.gesture->brushPanelMoving = true;
        roll.gesture->brushPanelLastMouse = p.position();
    }
    else
    {
        return true;
    }

    // The drag that follows: the header moves the panel by the mouse's steps, the slider sets the
    // value under the mouse (a slider the painter hid hands the drag on).
    if (roll.gesture->brushSimplifyDragging || roll.gesture->brushPanelMoving)
        BrushPanelDrag::begin (roll, [&roll = roll] (juce::Point<float> at)
        {
            if (roll.gesture->brushPanelMoving)
            {
                roll.curveTools->brushPanelOffset += at - roll.gesture->brushPanelLastMouse;
                roll.gesture->brushPanelLastMouse = at;
                roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            }
            else if (roll.gesture->brushSimplifyDragging && ! roll.curveTools->brushSliderBounds.isEmpty())
            {
                UserSettings::instance().setBrushSimplify (BrushPanelDrag::simplifyAt (roll.curveTools->brushSliderBounds, at.x));
            }
            else
            {
                return false;
            }

            roll.repaint();
            return true;
        });

    roll.repaint();
    return true;
}

void RollMouseHandlers::toggleNoteOrStartBox (const PressPoint& p)
{
    const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false);

    if (noteId < 0)
    {
        if (! p.shift())
            roll.noteSelection.selectedNoteIds.clear();

        RollMouseHandlers { roll }.startSelectionBox (p);
        roll.setMouseCursor (roll.cursors->selectCursor);
        return;
    }

    if (roll.noteSelection.selectedNoteIds.count (noteId) != 0)
    {
        roll.noteSelection.selectedNoteIds.erase (noteId);

        if (roll.noteSelection.primaryNoteId == noteId)
            roll.noteSelection.primaryNoteId = roll.noteSelection.selectedNoteIds.empty() ? -1 : *roll.noteSelection.selectedNoteIds.begin();
    }
    else
    {
        roll.noteSelection.selectedNoteIds.insert (noteId);
        roll.noteSelection.primaryNoteId = noteId;
    }
}

void RollMouseHandlers::pressBrushStroke (const PressPoint& p)
{
    roll.sequence->holdUndoSnapshot();
    roll.gesture->brushStrokeActive = true;
    setDragMode (kDragBrushStroke);
    roll.curveTools->brushStroke.clear();

    const int row = RollCoordinateSteps { roll }.yToPitch (p.y);
    const double pitch = row + RollCoordinateSteps { roll }.pixelsToSemitones (p.y - (RollCoordinateSteps { roll }.pitchToY (row) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f));
    roll.curveTools->brushStroke.push_back ({ RollCoordinateSteps { roll }.xToBeat (p.x), pitch });

    const int number = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
    auditionOnPreviewChannel (number, PianoRollEditor::kPitchWheelCentre, [this] { RollAuditions { roll }.previewExpressionDefaultsOnChannel16(); });
    roll.repaint();
}

void RollMouseHandlers::pressCamera (const PressPoint& p)
{
    for (size_t i = 0; i < roll.followCamera->cameraPath.size(); ++i)
    {
        if (cameraPointPosition (roll.followCamera->cameraPath[i]).getDistanceFrom (p.position()) <= kCameraPickReach)
        {
            roll.gesture->cameraSelectedKey = static_cast<int> (i);
            roll.repaint();
            return;
        }
    }

    PitchPoint point;
    point.time = std::max (0.0, RollCoordinateSteps { roll }.xToBeat (p.x));

    if (! p.alt())
        point.time = RollSnapSteps { roll }.snapBeat (point.time, false);

    const float centreY = static_cast<float> (RollCoordinateSteps { roll }.getGridArea().getCentreY());
    point.value = (centreY - p.y) / RollCoordinateSteps { roll }.getKeyHeight();

    auto& path = roll.followCamera->cameraPath;
    const auto at = std::find_if (path.begin(), path.end(), [&] (const PitchPoint& existing) { return existing.time >= point.time; });
    // The index is taken from the inserted point's iterator alone: the insertion may move the
    // whole path, so no iterator taken before it may be read after it.
    const auto inserted = path.insert (at, point);
    roll.gesture->cameraSelectedKey = static_cast<int> (inserted - path.begin());
    roll.repaint();
}

//==================================================================================================
// The stamp panel's presses come with the tool's, after the panels that may lie over it: the chord
// creator takes every press while it is open, the stamp panel every press inside it, and the rest
// stamps into the grid.
void RollMouseHandlers::pressStampTool (const juce::MouseEvent& e)
{
    if (roll.stamp->customChordEditorOpen || roll.stamp->stampPanelBounds.contains (e.position))
    {
        // On the Chords tab a right press has only a custom chord's menu, taken before the panels;
        // elsewhere it changes nothing (and never reaches the notes under the panel).
        if (! roll.stamp->customChordEditorOpen && roll.stamp->stampPanelTab == 0 && e.mods.isPopupMenu())
            return;

        roll.stamp->stampPanelMouseDown (e);
    }
    else
        roll.stamp->stampGridMouseDown (e);
}
