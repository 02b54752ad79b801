// GlimmerodeAudioProcessor: the audio block's services. Trigger cues (key learn, trigger input,
// windows, modulation inputs), MIDI recording, pad voices, metronome clicks, meters, the
// Visualizer feed, the latency-test tone and the load measurement. Audio thread, except the
// learn apply and cancel (message thread).
#include "processor/GlimmerodeAudioProcessor.h"

#include "engine/TriggerRouteModulation.h"

void GlimmerodeAudioProcessor::beginLoadMeasurement (int numSamples) noexcept
{
    // Every block counts for the live recording view, whether it renders or not.
    midiRecorder.countBlock();

    const bool timing = timingEnabled.load (std::memory_order_acquire);
    loadFigures.timingEnabled.store (timing, std::memory_order_relaxed);
    loadMeasureSamples = numSamples;
    loadMeasureStartMs = timing ? PlatformClock::highResolutionMs() : -1.0;
}

void GlimmerodeAudioProcessor::endLoadMeasurement() noexcept
{
    if (loadMeasureStartMs < 0.0)
        return;

    loadFigures.noteBlock (PlatformClock::highResolutionMs() - loadMeasureStartMs, loadMeasureSamples, getSampleRateValue());
    blockPeakMs.store (loadFigures.blockPeakMs.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

//==================================================================================================
void GlimmerodeAudioProcessor::handleTriggerKeyLearn (juce::MidiBuffer& midi) noexcept
{
    triggerPlayer.runCueKeyLearn (triggerLearn, midi, previewRing.peekOldest());
}

void GlimmerodeAudioProcessor::runTriggerInput (juce::MidiBuffer& midi, const std::vector<NoteData>& publishedNotes) noexcept
{
    TriggerCuePlayer::InputBlock block;
    block.hostMidi = &midi;
    block.cues = blockTriggerCues.cues().data();
    block.cueCount = blockTriggerCues.count();
    block.routes = &blockTriggerModRoutes.routes();
    block.barBeats = getBarLengthBeats();
    block.notes = &publishedNotes;
    block.polyMode = triggerPolyMode.load (std::memory_order_acquire) == kTriggerPolyModePoly;
    block.triggerNote = triggerNote.load (std::memory_order_acquire);
    block.engine = &playbackEngine;
    block.blockMidiOut = &blockMidiOut;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                block.hasHostPosition = true;
                block.hostPpq = *ppq;
            }

    triggerPlayer.runTriggerInput (block);
}

void GlimmerodeAudioProcessor::clearTriggerState() noexcept
{
    if (playbackMode.load (std::memory_order_acquire) == kPlaybackModeTrigger)
        triggerPlayer.clearOnStop();
    else
        triggerPlayer.clearForAutoMode (blockMidiOut);

    triggerActive.store (false, std::memory_order_release);
}

const std::vector<NoteData>& GlimmerodeAudioProcessor::buildMergedTriggerNotes (const std::vector<NoteData>& notes,
                                                                                 const BlockTransport& transport) noexcept
{
    const StageTimer timer (loadFigures.mergedTriggerPeakMs, loadMeasureStartMs >= 0.0);
    try
    {
        return triggerPlayer.buildMergedTriggerNotes (notes, transport.position, transport.position + transport.blockBeats,
                                                      triggerLoopWhileHeld.load (std::memory_order_acquire));
    }
    catch (...)
    {
        // Out of memory growing the merged list past its reserve: the engine hears the cache.
        return noteCache;
    }
}

void GlimmerodeAudioProcessor::computeMonoCueWindow() noexcept
{
    const bool mono = triggerPolyMode.load (std::memory_order_acquire) != kTriggerPolyModePoly;
    if (mono)
        triggerPlayer.computeMonoCueWindow (blockTriggerCues.cues().data(), blockTriggerCues.count(), noteCache,
                                            getBarLengthBeats());
    else
        triggerPlayer.computeMonoCueWindow (nullptr, 0, noteCache, getBarLengthBeats());
}

double GlimmerodeAudioProcessor::wrapInsideMonoCue (double endBeat) noexcept
{
    return triggerPlayer.wrapInsideMonoCue (endBeat, triggerLoopWhileHeld.load (std::memory_order_acquire), noteCache);
}

void GlimmerodeAudioProcessor::shiftTriggerOrigins (double beats) noexcept
{
    triggerPlayer.shiftTriggerOrigins (beats);
}

void GlimmerodeAudioProcessor::refreshEngineModulation (bool triggerMode) noexcept
{
    TriggerRouteModulation::refreshEngineModulation (playbackEngine, blockTriggerModRoutes.routes(),
                                                     triggerMode && triggerActive.load (std::memory_order_acquire),
                                                     triggerPolyMode.load (std::memory_order_acquire) == kTriggerPolyModePoly,
                                                     triggerPlayer.triggerSourceValues, triggerPlayer.getCaptures());
}

//==================================================================================================
void GlimmerodeAudioProcessor::applyLearnedTriggerNote()
{
    int cue = -1, note = -1;
    if (! triggerLearn.takeLearnedTriggerNote ((int) triggerCues.size(), cue, note))
        return;

    triggerCues[(size_t) cue].note = note;
    triggerCues[(size_t) cue].anyKey = false;
    refreshTriggerSnapshots();
}

int GlimmerodeAudioProcessor::cancelTriggerLearn()
{
    return triggerLearn.cancelTriggerLearn();
}

//==================================================================================================
void GlimmerodeAudioProcessor::recordMidiInput (const juce::MidiBuffer& hostMidi, const BlockTransport& transport,
                                                int numSamples) noexcept
{
    serviceTransport = transport;

    MidiNoteRecorder::Block block;
    block.midi = &hostMidi;
    block.position = transport.position;
    block.blockBeats = transport.blockBeats;
    block.tempo = transport.tempo;
    block.numSamples = numSamples;
    block.playing = transport.playing;
    block.bendRange = (double) getActiveBendRange();
    block.managerWheelEnabled = mpeWheelEnabled.load (std::memory_order_acquire);
    block.managerBendRange = mpeManagerBendRange.load (std::memory_order_acquire);
    block.recordOffsetMs = recordOffsetMs.load (std::memory_order_acquire);
    block.loopRegion = lastLoopRegion;
    block.loopEnd = effectiveLoopEnd.load (std::memory_order_acquire);
    block.channelBend = channelBend.data();
    block.blockMidiOut = &blockMidiOut;
    block.heldInputNotes = &heldInputNotes;

    try
    {
        midiRecorder.processBlock (block);
    }
    catch (...)
    {
        // A curve that outgrew its reserve could not grow: the recording loses that point only.
    }
}

void GlimmerodeAudioProcessor::feedLiveRecordingView() noexcept
{
    midiRecorder.feedLiveRecordingView (serviceTransport.position);
}

void GlimmerodeAudioProcessor::mixPadSampleVoices (juce::AudioBuffer<float>& buffer) noexcept
{
    padSampleVoices.processBlock (buffer, padSamples, padSampleLengths, padSampleLock, nullptr);
}

void GlimmerodeAudioProcessor::feedMetersAndExtras (juce::AudioBuffer<float>& buffer) noexcept
{
    outputMeters.measure (buffer);
    outputMeters.feedFeedbackRings (buffer);

    const auto signature = getTimeSignature();
    metronome.scheduleClicks (metronomeOn.load (std::memory_order_acquire), serviceTransport.playing,
                              serviceTransport.position, serviceTransport.blockBeats, buffer.getNumSamples(),
                              signature.numerator, signature.denominator);
    metronome.renderClicks (buffer, metroSound.load (std::memory_order_acquire), metroVol.load (std::memory_order_acquire));
}

void GlimmerodeAudioProcessor::feedVisualizerAndTestTone (juce::AudioBuffer<float>& buffer) noexcept
{
    if (visualizer.visualizerOpen.load (std::memory_order_acquire))
    {
        static const juce::MidiBuffer noMidi;
        visualizer.feed (buffer, midiOutputEnabled.load (std::memory_order_acquire) ? blockMidiOut : noMidi,
                         mpePitchBendRange.load (std::memory_order_acquire));
    }

    // Last, after the mute: the latency measurement must reach the output even while muted.
    testTone.render (buffer, getSampleRateValue());
}
