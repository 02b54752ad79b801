// Gesture bookkeeping shared by the mouse handlers: while notes are dragged the playback engine
// keeps their voices sounding instead of cutting them at every re-timing, and a box selection
// remembers the view it started from.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/mouse/RollGesture.h"

namespace
{
    void setEngineNoteDrag (GlimmerodeAudioProcessor* processor, bool active)
    {
        if (processor != nullptr)
            processor->getPlaybackEngine().noteDragActive.store (active, std::memory_order_release);
    }
}

bool RollMouseHandlers::setDragMode (PianoRollDragMode mode)
{
    roll.gesture->dragMode = mode;

    // A box that auto-scrolls the view puts it back on release unless the view follows something.
    if (mode == kDragBoxSelect)
    {
        roll.gesture->boxScrollOrigin = { roll.viewModel.scrollBeat, roll.viewModel.scrollKey };
        roll.gesture->boxRestoreScroll = roll.playbackState.followMode == followOff;
    }

    const bool notesDragged = mode == kDragNoteMove || mode == kDragNoteDraw;
    setEngineNoteDrag (roll.processor, notesDragged);
    return notesDragged;
}

void RollMouseHandlers::clearDragMode()
{
    setDragMode (kDragIdle);
}
