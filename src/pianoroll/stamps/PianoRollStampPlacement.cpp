// Stamps, chords and scales: placing a saved pattern. The pattern library is not built yet; the
// request arrives here so that the Stamp tool's press already leads somewhere.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::placeStampPattern (double, int) {}
