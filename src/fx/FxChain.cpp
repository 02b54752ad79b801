#include "fx/FxChain.h"

namespace
{
    constexpr int kStereoChannels = 2;
}

FxChain::~FxChain()
{
    prepared.store (false, std::memory_order_release);
    const SpinLock::ScopedAcquire lock (slotLock);
    for (auto& slot : slots)
        slot.plugin.reset();
}

void FxChain::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = juce::jmax (kMinBlockSize, newBlockSize);
    dryBuffer.setSize (kStereoChannels, blockSize, false, true, false);
    dryBuffer.clear();
    slotMidi.ensureSize ((size_t) kMidiReserveBytes);

    const SpinLock::ScopedAcquire lock (slotLock);
    for (auto& slot : slots)
        if (slot.plugin != nullptr)
            slot.plugin->prepareToPlay (sampleRate, blockSize);
    prepared.store (true, std::memory_order_release);
}

void FxChain::releaseResources()
{
    const SpinLock::ScopedAcquire lock (slotLock);
    for (auto& slot : slots)
        if (slot.plugin != nullptr)
            slot.plugin->releaseResources();
    prepared.store (false, std::memory_order_release);
}

void FxChain::processBlock (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, juce::MidiBuffer* midi) noexcept
{
    const SpinLock::ScopedTry lock (slotLock);
    if (! lock.isLocked() || ! prepared.load (std::memory_order_acquire))
        return;

    for (auto& slot : slots)
    {
        if (! slot.isActive())
            continue;

        slot.plugin->setPlayHead (playHead);
        slotMidi.clear();
        if (midi != nullptr && slot.receivesMidi.load (std::memory_order_acquire))
            slotMidi.addEvents (*midi, 0, -1, 0);
        slot.plugin->processBlock (buffer, slotMidi);
    }
}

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
