// The hosted instrument: one VST3 instrument plug-in in an audio graph, handed to the audio
// thread through a published pointer and an in-use pointer.
//
// Hand-over: the audio thread announces the published instance in `inUsePlugin` and re-reads the
// published pointer; writers null the published pointer and wait (yielding) until `inUsePlugin` is
// null before they touch or free the instance. Both sides use sequentially consistent order so
// that either the writer sees the announcement or the audio thread sees the null.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class SynthHost
{
public:
    SynthHost();
    /** Same as shutdown(). */
    ~SynthHost();

    /** The processor's output mode, read when a loaded instrument is configured. Message thread,
        before the audio thread runs. */
    void setOutputModeSource (const std::atomic<int>* outputModeValue) noexcept;

    /** Under the processor lock: withdraws the instrument from the audio thread, stores rate and
        block size, prepares the graph, publishes the instrument again. */
    void prepareToPlay (double sampleRate, int blockSize);
    /** Under the processor lock: withdraws the instrument and releases the graph's resources. */
    void releaseResources();

    /** Audio thread: renders the block's MIDI through the instrument into the buffer; clears the
        buffer when no instrument is published. Never blocks or allocates. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    /** The play head handed to the hosted instrument (the processor passes its own every block). */
    void setPlayHead (juce::AudioPlayHead* newPlayHead) noexcept;

    /** Detaches the instrument from the audio thread and removes it from the graph. */
    void releaseHostedPlugin();
    /** Makes pending loads no-ops, forgets the remembered file and releases the instrument. */
    void unloadPlugin();
    /** Marks the host dead, withdraws and releases the instrument and clears the graph. Last call. */
    void shutdown();

    bool isPluginLoaded() const noexcept;
    /** Latency of the loaded instrument in samples (0 without one). */
    int getPluginLatencySamples() const noexcept;
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

    bool isAlive() const noexcept { return alive.load (std::memory_order_acquire); }
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }
    std::uint64_t getLoadGeneration() const noexcept { return loadGeneration.load (std::memory_order_acquire); }

private:
    /** Nulls the published pointer and waits until the audio thread has let go of the instance. */
    void unpublishAndWait() noexcept;
    void publish() noexcept;

    juce::AudioPluginFormatManager formatManager;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorGraph::Node::Ptr pluginNode;

    std::atomic<juce::AudioPluginInstance*> publishedPlugin { nullptr };
    std::atomic<juce::AudioPluginInstance*> inUsePlugin { nullptr };
    std::atomic<bool> prepared { false };
    std::atomic<bool> alive { true };
    std::atomic<bool> loading { false };
    std::atomic<std::uint64_t> loadGeneration { 0 };
    juce::String loadedPluginName;
    juce::String rememberedFile;

    std::atomic<const std::atomic<int>*> outputMode { nullptr };
    std::atomic<juce::AudioPlayHead*> playHead { nullptr };
    double sampleRate = 44100.0;
    int blockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthHost)
};
