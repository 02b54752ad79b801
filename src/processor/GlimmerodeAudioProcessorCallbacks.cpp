// GlimmerodeAudioProcessor: small services that other parts call at fixed moments (the host's
// undo guard after a restore, the effects chain's MIDI copy in the audio block).
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    constexpr float kUndoGuardMiddle = 0.5f;
    constexpr float kUndoGuardBelow = 0.49f;
    constexpr float kUndoGuardAbove = 0.51f;
}

void GlimmerodeAudioProcessor::nudgeUndoGuard()
{
    if (undoGuardParam == nullptr)
        return;

    const float next = undoGuardParam->get() > kUndoGuardMiddle ? kUndoGuardBelow : kUndoGuardAbove;
    undoGuardParam->beginChangeGesture();
    undoGuardParam->setValueNotifyingHost (undoGuardParam->convertTo0to1 (next));
    undoGuardParam->endChangeGesture();
}

void GlimmerodeAudioProcessor::copyMidiForFxChain() noexcept
{
    if (! fxChain.hasMidiReceivingSlot())
        return;

    // Events queued from before the block carry negative offsets; the chain only hears the block.
    fxMidi.clear();
    for (const auto event : blockMidiOut)
        if (event.samplePosition >= 0)
            fxMidi.addEvent (event.data, event.numBytes, event.samplePosition);
}
