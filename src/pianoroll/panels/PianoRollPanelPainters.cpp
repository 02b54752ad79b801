// Side panels: the painters of the panels that the roll draws inside its own area.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintLinkedInstanceGhosts (juce::Graphics&)
{
}

void PianoRollEditor::paintLinkMergePreview (juce::Graphics&)
{
}
