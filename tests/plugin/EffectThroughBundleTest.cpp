// An effect in the project, as a host reopens it: a sketch saved with the test gain effect in an effect
// slot is handed to the built bundle, which loads the effect from its file by itself, restores the
// effect's own settings and plays the sketch through it.
#include "HostedPluginSuiteWithHome.h"

#include "hosting/HostingTestSupport.h"
#include "processor/GlimmerodeAudioProcessor.h"

using glimmerode::hosting::HostedPluginSuiteWithHome;
using glimmerode::hosting::hostedStateCarrying;
using glimmerode::hosting::processorBytesFromHostedState;
using glimmerode::hosting::storeHostedState;
using namespace HostingTestSupport;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kEffectSlot = 1;
    constexpr float kSavedEffectGain = 0.25f;   // the effect's own default is 0.5

    class HostTransport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    /** A one-note sketch for the built-in synth; with `withEffect` the gain effect sits in a slot,
        its Gain parameter moved to kSavedEffectGain, as a musician leaves it before saving. */
    juce::MemoryBlock sketchState (bool withEffect)
    {
        GlimmerodeAudioProcessor author;
        NoteData note;
        note.noteNumber = 57;
        note.startBeat = 0.0;
        note.lengthBeats = 8.0;
        author.getNoteSequence().addNote (note);

        if (withEffect)
        {
            auto& chain = author.getFxChain();
            LoadResult result;
            chain.prepareToPlay (kRate, kBlock);
            chain.loadSlotFromFile (kEffectSlot, juce::File (pluginPath (kGainEffectVariant)), author.getSynthHost().getFormatManager(),
                                    [&result] (bool ok, juce::String error) { ++result.calls; result.success = ok; result.message = error; });
            EXPECT_TRUE (runUntil ([&] { return result.calls > 0; }));
            EXPECT_TRUE (result.success) << result.message;

            if (auto* effect = chain.getSlot (kEffectSlot).plugin.get())
            {
                effect->getParameters()[0]->setValue (kSavedEffectGain);
                // A VST3 effect takes a parameter change with its next block.
                juce::AudioBuffer<float> block (2, kBlock);
                block.clear();
                chain.processBlock (block, nullptr, nullptr);
            }
        }

        juce::MemoryBlock bytes;
        author.getStateInformation (bytes);
        return bytes;
    }

    bool savedChainHoldsTheEffect (juce::AudioPluginInstance& instance)
    {
        const auto bytes = processorBytesFromHostedState (storeHostedState (instance));
        const auto root = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
        const auto* chain = root != nullptr ? root->getChildByName ("FxChain") : nullptr;
        const auto* slot = chain != nullptr ? chain->getChildByName ("Slot") : nullptr;
        return slot != nullptr && slot->getIntAttribute ("index", -1) == kEffectSlot
               && slot->getStringAttribute ("name") == "Glimmerode Test Gain";
    }
}

class EffectThroughBundle : public HostedPluginSuiteWithHome
{
protected:
    void TearDown() override
    {
        for (auto* hosted : { plugin != nullptr ? plugin->instance.get() : nullptr, withEffect.get() })
            if (hosted != nullptr)
                hosted->setPlayHead (nullptr);
        withEffect.reset();
        HostedPluginSuiteWithHome::TearDown();
    }

    static void open (juce::AudioPluginInstance& hosted, const juce::MemoryBlock& state, HostTransport& transport)
    {
        const auto chunk = hostedStateCarrying (state);
        hosted.setStateInformation (chunk.getData(), (int) chunk.getSize());
        hosted.setPlayHead (&transport);
        hosted.prepareToPlay (kRate, kBlock);
    }

    /** The first output channel of `numBlocks` blocks, the host's transport running from 0. */
    static std::vector<float> render (juce::AudioPluginInstance& hosted, HostTransport& transport, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, hosted.getTotalNumInputChannels(), hosted.getTotalNumOutputChannels()), kBlock);
        juce::MidiBuffer midi;
        std::vector<float> heard;
        transport.info.setBpm (120.0);
        transport.info.setIsPlaying (true);
        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            midi.clear();
            transport.info.setTimeInSamples ((juce::int64) b * kBlock);
            transport.info.setPpqPosition ((double) b * kBlock / (kRate / 2.0));
            hosted.processBlock (buffer, midi);
            heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        }
        return heard;
    }

    std::unique_ptr<juce::AudioPluginInstance> withEffect;
    HostTransport dryTransport, wetTransport;
};

TEST_F (EffectThroughBundle, AReopenedProjectLoadsItsEffectRestoresItsSettingsAndPlaysThroughIt)
{
    withEffect = plugin->createAnotherInstance (kRate, kBlock);
    ASSERT_NE (withEffect, nullptr) << plugin->error.toStdString();

    open (instance(), sketchState (false), dryTransport);
    open (*withEffect, sketchState (true), wetTransport);

    // The bundle loads the effect on its own message thread; a host goes on running blocks meanwhile.
    ASSERT_TRUE (runUntil ([&] { render (*withEffect, wetTransport, 1); return savedChainHoldsTheEffect (*withEffect); }))
        << "the bundle never installed the saved effect";
    withEffect->releaseResources();
    withEffect->prepareToPlay (kRate, kBlock);

    const auto dry = render (instance(), dryTransport, 40);
    const auto wet = render (*withEffect, wetTransport, 40);
    float dryPeak = 0.0f, worstDifference = 0.0f;
    for (size_t i = 0; i < dry.size(); ++i)
    {
        dryPeak = juce::jmax (dryPeak, std::abs (dry[i]));
        worstDifference = juce::jmax (worstDifference, std::abs (wet[i] - kSavedEffectGain * dry[i]));
    }
    ASSERT_GT (dryPeak, 0.01f) << "the sketch should sound without the effect";
    EXPECT_LT (worstDifference, 0.02f * dryPeak) << "the effect should scale the sound by its saved gain";
}
