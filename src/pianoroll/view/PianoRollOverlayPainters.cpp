// Menus, overlays and expression editor: the live voice trace.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintLiveVoiceTrace (juce::Graphics& g)
{
    paintLiveTrace (g);
}

