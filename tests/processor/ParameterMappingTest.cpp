#include "fx/MappableParameter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    class ParameterMapping : public RedirectedFolders {};

    void automate (GlimmerodeAudioProcessor& processor, int index, float value)
    {
        processor.getMappableParameter (index)->setValueNotifyingHost (value);
    }
}

TEST_F (ParameterMapping, AFreshInstanceShowsTheFifteenSynthParametersToTheHost)
{
    GlimmerodeAudioProcessor processor;
    const char* names[] = { "Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Detune", "Level",
                            "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Glide", "Vel Range", "Vel > Cutoff" };
    const int ids[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19 };

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (64), names[i]) << i;
        EXPECT_EQ (processor.getMappableParameter (i)->getTargetParameterIndex(), ids[i]) << i;
        EXPECT_EQ (processor.getMappableParameter (i)->getTargetSource(), MappableParameter::kSourceInstrument);
    }
    EXPECT_EQ (parameters[15]->getName (64), "Param 16");
    EXPECT_FALSE (processor.getMappableParameter (15)->isMapped());
}

TEST_F (ParameterMapping, HostAutomationDrivesTheBuiltInSynthesizerThroughTheValueMaps)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();

    automate (processor, 0, 0.5f);
    EXPECT_NEAR (synth.getFilterCutoff(), 20.0 * std::sqrt (1000.0), 0.01);   // about 632 Hz

    struct Case { float value; float levelDb; };
    for (const auto& c : { Case { 0.0f, -60.0f }, Case { 1.0f, 6.0f }, Case { 0.5f, -27.0f } })
    {
        automate (processor, 7, c.value);
        EXPECT_NEAR (synth.getLevelDb(), c.levelDb, 1.0e-4f) << c.value;
    }

    automate (processor, 2, 0.5f);
    EXPECT_NEAR (synth.getAttack(), 8.0, 1.0e-6);
    automate (processor, 10, 0.25f);
    EXPECT_NEAR (synth.getMacro (2), 0.25, 1.0e-6);
}

TEST_F (ParameterMapping, WithoutTheBuiltInSynthesizerTheInstrumentBindingReachesNothing)
{
    GlimmerodeAudioProcessor processor;
    const double before = processor.getBuiltInSynth().getFilterCutoff();
    processor.useBuiltInSynth = false;
    automate (processor, 0, 0.1f);
    EXPECT_DOUBLE_EQ (processor.getBuiltInSynth().getFilterCutoff(), before);
}

TEST_F (ParameterMapping, AnEffectMixBindingClampsAndAResetClearsEveryOtherBindingAndAnnouncesIt)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (40, MappableParameter::kTargetEffectMix, "FX 2 Mix", 1);
    processor.setParameterMapping (0, 3, "Something", MappableParameter::kSourceInstrument);
    processor.setParameterMapping (20, 9, "Other", MappableParameter::kSourceInstrument);
    processor.setParameterMapping (30, 7, "Slot param", 2);

    processor.applyMappedParameter (40, 1.3);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 1.0f);
    processor.applyMappedParameter (40, 0.25);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.25f);

    struct Announcements : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { heard.insert (index); }
        void parameterGestureChanged (int, bool) override {}
        std::set<int> heard;
    } announcements;
    for (const int index : { 0, 20, 30, 40 })
        processor.getParameters()[index]->addListener (&announcements);

    processor.resetParameterMappings();

    const struct
    {
        int index, target, source;
        const char* hostName;
        bool announced;
    } cases[] = {
        { 0, 0, MappableParameter::kSourceInstrument, "Cutoff", true },   // the default binding again
        { 20, MappableParameter::kTargetUnbound, -1, "Param 21", true },
        { 30, MappableParameter::kTargetUnbound, -1, "Param 31", true },   // an effect parameter
        { 40, MappableParameter::kTargetEffectMix, 1, "FX 2 Mix", false },   // a slot's mix stays
    };
    for (const auto& c : cases)
    {
        const auto* param = processor.getMappableParameter (c.index);
        EXPECT_EQ (param->getTargetParameterIndex(), c.target) << c.index;
        EXPECT_EQ (param->getTargetSource(), c.source) << c.index;
        EXPECT_EQ (processor.getParameters()[c.index]->getName (64), juce::String (c.hostName)) << c.index;
        EXPECT_EQ (announcements.heard.count (c.index), c.announced ? 1u : 0u) << "parameter " << c.index;
        processor.getParameters()[c.index]->removeListener (&announcements);
    }

    automate (processor, 40, 0.75f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.75f) << "the kept binding still moves the slot's mix";
}

TEST_F (ParameterMapping, AnEffectParameterValueIsDroppedWhileALoaderHoldsTheChain)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (30, 7, "Slot param", 2);

    auto& lock = processor.getFxChain().getSlotLock();
    lock.acquire();
    processor.applyMappedParameter (30, 0.6);   // must not wait for the loader
    EXPECT_TRUE (lock.isHeld());
    lock.release();
    processor.applyMappedParameter (30, 0.6);   // an empty slot: nothing to reach, nothing breaks
    EXPECT_FALSE (lock.isHeld());
}

TEST_F (ParameterMapping, BindingOutsideTheRangeIsIgnored)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (128, 1, "x", -1);
    processor.setParameterMapping (-1, 1, "x", -1);
    processor.clearParameterMapping (500);
    processor.applyMappedParameter (128, 0.5);
    EXPECT_EQ (processor.getMappableParameter (127)->getTargetParameterIndex(), MappableParameter::kTargetUnbound);
}

TEST_F (ParameterMapping, AutomatingAnEffectMixBindsOneFreeParameterPerSlotThatDrivesTheMixEvenWhileTheChainIsLockedAndIsSaved)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (15, MappableParameter::kTargetEffectMix, "FX 1 Mix", 0);

    // Parameters 0..14 hold the synth defaults; 15 is another slot's mix, which a new mix may take.
    const int index = processor.mapFxSlotMix (2, {});
    EXPECT_EQ (index, 15);
    EXPECT_EQ (processor.getParameters()[index]->getName (64), "FX 3 Mix");
    EXPECT_EQ (processor.mapFxSlotMix (2, "Shimmer"), index) << "the slot's own binding is reused";
    EXPECT_EQ (processor.getParameters()[index]->getName (64), "Shimmer Mix");
    EXPECT_EQ (processor.mapFxSlotMix (4, "Echo"), -1);

    {
        const SpinLock::ScopedAcquire busy (processor.getFxChain().getSlotLock());
        automate (processor, index, 0.25f);
        EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.25f);
        processor.applyMappedParameter (index, 1.5);
        EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 1.0f);
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    GlimmerodeAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto binding = reopened.getMappableParameter (index)->getBinding();
    EXPECT_EQ (binding.targetParameterIndex, MappableParameter::kTargetEffectMix);
    EXPECT_EQ (binding.targetSource, 2);
    EXPECT_EQ (reopened.getParameters()[index]->getName (64), "Shimmer Mix");
}

TEST_F (ParameterMapping, AChangeOfInstrumentKeepsTheSlotMixBindingsSoTheirAutomationStillMovesTheMix)
{
    GlimmerodeAudioProcessor processor;
    const int mixParam = processor.mapFxSlotMix (2, "Reverb");
    ASSERT_EQ (mixParam, 15) << "the first parameter the defaults leave free";
    processor.setParameterMapping (20, 4, "Drive", 1);   // an effect parameter is cleared by the reset
    automate (processor, mixParam, 0.25f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.25f);

    processor.resetParameterMappings();   // what the editor does when the instrument changes

    const auto* param = processor.getMappableParameter (mixParam);
    EXPECT_EQ (param->getTargetParameterIndex(), MappableParameter::kTargetEffectMix);
    EXPECT_EQ (param->getTargetSource(), 2);
    EXPECT_EQ (processor.getParameters()[mixParam]->getName (64), juce::String ("Reverb Mix"));
    EXPECT_EQ (processor.getMappableParameter (20)->getTargetParameterIndex(), MappableParameter::kTargetUnbound);
    EXPECT_EQ (processor.getParameters()[20]->getName (64), juce::String ("Param 21"));

    automate (processor, mixParam, 0.6f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.6f) << "the mix lane still moves the slot's mix";
    EXPECT_EQ (processor.mapFxSlotMix (2, "Reverb"), mixParam) << "the binding is found again, not made twice";
}
