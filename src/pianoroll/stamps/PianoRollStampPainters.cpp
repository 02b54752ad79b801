// Stamps, chords and scales: the selection summary.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintSelectionSummary (juce::Graphics&)
{
}
