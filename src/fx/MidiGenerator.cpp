#include "fx/MidiGenerator.h"

MidiGenerator::~MidiGenerator()
{
    prepared.store (false, std::memory_order_release);
    const SpinLock::ScopedAcquire lock (slotLock);
    plugin.reset();
}

void MidiGenerator::prepareToPlay (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = juce::jmax (kMinBlockSize, maxBlockSize);
    scratch.setSize (kScratchChannels, blockSize, false, true, false);
    scratch.clear();

    const SpinLock::ScopedAcquire lock (slotLock);
    if (plugin != nullptr)
    {
        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
    }
    prepared.store (true, std::memory_order_release);
}

void MidiGenerator::releaseResources()
{
    const SpinLock::ScopedAcquire lock (slotLock);
    if (plugin != nullptr)
        plugin->releaseResources();
    prepared.store (false, std::memory_order_release);
}

void MidiGenerator::processBlock (juce::MidiBuffer& midi, juce::AudioPlayHead* playHead, int numSamples) noexcept
{
    if (bypass.load (std::memory_order_acquire) || ! prepared.load (std::memory_order_acquire))
        return;

    const SpinLock::ScopedTry lock (slotLock);
    if (! lock.isLocked() || plugin == nullptr)
        return;

    // The scratch buffer is sized for the largest block; a longer block is skipped, not resized.
    if (numSamples <= 0 || numSamples > scratch.getNumSamples())
        return;

    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), kScratchChannels, numSamples);
    view.clear();
    plugin->setPlayHead (playHead);
    plugin->processBlock (view, midi);
}
