// MidiGenerator: preparation, the audio-thread pass, and loading and unloading the plug-in.
#include "fx/MidiGenerator.h"
#include "fx/FxPluginLoad.h"

MidiGenerator::~MidiGenerator()
{
    // A load completion still pending shares this token and reads false from it, so it returns
    // without touching the destroyed generator.
    aliveToken->store (false, std::memory_order_release);
    prepared.store (false, std::memory_order_release);
    // Declared outside the lock's scope, so the instance is destroyed only after the lock has been
    // released.
    std::unique_ptr<juce::AudioPluginInstance> retired;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        retired = std::move (plugin);
    }
}

bool MidiGenerator::loadedUnderLock()
{
    const SpinLock::ScopedAcquire lock (slotLock);
    return plugin != nullptr;
}

void MidiGenerator::prepareToPlay (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    // A host announcing 8 samples gets a block size of 16, one announcing 512 keeps 512. Later
    // loads configure their instance with these stored values.
    blockSize = juce::jmax (kMinBlockSize, maxBlockSize);
    scratch.setSize (kScratchChannels, blockSize, false, true, false);
    scratch.clear();

    // The hosted generator prepares under the message manager's lock: take it before the slot lock,
    // so that a load on the message thread never spins on the slot lock this thread holds.
    std::unique_ptr<juce::MessageManagerLock> messageLock;
    if (loadedUnderLock())
        messageLock = std::make_unique<juce::MessageManagerLock>();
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
    std::unique_ptr<juce::MessageManagerLock> messageLock;   // same order as in prepareToPlay
    if (loadedUnderLock())
        messageLock = std::make_unique<juce::MessageManagerLock>();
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

    // A view of this block's length over the scratch memory, so no sample storage is allocated on
    // the audio thread. It is cleared because the previous block's output is still in it.
    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), kScratchChannels, numSamples);
    view.clear();
    plugin->setPlayHead (playHead);
    plugin->processBlock (view, midi);
    lastRunMs.store (juce::Time::getMillisecondCounter(), std::memory_order_release);
}

void MidiGenerator::loadFromFile (const juce::File& source, juce::AudioPluginFormatManager& formats, LoadCallback callback)
{
    const auto description = FxPluginLoad::firstDescriptionIn (source, formats);
    if (description == nullptr)
    {
        if (callback)
            callback (false, FxPluginLoad::noPluginMessage (source));
        return;
    }

    // With two loads in flight the first holds 1 and the second 2. When the first completes, the
    // counter reads 2 and its instance is dropped.
    const auto generation = loadGeneration.fetch_add (1, std::memory_order_acq_rel) + 1;
    const std::shared_ptr<std::atomic<bool>> alive = aliveToken;

    FxPluginLoad::createAsync (formats, *description, sampleRate, blockSize,
        [this, alive, generation, source, callback] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error)
        {
            // The token is tested first: loadGeneration is a member and may be read only while the
            // generator still exists.
            if (! alive->load (std::memory_order_acquire) || loadGeneration.load (std::memory_order_acquire) != generation)
                return;   // superseded or the generator is gone: the instance dies here, unheard

            if (instance == nullptr)
            {
                if (callback)
                    callback (false, error);
                return;
            }

            install (std::move (instance), source);
            if (callback)
                callback (true, {});
        });
}

void MidiGenerator::install (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& source)
{
    // Setup happens before the swap and without the slot lock, so the audio thread can go on
    // running the old plug-in during a slow preparation.
    FxPluginLoad::configure (*instance, sampleRate, blockSize, prepared.load (std::memory_order_acquire));

    // Called while the old instance is still in place, so that whoever holds on to it, such as an
    // open editor, can let go first.
    if (plugin != nullptr && onWillUnload)
        onWillUnload();

    // Read before the swap, because afterwards `instance` holds the old plug-in, or null for a
    // slot that was empty.
    name = instance->getPluginDescription().name;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        std::swap (plugin, instance);
    }
    // The old plug-in is destroyed after the lock is released. Inside it, the audio thread's
    // single try would fail for as long as the destruction takes.
    instance.reset();

    file = source.getFullPathName();
    bypass.store (false, std::memory_order_release);
    version.fetch_add (1, std::memory_order_acq_rel);
}

void MidiGenerator::unload()
{
    // With nothing loaded there is no notice to give, and the version stays as it is.
    if (plugin == nullptr && name.isEmpty())
        return;

    if (onWillUnload)
        onWillUnload();

    std::unique_ptr<juce::AudioPluginInstance> retired;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        retired = std::move (plugin);
    }
    retired.reset();

    name.clear();
    file.clear();
    version.fetch_add (1, std::memory_order_acq_rel);
}
