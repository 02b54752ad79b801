// What a change of instrument does to the parameter bindings. The effect slots stay as they were,
// so a binding to a slot's mix stays and keeps driving it; the bindings to the old instrument's
// parameters go (the built-in synthesizer brings its defaults back), and the sampler and an unload
// leave every binding alone.
#include "EditorTestSupport.h"
#include "fx/MappableParameter.h"

#include "hosting/HostingTestSupport.h"

#include <functional>

using namespace editortest;
using namespace HostingTestSupport;

namespace
{
constexpr int kBuiltInSynthItem = 50;
constexpr int kBuiltInSamplerItem = 51;
constexpr int kUnloadItem = 2;

constexpr int kMixSlot = 1;
constexpr int kMixParameter = 15;      // the first one the defaults leave free
constexpr int kInstrumentParameter = 20;
constexpr int kInstrumentKnob = 3;

struct InstrumentChange
{
    const char* what;
    std::function<void (GlimmerodeAudioProcessorEditor&, GlimmerodeAudioProcessor&)> change;
    bool instrumentBindingStays;
    const char* firstParameterName;   // parameter 0 afterwards
};

void loadHostedInstrument (GlimmerodeAudioProcessorEditor& editor, GlimmerodeAudioProcessor& processor)
{
    editor.loadHostedPluginFile (pluginPath (kSineVariant), false);
    // The editor takes the finished load on the message thread; the default "Cutoff" binding goes then.
    ASSERT_TRUE (runUntil ([&processor]
    {
        return processor.getSynthHost().isPluginLoaded()
               && processor.getMappableParameter (0)->getTargetParameterIndex() == MappableParameter::kTargetUnbound;
    }));
}

const InstrumentChange kChanges[] = {
    { "the built-in synthesizer from the synth menu",
      [] (auto& e, auto&) { e.handleSynthMenuResult (kBuiltInSynthItem); }, false, "Cutoff" },
    { "the built-in sampler from the synth menu",
      [] (auto& e, auto&) { e.handleSynthMenuResult (kBuiltInSamplerItem); }, true, "Cutoff" },
    { "unloading the hosted instrument from the synth menu",
      [] (auto& e, auto&) { e.handleSynthMenuResult (kUnloadItem); }, true, "Cutoff" },
    { "a hosted instrument loaded on the Synth page", loadHostedInstrument, false, "Param 1" },
};
} // namespace

class InstrumentChangeBindings : public EditorFixture
{
};

TEST_F (InstrumentChangeBindings, aChangeOfInstrumentKeepsTheSlotMixBindings)
{
    for (const auto& c : kChanges)
    {
        SCOPED_TRACE (c.what);
        auto& e = openEditor();
        processor->resetParameterMappings();
        ASSERT_EQ (processor->mapFxSlotMix (kMixSlot, {}), kMixParameter);
        processor->setParameterMapping (kInstrumentParameter, kInstrumentKnob, "Knob", MappableParameter::kSourceInstrument);

        c.change (e, *processor);
        drainMessages();

        const auto* mix = processor->getMappableParameter (kMixParameter);
        EXPECT_EQ (processor->getParameters()[kMixParameter]->getName (64), "FX 2 Mix");
        EXPECT_EQ (mix->getTargetParameterIndex(), MappableParameter::kTargetEffectMix);
        EXPECT_EQ (mix->getTargetSource(), kMixSlot);

        const auto* knob = processor->getMappableParameter (kInstrumentParameter);
        EXPECT_EQ (knob->getTargetParameterIndex(), c.instrumentBindingStays ? kInstrumentKnob : MappableParameter::kTargetUnbound);
        EXPECT_EQ (processor->getParameters()[kInstrumentParameter]->getName (64), c.instrumentBindingStays ? "Knob" : "Param 21");
        EXPECT_EQ (processor->getParameters()[0]->getName (64), c.firstParameterName);

        // The mix binding still drives the slot's mix.
        processor->getParameters()[kMixParameter]->setValue (0.25f);
        EXPECT_FLOAT_EQ (processor->getFxChain().getSlot (kMixSlot).mix.load(), 0.25f);

        e.handleSynthMenuResult (kUnloadItem);
        drainMessages();
    }
}
