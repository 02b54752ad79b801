// GlimmerodeAudioProcessor: construction, lifecycle (prepare, release, teardown), bus layouts,
// latency, the voice-bus switch and the processor's own play head.
#include "processor/GlimmerodeAudioProcessor.h"

#include "fx/MappableParameter.h"
#include "hosting/PluginScanner.h"
#include "platform/PlatformClock.h"
#include "processor/GlimmerodeAudioProcessorLinkSaveState.h"
#include "processor/InstanceLinkRegistry.h"
#include "processor/MidiInputDeviceTable.h"
#include "processor/SavedViewSettings.h"
#include "settings/UserSettings.h"
#include "voice/VoiceCalibration.h"

#include <cmath>
#include <limits>

namespace
{
    // JUCE identifies a parameter to the host by this id string, so changing an id can detach
    // automation that a project already holds.
    const char* const kUndoGuardId = "_undo_guard";
    const char* const kUndoGuardName = "_internal";
    constexpr float kUndoGuardDefault = 0.5f;
    const char* const kPlayTriggerId = "play_trigger";
    const char* const kPlayTriggerName = "Play Trigger";
    constexpr float kPlayTriggerDefault = 0.0f;

    // How often the bound targets are looked at for changes the host has not heard of.
    constexpr int kBoundTargetLookMs = 100;

    // The built-in sampler's parameters on a fresh instance.
    constexpr int kSamplerInterpolation = 1;        // cubic
    constexpr double kSamplerAttackSeconds = 0.005;
    constexpr double kSamplerDecaySeconds = 0.1;
    constexpr double kSamplerReleaseSeconds = 0.05;
    constexpr int kSamplerFilterType = 1;
    constexpr double kSamplerCutoffHz = 20000.0;
    constexpr double kSamplerBendRange = 48.0;       // semitones
}

//==================================================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> GlimmerodeAudioProcessor::GlimmerodePlayHead::getPosition() const
{
    // Each field is a separate atomic load, so a plug-in asking from its own thread may pair a new
    // tempo with the previous block's position. Fields not set here stay empty in the result.
    PositionInfo info;
    info.setBpm (tempo.load (std::memory_order_acquire));
    info.setPpqPosition (ppqPosition.load (std::memory_order_acquire));
    info.setTimeInSeconds (0.0);
    info.setTimeInSamples (0);
    info.setIsPlaying (playing.load (std::memory_order_acquire));
    return info;
}

//==================================================================================================
GlimmerodeAudioProcessor::GlimmerodeAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Voice Sidechain", juce::AudioChannelSet::stereo(), false)),
      savedView (std::make_unique<SavedViewSettings>()),
      voiceCalibration (std::make_unique<VoiceCalibration>()),
      inputDevices (std::make_unique<MidiInputDeviceTable>())
{
    // This works so early because the JUCE base constructor has already set wrapperType, which
    // isStandalone() reads.
    UserSettings::instance().isPluginInstance = ! isStandalone();

    addParameters();
    // Every number from 0 to 1 is a legal parameter value, so NaN is the marker. It compares
    // unequal even to itself, so a test with == cannot find it.
    lastBoundTargetValues.fill (std::numeric_limits<float>::quiet_NaN());
    lastShownValues.fill (std::numeric_limits<float>::quiet_NaN());
    applyDefaultParameterMappings (false);   // before the host sees the parameters: nothing to announce

    // The host object keeps a pointer to a member of this class. midiOutputMode is declared before
    // synthHost and is therefore destroyed after it, an order that must stay.
    synthHost.setOutputModeSource (&midiOutputMode);
    setBuiltInSamplerDefaults();

    // The roll's panels start with pan disarmed for recording; the recorder they mirror into agrees.
    midiRecorder.recordPan.store (false);

    auto& registry = InstanceLinkRegistry::instance();
    // The callbacks capture this and read noteSequence, so the registration must not outlive the
    // object; the destructor's unregisterInstance call is the counterpart.
    registry.registerInstance (this,
                               [this] { return noteSequence.getNotesVersion(); },
                               [this] { return noteSequence.getNotes(); });
    registry.addRemovalListener (this, [this] (GlimmerodeAudioProcessor* removed) { handleInstanceRemoved (removed); });

    // Publishing here gives the audio thread a first snapshot of both lists before any block runs.
    publishTriggerCues();
    publishTriggerModRoutes();

    // Created last, because its callbacks reach the parameters, bindings and instruments set up
    // above. At 100 ms per tick the targets are looked at up to ten times a second.
    hostNotices = std::make_unique<HostNoticeScheduler> ([this] { reportBoundTargetValues(); },
                                                         [this] { sendRestoreNotices(); });
    hostNotices->startTicking (kBoundTargetLookMs);
}

void GlimmerodeAudioProcessor::setBuiltInSamplerDefaults()
{
    builtInSampler.setInterpolation (kSamplerInterpolation);
    builtInSampler.setOctave (0);
    builtInSampler.setSemitones (0);
    builtInSampler.setLevelDb (0.0f);
    builtInSampler.setAttack (kSamplerAttackSeconds);
    builtInSampler.setHold (0.0);
    builtInSampler.setDecay (kSamplerDecaySeconds);
    builtInSampler.setSustain (1.0);
    builtInSampler.setRelease (kSamplerReleaseSeconds);
    builtInSampler.setFilterEnabled (true);
    builtInSampler.setFilterType (kSamplerFilterType);
    builtInSampler.setFilterCutoff (kSamplerCutoffHz);
    builtInSampler.setFilterResonance (0.0);
    builtInSampler.setFilterDrive (0.0);
    builtInSampler.setFilterMix (1.0);
    // The 48 semitones match the initial value of mpePitchBendRange. This one is stored straight
    // into the sampler's atomic instead of going through a setter.
    builtInSampler.memberBendRange.store (kSamplerBendRange, std::memory_order_release);
}

// JUCE numbers parameters in the order they are added: the mappable ones get 0..127, the undo
// guard 128 and the play trigger 129. Hosts may address parameters by that index, so a new one
// belongs at the end.
void GlimmerodeAudioProcessor::addParameters()
{
    for (int i = 0; i < kNumMappableParameters; ++i)
    {
        auto param = std::make_unique<MappableParameter> (i);
        param->setValueCallback ([this] (int index, float value) { forwardMappedParameter (index, value); });
        // The raw pointer is kept before release() gives ownership to the AudioProcessor base
        // class, which deletes the parameter. Nothing in this class may delete it.
        mappableParameters[(size_t) i] = param.get();
        addParameter (param.release());
    }

    auto undoGuard = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { kUndoGuardId, 0 }, kUndoGuardName,
                                                                  juce::NormalisableRange<float> (0.0f, 1.0f), kUndoGuardDefault);
    undoGuardParam = undoGuard.get();
    addParameter (undoGuard.release());

    auto playTrigger = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { kPlayTriggerId, 0 }, kPlayTriggerName,
                                                                    juce::NormalisableRange<float> (0.0f, 1.0f), kPlayTriggerDefault);
    playTriggerParam = playTrigger.get();
    addParameter (playTrigger.release());
}

void GlimmerodeAudioProcessor::handleInstanceRemoved (GlimmerodeAudioProcessor* removed)
{
    // The null test matters: an unset link target is also nullptr, so a null argument would match
    // it below and start an unlink that has no link to end.
    if (removed == nullptr || removed == this)
        return;

    // The departing instance is still registered and whole here, so the last copy of the notes
    // and the restore of the own instrument can run as in an ordinary unlink.
    if (removed == synthLinkTarget)
        unlinkSynth();
    // Tested separately and not as an else, because one instance can be the target of both links
    // at once.
    if (removed == noteLinkTarget)
        unlinkInstance();
}

// The body silences whatever could still call in: the notice timer, linked instances, the host's
// audio, the parameters, the hosted instrument and the scanner thread. Members are destroyed only
// afterwards, openMidiInputs first, so input ports can still deliver while the body runs.
GlimmerodeAudioProcessor::~GlimmerodeAudioProcessor()
{
    // No look at the targets and no deferred notice from here on.
    hostNotices.reset();

    // The other instances end their links to this one while its notes and instrument still exist.
    InstanceLinkRegistry::instance().unregisterInstance (this);

    // Let a running audio block finish before anything it could touch goes away.
    suspendProcessing (true);
    juce::Thread::sleep (kTeardownDrainMs);

    // The base class deletes the parameters after this class's members are gone. A callback left
    // in place could then call forwardMappedParameter on a destroyed object.
    for (auto* param : mappableParameters)
        if (param != nullptr)
            param->removeValueCallback();

    shutDownHostedInstrument();

    // Null unless getPluginScanner() was called. The thread is joined before the reset, so it
    // never runs on a deleted scanner.
    if (pluginScanner != nullptr)
    {
        pluginScanner->stopAndJoin();
        pluginScanner.reset();
    }

    // The remaining members go in reverse declaration order: MidiBridgeOut stops its thread, the
    // voice bus unmaps, and the recorder (first built) stops and joins its threads last.
}

void GlimmerodeAudioProcessor::shutDownHostedInstrument()
{
    synthHost.unloadPlugin();
    synthHost.shutdown();
}

//==================================================================================================
const juce::String GlimmerodeAudioProcessor::getName() const
{
    return "Glimmerode";
}

MappableParameter* GlimmerodeAudioProcessor::getMappableParameter (int index) const noexcept
{
    // Covers negative indexes too: -1, which mapFxSlotMix returns when no parameter is free, gives
    // nullptr here, as does 128.
    return juce::isPositiveAndBelow (index, kNumMappableParameters) ? mappableParameters[(size_t) index] : nullptr;
}

VoiceCalibration& GlimmerodeAudioProcessor::getVoiceCalibration() noexcept
{
    return *voiceCalibration;
}

PluginScanner& GlimmerodeAudioProcessor::getPluginScanner()
{
    return PluginScanner::getOrCreate (pluginScanner);
}

bool GlimmerodeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A disabled main output fails this test as well, since it is not stereo.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    // The sidechain may be off, mono or stereo; a wider input, such as 5.1, rejects the whole
    // layout.
    for (const auto& input : layouts.inputBuses)
        if (! input.isDisabled() && input != juce::AudioChannelSet::mono() && input != juce::AudioChannelSet::stereo())
            return false;

    return true;
}

//==================================================================================================
void GlimmerodeAudioProcessor::prepareToPlay (double newSampleRate, int maxBlock)
{
    // Held to the end of the method. The audio block only tries this lock, so it never waits for
    // the preparation.
    const RecursiveCriticalSection::ScopedEnter lock (processorLock);

    sampleRate.store (newSampleRate, std::memory_order_release);
    blockSize.store (maxBlock, std::memory_order_release);
    playbackEngine.setSampleRate (newSampleRate);
    // The engine forgets the previous stream: its voice slots, the fact that MPE was configured,
    // and the beat where the last block ended.
    playbackEngine.clearMpeVoiceSlots();
    playbackEngine.mpeConfigured.store (false, std::memory_order_release);
    playbackEngine.lastBlockEndBeat.store (PlaybackEngine::kNoBlockEndBeat, std::memory_order_release);

    if (! isStandalone())
        prepareVoiceInput (newSampleRate, maxBlock);

    synthHost.prepareToPlay (newSampleRate, maxBlock);

    recordOffsetMs.store (UserSettings::instance().getRecordOffsetMs(), std::memory_order_release);

    fxChain.prepareToPlay (newSampleRate, maxBlock);
    midiGenerator.prepareToPlay (newSampleRate, maxBlock);

    builtInSynth.prepare (newSampleRate);
    builtInSampler.prepare (newSampleRate);

    playHead.sampleRate.store (newSampleRate, std::memory_order_release);

    // Everything the audio block writes is sized here, so that processBlock never allocates.
    blockMidiOut.ensureSize ((size_t) kScratchMidiBytes);
    fxMidi.ensureSize ((size_t) kScratchMidiBytes);
    triggerPassMidi.ensureSize ((size_t) kScratchMidiBytes);
    triggerPlayer.prepare (kScratchMidiBytes, (size_t) kScratchEventCapacity);
    midiRecorder.prepare();
    metronome.generateMetronomeBeeps (newSampleRate);

    // The time is stored before the flag. A thread that sees streamPrepared as true then also sees
    // this stream's time, not that of an earlier one.
    streamPreparedTimeMs.store ((int) PlatformClock::millisecondCounter(), std::memory_order_release);
    streamPrepared.store (true, std::memory_order_release);
}

void GlimmerodeAudioProcessor::prepareVoiceInput (double newSampleRate, int maxBlock)
{
    // Hosts may prepare repeatedly; a bus that is already mapped stays as it is.
    if (! voiceBus.isMapped())
        voiceBus.open (voiceBus.getSelectedIndex());

    // Four blocks, but at least 512 samples: a maximum block of 64 gives 512, not 256, and 1024
    // gives 4096.
    voiceBuffer.setSize (1, juce::jmax (kMinVoiceBufferSamples, kVoiceBufferBlocks * maxBlock), false, true, false);
    // Needed even after setSize, which leaves the contents alone when the size has not changed.
    voiceBuffer.clear();

    // A recorder fed by its own audio device keeps its device's rate and its analysis thread.
    if (! recorder.isHostFed())
        return;

    constexpr bool kAnalyseVoice = true;
    recorder.prepare (newSampleRate, kAnalyseVoice);

    // The recorder's rate is checked after prepare, as it may still differ. Going from 44100 to
    // 48000 Hz counts as a change, while a difference of 0.5 Hz is within the tolerance.
    if (newSampleRate > 0.0 && std::abs (newSampleRate - recorder.getSampleRate()) >= kRecorderRateTolerance)
    {
        if (recorder.isAnalysisThreadRunning())
        {
            // The analysis thread must stop before the recorder is marked as not running and
            // prepared again, so that it does not work through the change of rate.
            recorder.stopAnalysisThread (InputRecorder::kAnalysisStopTimeoutMs);
            recorder.setRunning (false);
            recorder.prepare (newSampleRate, kAnalyseVoice);
        }
        else
        {
            recorder.setSampleRate (newSampleRate);
        }
    }
}

void GlimmerodeAudioProcessor::releaseResources()
{
    // Cleared first, so that from here on millisecondsSinceStreamBlock() treats the stream as
    // released.
    streamPrepared.store (false, std::memory_order_release);
    fxChain.releaseResources();
    midiGenerator.releaseResources();

    // The lock covers only the engine's voice slots and the hosted instrument; the effects and the
    // generator are released before it is taken.
    const RecursiveCriticalSection::ScopedEnter lock (processorLock);
    playbackEngine.clearMpeVoiceSlots();
    synthHost.releaseResources();
}

//==================================================================================================
void GlimmerodeAudioProcessor::setVoiceBusIndex (int index)
{
    const int clamped = juce::jlimit (0, VoiceBus::kNumBuses - 1, index);
    // The same index still goes through when the bus is not mapped, so selecting it again retries
    // the opening.
    if (clamped == voiceBus.getSelectedIndex() && voiceBus.isMapped())
        return;

    // Suspension keeps audio blocks away while the mapping is replaced. It is a plain flag in
    // JUCE, not a count, so the release below also ends a suspension begun elsewhere.
    suspendProcessing (true);
    voiceBus.setSelectedIndex (clamped);
    voiceBus.open (clamped);
    suspendProcessing (false);
}

void GlimmerodeAudioProcessor::updateLatency()
{
    // Unlike the attempt in reportLatencyIfChanged, this waits for the slot lock, so the stored
    // sum is current.
    fxLatency.store (fxChain.computeLatencySamples(), std::memory_order_release);
    reportLatencyIfChanged();
}

void GlimmerodeAudioProcessor::reportLatencyIfChanged()
{
    int effectsSum = 0;
    // When the lock is busy, the last stored sum is used and a later call catches up.
    if (fxChain.tryComputeLatencySamples (effectsSum))
        fxLatency.store (effectsSum, std::memory_order_release);

    int total = fxLatency.load (std::memory_order_acquire);
    // With effects of 256 samples and a plug-in of 512 the total is 768; with internal audio off
    // it stays 256.
    if (internalAudioEnabled.load (std::memory_order_acquire) && synthHost.isPluginLoaded())
        total += synthHost.getPluginLatencySamples();

    // reportedLatency starts at -1, so the first call passes even with a total of 0.
    if (total == reportedLatency.load (std::memory_order_acquire))
        return;

    // Stored before the host is told, so a nested call made during that notification finds the
    // total unchanged and returns.
    reportedLatency.store (total, std::memory_order_release);

    // setLatencySamples tells the host (latency-changed flag) only when the value really moves.
    if (total != getLatencySamples())
        setLatencySamples (total);
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The JUCE wrapper calls this factory by its fixed name and takes ownership of the returned
    // object.
    return new GlimmerodeAudioProcessor();
}
