// One effect slot of the chain. The plug-in instance is guarded by the chain's slot spin lock;
// bypass, mix and gain are read by the audio thread without it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

struct FxSlot
{
    int slotTag = 0;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String filePath;
    juce::String name;
    std::atomic<bool> bypass { false };
    std::atomic<bool> receivesMidi { false };
    std::atomic<float> mix { 1.0f };     // 0..1 wet share
    std::atomic<float> gain { 1.0f };    // linear
    bool pendingFlag = false;
    juce::String missingPluginState;    // kept state of a plug-in that was not found

    /** True when the slot holds a plug-in that processes (loaded and not bypassed). */
    bool isActive() const noexcept { return plugin != nullptr && ! bypass.load (std::memory_order_acquire); }
};
