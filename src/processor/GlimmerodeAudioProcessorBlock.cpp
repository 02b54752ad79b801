// GlimmerodeAudioProcessor: the audio block. Runs on the host's audio thread only: it never waits
// (the processor lock is only tried), never allocates (every buffer is sized in prepareToPlay) and
// releases the notes snapshot it announced before it returns.
#include "processor/GlimmerodeAudioProcessor.h"

void GlimmerodeAudioProcessor::outputSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    midi.clear();
}

void GlimmerodeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // The message thread frees no snapshot that is announced here, so the hold lasts the block.
    auto notes = noteSequence.takeNotesSnapshot();

    runInputStage (midi, numSamples);

    if (numSamples == 0)
    {
        midi.clear();
        notes.release();
        return;
    }

    if (isSuspended() || ! processorLock.tryEnter())
    {
        outputSilence (buffer, midi);
        notes.release();
        return;
    }

    renderLockedBlock (buffer, midi);

    processorLock.exit();
    notes.release();
}

void GlimmerodeAudioProcessor::runInputStage (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Host MIDI is the input here: port input, the MIDI generator and the voice feed act on it
    // before the lock is tried, so that they keep running while the block itself is silent.
    if (playbackMode.load (std::memory_order_acquire) != kPlaybackModeTrigger)
    {
        auto* hostPlayHead = getPlayHead();
        midiGenerator.processBlock (midi, hostPlayHead != nullptr ? hostPlayHead : &playHead, numSamples);
    }
}

void GlimmerodeAudioProcessor::renderLockedBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    blockMidiOut.clear();

    if (! outputEnabled.load (std::memory_order_acquire))
    {
        outputSilence (buffer, midi);
        return;
    }

    // Transport, trigger cues and the engine's rendering of the notes write into blockMidiOut here.

    renderInstrument (buffer, midi);

    fxChain.processBlock (buffer, getPlayHead(), nullptr);
}

void GlimmerodeAudioProcessor::renderInstrument (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept
{
    const bool hosted = synthHost.isPluginLoaded();
    if (! hosted && ! useBuiltInSynth.load (std::memory_order_acquire))
    {
        buffer.clear();
        return;
    }

    // The instrument plays the block's own MIDI together with the host's input MIDI.
    blockMidiOut.addEvents (hostMidi, 0, -1, 0);

    if (! internalAudioEnabled.load (std::memory_order_acquire))
    {
        buffer.clear();
        return;
    }

    if (hosted)
    {
        synthHost.setPlayHead (&playHead);
        synthHost.processBlock (buffer, blockMidiOut);
    }
    else if (useSamplerMode.load (std::memory_order_acquire))
    {
        builtInSampler.renderBlock (buffer, blockMidiOut);
    }
    else
    {
        builtInSynth.renderBlock (buffer, blockMidiOut);
    }
}
