// Mouse handling: the presses of the custom chord row and the help-overlay and keyboard MIDI buttons.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <algorithm>

namespace
{
// The help-overlay button at the grid's bottom-left corner, at 100 % UI scale.
constexpr float kHelpButtonWidth = 18.0f, kHelpButtonHeight = 20.0f;
constexpr float kHelpButtonInset = 6.0f, kHelpButtonLift = 25.0f;
} // namespace

bool PianoRollEditor::pressCustomChordRow (const juce::MouseEvent& e) { return stamp->stampPanelMouseDown (e); }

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

    if (cardBounds->keyboardBannerBounds.contains (e.position))
    {
        showKeyboardMidiDialog();
        return true;
    }

    return false;
}

