// FxChain: preparation, the audio block and the latency sum.
#include "fx/FxChain.h"

namespace
{
    constexpr int kStereoChannels = 2;

    // The caller picks how far a gain reaches: processBlock passes all channels of the block,
    // while processSlot passes only the one or two channels the slot ran on.
    void applyGainToChannels (juce::AudioBuffer<float>& block, float gain, int numChannels, int numSamples) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            block.applyGain (channel, 0, numSamples, gain);
    }
}

FxChain::~FxChain()
{
    // The token goes false first because a pending load's completion keeps its own copy of it and
    // must return before it touches the chain. Listeners are detached next, while the raw pointers
    // in learnAttachedTo still point to living plug-ins.
    aliveToken->store (false, std::memory_order_release);
    prepared.store (false, std::memory_order_release);
    for (int slot = 0; slot < kNumSlots; ++slot)
        detachLearnListener (slot);

    // Declared outside the inner scope so that the instances outlive the lock and are destroyed at
    // the end of the destructor.
    std::array<std::unique_ptr<juce::AudioPluginInstance>, kNumSlots> retired;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        for (int slot = 0; slot < kNumSlots; ++slot)
            retired[(size_t) slot] = std::move (slots[(size_t) slot].plugin);
    }
}

// The caller keeps the returned lock for as long as the pointer lives. The slot lock taken for the
// check ends with its own scope, so it is no longer held when the message manager lock is waited
// for.
std::unique_ptr<juce::MessageManagerLock> FxChain::lockMessageThreadForPlugins()
{
    // Only when a hosted effect will take the lock anyway: an empty chain never waits for the
    // message thread.
    bool anyPlugin = false;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        for (const auto& slot : slots)
            anyPlugin = anyPlugin || slot.plugin != nullptr;
    }
    return anyPlugin ? std::make_unique<juce::MessageManagerLock>() : nullptr;
}

void FxChain::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // Sets the longest block the slots will accept: a maximum of 8 becomes 16, while 512 stays
    // 512.
    blockSize = juce::jmax (kMinBlockSize, maximumBlockSize);
    // Always two channels, even for mono use, because the mono path in processSlot hands this
    // buffer to the effect as a stereo pair.
    dryBuffer.setSize (kStereoChannels, blockSize, false, true, false);
    dryBuffer.clear();
    // Reserved here so that filling the buffer on the audio thread does not normally allocate.
    slotMidi.ensureSize ((size_t) kMidiReserveBytes);

    // A hosted effect prepares under the message manager's lock. Taking that lock before the slot
    // lock keeps the order one way: otherwise a slot loading on the message thread could spin on the
    // slot lock while this thread, holding it, waits for the message thread.
    const auto messageLock = lockMessageThreadForPlugins();
    const SpinLock::ScopedAcquire lock (slotLock);
    for (auto& slot : slots)
        if (slot.plugin != nullptr)
        {
            slot.plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
            slot.plugin->prepareToPlay (sampleRate, blockSize);
        }
    // Set last and still under the slot lock, so an audio block that reads true finds each loaded
    // plug-in already prepared.
    prepared.store (true, std::memory_order_release);
}

void FxChain::releaseResources()
{
    const auto messageLock = lockMessageThreadForPlugins();   // same order as in prepareToPlay
    const SpinLock::ScopedAcquire lock (slotLock);
    for (auto& slot : slots)
        if (slot.plugin != nullptr)
            slot.plugin->releaseResources();
    // Cleared before the slot lock is released, so the next block that gets the lock skips the
    // plug-ins that were just released.
    prepared.store (false, std::memory_order_release);
}

void FxChain::processBlock (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, const juce::MidiBuffer* midi) noexcept
{
    const int numSamples = block.getNumSamples();
    const int allChannels = block.getNumChannels();

    const float instrumentGain = generatorGain.load (std::memory_order_acquire);
    if (instrumentGain != 1.0f)
        applyGainToChannels (block, instrumentGain, allChannels, numSamples);

    {
        // The try lock covers only the slots. When it fails, the block still gets both the
        // instrument gain and the master gain.
        const SpinLock::ScopedTry lock (slotLock);
        const int numChannels = juce::jmin (kStereoChannels, allChannels);
        // The dry buffer holds blockSize samples, so a longer block would overrun it and bypasses
        // the slots instead. Channels beyond the second never enter a slot.
        if (lock.isLocked() && prepared.load (std::memory_order_acquire) && numSamples <= blockSize
            && numChannels > 0 && numSamples > 0)
        {
            for (auto& slot : slots)
                if (slot.isActive())
                    processSlot (slot, block, numChannels, numSamples, playHead, midi);
        }
    }

    const float outputGain = masterGain.load (std::memory_order_acquire);
    if (outputGain != 1.0f)
        applyGainToChannels (block, outputGain, allChannels, numSamples);
}

void FxChain::processSlot (FxSlot& slot, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                           juce::AudioPlayHead* playHead, const juce::MidiBuffer* midi) noexcept
{
    // Read once per block, so a change made while the effect runs is heard from the next block on.
    const float mix = slot.mix.load (std::memory_order_acquire);
    const float gain = slot.gain.load (std::memory_order_acquire);

    slot.plugin->setPlayHead (playHead);
    // The buffer is shared by all slots and a plug-in may write its own events into it. Clearing
    // it stops those events from reaching the next slot, and gives a slot that takes no MIDI an
    // empty buffer.
    slotMidi.clear();
    if (midi != nullptr && slot.recvMidi.load (std::memory_order_acquire))
        for (const auto event : *midi)
            if (event.samplePosition >= 0)
                slotMidi.addEvent (event.data, event.numBytes, event.samplePosition);

    if (numChannels == 1)
    {
        // A stereo effect given one channel would write its second channel past the block, so a
        // mono block runs in the dry buffer with the channel doubled; the block keeps the dry.
        dryBuffer.copyFrom (0, 0, block, 0, 0, numSamples);
        dryBuffer.copyFrom (1, 0, block, 0, 0, numSamples);
        // Refers to the dry buffer's memory without copying it, but with this block's length, so
        // the effect sees numSamples and not the full blockSize. Its output replaces the doubled
        // input.
        juce::AudioBuffer<float> wet (dryBuffer.getArrayOfWritePointers(), kStereoChannels, numSamples);
        slot.plugin->processBlock (wet, slotMidi);

        if (mix < kFullyWetMix)
        {
            // Here the block holds the dry signal and the dry buffer the wet one, the reverse of
            // the stereo path. With mix 0.25, dry 0.4 and wet 0.8 the result is 0.4 x 0.75 + 0.8 x
            // 0.25 = 0.5. Only the effect's first channel is used.
            block.applyGain (0, 0, numSamples, 1.0f - mix);
            block.addFrom (0, 0, dryBuffer, 0, 0, numSamples, mix);
        }
        else
        {
            block.copyFrom (0, 0, dryBuffer, 0, 0, numSamples);
        }
    }
    else
    {
        // The dry copy must be taken before the effect runs, because the effect overwrites the
        // block in place.
        for (int channel = 0; channel < numChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, block, channel, 0, numSamples);

        juce::AudioBuffer<float> inPlace (block.getArrayOfWritePointers(), numChannels, numSamples);
        slot.plugin->processBlock (inPlace, slotMidi);

        if (mix < kFullyWetMix)
            for (int channel = 0; channel < numChannels; ++channel)
            {
                // The block is now wet, so it is scaled by the mix and the saved dry signal fills
                // the rest: a mix of 0.25 adds 0.75 of the dry.
                block.applyGain (channel, 0, numSamples, mix);
                block.addFrom (channel, 0, dryBuffer, channel, 0, numSamples, 1.0f - mix);
            }
    }

    // Applied after the mix, so it scales dry and wet together.
    if (gain != 1.0f)
        applyGainToChannels (block, gain, numChannels, numSamples);
}

// The caller must hold the slot lock, since the plug-in pointers are read here. Slots run in
// series, so latencies add up: 64 and 128 samples give 192.
int FxChain::sumActiveLatencyLocked() const noexcept
{
    int total = 0;
    for (const auto& slot : slots)
        if (slot.isActive())
            total += slot.plugin->getLatencySamples();
    return total;
}

int FxChain::computeLatencySamples() noexcept
{
    const SpinLock::ScopedAcquire lock (slotLock);
    return sumActiveLatencyLocked();
}

bool FxChain::tryComputeLatencySamples (int& result) noexcept
{
    const SpinLock::ScopedTry lock (slotLock);
    if (! lock.isLocked())
        return false;
    result = sumActiveLatencyLocked();
    return true;
}

// Takes no lock because it reads only atomics and never the plug-in pointer.
bool FxChain::hasMidiReceivingSlot() const noexcept
{
    for (const auto& slot : slots)
        if (slot.recvMidi.load (std::memory_order_acquire) && ! slot.bypass.load (std::memory_order_acquire))
            return true;
    return false;
}
