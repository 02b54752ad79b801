// One effect slot of the chain. The plug-in instance is guarded by the chain's slot spin lock;
// bypass, MIDI, mix and gain are read by the audio thread without it. Name, file, missing and
// kept state belong to the message thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

struct FxSlot
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;   // null: the slot is empty
    juce::String name;                  // the plug-in's description name, or the saved name of a missing one
    juce::String file;                  // full path of the plug-in file
    std::atomic<bool> bypass { false };
    std::atomic<bool> recvMidi { false };
    std::atomic<float> mix { 1.0f };    // 0..1 wet share
    std::atomic<float> gain { 1.0f };   // linear
    bool missing = false;               // holds the saved data of a plug-in whose file was not found
    juce::String keptState;             // a missing plug-in's saved state text, written back unchanged

    /** True when the slot holds a plug-in that processes (loaded and not bypassed). */
    bool isActive() const noexcept { return plugin != nullptr && ! bypass.load (std::memory_order_acquire); }
};
