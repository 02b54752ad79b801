// Mouse handling: the wheel over the roll.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (stampWheelMove (wheel, e.mods))
    {
        revoiceChordPreview (chordPreview.previewRow, true);
        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}
