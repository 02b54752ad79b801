// GlimmerodeAudioProcessor: the audio block. Runs on the host's audio thread only: it never waits
// (the processor lock is only tried), never allocates in steady state (every buffer is sized in
// prepareToPlay; a new snapshot arrives with everything playback reads already built) and releases
// the notes snapshot it announced before it returns. The order of the steps matters: MIDI is gathered,
// requests are acted on, the transport is followed, the engine renders, then the instrument plays
// the block's MIDI and the host receives it.
#include "processor/GlimmerodeAudioProcessor.h"

#include "engine/EngineMidi.h"
#include "platform/PlatformClock.h"
#include "settings/DiagnosticLog.h"

#include <cmath>

namespace
{
    constexpr float kSignalFloor = 1.0e-7f;       // an input bus quieter than this carries no voice
    constexpr int kPreviewChannel = 16;
    constexpr int kMpePreviewEchoChannel = 14;
    constexpr int kPitchWheelPreviewEchoChannel = 1;
    constexpr int kAllSoundOff = 120;
    constexpr int kAllNotesOff = 123;
    constexpr int kControllerSlide = 74;
    constexpr int kControllerPan = 10;
    constexpr int kMinMemberChannel = 2;
    constexpr int kMaxMemberChannel = 15;
    constexpr double kMinWrapSpan = 0.001;        // the wrap start stays this far before the loop end
    constexpr int kMovedPitchWheel = -1;
    constexpr int kMovedChannelPressure = -2;
    constexpr int kMaxLaneSegments = 8;
    constexpr int kSamplesPerLaneSegment = 64;
    constexpr int kMaxLaneEvents = 128;
    constexpr int kLanePitchWheel = -1;
    constexpr int kLaneChannelPressure = -2;
    constexpr int kLaneParameterBase = -1000;    // lane cc -1000 - p automates mapped parameter p

    bool isNoteOnOrOff (const juce::uint8* data, int size) noexcept
    {
        return size >= 1 && data[0] >= 0x80 && data[0] <= 0x9F;
    }
}

void GlimmerodeAudioProcessor::outputSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    midi.clear();
}

void GlimmerodeAudioProcessor::copyMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept
{
    // Copy-assigning a MidiBuffer would allocate a new array, and addEvents inserts event by event
    // with a scan from the start each time; the raw bytes copy in one pass into kept capacity.
    destination.data.clearQuick();
    destination.data.addArray (source.data);
}

//==================================================================================================
void GlimmerodeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    beginLoadMeasurement (numSamples);

    const auto settings = readBlockSettings();

    // The message thread frees no snapshot that is announced here, so the hold lasts the block.
    auto notes = noteSequence.takeNotesSnapshot();
    blockPlayedNotes = notes.played();

    lastBlockTimeMs.store ((int) PlatformClock::millisecondCounter(), std::memory_order_release);

    for (const auto event : midi)
    {
        if (isNoteOnOrOff (event.data, event.numBytes))
        {
            lastHostNoteTimeMs.store ((int) PlatformClock::millisecondCounter(), std::memory_order_release);
            break;
        }
    }

    runInputStage (buffer, midi, numSamples, settings.triggerMode);

    if (numSamples == 0)
    {
        midi.clear();
    }
    else if (updateSuspension())
    {
        outputSilence (buffer, midi);
    }
    else if (offlineRenderActive.load (std::memory_order_acquire) || ! processorLock.tryEnter())
    {
        // Requests stay pending for the first block that gets the lock.
        outputSilence (buffer, midi);
    }
    else
    {
        if (offlineRenderActive.load (std::memory_order_acquire))
            outputSilence (buffer, midi);
        else
            renderLockedBlock (buffer, midi, notes, settings);

        processorLock.exit();
    }

    releaseTriggerSnapshots();
    blockPlayedNotes = {};
    notes.release();

    endLoadMeasurement();
}

GlimmerodeAudioProcessor::BlockSettings GlimmerodeAudioProcessor::readBlockSettings() const noexcept
{
    BlockSettings settings;
    settings.triggerMode = playbackMode.load (std::memory_order_acquire) == kPlaybackModeTrigger;
    settings.barBeats = barLengthBeats (unpackTimeSignature (timeSignaturePacked.load (std::memory_order_acquire)));
    settings.loopStartBar = loopStartBar.load (std::memory_order_acquire);
    settings.loopCount = loopCount.load (std::memory_order_acquire);
    settings.loopEnd = effectiveLoopEnd.load (std::memory_order_acquire);
    settings.wrapStart = juce::jlimit (0.0, juce::jmax (0.0, settings.loopEnd - kMinWrapSpan),
                                       loopWrapStart.load (std::memory_order_acquire));
    return settings;
}

void GlimmerodeAudioProcessor::runInputStage (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples,
                                              bool triggerMode) noexcept
{
    // Port input, the MIDI generator and the voice feed act on the host MIDI before the lock is
    // tried, so that they keep running while the block itself is silent.
    mergePortInput (midi);

    if (! triggerMode)
    {
        auto* hostPlayHead = getPlayHead();
        midiGenerator.processBlock (midi, hostPlayHead != nullptr ? hostPlayHead : &playHead, numSamples);
    }

    feedVoiceRecorder (buffer, numSamples);
}

void GlimmerodeAudioProcessor::feedVoiceRecorder (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! recorder.isHostFed())
        return;

    for (int busIndex = getBusCount (true) - 1; busIndex >= 0; --busIndex)
    {
        const auto* bus = getBus (true, busIndex);
        if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() < 1 || numSamples < 1)
            continue;

        auto input = getBusBuffer (buffer, true, busIndex);
        if (input.getNumChannels() < 1)
            continue;

        float peak = 0.0f;
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            peak = juce::jmax (peak, input.getMagnitude (ch, 0, numSamples));

        // The sidechain feeds even when silent: a singer between phrases is still the input.
        if (peak > kSignalFloor || busIndex == 0)
        {
            recorder.pushHostInput (input.getArrayOfReadPointers(), input.getNumChannels(), numSamples);
            return;
        }
    }

    feedRecorderFromVoiceBus (numSamples);
}

void GlimmerodeAudioProcessor::feedRecorderFromVoiceBus (int numSamples) noexcept
{
    if (! voiceBus.isMapped() || numSamples < 1 || voiceBuffer.getNumChannels() < 1 || voiceBuffer.getNumSamples() < numSamples)
        return;

    float* scratch = voiceBuffer.getWritePointer (0);

    // A backlog (the companion plug-in ran while this block did not) is dropped in block-sized
    // reads down to the limit, so that the recorder hears the voice now, not seconds late.
    const int limit = juce::jmax (kVoiceBacklogBlocks * numSamples, kMinVoiceBacklogSamples);
    int waiting = voiceBus.available();
    while (waiting > limit)
    {
        const int dropped = voiceBus.read (scratch, juce::jmin (waiting - 2 * numSamples, numSamples));
        if (dropped <= 0)
            break;

        // The dropped stretch still happened in time: the input clock moves past it so that host
        // time marks and take frames stay aligned with what the singer did, and the skipped
        // count tells the take printers that audio is missing there.
        recorder.droppedSamples.fetch_add (dropped, std::memory_order_acq_rel);
        recorder.droppedTotal.fetch_add (dropped, std::memory_order_acq_rel);
        recorder.hostFedCount.fetch_add (dropped, std::memory_order_acq_rel);
        waiting = voiceBus.available();
    }

    const int count = voiceBus.read (scratch, juce::jmin (waiting, numSamples));
    for (int i = 0; i < count; ++i)
        outputMeters.addVoiceInputSample (scratch[i]);

    if (count > 0)
    {
        const float* const channels[] = { scratch };
        recorder.pushHostInput (channels, 1, count);
    }
}

bool GlimmerodeAudioProcessor::updateSuspension() noexcept
{
    const bool isHostSuspended = isSuspended();
    hostSuspended.store (isHostSuspended, std::memory_order_release);

    if (! isHostSuspended)
    {
        suspendHandled = false;
        return false;
    }

    if (! suspendHandled)
    {
        // One stop per suspension, acted on by the first block after it.
        suspendHandled = true;
        internalPlaying.store (false, std::memory_order_release);
        stopRequested.store (true, std::memory_order_release);
    }
    return true;
}

//==================================================================================================
void GlimmerodeAudioProcessor::renderLockedBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                  const NoteSnapshotUse& notes, const BlockSettings& settings) noexcept
{
    const int numSamples = buffer.getNumSamples();
    blockMidiOut.clear();

    if (resetRequested.exchange (false, std::memory_order_acq_rel))
    {
        forgetLaneDrivenParameters();
        handleResetRequest (buffer, midi);
        return;
    }

    if (stopRequested.exchange (false, std::memory_order_acq_rel))
    {
        forgetLaneDrivenParameters();
        if (handleStopRequest (buffer, midi, settings.triggerMode))
            return;
    }

    logHostMidi (midi);

    if (! outputEnabled.load (std::memory_order_acquire))
    {
        // Waiting previews are dropped, not delayed: they would sound out of context later.
        discardWaitingPreviews();
        heldPreviewNotes.clear();
        heldInputNotes.clear();
        outputSilence (buffer, midi);
        return;
    }

    handlePlayTrigger();
    mergeKeyboardInput (midi);
    handleTriggerKeyLearn (midi);

    if (settings.triggerMode)
    {
        takeTriggerSnapshots();
        runTriggerInput (midi, notes.stored());
    }
    else
    {
        clearTriggerState();
    }

    const auto transport = followTransport (numSamples, settings);
    const auto engineNotes = chooseEngineNotes (notes, settings.triggerMode, transport);
    pushEngineSettings (settings.triggerMode);

    if (transport.playing && ! previousBlockPlaying)
    {
        const bool startedByTrigger = settings.triggerMode
                                      && internalStartedByTrigger.load (std::memory_order_acquire) == 1;
        firstPlayBeat.store (startedByTrigger ? -1.0 : transport.position, std::memory_order_release);
    }
    previousBlockPlaying = transport.playing;

    {
        const StageTimer timer (loadFigures.enginePeakMs, loadMeasureStartMs >= 0.0);
        playbackEngine.renderBlock (blockMidiOut, engineNotes, transport.position, transport.position + transport.blockBeats,
                                    numSamples, transport.playing);
    }

    noteMemberExpression();

    if (transport.playing)
        renderControllerLanes (transport, numSamples);

    const PreviewRouting routing { synthHost.isPluginLoaded(), transport.playing };
    drainPreviewRing (routing);
    drainTimedRing (routing);
    effectivePlaying.store (transport.playing, std::memory_order_release);
    recordMidiInput (midi, transport, numSamples);
    noteControllerMoves (midi);

    routeInstrumentAndMidi (buffer, midi);
}

//==================================================================================================
void GlimmerodeAudioProcessor::sendHeldNoteOffs (juce::MidiBuffer& out) noexcept
{
    const int echoChannel = midiOutputMode.load (std::memory_order_acquire) == PlaybackEngine::kOutputModePitchWheel
                                ? kPitchWheelPreviewEchoChannel
                                : kMpePreviewEchoChannel;

    heldPreviewNotes.forEachAscending ([&] (int note)
    {
        EngineMidi::noteOff (out, kPreviewChannel, note, 0, 0);
        EngineMidi::noteOff (out, echoChannel, note, 0, 0);
    });
    heldPreviewNotes.clear();

    heldInputNotes.forEachAscending ([&] (int key)
    {
        EngineMidi::noteOff (out, key / kHeldInputChannelStride, key % kHeldInputChannelStride, 0, 0);
    });
    heldInputNotes.clear();
}

void GlimmerodeAudioProcessor::handOutRequestMidi (juce::MidiBuffer& midi) noexcept
{
    // With MIDI output switched off the host receives nothing, not even the panic messages: the
    // switch is how the user keeps this instance's MIDI away from the host's other tracks.
    if (midiOutputEnabled.load (std::memory_order_acquire))
        copyMidi (blockMidiOut, midi);
    else
        midi.clear();
}

void GlimmerodeAudioProcessor::handleResetRequest (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    playbackEngine.reset (blockMidiOut);
    sendHeldNoteOffs (blockMidiOut);

    for (int channel = 1; channel <= 16; ++channel)
    {
        EngineMidi::controller (blockMidiOut, channel, kAllSoundOff, 0, 0);
        EngineMidi::controller (blockMidiOut, channel, kAllNotesOff, 0, 0);
    }

    // The instrument hears the panic without the host's input MIDI; the effects do not run.
    buffer.clear();
    renderInstrumentOnly (buffer);

    handOutRequestMidi (midi);
    resetControllerLaneCache();
}

bool GlimmerodeAudioProcessor::handleStopRequest (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                  bool triggerMode) noexcept
{
    if (triggerMode)
    {
        playbackEngine.stopMpeVoices (blockMidiOut);
        clearTriggerState();
    }
    else
    {
        playbackEngine.reset (blockMidiOut);
    }

    sendHeldNoteOffs (blockMidiOut);

    // In trigger mode the block goes on and renders after the stop.
    if (triggerMode)
        return false;

    buffer.clear();
    if (synthHost.isPluginLoaded() || useBuiltInSynth.load (std::memory_order_acquire))
    {
        blockMidiOut.addEvents (midi, 0, -1, 0);
        renderInstrumentOnly (buffer);
    }

    handOutRequestMidi (midi);
    resetControllerLaneCache();

    const StageTimer timer (loadFigures.fxChainPeakMs, loadMeasureStartMs >= 0.0);
    fxChain.processBlock (buffer, getPlayHead(), nullptr);
    return true;
}

void GlimmerodeAudioProcessor::renderInstrumentOnly (juce::AudioBuffer<float>& buffer) noexcept
{
    const StageTimer timer (loadFigures.instrumentPeakMs, loadMeasureStartMs >= 0.0);

    if (synthHost.isPluginLoaded())
    {
        synthHost.setPlayHead (&playHead);
        synthHost.processBlock (buffer, blockMidiOut);
    }
    else if (useBuiltInSynth.load (std::memory_order_acquire))
    {
        if (useSamplerMode.load (std::memory_order_acquire))
            builtInSampler.renderBlock (buffer, blockMidiOut);
        else
            builtInSynth.renderBlock (buffer, blockMidiOut);
    }
    else
    {
        buffer.clear();
    }
}

void GlimmerodeAudioProcessor::logHostMidi (const juce::MidiBuffer& midi) noexcept
{
    auto& log = DiagnosticLog::instance();
    if (! log.isOpen())
        return;

    // Only while the log is open: building the lines allocates, which the open log already allows.
    for (const auto event : midi)
    {
        const auto message = event.getMessage();
        const juce::String channel (message.getChannel());

        if (message.isNoteOn())
            log.writeString ("RAW ON  ch=" + channel + " note=" + juce::String (message.getNoteNumber())
                             + " vel=" + juce::String (message.getVelocity()));
        else if (message.isNoteOff())
            log.writeString ("RAW OFF ch=" + channel + " note=" + juce::String (message.getNoteNumber())
                             + " vel=" + juce::String (message.getVelocity()));
        else if (message.isPitchWheel())
            log.writeString ("RAW BEND ch=" + channel + " val=" + juce::String (message.getPitchWheelValue()));
        else if (message.isChannelPressure())
            log.writeString ("RAW PRESS ch=" + channel + " val=" + juce::String (message.getChannelPressureValue()));
        else if (message.isControllerOfType (kControllerSlide))
            log.writeString ("RAW SLIDE ch=" + channel + " val=" + juce::String (message.getControllerValue()));
    }
}

//==================================================================================================
NoteRuns GlimmerodeAudioProcessor::chooseEngineNotes (const NoteSnapshotUse& notes, bool triggerMode,
                                                     const BlockTransport& transport) noexcept
{
    // The snapshot arrives with the chop-expanded notes and their runs built by the thread that
    // published it, so a new snapshot costs this block nothing but the choice of a view.
    // Running POLY slots hand the engine their merged windows; a MONO cue only the notes that
    // overlap its window.
    if (triggerMode && triggerPolyMode.load (std::memory_order_acquire) == kTriggerPolyModePoly)
    {
        const auto merged = buildMergedTriggerNotes (notes.stored(), transport);

        // The merged list keeps last block's extra elements parked far beyond any play position;
        // only notes in front of them are this block's.
        bool mergedHasNotes = false;
        merged.forEach ([&mergedHasNotes] (const NoteData& note)
        {
            mergedHasNotes = mergedHasNotes || note.startBeat < ReusableNoteList::kParkedBeat;
        });

        const bool slotActive = triggerPlayer.anyTriggerSlotActive();
        if (slotActive || mergedHasNotes)
        {
            // A held cue whose stretch has nothing to play in this block plays silence, not the
            // whole sketch.
            if (slotActive && ! mergedHasNotes)
                if (auto& log = DiagnosticLog::instance(); log.isOpen())
                    log.write ("TRIG poly rest block: cue held, merged empty -> engine gets silence (was: whole-roll fallback)");
            return merged;
        }
    }

    if (triggerMode && triggerPlayer.getMonoCueWindow().valid)
        return triggerPlayer.buildMonoCueNotes (notes.played());

    return notes.played();
}

void GlimmerodeAudioProcessor::pushEngineSettings (bool triggerMode) noexcept
{
    const int memberRange = mpePitchBendRange.load (std::memory_order_acquire);
    playbackEngine.setMpeBendRange (memberRange);

    const double instrumentRange = (double) juce::jlimit (PlaybackEngine::kMinBendRange, PlaybackEngine::kMaxBendRange, memberRange);
    builtInSynth.memberBendRange.store (instrumentRange, std::memory_order_release);
    builtInSampler.memberBendRange.store (instrumentRange, std::memory_order_release);

    playbackEngine.setManagerBendRange (mpeManagerBendRange.load (std::memory_order_acquire));
    playbackEngine.setManagerWheelEnabled (mpeWheelEnabled.load (std::memory_order_acquire));
    playbackEngine.setOutputMode (midiOutputMode.load (std::memory_order_acquire));
    playbackEngine.setMonoBendRange (monoBendRange.load (std::memory_order_acquire));

    refreshEngineModulation (triggerMode);
}

void GlimmerodeAudioProcessor::noteMemberExpression() noexcept
{
    for (const auto event : blockMidiOut)
    {
        if (event.numBytes < 2)
            continue;

        const int status = event.data[0] & 0xF0;
        const int channel = (event.data[0] & 0x0F) + 1;
        if (channel < kMinMemberChannel || channel > kMaxMemberChannel)
            continue;

        if (status == 0xD0)
            lastMemberExpression[memberPressure].store (event.data[1], std::memory_order_relaxed);
        else if (status == 0xB0 && event.numBytes >= 3 && event.data[1] == kControllerSlide)
            lastMemberExpression[memberSlide].store (event.data[2], std::memory_order_relaxed);
        else if (status == 0xB0 && event.numBytes >= 3 && event.data[1] == kControllerPan)
            lastMemberExpression[memberPan].store (event.data[2], std::memory_order_relaxed);
    }
}

void GlimmerodeAudioProcessor::noteControllerMoves (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        if (event.numBytes < 2)
            continue;

        const int status = event.data[0] & 0xF0;
        int controller = 0;
        if (status == 0xB0)
            controller = event.data[1];
        else if (status == 0xE0)
            controller = kMovedPitchWheel;
        else if (status == 0xD0)
            controller = kMovedChannelPressure;
        else
            continue;

        lastControllerMoved.controller.store (controller, std::memory_order_relaxed);
        lastControllerMoved.channel.store ((event.data[0] & 0x0F) + 1, std::memory_order_relaxed);
        lastControllerMoved.counter.fetch_add (1, std::memory_order_release);
    }
}

//==================================================================================================
void GlimmerodeAudioProcessor::mergeHostMidiForInstrument (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        blockMidiOut.addEvent (event.data, event.numBytes, event.samplePosition);

        if (event.numBytes < 3)
            continue;

        const int status = event.data[0] & 0xF0;
        const int channel = (event.data[0] & 0x0F) + 1;
        const int note = event.data[1];

        if (status == 0x90 && event.data[2] > 0)
        {
            heldInputNotes.insert (channel * kHeldInputChannelStride + note);
        }
        else if (status == 0x80 || status == 0x90)
        {
            // A note-off on another channel than its note-on (some controllers do that) still ends it.
            if (! heldInputNotes.erase (channel * kHeldInputChannelStride + note))
                for (int ch = 1; ch <= 16; ++ch)
                    heldInputNotes.erase (ch * kHeldInputChannelStride + note);
        }
        else if (status == 0xE0)
        {
            const int value = event.data[1] | (event.data[2] << 7);
            channelBend[(size_t) (juce::jlimit (1, 16, channel) - 1)] = (float) (value - 8192) / 8192.0f;
        }
    }
}

void GlimmerodeAudioProcessor::routeInstrumentAndMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const bool fxWantsMidi = fxChainReceivesMidi();
    if (fxWantsMidi)
        copyMidiForFxChain();

    // The input audio has gone to the recorder; the instrument renders into a clean buffer.
    buffer.clear();

    const bool hosted = synthHost.isPluginLoaded();
    if (hosted || useBuiltInSynth.load (std::memory_order_acquire))
    {
        if (hosted)
            synthHost.setPlayHead (&playHead);

        mergeHostMidiForInstrument (midi);
        if (fxWantsMidi)
            copyMidiForFxChain();

        if (internalAudioEnabled.load (std::memory_order_acquire))
            renderInstrumentOnly (buffer);
        else
            buffer.clear();
    }

    handBlockToMidiBridge (midi);

    const bool audioAlone = audioOnly.load (std::memory_order_acquire)
                            && spectrogramScanner.audioPlayback.load (std::memory_order_acquire);
    if (midiOutputEnabled.load (std::memory_order_acquire) && ! audioAlone)
        copyMidi (blockMidiOut, midi);
    else
        midi.clear();

    publishInputNotes();
    mixPadSampleVoices (buffer);

    {
        const StageTimer timer (loadFigures.fxChainPeakMs, loadMeasureStartMs >= 0.0);
        fxChain.processBlock (buffer, getPlayHead(), fxWantsMidi ? &fxMidi : nullptr);
    }

    feedMetersAndExtras (buffer);
    feedLiveRecordingView();
    if (outputMuted.load (std::memory_order_acquire))
        buffer.clear();
    feedVisualizerAndTestTone (buffer);
}

void GlimmerodeAudioProcessor::publishInputNotes() noexcept
{
    std::uint64_t low = 0, high = 0;
    std::uint32_t pitchMask = 0;
    const double bendRange = (double) getActiveBendRange();

    heldInputNotes.forEachAscending ([&] (int key)
    {
        const int channel = key / kHeldInputChannelStride;
        const int note = key % kHeldInputChannelStride;
        if (note < 64)
            low |= std::uint64_t { 1 } << note;
        else if (note < 128)
            high |= std::uint64_t { 1 } << (note - 64);

        // The lowest held note of a channel gives the channel's pitch.
        if (channel >= 1 && channel <= 16 && (pitchMask & (1u << (channel - 1))) == 0)
        {
            channelPitch[(size_t) (channel - 1)].store ((float) (note + channelBend[(size_t) (channel - 1)] * bendRange),
                                                        std::memory_order_relaxed);
            pitchMask |= 1u << (channel - 1);
        }
    });

    soundingNoteMask[0].store (low, std::memory_order_relaxed);
    soundingNoteMask[1].store (high, std::memory_order_relaxed);
    channelPitchValidMask.store (pitchMask, std::memory_order_release);
}

//==================================================================================================
void GlimmerodeAudioProcessor::renderControllerLanes (const BlockTransport& transport, int numSamples) noexcept
{
    // One evaluation point per 64 samples, at most 8: lanes move slowly next to note curves.
    const int segments = juce::jlimit (1, kMaxLaneSegments, (numSamples + kSamplesPerLaneSegment - 1) / kSamplesPerLaneSegment);
    std::array<double, kMaxLaneSegments> beats {};
    std::array<std::int32_t, kMaxLaneSegments> offsets {};
    for (int k = 0; k < segments; ++k)
    {
        offsets[(size_t) k] = k * (numSamples / segments);
        beats[(size_t) k] = transport.position + (double) k / (double) segments * transport.blockBeats;
    }

    std::array<CCLaneEvent, kMaxLaneEvents> events {};
    std::array<std::int32_t, kMaxLaneEvents> eventOffsets {};
    const int count = noteSequence.renderCCLanes (beats.data(), offsets.data(), segments, events.data(), eventOffsets.data());

    for (int i = 0; i < juce::jmin (count, kMaxLaneEvents); ++i)
    {
        const auto& e = events[(size_t) i];
        const int offset = juce::jlimit (0, juce::jmax (0, numSamples - 1), (int) eventOffsets[(size_t) i]);
        const int channel = juce::jlimit (1, 16, (int) e.channel);

        if (e.controller <= kLaneParameterBase)
        {
            const int parameter = kLaneParameterBase - e.controller;
            if (juce::isPositiveAndBelow (parameter, kNumMappableParameters))
                laneDrivenParameters[(size_t) parameter / 64].fetch_or (std::uint64_t { 1 } << (parameter % 64), std::memory_order_acq_rel);
            applyMappedParameter (parameter, e.value / 1000.0);
        }
        else if (e.controller == kLanePitchWheel)
        {
            const int value = juce::jlimit (0, 16383, (int) e.value);
            const juce::uint8 bytes[] = { (juce::uint8) (0xE0 | (channel - 1)), (juce::uint8) (value & 0x7F), (juce::uint8) (value >> 7) };
            blockMidiOut.addEvent (bytes, 3, offset);
        }
        else if (e.controller == kLaneChannelPressure)
        {
            EngineMidi::pressure (blockMidiOut, channel, e.value, offset);
        }
        else if (e.channel <= 0)
        {
            for (int ch = 1; ch <= 16; ++ch)
                EngineMidi::controller (blockMidiOut, ch, e.controller, e.value, offset);
        }
        else
        {
            EngineMidi::controller (blockMidiOut, channel, e.controller, e.value, offset);
        }
    }
}

void GlimmerodeAudioProcessor::forgetLaneDrivenParameters() noexcept
{
    for (auto& word : laneDrivenParameters)
        word.store (0, std::memory_order_release);
}

void GlimmerodeAudioProcessor::resetControllerLaneCache() noexcept
{
    noteSequence.resetCCCache();
}

//==================================================================================================
// Steps whose subsystems come later keep their place in the block here, so that filling them in
// does not reorder the block.

void GlimmerodeAudioProcessor::takeTriggerSnapshots() noexcept
{
    blockTriggerCues = takeTriggerCueSnapshot();
    blockTriggerModRoutes = takeTriggerModRouteSnapshot();
}

void GlimmerodeAudioProcessor::releaseTriggerSnapshots() noexcept
{
    blockTriggerCues.release();
    blockTriggerModRoutes.release();
}

bool GlimmerodeAudioProcessor::fxChainReceivesMidi() noexcept { return fxChain.hasMidiReceivingSlot(); }
void GlimmerodeAudioProcessor::handBlockToMidiBridge (const juce::MidiBuffer& hostMidi) noexcept
{
    // The port hears what the instrument hears: the sketch's MIDI with the block's input merged in.
    midiBridgeOut.enqueueBlock (blockMidiOut, hostMidi);
}

void GlimmerodeAudioProcessor::setVoiceEngineTiming (double tempo, double position, bool playing) noexcept
{
    voiceEngine.tempo.store (tempo, std::memory_order_relaxed);
    voiceEngine.hostBeat.store (position, std::memory_order_relaxed);
    voiceEngine.hostPlaying.store (playing, std::memory_order_release);
}
