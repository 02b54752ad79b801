// Edit operations: the dialogs and commands that the toolbar, the keyboard button and the selection's
// menu and buttons open over the roll. None of them is built yet; the requests arrive here so that
// the buttons already lead somewhere.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::showGrooveDialog() {}
void PianoRollEditor::showScaleHighlightDialog() {}
void PianoRollEditor::showArpDialog() {}
void PianoRollEditor::showStrumDialog() {}
void PianoRollEditor::applyJoinTransitions() {}
void PianoRollEditor::showTuneDialog() {}
void PianoRollEditor::showUnisonDialog() {}
void PianoRollEditor::showTimeStretchPrompt() {}
void PianoRollEditor::showChopDialog (int, int) {}
void PianoRollEditor::invertSelectedNotes() {}
void PianoRollEditor::reverseSelectedNotes() {}
void PianoRollEditor::showQuantizeDialog() {}
void PianoRollEditor::joinSelectedNotes() {}
void PianoRollEditor::showRampDialog() {}
void PianoRollEditor::showJoinSettingsDialog() {}
void PianoRollEditor::quantizeRepeatOrOpen() {}
