// Mouse handling: the right press on a custom chord's chip and the presses of the help-overlay and
// keyboard MIDI buttons.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "settings/UserSettings.h"
#include "pianoroll/stamps/ChordTables.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <algorithm>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// The help-overlay button at the grid's bottom-left corner, at 100 % UI scale.
constexpr float kHelpButtonWidth = 18.0f, kHelpButtonHeight = 20.0f;
constexpr float kHelpButtonInset = 6.0f, kHelpButtonLift = 25.0f;
} // namespace

bool RollMouseHandlers::pressCustomChordRow (const juce::MouseEvent& e)
{
    // Only the right press on a custom chord's chip comes this early, for its Edit / Delete menu; the
    // stamp panel's other presses wait for the Stamp tool, after the panels that may lie over it.
    auto& stamp = *roll.stamp;
    if (roll.tool != PianoRollTool::stamp || ! e.mods.isRightButtonDown() || stamp.customChordEditorOpen || stamp.stampPanelTab != 0
        || stamp.stampChordFamily != ChordFamilies::custom || ! stamp.stampPanelBounds.contains (e.position))
        return false;

    const int chip = PanelLayout::indexContaining (stamp.layoutStampPanel().chordChips, stamp.toStampPanel (e.position));
    return chip >= 0 && chip < static_cast<int> (stamp.customChords.size()) && stamp.stampPanelMouseDown (e);
}

bool RollMouseHandlers::pressHelpOverlayButtons (const juce::MouseEvent& e)
{
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
    const juce::Rectangle<float> button (grid.getX() + kHelpButtonInset * s, grid.getBottom() - kHelpButtonLift * s,
                                         kHelpButtonWidth * s, kHelpButtonHeight * s);

    if (button.contains (e.position))
    {
        roll.panelFlags.shortcutOverlayOpen = ! roll.panelFlags.shortcutOverlayOpen;
        roll.repaint();
        return true;
    }

    if (roll.cardBounds->keyboardBannerBounds.contains (e.position))
    {
        RollToolCommands { roll }.showKeyboardMidiDialog();
        return true;
    }

    return false;
}

