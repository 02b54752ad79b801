// Menus, overlays and expression editor: presses on the navigation strip and its floating panel,
// and the trigger-cue menu of the toolbar. The strip takes no press until its painter stores the
// rectangles of its controls.
#include "pianoroll/core/PianoRollEditor.h"

bool PianoRollEditor::handleNavigationPanelPress (const juce::MouseEvent&) { return false; }

void PianoRollEditor::showTriggerCueMenu() { toggleTriggerDialog(); }
