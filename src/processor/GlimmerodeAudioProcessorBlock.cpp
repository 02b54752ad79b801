// GlimmerodeAudioProcessor: the audio block. Runs on the host's audio thread only: it never waits
// (the processor lock is only tried), never allocates in steady state (every buffer is sized in
// prepareToPlay; the note cache is rebuilt only when a new snapshot arrives) and releases the
// notes snapshot it announced before it returns. The order of the steps matters: MIDI is gathered,
// requests are acted on, the transport is followed, the engine renders, then the instrument plays
// the block's MIDI and the host receives it.
#include "processor/GlimmerodeAudioProcessor.h"

#include "engine/EngineMidi.h"
#include "model/ChopExpansion.h"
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
    // Copy-assigning a MidiBuffer would allocate a new array; clearing keeps the capacity.
    destination.clear();
    destination.addEvents (source, 0, -1, 0);
}

//==================================================================================================
void GlimmerodeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    beginLoadMeasurement();

    const auto settings = readBlockSettings();

    // The message thread frees no snapshot that is announced here, so the hold lasts the block.
    auto notes = noteSequence.takeNotesSnapshot();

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
    if (midiInputsOpen.load (std::memory_order_acquire))
    {
        if (midiInIgnoreHost.load (std::memory_order_acquire))
            midi.clear();
        drainPortInputFifo (midi);
    }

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

bool GlimmerodeAudioProcessor::updateSuspension() noexcept
{
    const bool suspended = isSuspended();
    hostSuspended.store (suspended, std::memory_order_release);

    if (! suspended)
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
        handleResetRequest (buffer, midi);
        return;
    }

    if (stopRequested.exchange (false, std::memory_order_acq_rel) && handleStopRequest (buffer, midi, settings.triggerMode))
        return;

    logHostMidi (midi);

    if (! outputEnabled.load (std::memory_order_acquire))
    {
        // Waiting previews are dropped, not delayed: they would sound out of context later.
        discardPendingPreviews();
        heldPreviewNotes.clear();
        heldInputNotes.clear();
        outputSilence (buffer, midi);
        return;
    }

    handlePlayTrigger();
    handleKeyboardAndLearnInput (midi);

    if (settings.triggerMode)
    {
        refreshTriggerSnapshots();
        runTriggerInput (midi);
    }
    else
    {
        clearTriggerState();
    }

    const auto transport = followTransport (numSamples, settings);
    const auto& engineNotes = chooseEngineNotes (notes, settings.triggerMode);
    pushEngineSettings (settings.triggerMode);

    if (transport.playing && ! previousBlockPlaying)
    {
        const bool startedByTrigger = settings.triggerMode
                                      && internalStartedByTrigger.load (std::memory_order_acquire) == 1;
        firstPlayBeat.store (startedByTrigger ? -1.0 : transport.position, std::memory_order_release);
    }
    previousBlockPlaying = transport.playing;

    playbackEngine.renderBlock (blockMidiOut, engineNotes, transport.position, transport.position + transport.blockBeats,
                                numSamples, transport.playing);

    noteMemberExpression();

    if (transport.playing)
        renderControllerLanes (transport, numSamples);

    drainPreviewAndTimedRings (numSamples);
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
    fxChain.processBlock (buffer, getPlayHead(), nullptr);
    return true;
}

void GlimmerodeAudioProcessor::renderInstrumentOnly (juce::AudioBuffer<float>& buffer) noexcept
{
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
const std::vector<NoteData>& GlimmerodeAudioProcessor::chooseEngineNotes (const NoteSnapshotUse& notes, bool triggerMode) noexcept
{
    if (triggerMode && triggerPolyMode.load (std::memory_order_acquire) == kTriggerPolyModePoly
        && buildMergedTriggerNotes())
        return mergedTriggerNotes;

    const auto version = notes.version();
    if (! noteCacheValid || version != noteCacheVersion)
    {
        // Only a new snapshot costs a copy; the cache keeps its elements and their storage.
        try
        {
            expandChoppedNotes (notes.notes(), noteCache);
            noteCacheVersion = version;
            noteCacheValid = true;
        }
        catch (...)
        {
            // Out of memory while copying: the engine plays nothing rather than a half-copied list.
            noteCache.clear();
            noteCacheValid = false;
        }
    }

    return noteCache;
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
        copyMidi (blockMidiOut, fxMidi);

    // The input audio has gone to the recorder; the instrument renders into a clean buffer.
    buffer.clear();

    const bool hosted = synthHost.isPluginLoaded();
    if (hosted || useBuiltInSynth.load (std::memory_order_acquire))
    {
        if (hosted)
            synthHost.setPlayHead (&playHead);

        mergeHostMidiForInstrument (midi);
        if (fxWantsMidi)
            copyMidi (blockMidiOut, fxMidi);

        if (internalAudioEnabled.load (std::memory_order_acquire))
            renderInstrumentOnly (buffer);
        else
            buffer.clear();
    }

    handBlockToMidiBridge (midi);

    if (midiOutputEnabled.load (std::memory_order_acquire))
        copyMidi (blockMidiOut, midi);
    else
        midi.clear();

    publishInputNotes();
    mixPadSampleVoices (buffer);

    fxChain.processBlock (buffer, getPlayHead(), fxWantsMidi ? &fxMidi : nullptr);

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
// Steps whose subsystems come later keep their place in the block here, so that filling them in
// does not reorder the block.

void GlimmerodeAudioProcessor::beginLoadMeasurement() noexcept {}
void GlimmerodeAudioProcessor::endLoadMeasurement() noexcept {}

void GlimmerodeAudioProcessor::drainPortInputFifo (juce::MidiBuffer&) noexcept {}
void GlimmerodeAudioProcessor::feedRecorderFromVoiceBus (int) noexcept {}

void GlimmerodeAudioProcessor::handleKeyboardAndLearnInput (juce::MidiBuffer&) noexcept {}
void GlimmerodeAudioProcessor::refreshTriggerSnapshots() noexcept {}
void GlimmerodeAudioProcessor::releaseTriggerSnapshots() noexcept {}
void GlimmerodeAudioProcessor::runTriggerInput (juce::MidiBuffer&) noexcept {}
void GlimmerodeAudioProcessor::clearTriggerState() noexcept { triggerActive.store (false, std::memory_order_release); }
bool GlimmerodeAudioProcessor::buildMergedTriggerNotes() noexcept { return false; }

void GlimmerodeAudioProcessor::refreshEngineModulation (bool triggerMode) noexcept
{
    playbackEngine.resetModulationInputs();
    playbackEngine.perGroupModulation = triggerMode && triggerActive.load (std::memory_order_acquire)
                                        && triggerPolyMode.load (std::memory_order_acquire) == kTriggerPolyModePoly;
}

void GlimmerodeAudioProcessor::renderControllerLanes (const BlockTransport&, int) noexcept {}
void GlimmerodeAudioProcessor::resetControllerLaneCache() noexcept {}
void GlimmerodeAudioProcessor::drainPreviewAndTimedRings (int) noexcept {}
void GlimmerodeAudioProcessor::discardPendingPreviews() noexcept {}
void GlimmerodeAudioProcessor::recordMidiInput (const juce::MidiBuffer&, const BlockTransport&, int) noexcept {}
bool GlimmerodeAudioProcessor::fxChainReceivesMidi() const noexcept { return false; }
void GlimmerodeAudioProcessor::handBlockToMidiBridge (const juce::MidiBuffer&) noexcept {}
void GlimmerodeAudioProcessor::mixPadSampleVoices (juce::AudioBuffer<float>&) noexcept {}
void GlimmerodeAudioProcessor::feedMetersAndExtras (juce::AudioBuffer<float>&) noexcept {}
void GlimmerodeAudioProcessor::feedLiveRecordingView() noexcept {}
void GlimmerodeAudioProcessor::feedVisualizerAndTestTone (juce::AudioBuffer<float>&) noexcept {}
void GlimmerodeAudioProcessor::setVoiceEngineTiming (double, double, bool) noexcept {}
