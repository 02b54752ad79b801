// Mouse handling: the presses of the two buttons in the grid's bottom-right corner, which open the
// Help / Quick Start panel and flip the Link panel. Their rectangles come from their painter.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/RollCardBounds.h"

bool RollMouseHandlers::pressToolbarHelpButtons (const juce::MouseEvent& e)
{
    // The open Help panel covers the buttons; its own presses come first.
    if (roll.panelFlags.helpPanelOpen)
        return false;

    if (roll.cardBounds->helpButtonBounds.contains (e.position))
        roll.panelFlags.helpPanelOpen = true;
    else if (roll.cardBounds->linkButtonBounds.contains (e.position))
        roll.panelFlags.linkPanelOpen = ! roll.panelFlags.linkPanelOpen;
    else
        return false;

    roll.repaint();
    return true;
}
