// Painting: the layer painters of the roll (background, ruler, notes, curves, toolbars, key column).
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintOutOfRangeShading (juce::Graphics&)
{
}

void PianoRollEditor::paintRuler (juce::Graphics&)
{
}

void PianoRollEditor::paintCueBar (juce::Graphics&)
{
}

void PianoRollEditor::paintNavigationStrip (juce::Graphics&)
{
}

void PianoRollEditor::paintNavigationPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintToolButtons (juce::Graphics&)
{
}

void PianoRollEditor::paintPitchCurves (juce::Graphics&)
{
}

void PianoRollEditor::resetPanelHitRects()
{
}

void PianoRollEditor::paintRampPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintGestureTrail (juce::Graphics&)
{
}

void PianoRollEditor::paintBrushStroke (juce::Graphics&)
{
}

void PianoRollEditor::paintPositionMarkers (juce::Graphics&)
{
}

void PianoRollEditor::paintKeyColumn (juce::Graphics&)
{
}

void PianoRollEditor::paintFollowNoteMarker (juce::Graphics&)
{
}

void PianoRollEditor::paintTuningLabels (juce::Graphics&)
{
}

void PianoRollEditor::paintSnapToolbar (juce::Graphics&)
{
}
