// Painting: the layer painters of the roll that other concerns fill (panels, trails).
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::resetPanelHitRects()
{
}

void PianoRollEditor::paintRampPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintGestureTrail (juce::Graphics&)
{
}

void PianoRollEditor::paintTuningLabels (juce::Graphics&)
{
}