// The MIDI-generator slot: one hosted plug-in that rewrites the block's MIDI before the instrument.
// Its spin lock guards the plug-in instance (loaders acquire, the audio thread tries once).
// Loads are numbered: only the newest load's completion installs its plug-in, so a slow first load
// can never replace the generator a later one installed.
#pragma once

#include "fx/PluginSlotLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class MidiGenerator
{
public:
    static constexpr int kMinBlockSize = 16;
    static constexpr int kScratchChannels = 2;

    using LoadCallback = std::function<void (bool ok, juce::String error)>;

    MidiGenerator() = default;
    ~MidiGenerator();

    /** Setup thread: stores the rate and max(16, maxBlock), sizes and clears the scratch buffer,
        prepares the plug-in under the slot lock and marks the slot prepared. */
    void prepareToPlay (double sampleRate, int maxBlockSize);
    /** Setup thread: releases the plug-in under the slot lock; the slot is unprepared. */
    void releaseResources();

    /** Audio thread: runs the generator on the MIDI in place (its MIDI output replaces the
        block's), unless bypassed, empty, the block is empty or too long, or its lock is busy. */
    void processBlock (juce::MidiBuffer& midi, juce::AudioPlayHead* playHead, int numSamples) noexcept;

    /** Message thread: loads the file's first plug-in asynchronously. The callback runs once on the
        message thread (at once when the file holds no plug-in), never when a newer load superseded
        this one or the generator is gone. A new generator starts unbypassed. */
    void loadFromFile (const juce::File& file, juce::AudioPluginFormatManager& formats, LoadCallback callback);
    /** Message thread: removes the plug-in (bypass keeps its value). */
    void unload();

    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }
    bool isBypassed() const noexcept { return bypass.load (std::memory_order_acquire); }
    bool isLoaded() const noexcept { return plugin != nullptr; }
    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getFile() const noexcept { return file; }
    int getVersion() const noexcept { return version.load (std::memory_order_acquire); }
    /** The millisecond counter at the end of the last block the generator ran. */
    std::uint32_t getLastRunMs() const noexcept { return lastRunMs.load (std::memory_order_acquire); }

    /** A new "MidiGenerator" element for the plug-in state (owned by the caller). Message thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Rebuilds the generator from a "MidiGenerator" element; `onRestored` runs once the saved
        plug-in has loaded with its state. A missing or failing file leaves it empty. */
    void restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                              std::function<void()> onRestored);
    int getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Samples per channel of the scratch buffer the plug-in renders into. */
    int getScratchSamples() const noexcept { return scratch.getNumSamples(); }
    SpinLock& getSlotLock() noexcept { return slotLock; }

    std::function<void()> onWillUnload;     // message thread, before a loaded plug-in goes away
    std::atomic<bool> bypass { false };     // the UI stores it directly

private:
    void install (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& source);

    std::atomic<std::uint32_t> lastRunMs { 0 };
    std::atomic<int> version { 0 };
    /** Whether a plug-in is loaded, read under the slot lock (prepare and release take the message
        manager's lock first only then, since the plug-in takes it itself). */
    bool loadedUnderLock();
    SpinLock slotLock { kPluginSlotLockImmediateAttempts };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String name;
    juce::String file;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<bool> prepared { false };
    std::atomic<std::int64_t> loadGeneration { 0 };
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiGenerator)
};
