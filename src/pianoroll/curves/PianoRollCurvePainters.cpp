// Curve tools: the brush settings popover.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintBrushSettingsPanel (juce::Graphics&)
{
}
