// The roll's animation timer.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::timerCallback()
{
}
