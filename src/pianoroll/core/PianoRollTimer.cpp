// The roll's animation timer.
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

void PianoRollEditor::timerCallback()
{
    // A drag that ended without a mouse-up (focus lost, window closed) must not keep voices held.
    if (dragMode == kDragIdle && processor != nullptr)
        processor->getPlaybackEngine().noteDragActive.store (false, std::memory_order_release);
}
