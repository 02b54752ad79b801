// Side panels: the painters of the panels that the roll draws inside its own area.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintSpectrogramPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintNoteDesignPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintScanAudioPanel (juce::Graphics&)
{
}

void PianoRollEditor::rebuildToolCursors()
{
}
