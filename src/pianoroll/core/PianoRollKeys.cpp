// Core: the roll's keys.
#include "pianoroll/core/PianoRollEditor.h"

bool PianoRollEditor::keyPressed (const juce::KeyPress& key)
{
    return exportPanelKeyPressed (key);
}
