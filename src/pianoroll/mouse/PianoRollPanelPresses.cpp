// Mouse handling: the presses of the Scan Audio panel, the custom chord row, the help-overlay and
// keyboard MIDI buttons and the spectrogram overlays. A panel whose controls take no presses yet
// still takes every press that lands on it, so nothing behind it is edited.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"

#include <algorithm>

namespace
{
// The help-overlay button at the grid's bottom-left corner, at 100 % UI scale.
constexpr float kHelpButtonWidth = 18.0f, kHelpButtonHeight = 20.0f;
constexpr float kHelpButtonInset = 6.0f, kHelpButtonLift = 25.0f;
} // namespace

void PianoRollEditor::pressScanAudioPanel (const juce::MouseEvent&) {}

bool PianoRollEditor::pressCustomChordRow (const juce::MouseEvent& e) { return stampPanelMouseDown (e); }

bool PianoRollEditor::pressHelpOverlayButtons (const juce::MouseEvent& e)
{
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    const auto grid = getGridArea().toFloat();
    const juce::Rectangle<float> button (grid.getX() + kHelpButtonInset * s, grid.getBottom() - kHelpButtonLift * s,
                                         kHelpButtonWidth * s, kHelpButtonHeight * s);

    if (button.contains (e.position))
    {
        shortcutOverlayOpen = ! shortcutOverlayOpen;
        repaint();
        return true;
    }

    if (keyboardMidiButtonBounds.contains (e.position))
    {
        showKeyboardMidiDialog();
        return true;
    }

    return false;
}

bool PianoRollEditor::pressScanOverlays (const juce::MouseEvent&) { return false; }

