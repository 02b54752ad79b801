// File drag-and-drop onto the roll.
#include "pianoroll/core/PianoRollEditor.h"

bool PianoRollEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void PianoRollEditor::filesDropped (const juce::StringArray&, int, int)
{
}
