// The effects chain: four hosted effect slots run in order on the instrument's output.
//
// The slot spin lock guards the slot plug-in instances: loaders and setup code acquire it, the
// audio thread tries it once and lets the block pass the slots untouched when it is busy. Plug-ins
// are swapped only under the lock and deleted after it is released.
#pragma once

#include "fx/FxSlot.h"
#include "fx/PluginSlotLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FxChain
{
public:
    static constexpr int kNumSlots = 4;
    static constexpr int kMinBlockSize = 16;
    static constexpr int kMidiReserveBytes = 65536;
    /** A mix at or above this counts as fully wet. */
    static constexpr float kFullyWetMix = 0.999f;
    /** The learn result packs slot x this + parameter index. */
    static constexpr int kLearnSlotFactor = 100000;

    /** The learn result when no parameter has been learned. */
    static constexpr int kNothingLearned = -1;

    using LoadCallback = std::function<void (bool ok, juce::String error)>;

    /** Records slot x 100000 + parameter index of the first parameter gesture while a learn is
        armed. Gestures may arrive on any thread, so it only compare-and-swaps from -1. */
    struct FxLearnGesture : public juce::AudioProcessorListener
    {
        ~FxLearnGesture() override = default;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

        std::atomic<int>* result = nullptr;   // null until a learn attaches the listener
        int slotIndex = -1;
    };

    FxChain() = default;
    ~FxChain();

    /** Setup thread: stores rate and block size (at least 16), sizes the dry buffer and MIDI
        storage, then prepares every loaded slot plug-in under the slot lock. */
    void prepareToPlay (double sampleRate, int maximumBlockSize);
    /** Setup thread: releases every slot plug-in under the slot lock; the chain is unprepared. */
    void releaseResources();

    /** Audio thread: the instrument gain, the slots in order in place with their mix and gain,
        then the master gain. `midi` reaches the slots that take MIDI; null sends them none. */
    void processBlock (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, const juce::MidiBuffer* midi) noexcept;

    /** Sum of the latencies of the active slots, taking the slot lock (message thread). */
    int computeLatencySamples() noexcept;
    /** The same, but only when the slot lock is free at the first try; false leaves `result` alone. */
    bool tryComputeLatencySamples (int& result) noexcept;

    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }

    /** Any thread: true when a slot that is not bypassed takes MIDI, loaded or not. */
    bool hasMidiReceivingSlot() const noexcept;

    /** Message thread: loads the file's first plug-in into the slot asynchronously. The callback
        runs once on the message thread (at once for a bad slot or an empty file), and never when
        a newer load of the slot superseded this one or the chain is gone. */
    void loadSlotFromFile (int slot, const juce::File& file, juce::AudioPluginFormatManager& formats, LoadCallback callback);
    /** Message thread: empties the slot; its bypass, MIDI, mix and gain stay for the next plug-in. */
    void clearSlot (int slot);
    /** Message thread: exchanges plug-in, name, file, bypass, mix and gain of two slots. */
    void swapSlots (int a, int b);
    /** Message thread: detaches every learn listener and forgets the learn result. */
    void cancelLearn();
    /** Message thread: arms a learn: snapshots every loaded slot's parameter values and attaches
        each slot's gesture listener to its plug-in. */
    void beginLearn();
    bool isLearning() const noexcept { return learning; }
    /** Message thread: takes the gesture result (once); a touched parameter of a loaded slot ends
        the learn and returns its index with its slot and name; anything else gives -1. */
    int takeLearnedGesture (int& slotOut, juce::String& nameOut);
    /** Message thread: one learn poll. The first 8 polls only mark parameters that move by
        themselves; later ones return the first other parameter that moved more than 0.02 from its
        snapshot (ending the learn), else -1. */
    int pollLearn (int& slotOut, juce::String& nameOut);

    /** A new "FxChain" element for the plug-in state (owned by the caller). Message thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Rebuilds the slots from an "FxChain" element; `onRestored` runs after each restored load. */
    void restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                              std::function<void()> onRestored);

    FxSlot& getSlot (int index) noexcept { return slots[(size_t) juce::jlimit (0, kNumSlots - 1, index)]; }
    SpinLock& getSlotLock() noexcept { return slotLock; }
    int getLearnResult() const noexcept { return learnResult.load (std::memory_order_acquire); }
    int getVersion() const noexcept { return version.load (std::memory_order_acquire); }

    std::atomic<float> masterGain { 1.0f };      // linear, after all slots
    std::atomic<float> generatorGain { 1.0f };   // linear, on the instrument's output before the first slot
    std::function<void (int slot)> onSlotWillChange;
    std::function<void (int slot, const juce::String& displayName)> onPluginMissing;

private:
    int sumActiveLatencyLocked() const noexcept;
    void processSlot (FxSlot& slot, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                      juce::AudioPlayHead* playHead, const juce::MidiBuffer* midi) noexcept;
    void installLoaded (int slot, std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& file);
    void detachLearnListener (int slot);
    /** Takes the slot's plug-in out under the lock and forgets its name, file and kept state. */
    void emptySlot (int slot);
    bool isCurrentLoad (int slot, std::int64_t generation) const noexcept;

    std::atomic<int> version { 0 };
    std::array<FxSlot, kNumSlots> slots;
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);
    std::array<std::atomic<std::int64_t>, kNumSlots> loadGeneration {};
    /** The message manager's lock, taken before the slot lock when a hosted effect will prepare or
        release (it takes that lock itself); null for an empty chain. */
    std::unique_ptr<juce::MessageManagerLock> lockMessageThreadForPlugins();
    SpinLock slotLock { kPluginSlotLockImmediateAttempts };
    juce::AudioBuffer<float> dryBuffer;
    juce::MidiBuffer slotMidi;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<bool> prepared { false };
    bool learning = false;
    std::atomic<int> learnResult { kNothingLearned };
    std::array<FxLearnGesture, kNumSlots> learnGestures {};
    std::array<juce::AudioPluginInstance*, kNumSlots> learnAttachedTo {};
    int learnPollCount = 0;
    std::array<std::vector<float>, kNumSlots> learnSnapshot;     // parameter values at the last learn poll
    std::array<std::vector<bool>, kNumSlots> learnSelfMoving;    // parameters that move by themselves

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxChain)
};
