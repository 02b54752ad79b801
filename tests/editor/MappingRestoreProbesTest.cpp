// Bindings across restores, New Workspace and learn, as a host and a musician meet them: a second
// restore keeps the bindings its document does not name, an unbound parameter reads a fresh
// instance's value after every restore, New Workspace leaves only the defaults, and a learn with
// nothing selected takes the first parameter that is not bound to a parameter number.
#include "EditorTestSupport.h"
#include "editor/ConfirmDialog.h"
#include "fx/MappableParameter.h"
#include "fx/panels/ParamMappingStrip.h"

#include "hosting/HostingTestSupport.h"

using namespace editortest;
using namespace HostingTestSupport;

namespace
{
constexpr int kKnobParameter = 20;
constexpr int kKnob = 3;
constexpr int kMixParameter = 15;   // the first one the defaults leave free
constexpr int kMixSlot = 0;
constexpr int kUnboundParameter = 30;

juce::MemoryBlock stateOf (GlimmerodeAudioProcessor& processor)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    return bytes;
}

void restore (GlimmerodeAudioProcessor& processor, const juce::MemoryBlock& bytes)
{
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
}

/** A project with a knob bound to parameter 20 and slot 1's mix bound to parameter 15. */
juce::MemoryBlock projectWithBindings()
{
    GlimmerodeAudioProcessor author;
    author.setParameterMapping (kKnobParameter, kKnob, "Knob", MappableParameter::kSourceInstrument);
    author.mapFxSlotMix (kMixSlot, {});
    return stateOf (author);
}

void confirmNewWorkspace (GlimmerodeAudioProcessorEditor& e)
{
    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuNewWorkspace);
    auto* card = findChild<ConfirmDialog> (e);
    ASSERT_NE (card, nullptr);
    card->onResult (true);
    drainMessages();
}
} // namespace

class MappingRestoreProbes : public EditorFixture
{
protected:
    juce::String nameOf (int index) { return processor->getParameters()[index]->getName (64); }
    float valueOf (int index) { return processor->getParameters()[index]->getValue(); }
};

TEST_F (MappingRestoreProbes, aSecondRestoreKeepsTheBindingsItsDocumentDoesNotNameAndUnboundParametersReadZero)
{
    const auto withKnob = projectWithBindings();
    juce::MemoryBlock defaultsOnly;
    {
        GlimmerodeAudioProcessor fresh;
        defaultsOnly = stateOf (fresh);
    }

    restore (*processor, withKnob);
    ASSERT_EQ (nameOf (kKnobParameter), "Knob");

    // A host moves an unbound parameter, then recalls the other project.
    processor->getParameters()[kUnboundParameter]->setValue (0.7f);
    restore (*processor, defaultsOnly);

    EXPECT_EQ (nameOf (kKnobParameter), "Knob") << "a binding the document does not name stays";
    EXPECT_EQ (processor->getMappableParameter (kKnobParameter)->getTargetParameterIndex(), kKnob);
    EXPECT_EQ (nameOf (0), "Cutoff");
    EXPECT_EQ (nameOf (kUnboundParameter), "Param 31");
    EXPECT_FLOAT_EQ (valueOf (kUnboundParameter), 0.0f) << "what a fresh instance shows";
    drainMessages();
    EXPECT_FLOAT_EQ (valueOf (kUnboundParameter), 0.0f) << "and still after the notices";
}

TEST_F (MappingRestoreProbes, newWorkspaceLeavesTheDefaultsInTheStripAndARestoreAfterItBringsTheProjectsBindingsBack)
{
    auto& e = openEditor();
    auto& strip = child<ParamMappingStrip>();
    restore (*processor, projectWithBindings());
    drainMessages();
    strip.refreshParameterNames();
    ASSERT_EQ (strip.parameterSelector.getItemText (kKnobParameter), "Knob");

    confirmNewWorkspace (e);
    EXPECT_EQ (strip.parameterSelector.getItemText (kKnobParameter), "Param 21");
    EXPECT_EQ (strip.parameterSelector.getItemText (kMixParameter), "Param 16");
    EXPECT_EQ (strip.parameterSelector.getItemText (0), "Cutoff");
    EXPECT_EQ (strip.parameterSelector.getItemText (14), "Vel > Cutoff");
    EXPECT_EQ (nameOf (kMixParameter), "Param 16");

    restore (*processor, projectWithBindings());
    // The editor's tick shows what the restore bound.
    EXPECT_TRUE (runUntil ([&] { return strip.parameterSelector.getItemText (kKnobParameter) == "Knob"; }))
        << "the strip reads " << strip.parameterSelector.getItemText (kKnobParameter);
    // The strip names only parameters bound to a parameter number; the host sees the mix's name.
    EXPECT_EQ (strip.parameterSelector.getItemText (kMixParameter), "Param 16");
    EXPECT_EQ (nameOf (kMixParameter), "FX 1 Mix");
    EXPECT_EQ (nameOf (kKnobParameter), "Knob");
}

TEST_F (MappingRestoreProbes, aLearnWithNothingSelectedAfterNewWorkspaceBindsTheFirstFreeParameter)
{
    auto& e = openEditor();
    auto& strip = child<ParamMappingStrip>();
    processor->mapFxSlotMix (kMixSlot, {});
    confirmNewWorkspace (e);

    strip.parameterSelector.setSelectedId (0, juce::dontSendNotification);
    strip.finishLearn (true, 5, "Knob 5", MappableParameter::kSourceInstrument, false);

    EXPECT_EQ (processor->getMappableParameter (kMixParameter)->getTargetParameterIndex(), 5);
    EXPECT_EQ (nameOf (kMixParameter), "Knob 5");
    EXPECT_EQ (strip.parameterSelector.getSelectedId(), kMixParameter + 1);
    EXPECT_EQ (strip.parameterSelector.getItemText (kMixParameter), "Knob 5");
    drainMessages();
}
