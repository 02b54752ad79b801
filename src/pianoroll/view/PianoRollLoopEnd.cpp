// Overlays: the effective end of the plug-in's playback loop, which playback and export read.
#include "pianoroll/core/PianoRollEditor.h"

double PianoRollEditor::getLoopEndBeat() const
{
    return loopMarkerGhosted ? kLoopEndDisabled : getContentEndBeat();
}
