#include "hosting/SynthHost.h"

#include "platform/ThreadYield.h"

namespace
{
    constexpr int kInstrumentOutputChannels = 2;
}

SynthHost::SynthHost()
{
   #if JUCE_PLUGINHOST_VST3
    formatManager.addFormat (new juce::VST3PluginFormat());
   #endif
}

SynthHost::~SynthHost()
{
    shutdown();
}

void SynthHost::setOutputModeSource (const std::atomic<int>* outputModeValue) noexcept
{
    outputMode.store (outputModeValue, std::memory_order_release);
}

void SynthHost::publish() noexcept
{
    auto* instance = pluginNode != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (pluginNode->getProcessor()) : nullptr;
    publishedPlugin.store (instance, std::memory_order_seq_cst);
}

void SynthHost::unpublishAndWait() noexcept
{
    publishedPlugin.store (nullptr, std::memory_order_seq_cst);
    while (inUsePlugin.load (std::memory_order_seq_cst) != nullptr)
        yieldTimeSlice();
}

void SynthHost::prepareToPlay (double newSampleRate, int newBlockSize)
{
    unpublishAndWait();

    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    graph.setPlayConfigDetails (0, kInstrumentOutputChannels, sampleRate, blockSize);
    graph.prepareToPlay (sampleRate, blockSize);
    prepared.store (true, std::memory_order_release);

    if (alive.load (std::memory_order_acquire))
        publish();
}

void SynthHost::releaseResources()
{
    unpublishAndWait();
    graph.releaseResources();
    prepared.store (false, std::memory_order_release);
}

void SynthHost::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    auto* instance = publishedPlugin.load (std::memory_order_seq_cst);
    if (instance != nullptr)
    {
        inUsePlugin.store (instance, std::memory_order_seq_cst);
        if (publishedPlugin.load (std::memory_order_seq_cst) != instance)
            instance = nullptr;
    }

    if (instance == nullptr)
    {
        inUsePlugin.store (nullptr, std::memory_order_seq_cst);
        buffer.clear();
        return;
    }

    instance->setPlayHead (playHead.load (std::memory_order_acquire));
    instance->processBlock (buffer, midi);
    inUsePlugin.store (nullptr, std::memory_order_seq_cst);
}

void SynthHost::setPlayHead (juce::AudioPlayHead* newPlayHead) noexcept
{
    playHead.store (newPlayHead, std::memory_order_release);
}

void SynthHost::releaseHostedPlugin()
{
    unpublishAndWait();

    if (pluginNode != nullptr)
    {
        graph.removeNode (pluginNode->nodeID);
        pluginNode = nullptr;
    }
    loadedPluginName.clear();
}

void SynthHost::unloadPlugin()
{
    loadGeneration.fetch_add (1, std::memory_order_acq_rel);
    loading.store (false, std::memory_order_release);
    rememberedFile.clear();
    releaseHostedPlugin();
}

void SynthHost::shutdown()
{
    alive.store (false, std::memory_order_release);
    loadGeneration.fetch_add (1, std::memory_order_acq_rel);
    loading.store (false, std::memory_order_release);
    releaseHostedPlugin();
    graph.clear();
    graph.releaseResources();
    prepared.store (false, std::memory_order_release);
}

bool SynthHost::isPluginLoaded() const noexcept
{
    return publishedPlugin.load (std::memory_order_acquire) != nullptr && ! loading.load (std::memory_order_acquire);
}

int SynthHost::getPluginLatencySamples() const noexcept
{
    if (pluginNode == nullptr || pluginNode->getProcessor() == nullptr)
        return 0;
    return pluginNode->getProcessor()->getLatencySamples();
}
