// Stamps, chords and scales: the stamp preview, selection summary, stamp panel and Save as Pattern panel.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintStampPreview (juce::Graphics&)
{
}

void PianoRollEditor::paintSelectionSummary (juce::Graphics&)
{
}

void PianoRollEditor::paintStampPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintSaveAsPatternPanel (juce::Graphics&)
{
}

void PianoRollEditor::loadCustomChords()
{
}
