// The host parameters that bindings give a meaning: how the host knows them before and after a
// binding.
#include "fx/MappableParameter.h"
#include "fx/panels/FxMixerPanel.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <vector>

TEST (MappableParameterTest, aFreshParameterIsKnownByItsNumberIdAndFirstVersion)
{
    // The ID counts from 0 and the visible name from 1, so number 5 is "mappedParam5" to the host
    // and "Param 6" to the user. Hosts find saved automation by the ID, so it must not change.
    MappableParameter param (5);
    EXPECT_EQ (param.getParameterID(), "mappedParam5");
    EXPECT_EQ (param.getVersionHint(), 1);
    EXPECT_EQ (param.getName (64), "Param 6");
    EXPECT_FALSE (param.isMapped());

    param.setMapping (3, "", MappableParameter::kSourceInstrument);
    EXPECT_TRUE (param.isMapped());
    EXPECT_EQ (param.getName (64), "Param 6") << "a binding without a name keeps the numbered name";

    param.setMapping (3, "Cutoff", MappableParameter::kSourceInstrument);
    // The host's length limit cuts the name: three characters of "Cutoff" leave "Cut".
    EXPECT_EQ (param.getName (3), "Cut");
    // With this target, the second number is the effect slot and no longer a source such as the
    // instrument.
    param.setMapping (MappableParameter::kTargetEffectMix, "FX 1 Mix", 0);
    EXPECT_FALSE (param.isMapped()) << "a slot-mix binding counts as unmapped";
}

namespace
{
class MixAutomation : public RedirectedFolders {};

// What the host hears: value announcements and changes of the parameter information.
struct HostEar : juce::AudioProcessorListener
{
    // Listens from construction to destruction, so it must be destroyed before the processor;
    // declaring it after the processor ensures that.
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { valuesAnnounced.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other kinds of change, such as latency, arrive here as well and are not counted.
        infoChanges += details.parameterInfoChanged ? 1 : 0;
    }

    juce::AudioProcessor& processor;
    std::vector<int> valuesAnnounced;
    int infoChanges = 0;
};
} // namespace

// Automating a mix twice must find the existing binding again. Renaming the parameter or taking a
// new one would disturb automation the host has already recorded.
TEST_F (MixAutomation, aSecondUseOnTheSameSlotKeepsItsParameterAsItIsAndOnlyOpensItsLaneAgain)
{
    GlimmerodeAudioProcessor processor;
    FxMixerPanel mixer (processor);
    std::vector<std::pair<int, juce::String>> opened;
    mixer.onMixAutomated = [&opened] (int index, const juce::String& name) { opened.emplace_back (index, name); };

    auto& slot = processor.getFxChain().getSlot (0);
    // No effect is loaded: the name alone is enough for the lane's title and the parameter's name.
    slot.name = "Reverb";
    mixer.automateSlotMix (0);   // "Automate Mix in Expression Lane" on slot 1

    // Parameters 0..14 carry the synthesizer's defaults: the first free one is 15.
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].first, 15);
    EXPECT_EQ (opened[0].second, "Reverb Mix");
    EXPECT_EQ (processor.getParameters()[15]->getName (64), "Reverb Mix");

    slot.name = "Delay";   // another effect in the slot
    // Attached after the first use, so the announcements that the new binding made are not
    // counted.
    HostEar host (processor);
    mixer.automateSlotMix (0);

    ASSERT_EQ (opened.size(), 2u) << "the lane is opened again";
    // The lane is opened under the current effect's name, although the parameter keeps the one
    // from its first use.
    EXPECT_EQ (opened[1].first, 15);
    EXPECT_EQ (opened[1].second, "Delay Mix");
    EXPECT_EQ (processor.getParameters()[15]->getName (64), "Reverb Mix") << "the host's parameter keeps its name";
    EXPECT_EQ (host.infoChanges, 0) << "no change of parameter information is announced";
    EXPECT_TRUE (host.valuesAnnounced.empty()) << "no value is announced";

    // Counted over all mappable parameters, so a second binding made anywhere would raise it to 2.
    int boundToTheMix = 0;
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        boundToTheMix += processor.getMappableParameter (i)->getBinding().targetParameterIndex == MappableParameter::kTargetEffectMix ? 1 : 0;
    EXPECT_EQ (boundToTheMix, 1);
}

TEST_F (MixAutomation, slotOneThenSlotTwoThenSlotOneAgainEachKeepTheirOwnParameterAndLane)
{
    GlimmerodeAudioProcessor processor;
    FxMixerPanel mixer (processor);
    std::vector<std::pair<int, juce::String>> opened;
    mixer.onMixAutomated = [&opened] (int index, const juce::String& name) { opened.emplace_back (index, name); };
    processor.getFxChain().getSlot (0).name = "Reverb";
    processor.getFxChain().getSlot (1).name = "Delay";

    mixer.automateSlotMix (0);
    mixer.automateSlotMix (1);
    // The return to slot 1 must find parameter 15 and not take the next free one, which would be
    // 17.
    mixer.automateSlotMix (0);

    const std::vector<std::pair<int, juce::String>> expected { { 15, "Reverb Mix" }, { 16, "Delay Mix" }, { 15, "Reverb Mix" } };
    EXPECT_EQ (opened, expected);
    EXPECT_EQ (processor.getParameters()[15]->getName (64), "Reverb Mix");
    EXPECT_EQ (processor.getParameters()[16]->getName (64), "Delay Mix");
    // Both bindings have the same mix target, so the slot index stored as their source is what
    // tells them apart.
    EXPECT_EQ (processor.getMappableParameter (15)->getBinding().targetSource, 0);
    EXPECT_EQ (processor.getMappableParameter (16)->getBinding().targetSource, 1);
}
