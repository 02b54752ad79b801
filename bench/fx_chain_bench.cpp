// Cost of the effects chain on the audio thread: one 512-sample stereo block through 0 to 4 slots,
// each holding the test gain effect the build makes, blended at half mix.
#include "fx/FxChain.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kLoadTimeoutMs = 60000;

    juce::File gainEffect()
    {
        return juce::File (GLIMMERODE_TEST_PLUGIN_DIR).getChildFile ("GlimmerodeTestGain.vst3");
    }
}

static void BM_FxChainProcessBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    FxChain chain;
    chain.prepareToPlay (kRate, kBlock);
    const int effects = (int) state.range (0);
    int loaded = 0;
    for (int slot = 0; slot < effects; ++slot)
        chain.loadSlotFromFile (slot, gainEffect(), formats, [&loaded] (bool ok, juce::String) { loaded += ok ? 1 : 0; });

    const auto deadline = juce::Time::getMillisecondCounter() + kLoadTimeoutMs;
    while (loaded < effects && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    if (loaded < effects)
    {
        state.SkipWithError ("the test gain effect did not load");
        return;
    }
    for (int slot = 0; slot < effects; ++slot)
        chain.getSlot (slot).mix = 0.5f;

    juce::AudioBuffer<float> source (2, kBlock), block (2, kBlock);
    for (int i = 0; i < kBlock; ++i)
        for (int c = 0; c < 2; ++c)
            source.setSample (c, i, 0.5f * std::sin (0.05f * (float) i));

    // The block is refilled each time so the repeated gains never decay into denormals.
    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        chain.processBlock (block, nullptr, nullptr);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.SetLabel (std::to_string (effects) + " effects");
}
BENCHMARK (BM_FxChainProcessBlock)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);
