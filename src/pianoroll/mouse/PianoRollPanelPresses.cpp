// Mouse handling: the presses of the panels, strips, lanes and tools whose own controls do not take
// presses yet. A panel that shows still takes every press that lands on it, so nothing behind it is
// edited; the other targets pass every press on down the chain. The help-overlay button, the
// keyboard MIDI button and the close of the shortcut overlay by a press outside it already work.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"

#include <algorithm>

namespace
{
// The help-overlay button at the grid's bottom-left corner, at 100 % UI scale.
constexpr float kHelpButtonWidth = 18.0f, kHelpButtonHeight = 20.0f;
constexpr float kHelpButtonInset = 6.0f, kHelpButtonLift = 25.0f;

// The shortcut overlay: at most this size at 100 % UI scale, and this far from the roll's edges.
constexpr float kOverlayWidth = 780.0f, kOverlayHeight = 720.0f, kOverlayMargin = 40.0f;
} // namespace

void PianoRollEditor::pressScanAudioPanel (const juce::MouseEvent&) {}

bool PianoRollEditor::pressCustomChordRow (const juce::MouseEvent& e) { return stampPanelMouseDown (e); }

bool PianoRollEditor::pressSettingsPanel (const juce::MouseEvent& e)
{
    if (pressMpeDefaultsPanel (e) || pressRecordingPanel (e))
        return true;

    return setPitchPanelOpen || stretchPanelOpen || playbackSettingsPanelOpen || tuningSnapPanelOpen
           || mpeDefaultsPanelOpen || recordingPanelOpen || preferencesPanelOpen || cameraPanelOpen;
}

bool PianoRollEditor::pressLinkPanels (const juce::MouseEvent& e)
{
    return processor != nullptr && linkPanelShown && linkPanelBounds.contains (e.position);
}

void PianoRollEditor::pressDesignPanels (const juce::MouseEvent&) {}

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

bool PianoRollEditor::pressToolbarHelpButtons (const juce::MouseEvent&) { return false; }
bool PianoRollEditor::pressScanOverlays (const juce::MouseEvent&) { return false; }

void PianoRollEditor::pressShortcutOverlay (const juce::MouseEvent& e)
{
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    const float w = std::min (kOverlayWidth * s, static_cast<float> (getWidth()) - kOverlayMargin);
    const float h = std::min (kOverlayHeight * s, static_cast<float> (getHeight()) - kOverlayMargin);
    const auto panel = juce::Rectangle<float> (w, h).withCentre (getLocalBounds().toFloat().getCentre());

    if (! panel.contains (e.position))
        shortcutOverlayOpen = false;

    repaint();
}

