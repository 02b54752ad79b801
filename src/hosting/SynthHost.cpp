// SynthHost: the graph, the audio side (hand-off, post-load mute, MPE message, output fold),
// prepare and release, releasing the instrument and teardown.
#include "hosting/SynthHost.h"

#include "platform/ThreadYield.h"

#include <algorithm>
#include <cstring>

using NodeID = juce::AudioProcessorGraph::NodeID;
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

namespace
{
    constexpr int kRpnMsb = 101;
    // A waiting parameter value's word: 12 bits of the instrument's serial (a value would have to
    // wait through 4,096 swaps to be taken for the new instrument's), 20 of parameter number.
    constexpr int kMostWaitingParameters = 1 << 20;
    // With the 32 bits of the float the fields fill the word exactly (12 + 20 + 32 = 64). Widening
    // one means narrowing another and moving the shifts by 52 and 32 in setParameterInNextBlock
    // and applyWaitingParameters.
    constexpr std::uint64_t kWaitingSerialMask = 0xfff;
    constexpr int kRpnLsb = 100;
    constexpr int kDataEntryMsb = 6;
    constexpr int kMpeConfigurationRpn = 6;
    constexpr int kNullRpn = 127;
    constexpr int kManagerChannel = 1;
}

// The graph gets its I/O nodes and the default rate and block size here but is not prepared; until
// prepareToPlay sets `prepared`, releaseHostedPlugin skips configureGraph.
SynthHost::SynthHost()
    : alive (std::make_shared<std::atomic<bool>> (true)),
      marker (std::make_shared<InflightMarker>())
{
   #if JUCE_PLUGINHOST_VST3
    formatManager.addFormat (new juce::VST3PluginFormat());
   #endif
    graph.setPlayConfigDetails (0, kGraphOutputChannels, sampleRate.load(), blockSize.load());
    addIoNodes();
}

SynthHost::~SynthHost()
{
    shutdown();
}

void SynthHost::shutdown()
{
    // Lets the destructor run after an explicit shutdown without tearing down twice.
    if (tornDown)
        return;
    tornDown = true;

    // Goes first: from here on isGenerationCurrent is false whatever the generation, so a queued
    // step that checks it stops.
    alive->store (false, std::memory_order_release);
    waitForAudioThread();

    std::vector<std::thread> threads;
    {
        // The threads are taken out under the lock but joined outside it, so the mutex is not held
        // for as long as a scan runs.
        const std::lock_guard<std::mutex> lock (loaderMutex);
        threads.swap (loaderThreads);
    }
    // A scan in progress runs to its end; what it posts afterwards finds the host dead.
    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();

    graph.suspendProcessing (true);
    cancelPendingLoads();

    // A load still waiting for its instance would leave the marker behind at process exit, where
    // it would look like a crash; the instance that may still arrive is deleted unused.
    marker->clear();

    releaseHostedPlugin();
    graph.releaseResources();
    graph.clear();
    prepared.store (false, std::memory_order_release);
}

void SynthHost::cancelPendingLoads()
{
    // Advancing the number is the whole cancellation: a load started as generation 4 now finds 5
    // and fails isGenerationCurrent. Nothing is interrupted; the overtaken work ends at its next
    // check.
    loadGeneration.fetch_add (1, std::memory_order_acq_rel);
    loadPending.store (false, std::memory_order_release);
    restoringState = false;
}

void SynthHost::setOutputModeSource (const std::atomic<int>* outputModeValue) noexcept
{
    midiOutputMode.store (outputModeValue, std::memory_order_release);
}

bool SynthHost::isPitchWheelMode() const noexcept
{
    const auto* mode = midiOutputMode.load (std::memory_order_acquire);
    // Without a source the answer is false, so an unset mode counts as not Pitch Wheel.
    return mode != nullptr && mode->load (std::memory_order_acquire) == kOutputModePitchWheel;
}

bool SynthHost::isGenerationCurrent (std::uint64_t generation) const noexcept
{
    return alive->load (std::memory_order_acquire) && loadGeneration.load (std::memory_order_acquire) == generation;
}

//==================================================================================================
void SynthHost::addIoNodes()
{
    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::midiInputNode), NodeID { midiInNodeId });
    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode), NodeID { audioOutNodeId });
}

void SynthHost::configureGraph()
{
    graph.setPlayConfigDetails (0, kGraphOutputChannels, sampleRate.load(), blockSize.load());
    graph.prepareToPlay (sampleRate.load(), blockSize.load());
}

juce::AudioPluginInstance* SynthHost::nodeInstance() const noexcept
{
    return pluginNode != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (pluginNode->getProcessor()) : nullptr;
}

void SynthHost::resizeBusScratch()
{
    // Never narrower than stereo: an instrument with 6 outputs at 512 samples gets 6 x 512, one
    // with a single output 2 x 512.
    const int channels = juce::jmax (kGraphOutputChannels, pluginOutputChannels.load());
    const int samples = blockSize.load();
    if (busScratch.getNumChannels() != channels || busScratch.getNumSamples() != samples)
        busScratch.setSize (channels, samples);
    busScratch.clear();
}

void SynthHost::rebuildBusViews()
{
    // The old views hold raw pointers into busScratch, which resizeBusScratch may just have
    // reallocated, so they go before any early return. An empty list is also what tells
    // processBlock that there is no scratch path.
    busViews.clear();
    busViews.shrink_to_fit();

    const int channels = pluginOutputChannels.load();
    const int samples = blockSize.load();
    if (channels <= kGraphOutputChannels || samples <= 0 || busScratch.getNumChannels() < channels
        || busScratch.getNumSamples() < samples)
        return;

    // One view per possible block length, built here so that the audio thread only picks one. The
    // extra entry lets the length be the index: 512 samples give entries 0 to 512, with entry 0
    // left empty.
    busViews.resize ((size_t) samples + 1);
    auto* const* channelData = busScratch.getArrayOfWritePointers();
    for (int n = 1; n <= samples; ++n)
        busViews[(size_t) n] = juce::AudioBuffer<float> (channelData, channels, n);
    // Rendering through a view does not touch busScratch's own cleared flag. If the flag stayed
    // set, the next busScratch.clear() would skip the zeroing.
    busScratch.setNotClear();
}

//==================================================================================================
void SynthHost::waitForAudioThread() noexcept
{
    // The null must be stored before the wait, or the audio thread could keep taking up the
    // instance block after block. Callers here wait before they take the graph's callback lock.
    // Called from inside processBlock, the loop would never end, since the slot is cleared only
    // when the block returns.
    activePlugin.exchange (nullptr, std::memory_order_seq_cst);
    while (inUsePlugin.load (std::memory_order_seq_cst) != nullptr)
        yieldTimeSlice();
}

void SynthHost::republishPlugin() noexcept
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    if (loaded.load (std::memory_order_seq_cst))
        activePlugin.store (nodeInstance(), std::memory_order_seq_cst);
}

void SynthHost::prepareToPlay (double newSampleRate, int newBlockSize)
{
    waitForAudioThread();

    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        // Rate and block size are stored first because configureGraph, resizeBusScratch and
        // rebuildBusViews read them back from these members. The views come after the resize, as
        // they point into the resized memory.
        sampleRate.store (newSampleRate);
        blockSize.store (newBlockSize);
        prepared.store (true, std::memory_order_release);

        configureGraph();
        resizeBusScratch();
        rebuildBusViews();
        midiScratch.ensureSize ((size_t) kMidiScratchBytes);
    }

    // Published last, so that no block renders with scratch of the old size.
    republishPlugin();
}

void SynthHost::releaseResources()
{
    waitForAudioThread();
    const juce::ScopedLock lock (graph.getCallbackLock());
    graph.releaseResources();
    prepared.store (false, std::memory_order_release);
}

void SynthHost::setPlayHead (juce::AudioPlayHead* newPlayHead) noexcept
{
    playHead.store (newPlayHead, std::memory_order_release);
}

void SynthHost::addMpeConfigurationMessage (juce::MidiBuffer& midi, int memberCount, int samplePosition)
{
    const int value = juce::jlimit (0, kMaxMpeMemberChannels, memberCount) & 0x7F;
    midi.addEvent (juce::MidiMessage::controllerEvent (kManagerChannel, kRpnMsb, 0), samplePosition);
    midi.addEvent (juce::MidiMessage::controllerEvent (kManagerChannel, kRpnLsb, kMpeConfigurationRpn), samplePosition);
    midi.addEvent (juce::MidiMessage::controllerEvent (kManagerChannel, kDataEntryMsb, value), samplePosition);
    // Selecting the null RPN closes the message: a later CC 6 on this channel then changes no
    // parameter, where it would otherwise set the member count again.
    midi.addEvent (juce::MidiMessage::controllerEvent (kManagerChannel, kRpnMsb, kNullRpn), samplePosition);
    midi.addEvent (juce::MidiMessage::controllerEvent (kManagerChannel, kRpnLsb, kNullRpn), samplePosition);
}

void SynthHost::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    // Reader side of the hand-off: announce, then confirm that it is still the published one.
    juce::AudioPluginInstance* instance = activePlugin.load (std::memory_order_seq_cst);
    for (;;)
    {
        // If a writer withdraws the instance between the first load and this store, the second
        // load returns null; the loop then announces null, confirms it and ends, which lets the
        // writer's wait finish.
        inUsePlugin.store (instance, std::memory_order_seq_cst);
        auto* again = activePlugin.load (std::memory_order_seq_cst);
        if (again == instance)
            break;
        instance = again;
    }

    struct ReleaseOnExit
    {
        std::atomic<juce::AudioPluginInstance*>& slot;
        // Clears the announcement on every return path below. A path that left it set would keep
        // waitForAudioThread spinning.
        ~ReleaseOnExit() { slot.store (nullptr, std::memory_order_seq_cst); }
    } release { inUsePlugin };

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (instance == nullptr || instance->isSuspended())
    {
        buffer.clear();
        return;
    }

    instance->setPlayHead (playHead.load (std::memory_order_acquire));
    // Runs ahead of the empty-block and mute checks, so values reach the instrument even in a
    // block that renders nothing. While it is suspended they stay in their slots.
    applyWaitingParameters (*instance);

    if (numSamples <= 0)
    {
        buffer.clear();
        return;
    }

    int left = silenceSamplesLeft.load (std::memory_order_seq_cst);
    while (left > 0)
    {
        // Counts down in whole blocks: from 88200 with blocks of 512, 172 blocks leave 136, and
        // the next is still fully silent and stores 0. A failed exchange reloads `left`, so a
        // count stored meanwhile by another thread is not overwritten.
        if (silenceSamplesLeft.compare_exchange_weak (left, juce::jmax (0, left - numSamples), std::memory_order_seq_cst))
        {
            // The instance is not called: its MIDI for this block is dropped and a pending
            // configuration message stays pending.
            buffer.clear();
            return;
        }
    }

    const int outputs = pluginOutputChannels.load (std::memory_order_seq_cst);
    const bool direct = numChannels >= outputs;
    // A block longer than prepared has no view: 512 prepared samples give 513 entries, so 512
    // passes and 513 is answered with silence instead of running past the scratch.
    if (! direct && (busScratch.getNumChannels() < outputs || busScratch.getNumSamples() < numSamples
                     || (int) busViews.size() <= numSamples))
    {
        buffer.clear();
        return;
    }

    midiScratch.clear();
    // Taken only once the block is certain to render, and exchanged so that it is sent once. Zero
    // is a real member count, hence the test for >= 0. Added first, it stays ahead of the block's
    // own events at sample 0.
    const int pendingMembers = pendingMpeMembers.exchange (kNoPendingMpeMessage, std::memory_order_seq_cst);
    if (pendingMembers >= 0)
        addMpeConfigurationMessage (midiScratch, pendingMembers, 0);
    // The range end is exclusive, so the extra sample also takes in an event stamped exactly at
    // the block's length.
    midiScratch.addEvents (midi, 0, numSamples + 1, 0);

    if (direct)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        instance->processBlock (buffer, midiScratch);

        // A mono-only instrument (one that refused the stereo layout) renders into channel 0;
        // without this it would be heard on the left side only.
        if (monoOutput.load (std::memory_order_seq_cst) && numChannels >= kGraphOutputChannels)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        return;
    }

    auto& view = busViews[(size_t) numSamples];
    view.clear();
    instance->processBlock (view, midiScratch);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Still flagged as cleared, the view was not written by the instrument, so there is
        // nothing to copy. Otherwise the view has a channel for each one of the buffer, since this
        // path is taken only when the buffer has fewer channels than the instrument.
        if (view.hasBeenCleared())
        {
            if (! buffer.hasBeenCleared())
                buffer.clear (channel, 0, numSamples);
        }
        else
        {
            buffer.copyFrom (channel, 0, view, channel, 0, numSamples);
        }
    }

    // Fold the remaining outputs pairwise onto the stereo pair, unscaled. A one-channel buffer
    // takes both sides of every pair.
    const int rightChannel = numChannels >= kGraphOutputChannels ? 1 : 0;
    // With 6 outputs, 2 and 4 are added to the left and 3 and 5 to the right. With 5, output 4 has
    // no partner and goes to the left only.
    for (int source = kGraphOutputChannels; source < outputs; source += 2)
    {
        buffer.addFrom (0, 0, view, source, 0, numSamples);
        if (source + 1 < outputs)
            buffer.addFrom (rightChannel, 0, view, source + 1, 0, numSamples);
    }
}

//==================================================================================================
void SynthHost::setParameterInNextBlock (int slot, int parameterNumber, float value) noexcept
{
    // A parameter number of more than 20 bits would spill into the serial field above it.
    if (! juce::isPositiveAndBelow (slot, kParameterSlots) || ! juce::isPositiveAndBelow (parameterNumber, kMostWaitingParameters))
        return;

    std::uint32_t valueBits = 0;
    std::memcpy (&valueBits, &value, sizeof (valueBits));

    const auto index = (size_t) slot;
    const auto serialBits = instrumentSerial.load (std::memory_order_seq_cst) & kWaitingSerialMask;
    // Serial 5, parameter 3 and value 1.0 (bits 0x3F800000) pack to 0x005000033F800000. The word
    // is stored before its bit is set, so a block that sees the bit also finds the value.
    waitingParameters[index].store ((serialBits << 52) | ((std::uint64_t) parameterNumber << 32) | valueBits, std::memory_order_seq_cst);
    // Slot 70 is bit 6 of mask word 1.
    waitingParameterMask[index / 64].fetch_or (std::uint64_t { 1 } << (index % 64), std::memory_order_seq_cst);
}

void SynthHost::forgetParameterInNextBlock (int slot) noexcept
{
    // Clearing the mark is enough; the old word may stay, because applyWaitingParameters reads a
    // word only when its bit is set.
    if (juce::isPositiveAndBelow (slot, kParameterSlots))
        waitingParameterMask[(size_t) slot / 64].fetch_and (~(std::uint64_t { 1 } << (slot % 64)), std::memory_order_seq_cst);
}

void SynthHost::applyWaitingParameters (juce::AudioPluginInstance& instance) noexcept
{
    const auto serialBits = instrumentSerial.load (std::memory_order_seq_cst) & kWaitingSerialMask;
    const auto& parameters = instance.getParameters();

    for (size_t word = 0; word < waitingParameterMask.size(); ++word)
    {
        // Takes up to 64 marks in one step. A slot marked after this keeps its new bit for the
        // next block.
        auto bits = waitingParameterMask[word].exchange (0, std::memory_order_seq_cst);
        for (size_t bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            if ((bits & 1u) == 0)
                continue;

            const auto index = word * 64 + bit;
            const auto packed = waitingParameters[index].load (std::memory_order_seq_cst);
            // The value was left for an instrument released since, for example under serial 5 when
            // the current one is 7. Its mark is already gone, so it is dropped for good.
            if ((packed >> 52) != serialBits)
                continue;

            const auto parameterNumber = (int) ((packed >> 32) & (kMostWaitingParameters - 1));
            const auto valueBits = (std::uint32_t) (packed & 0xffffffffu);
            float value = 0.0f;
            std::memcpy (&value, &valueBits, sizeof (value));
            if (juce::isPositiveAndBelow (parameterNumber, parameters.size()))
                parameters[parameterNumber]->setValue (value);
        }
    }
}

//==================================================================================================
juce::String SynthHost::getPluginName() const
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    return pluginNode != nullptr ? loadedDescription.name : juce::String();
}

int SynthHost::getPluginLatencySamples() const noexcept
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    const auto* instance = nodeInstance();
    return instance != nullptr ? instance->getLatencySamples() : 0;
}

juce::AudioPluginInstance* SynthHost::getPluginInstance() const
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    return nodeInstance();
}

juce::AudioProcessorEditor* SynthHost::createPluginEditor()
{
    auto* instance = getPluginInstance();
    if (instance == nullptr || ! instance->hasEditor())
        return nullptr;
    // Returns the editor that is already open, if there is one, rather than a second one.
    return instance->createEditorIfNeeded();
}

void SynthHost::addInstrumentListener (juce::AudioProcessorListener* listener)
{
    // Refusing duplicates keeps one entry per listener, so a single removal fully detaches it.
    if (listener == nullptr || std::find (instrumentListeners.begin(), instrumentListeners.end(), listener) != instrumentListeners.end())
        return;
    instrumentListeners.push_back (listener);
    if (listenedInstrument != nullptr)
        listenedInstrument->addListener (listener);
}

void SynthHost::removeInstrumentListener (juce::AudioProcessorListener* listener)
{
    const auto found = std::find (instrumentListeners.begin(), instrumentListeners.end(), listener);
    if (found == instrumentListeners.end())
        return;
    if (listenedInstrument != nullptr)
        listenedInstrument->removeListener (listener);
    instrumentListeners.erase (found);
}

void SynthHost::attachInstrumentListeners()
{
    // Detaching works on the remembered instance, not on the node's current one, so it has to come
    // before listenedInstrument is replaced.
    detachInstrumentListeners();
    listenedInstrument = nodeInstance();
    if (listenedInstrument != nullptr)
        for (auto* listener : instrumentListeners)
            listenedInstrument->addListener (listener);
}

void SynthHost::detachInstrumentListeners()
{
    if (listenedInstrument == nullptr)
        return;
    for (auto* listener : instrumentListeners)
        listenedInstrument->removeListener (listener);
    listenedInstrument = nullptr;
}

void SynthHost::requestMpeConfiguration (int memberCount)
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    // One slot holds the request, so of two made before a block renders only the later is sent.
    if (pluginNode != nullptr)
        pendingMpeMembers.store (juce::jlimit (0, kMaxMpeMemberChannels, memberCount), std::memory_order_seq_cst);
}

//==================================================================================================
void SynthHost::releaseHostedPlugin()
{
    if (onBeforePluginRelease != nullptr)
        onBeforePluginRelease();

    detachLearnListener();
    detachInstrumentListeners();
    learning = false;

    // Cleared before the wait, so that a republishPlugin coming later finds nothing to publish.
    loaded.store (false, std::memory_order_seq_cst);
    waitForAudioThread();
    // Makes the values still waiting for the old instrument fail the serial check in
    // applyWaitingParameters.
    instrumentSerial.fetch_add (1, std::memory_order_seq_cst);

    graph.suspendProcessing (true);
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        if (pluginNode != nullptr)
        {
            // Both the host and the graph hold the node, so both references are dropped. The
            // listeners were detached above, while the instance still existed.
            pluginNode = nullptr;
            graph.clear();
            if (prepared.load (std::memory_order_acquire))
                configureGraph();
            // graph.clear() removed the MIDI input and audio output nodes too; the next instrument
            // needs them back.
            addIoNodes();
        }
        loadedDescription = juce::PluginDescription();
        filePath.clear();
        pluginOutputChannels.store (kGraphOutputChannels, std::memory_order_seq_cst);
        monoOutput.store (false, std::memory_order_seq_cst);
    }
    graph.suspendProcessing (false);
}

void SynthHost::unloadPlugin()
{
    // Cancelled first, so that a load still under way cannot pass its generation check and insert
    // an instrument after the release.
    cancelPendingLoads();
    releaseHostedPlugin();
}
