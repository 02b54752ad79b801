// The Synth view and a hosted instrument's parameter names: the page asks for the instrument's
// editor and shows its name, and a knob the instrument relabels shows its new name in the mapping
// strip (and to the host) when a parameter is bound to it.
#include "EditorTestSupport.h"
#include "fx/MappableParameter.h"

#include "hosting/HostingTestSupport.h"

using namespace editortest;
using namespace HostingTestSupport;

namespace
{
constexpr int kRenamerCutoff = 0;
constexpr int kRenamerSwitch = 1;   // writing 1 makes the instrument call its Cutoff knob "Brightness"
} // namespace

class HostedParameterNames : public EditorFixture
{
protected:
    void loadRenamer()
    {
        LoadResult loaded;
        ASSERT_TRUE (loadAndWait (processor->getSynthHost(), pluginPath (kRenamerVariant), loaded));
        ASSERT_TRUE (loaded.success) << loaded.message;
    }

    juce::AudioProcessorParameter& instrumentParameter (int index)
    {
        return *processor->getSynthHost().getPluginInstance()->getParameters()[index];
    }
};

TEST_F (HostedParameterNames, aKnobTheInstrumentRenamesShowsItsNewNameInTheStripAndToTheHost)
{
    openEditor();
    loadRenamer();
    auto& strip = child<ParamMappingStrip>();

    constexpr int bound = 4, unbound = 5;
    processor->clearParameterMapping (unbound);
    processor->setParameterMapping (bound, kRenamerCutoff, "Cutoff", MappableParameter::kSourceInstrument);
    strip.refreshParameterNames();
    ASSERT_EQ (strip.parameterSelector.getItemText (bound), "Cutoff");

    instrumentParameter (kRenamerSwitch).setValue (1.0f);
    ASSERT_TRUE (runUntil ([&] { return strip.parameterSelector.getItemText (bound) != "Cutoff"; }));

    EXPECT_EQ (strip.parameterSelector.getItemText (bound), "Brightness");
    EXPECT_EQ (processor->getMappableParameter (bound)->getName (128), "Brightness");
    EXPECT_EQ (processor->getMappableParameter (bound)->getTargetParameterIndex(), kRenamerCutoff);
    EXPECT_EQ (strip.parameterSelector.getItemText (unbound), "Param 6");
    drainMessages();
}

TEST_F (HostedParameterNames, askedForTheInstrumentsEditorThePageTakesItsNameAndWithoutOneGetsNothing)
{
    openEditor();
    auto& page = child<HostedPluginEditor>();

    page.setPluginName ("before");
    EXPECT_EQ (page.makePluginEditor(), nullptr);
    EXPECT_EQ (page.getPluginName(), "before") << "nothing loaded: nothing asked of the host";

    loadRenamer();
    page.setPluginName ({});
    EXPECT_EQ (page.makePluginEditor(), nullptr) << "the instrument has no editor of its own";
    EXPECT_EQ (page.getPluginName(), juce::String (kTestVariants[kRenamerVariant].name));
    drainMessages();
}
