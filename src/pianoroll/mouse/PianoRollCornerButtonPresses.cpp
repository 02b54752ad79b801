// Mouse handling: the presses of the two buttons in the grid's bottom-right corner, which open the
// Help / Quick Start panel and flip the Link panel. Their rectangles come from their painter.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollCardBounds.h"

bool PianoRollEditor::pressToolbarHelpButtons (const juce::MouseEvent& e)
{
    // The open Help panel covers the buttons; its own presses come first.
    if (helpPanelOpen)
        return false;

    if (cardBounds->helpButtonBounds.contains (e.position))
        helpPanelOpen = true;
    else if (cardBounds->linkButtonBounds.contains (e.position))
        linkPanelOpen = ! linkPanelOpen;
    else
        return false;

    repaint();
    return true;
}
