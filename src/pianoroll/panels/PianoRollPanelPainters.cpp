// Side panels: the painters of the panels that the roll draws inside its own area.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintLinkedInstanceGhosts (juce::Graphics&)
{
}

void PianoRollEditor::paintSpectrogramOverlay (juce::Graphics&)
{
}

void PianoRollEditor::paintSpectrogramPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintNoteDesignPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintHelpPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintDesignPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintPreferencesPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintCameraPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintScanAudioPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintLinkPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintLinkMergePreview (juce::Graphics&)
{
}

void PianoRollEditor::paintTuningSnapPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintSetPitchPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintStretchPanel (juce::Graphics&)
{
}

void PianoRollEditor::paintPlaybackSettingsPanel (juce::Graphics&)
{
}

void PianoRollEditor::rebuildToolCursors()
{
}
