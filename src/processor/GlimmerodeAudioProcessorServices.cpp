// GlimmerodeAudioProcessor: the audio block's services. Trigger cues (key learn, trigger input,
// windows, modulation inputs), MIDI recording, pad voices, reference audio, metronome clicks, meters, the
// Visualizer feed, the latency-test tone and the load measurement. Audio thread, except the
// learn apply and cancel and the loading of a pad sample (message thread).
#include "processor/GlimmerodeAudioProcessor.h"

#include "engine/TriggerRouteModulation.h"

#include <cmath>

void GlimmerodeAudioProcessor::beginLoadMeasurement (int numSamples) noexcept
{
    // Every block counts for the live recording view, whether it renders or not.
    midiRecorder.countBlock();

    // The editor's performance overlay switches timing on and off; the block only reads the switch.
    const bool timing = loadFigures.timingEnabled.load (std::memory_order_acquire);
    loadMeasureSamples = numSamples;
    loadMeasureStartMs = timing ? PlatformClock::highResolutionMs() : -1.0;
}

void GlimmerodeAudioProcessor::endLoadMeasurement() noexcept
{
    if (loadMeasureStartMs < 0.0)
        return;

    loadFigures.noteBlock (PlatformClock::highResolutionMs() - loadMeasureStartMs, loadMeasureSamples, getSampleRateValue());
}

//==================================================================================================
void GlimmerodeAudioProcessor::handleTriggerKeyLearn (juce::MidiBuffer& midi) noexcept
{
    // An audition may queue a bend or a note-off ahead of its note-on; the learn looks past them.
    const auto* previewNoteOn = previewRing.findWaiting ([] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    triggerPlayer.runCueKeyLearn (triggerLearn, midi, previewNoteOn);
}

void GlimmerodeAudioProcessor::runTriggerInput (juce::MidiBuffer& midi, const NoteRuns& storedNotes) noexcept
{
    TriggerCuePlayer::InputBlock block;
    block.hostMidi = &midi;
    block.cues = blockTriggerCues.cues().data();
    block.cueCount = blockTriggerCues.count();
    block.routes = &blockTriggerModRoutes.routes();
    block.barBeats = getBarLengthBeats();
    block.storedNotes = storedNotes;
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
    else if (triggerPlayer.clearForAutoMode (blockMidiOut))
        voiceEngine.releaseRequested.store (true, std::memory_order_release);   // a sung note must not outlive its cue

    triggerActive.store (false, std::memory_order_release);
}

NoteRuns GlimmerodeAudioProcessor::buildMergedTriggerNotes (const NoteRuns& storedNotes, const BlockTransport& transport) noexcept
{
    const StageTimer timer (loadFigures.mergedTriggerPeakMs, loadMeasureStartMs >= 0.0);
    try
    {
        return NoteRuns (triggerPlayer.buildMergedTriggerNotes (storedNotes, transport.position,
                                                                transport.position + transport.blockBeats,
                                                                triggerLoopWhileHeld.load (std::memory_order_acquire)));
    }
    catch (...)
    {
        // Out of memory growing the merged list past its reserve: the engine hears the sketch.
        return blockPlayedNotes;
    }
}

void GlimmerodeAudioProcessor::computeMonoCueWindow() noexcept
{
    const bool mono = triggerPolyMode.load (std::memory_order_acquire) != kTriggerPolyModePoly;
    if (mono)
        triggerPlayer.computeMonoCueWindow (blockTriggerCues.cues().data(), blockTriggerCues.count(), blockPlayedNotes,
                                            getBarLengthBeats());
    else
        triggerPlayer.computeMonoCueWindow (nullptr, 0, blockPlayedNotes, getBarLengthBeats());
}

double GlimmerodeAudioProcessor::wrapInsideMonoCue (double endBeat) noexcept
{
    return triggerPlayer.wrapInsideMonoCue (endBeat, triggerLoopWhileHeld.load (std::memory_order_acquire), blockPlayedNotes);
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

bool GlimmerodeAudioProcessor::serviceEditorTick (NoteData& out)
{
    // The editor's drain is the message thread's regular visit: the learned cue key and the
    // snapshots the audio thread let go are handled here too.
    applyLearnedTriggerNote();
    releaseRetiredTriggerCues();
    releaseRetiredTriggerModRoutes();
    return midiRecorder.getRecordedNoteRing().pop (out);
}

bool GlimmerodeAudioProcessor::popRecordedEvent (ControllerEvent& out)
{
    return midiRecorder.getControllerEventRing().pop (out);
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
    // The counter first (acquire): the detector writes the hit's fields before it moves it.
    PadHit hit;
    hit.counter = voiceEngine.padHitCounter.load (std::memory_order_acquire);
    hit.pad = voiceEngine.padHitIndex.load (std::memory_order_relaxed);
    hit.velocity = juce::jlimit (0, 127, voiceEngine.padHitVelocity.load (std::memory_order_relaxed));
    hit.cutSelf = voiceEngine.padHitCutSelf.load (std::memory_order_relaxed) != 0;

    padSampleVoices.processBlock (buffer, padSamples, padSampleLengths, padSampleLock, &hit);
}

void GlimmerodeAudioProcessor::loadPadSample (int index, const juce::AudioBuffer<float>& sample)
{
    if (! juce::isPositiveAndBelow (index, kNumPadSamples))
        return;

    juce::AudioBuffer<float> incoming (sample);
    {
        const SpinLock::ScopedAcquire scoped (padSampleLock);
        std::swap (padSamples[(size_t) index], incoming);
        padSampleLengths[(size_t) index].store (padSamples[(size_t) index].getNumSamples(), std::memory_order_release);
        padSampleVoices.stopVoicesOfSample (index);
    }
    // `incoming` now holds the old sound and is freed here, outside the lock.
}

//==================================================================================================
bool GlimmerodeAudioProcessor::isScanPlaybackActive() const noexcept
{
    return spectrogramScanner.audioPlayback.load (std::memory_order_acquire)
           && spectrogramScanner.sampleCount.load (std::memory_order_acquire) > 0;
}

void GlimmerodeAudioProcessor::mixScanPlayback (juce::AudioBuffer<float>& output, double blockStartBeat,
                                                double beatsPerSample) noexcept
{
    if (! isScanPlaybackActive())
        return;

    // The scanner frees a replaced buffer only once this thread no longer announces it.
    const SpectrogramScanner::ScopedAudioHold hold (spectrogramScanner);
    const auto* audio = hold.get();
    if (audio == nullptr || audio->size() < 2)
        return;

    const auto& scanner = spectrogramScanner;
    const double fileTempo = scanner.fileTempo.load (std::memory_order_acquire);
    const double projectTempo = scanner.projectTempo.load (std::memory_order_acquire);
    const double fileRate = scanner.sampleRate.load (std::memory_order_acquire);
    const double tempo = fileTempo > 0.0 ? fileTempo : projectTempo;

    // Without a tempo or a rate there is no time base: every sample would read the same point,
    // which would add a constant offset instead of the audio.
    if (! (tempo > 0.0) || ! (fileRate > 0.0) || ! std::isfinite (tempo) || ! std::isfinite (fileRate))
        return;

    double position = blockStartBeat - scanner.scanStartBeat.load (std::memory_order_acquire)
                      + scanner.mp3OffsetBeats.load (std::memory_order_acquire)
                      - scanner.alignmentOffset.load (std::memory_order_acquire);
    double step = beatsPerSample;

    constexpr double kTempoTolerance = 0.01;   // bpm
    if (fileTempo > 0.0 && projectTempo > 0.0 && std::abs (fileTempo - projectTempo) > kTempoTolerance)
    {
        const double ratio = fileTempo / projectTempo;
        position *= ratio;
        step *= ratio;
    }

    const float* data = audio->data();
    const auto size = (std::int64_t) audio->size();
    const double samplesPerBeat = 60.0 / tempo * fileRate;
    const float gain = scanner.audioVolume.load (std::memory_order_acquire);
    const int numChannels = output.getNumChannels();

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const double h = (step * (double) i + position) * samplesPerBeat;
        if (! std::isfinite (h))
            continue;

        const double index = std::floor (h);
        if (index < 0.0 || index + 1.0 >= (double) size)
            continue;

        const auto idx = (std::int64_t) index;
        const float frac = (float) (h - index);
        const float y1 = data[idx];
        const float y2 = data[idx + 1];
        float value;

        if (idx > 0 && idx + 2 < size)
        {
            // Catmull-Rom through the four neighbours.
            const float y0 = data[idx - 1];
            const float y3 = data[idx + 2];
            value = y1 + 0.5f * frac * (y2 - y0
                                        + frac * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3
                                                  + frac * (3.0f * (y1 - y2) + y3 - y0)));
        }
        else
        {
            value = y1 + (y2 - y1) * frac;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            output.addSample (ch, i, value * gain);
    }
}

void GlimmerodeAudioProcessor::mixReferenceAudio (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! serviceTransport.playing)
        return;

    const double rate = getSampleRateValue();
    if (! (rate > 0.0))
        return;

    if (referenceAudioSolo.load (std::memory_order_acquire) && isScanPlaybackActive())
        buffer.clear();

    mixScanPlayback (buffer, serviceTransport.position, serviceTransport.tempo / 60.0 / rate);
}

void GlimmerodeAudioProcessor::feedMetersAndExtras (juce::AudioBuffer<float>& buffer) noexcept
{
    outputMeters.measure (buffer);
    outputMeters.feedFeedbackRings (buffer);
    mixReferenceAudio (buffer);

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
