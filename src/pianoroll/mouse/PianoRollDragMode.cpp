// Gesture bookkeeping shared by the mouse handlers: while notes are dragged the playback engine
// keeps their voices sounding instead of cutting them at every re-timing, and a box selection
// remembers the view it started from.
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    void setEngineNoteDrag (GlimmerodeAudioProcessor* processor, bool active)
    {
        if (processor != nullptr)
            processor->getPlaybackEngine().noteDragActive.store (active, std::memory_order_release);
    }
}

void PianoRollEditor::setDragMode (PianoRollDragMode mode)
{
    dragMode = mode;

    // A box that auto-scrolls the view puts it back on release unless the view follows something.
    if (mode == kDragBoxSelect)
    {
        boxScrollOrigin = { scrollBeat, scrollKey };
        boxRestoreScroll = followMode == followOff;
    }

    setEngineNoteDrag (processor, mode == kDragNoteMove || mode == kDragNoteDraw);
}

void PianoRollEditor::clearDragMode()
{
    setDragMode (kDragIdle);
}
