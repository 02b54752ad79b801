// Gesture bookkeeping shared by the mouse handlers: while notes are dragged the playback engine
// keeps their voices sounding instead of cutting them at every re-timing.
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
    setEngineNoteDrag (processor, mode == kDragNoteResize || mode == kDragNoteMove);
}

void PianoRollEditor::clearDragMode()
{
    setDragMode (kDragIdle);
}

void PianoRollEditor::mouseUp (const juce::MouseEvent&)
{
    // A Brush stroke ends when the left button is really up (another button's release ends nothing).
    if (brushStrokeActive && ! juce::ModifierKeys::currentModifiers.isLeftButtonDown())
    {
        commitBrushStroke();
        brushStrokeActive = false;
    }

    if (dragMode != kDragIdle)
        clearDragMode();
}
