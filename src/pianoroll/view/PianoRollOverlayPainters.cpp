// Menus, overlays and expression editor: the live voice trace.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintCommands.h"

void PianoRollEditor::paintLiveVoiceTrace (juce::Graphics& g)
{
    RollPaintCommands { *this }.paintLiveTrace (g);
}

