// Core overlays, cards and badges: camera path, selection boxes, cut line, pitch-paint header, scan cards, corner buttons, toast, banners and badges.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::paintCameraPath (juce::Graphics&)
{
}

void PianoRollEditor::paintBoxSelection (juce::Graphics&)
{
}

void PianoRollEditor::paintNoteTransformBox (juce::Graphics&)
{
}

void PianoRollEditor::paintPointTransformBox (juce::Graphics&)
{
}

void PianoRollEditor::paintCutLine (juce::Graphics&)
{
}

void PianoRollEditor::paintPitchPaintHeader (juce::Graphics&)
{
}

void PianoRollEditor::paintSpectrogramScanCard (juce::Graphics&)
{
}

void PianoRollEditor::paintCornerButtons (juce::Graphics&)
{
}

void PianoRollEditor::paintPluginDisabledCard (juce::Graphics&)
{
}

void PianoRollEditor::paintToast (juce::Graphics&)
{
}

void PianoRollEditor::paintKeyboardBanner (juce::Graphics&)
{
}

void PianoRollEditor::paintShortcutOverlay (juce::Graphics&)
{
}

void PianoRollEditor::paintDropPreview (juce::Graphics&)
{
}

void PianoRollEditor::paintSynthSwapConfirmation (juce::Graphics&)
{
}

bool PianoRollEditor::paintRecordArmedBadge (juce::Graphics&)
{
    return false;
}
