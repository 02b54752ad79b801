// Mouse handling: the presses of the Cut, Brush, Camera and Stamp tools in the note grid. They
// mostly record where a gesture starts (the cut line, the brush stroke) for the drag and release to
// finish; the Brush also works its floating settings panel, the Camera selects or adds a point of
// the camera path, and the Stamp tool's press belongs to the stamp gestures.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/BrushPanelDrag.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/core/RollFollowCamera.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kHighlightSelectModifier = ModifierBinding::kHighlightSelect;
constexpr float kCameraPickReach = 12.0f;    // px around a camera point that a press selects
constexpr PianoRollDragMode kDragBrushStroke = 14;
} // namespace

void PianoRollEditor::pressCutBrushCamera (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);
    // A pitch point, its handle, or (with Alt) a curve segment under a Brush press.
    const auto onCurve = [this, &p]
    {
        return hitTestAnyNoteHandle (p.x, p.y) || hitTestPitchPoint (p.x, p.y).first >= 0
               || (p.alt() && hitTestAnySegment (p.x, p.y).first >= 0);
    };

    if (tool == PianoRollTool::cut)
        pressCutLine (p);
    else if (tool == PianoRollTool::camera)
        pressCamera (p);
    else if (pressBrushPanel (p))
        return;
    else if (curveLayer == 0 && onCurve())
        pressPencil (p);   // the Brush edits a curve's points and handles as the Pencil does
    else if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
    {
        toggleNoteOrStartBox (p);
        repaint();
    }
    else if (processor != nullptr && ScanPanels::startTrace (*this, processor->getSpectrogramScanner(), e))
    {
        // Over the scanned spectrogram with Trace on, the stroke traces a melody instead.
        spectrogramTraceNotes.clear();
        spectrogramTraceActive = true;
        repaint();
    }
    else
        pressBrushStroke (p);
}

void PianoRollEditor::pressCutLine (const PressPoint& p)
{
    juce::Point<float> start = p.position();

    if (! p.alt())
        start.x = beatToX (snapBeat (xToBeat (p.x), false));

    if (p.shift())
        start.y = pitchToY (yToPitch (p.y)) + getKeyHeight() / 2.0f;

    cutLineActive = true;
    cutLineStart = start;
    cutLineEnd = start;
    repaint();
}

bool PianoRollEditor::pressBrushPanel (const PressPoint& p)
{
    if (curveTools->brushPanelBounds.isEmpty() || ! curveTools->brushPanelBounds.contains (p.position()))
        return false;

    auto& settings = UserSettings::instance();

    // The slider takes its right edge too, so a press there reaches the top of its range.
    const auto& slider = curveTools->brushSliderBounds;
    const bool onSlider = ! slider.isEmpty() && slider.getX() <= p.x && p.x <= slider.getRight()
                          && slider.getY() <= p.y && p.y < slider.getBottom();

    if (onSlider)
    {
        settings.setBrushSimplify (BrushPanelDrag::simplifyAt (slider, p.x));
        brushSimplifyDragging = true;
    }
    else if (curveTools->brushSnapRowBounds.contains (p.position()))
    {
        settings.setBrushSnapStart (! settings.getBrushSnapStart());
    }
    else if (curveTools->brushPanelDragBounds.contains (p.position()))
    {
        brushPanelDragging = true;
        brushPanelDragOrigin = p.position();
    }
    else
    {
        return true;
    }

    // The drag that follows: the header moves the panel by the mouse's steps, the slider sets the
    // value under the mouse (a slider the painter hid hands the drag on).
    if (brushSimplifyDragging || brushPanelDragging)
        BrushPanelDrag::begin (*this, [this] (juce::Point<float> at)
        {
            if (brushPanelDragging)
            {
                curveTools->brushPanelOffset += at - brushPanelDragOrigin;
                brushPanelDragOrigin = at;
                setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            }
            else if (brushSimplifyDragging && ! curveTools->brushSliderBounds.isEmpty())
            {
                UserSettings::instance().setBrushSimplify (BrushPanelDrag::simplifyAt (curveTools->brushSliderBounds, at.x));
            }
            else
            {
                return false;
            }

            repaint();
            return true;
        });

    repaint();
    return true;
}

void PianoRollEditor::toggleNoteOrStartBox (const PressPoint& p)
{
    const int noteId = hitTestNote (p.x, p.y, false, false);

    if (noteId < 0)
    {
        if (! p.shift())
            selectedNoteIds.clear();

        startSelectionBox (p);
        setMouseCursor (selectCursor);
        return;
    }

    if (selectedNoteIds.count (noteId) != 0)
    {
        selectedNoteIds.erase (noteId);

        if (primaryNoteId == noteId)
            primaryNoteId = selectedNoteIds.empty() ? -1 : *selectedNoteIds.begin();
    }
    else
    {
        selectedNoteIds.insert (noteId);
        primaryNoteId = noteId;
    }
}

void PianoRollEditor::pressBrushStroke (const PressPoint& p)
{
    sequence->holdUndoSnapshot();
    brushStrokeActive = true;
    setDragMode (kDragBrushStroke);
    curveTools->brushStroke.clear();

    const int row = yToPitch (p.y);
    const double pitch = row + pixelsToSemitones (p.y - (pitchToY (row) + getKeyHeight() / 2.0f));
    curveTools->brushStroke.push_back ({ xToBeat (p.x), pitch });

    const int number = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
    auditionOnPreviewChannel (number, kPitchWheelCentre, [this] { previewExpressionDefaultsOnChannel16(); });
    repaint();
}

void PianoRollEditor::pressCamera (const PressPoint& p)
{
    for (size_t i = 0; i < followCamera->cameraPath.size(); ++i)
    {
        if (cameraPointPosition (followCamera->cameraPath[i]).getDistanceFrom (p.position()) <= kCameraPickReach)
        {
            cameraSelectedKey = static_cast<int> (i);
            repaint();
            return;
        }
    }

    PitchPoint point;
    point.time = std::max (0.0, xToBeat (p.x));

    if (! p.alt())
        point.time = snapBeat (point.time, false);

    const float centreY = static_cast<float> (getGridArea().getCentreY());
    point.value = (centreY - p.y) / getKeyHeight();

    const auto at = std::find_if (followCamera->cameraPath.begin(), followCamera->cameraPath.end(), [&] (const PitchPoint& existing)
                                  { return existing.time >= point.time; });
    cameraSelectedKey = static_cast<int> (std::distance (followCamera->cameraPath.begin(), followCamera->cameraPath.insert (at, point)));
    repaint();
}

//==================================================================================================
// The stamp panel takes its presses earlier in the chain (every press on a shown panel does), so
// what reaches the tool is a press in the grid.
void PianoRollEditor::pressStampTool (const juce::MouseEvent& e) { stamp->stampGridMouseDown (e); }
