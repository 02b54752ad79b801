// The MIDI-generator slot: one hosted plug-in that rewrites the block's MIDI before the engine.
// Its spin lock guards the plug-in instance (loaders acquire, the audio thread tries once).
#pragma once

#include "platform/SpinLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class MidiGenerator
{
public:
    static constexpr int kMinBlockSize = 16;
    static constexpr int kScratchChannels = 2;

    MidiGenerator() = default;
    ~MidiGenerator();

    /** Setup thread: stores the rate and max(16, maxBlock), sizes and clears the scratch buffer,
        prepares the plug-in under the slot lock and marks the slot prepared. */
    void prepareToPlay (double sampleRate, int maxBlockSize);
    /** Setup thread: releases the plug-in under the slot lock; the slot is unprepared. */
    void releaseResources();

    /** Audio thread: runs the generator on the MIDI in place, unless bypassed, unprepared, empty
        or its lock is busy. */
    void processBlock (juce::MidiBuffer& midi, juce::AudioPlayHead* playHead, int numSamples) noexcept;

    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }
    bool isBypassed() const noexcept { return bypass.load (std::memory_order_acquire); }

    /** A new "MidiGenerator" element for the plug-in state (owned by the caller). Message thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Restores the slot from a "MidiGenerator" element, then calls `onRestored` when it is set.
        Message thread. */
    void restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                              std::function<void()> onRestored);
    int getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Samples per channel of the scratch buffer the plug-in renders into. */
    int getScratchSamples() const noexcept { return scratch.getNumSamples(); }
    SpinLock& getSlotLock() noexcept { return slotLock; }

private:
    std::function<void()> onChanged;
    std::atomic<bool> bypass { false };
    std::atomic<double> lastRunTimeMs { 0.0 };
    SpinLock slotLock;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String name;
    juce::String filePath;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<bool> prepared { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiGenerator)
};
