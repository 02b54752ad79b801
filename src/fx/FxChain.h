// The effects chain: four hosted effect slots run in order on the instrument's output.
//
// The slot spin lock guards the slot plug-in instances: loaders and setup code acquire it (20
// immediate tries, then yield per try), the audio thread tries it once and skips the whole chain
// when it is busy.
#pragma once

#include "fx/FxSlot.h"
#include "platform/SpinLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class FxChain
{
public:
    static constexpr int kNumSlots = 4;
    static constexpr int kMinBlockSize = 16;
    static constexpr int kMidiReserveBytes = 98312;

    /** The learn result when no parameter has been learned. */
    static constexpr int kNothingLearned = -1;

    /** Watches one slot's plug-in for a parameter gesture while the learn is armed; detached until then. */
    struct FxLearnGesture
    {
        int slotIndex = -1;
        bool attached = false;
    };

    FxChain() = default;
    ~FxChain();

    /** Setup thread: stores rate and block size (at least 16), sizes the dry buffer and MIDI
        storage, then prepares every loaded slot plug-in under the slot lock. */
    void prepareToPlay (double sampleRate, int blockSize);
    /** Setup thread: releases every slot plug-in under the slot lock; the chain is unprepared. */
    void releaseResources();

    /** Audio thread: runs the slots in order on the buffer in place; skips when the lock is busy. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, juce::MidiBuffer* midi) noexcept;

    /** Sum of the latencies of the active slots, taking the slot lock (message thread). */
    int computeLatencySamples() noexcept;
    /** The same, but only when the slot lock is free at the first try; false leaves `result` alone. */
    bool tryComputeLatencySamples (int& result) noexcept;

    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }

    /** Audio thread: true when a loaded slot that is not bypassed takes MIDI; false while the slot
        lock is busy. */
    bool hasMidiReceivingSlot() noexcept;

    /** A new "FxChain" element for the plug-in state (owned by the caller). Message thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Rebuilds the slots from an "FxChain" element and calls `onRestored` once the chain has
        changed. Message thread. */
    void restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                              std::function<void()> onRestored);

    FxSlot& getSlot (int index) noexcept { return slots[(size_t) juce::jlimit (0, kNumSlots - 1, index)]; }
    SpinLock& getSlotLock() noexcept { return slotLock; }
    int getLearnResult() const noexcept { return learnResult.load (std::memory_order_acquire); }

private:
    int sumActiveLatencyLocked() const noexcept;

    float masterGain = 1.0f;
    float generatorGain = 1.0f;
    std::function<void()> onChainChanged;
    std::function<void()> onSlotLoaded;
    std::array<FxSlot, kNumSlots> slots;
    std::shared_ptr<int> livenessToken = std::make_shared<int> (1);
    SpinLock slotLock;
    std::atomic<int> version { 0 };
    juce::AudioBuffer<float> dryBuffer;
    juce::MidiBuffer slotMidi;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<bool> prepared { false };
    std::atomic<int> learnResult { kNothingLearned };
    std::array<FxLearnGesture, kNumSlots> learnGestures {};
    std::array<std::vector<float>, kNumSlots> learnParameterValues;   // values when the learn was armed
    std::array<std::vector<bool>, kNumSlots> learnMovedParameters;    // one bit per parameter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxChain)
};
