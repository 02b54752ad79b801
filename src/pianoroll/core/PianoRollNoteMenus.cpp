// Core: the note and pitch-point menus that a right-click request opens. Until the menus have
// their items the request is only consumed, so that it opens nothing twice.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::showNoteContextMenu()
{
    pendingNoteMenu = {};
}

void PianoRollEditor::showPitchPointMenu (int, int, float, float)
{
}
