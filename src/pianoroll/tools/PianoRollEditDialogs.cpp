// Edit operations: the dialogs that the toolbar and the keyboard button open over the roll. None
// of them is built yet; the requests arrive here so that the buttons already lead somewhere.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::showKeyboardMidiDialog() {}
void PianoRollEditor::showGrooveDialog() {}
void PianoRollEditor::showScaleHighlightDialog() {}
void PianoRollEditor::showTuneDialog() {}
