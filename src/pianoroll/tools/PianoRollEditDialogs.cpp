// Edit operations: the dialogs and commands that the toolbar, the keyboard button and the selection's
// menu and buttons open over the roll. None of them is built yet; the requests arrive here so that
// the buttons already lead somewhere.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::showScaleHighlightDialog() {}
void PianoRollEditor::showArpDialog() {}
