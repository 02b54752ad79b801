// Menus, overlays and expression editor: the playback strip, loop region, expression editor, live voice trace and image overlay panel.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintPlaybackStrip (juce::Graphics&)
{
}

void PianoRollEditor::paintLiveVoiceTrace (juce::Graphics& g)
{
    paintLiveTrace (g);
}

void PianoRollEditor::paintImageOverlayPanel (juce::Graphics&)
{
}
