/*
 * Checks the link between the parameters a host sees and their targets: the built-in synthesizer,
 * effect parameters and slot mixes. Host values travel through a binding and a value map to the
 * target. The other way, a regular look on the message thread compares the targets with what the
 * parameters show and tells the host about differences. The tests watch that neither direction
 * echoes the other, that a restore stays silent until it has returned, and that mix bindings keep
 * their slot. A listener records what the host hears, and the message loop has to be run by hand
 * for the deferred work.
 */
#include "FakeEffectPlugin.h"
#include "fx/MappableParameter.h"
#include "instruments/BuiltInSynthParamId.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace
{
    class ParameterMapping : public RedirectedFolders {};

    // Sets the value and notifies the listeners on the calling thread, so the target has its new
    // value when this returns.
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
    // The host order and the synthesizer's own ids part ways after Glide: parameters 13 and 14
    // point to ids 18 and 19. Saved automation goes by the host index, so this order has to stay.
    const int ids[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19 };

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (64), names[i]) << i;
        EXPECT_EQ (processor.getMappableParameter (i)->getTargetParameterIndex(), ids[i]) << i;
        EXPECT_EQ (processor.getMappableParameter (i)->getTargetSource(), MappableParameter::kSourceInstrument);
    }
    // Names of free parameters count from 1, so index 15 shows as "Param 16".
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
    // The level map is 66 v - 60 dB, so the middle value gives 33 - 60 = -27.
    for (const auto& c : { Case { 0.0f, -60.0f }, Case { 1.0f, 6.0f }, Case { 0.5f, -27.0f } })
    {
        automate (processor, 7, c.value);
        EXPECT_NEAR (synth.getLevelDb(), c.levelDb, 1.0e-4f) << c.value;
    }

    automate (processor, 2, 0.5f);
    // Attack follows 32 v^2 seconds, so 0.5 gives 8 s. Parameter 10 below is Macro 3, which the
    // synthesizer counts as macro 2.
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

TEST_F (ParameterMapping, AnEffectMixBindingClampsAndAResetClearsEveryBindingAndAnnouncesIt)
{
    GlimmerodeAudioProcessor processor;
    // Four kinds of binding for the reset to deal with: a slot's mix, a default parameter bent to
    // another target, an instrument parameter on a free index and an effect parameter.
    processor.setParameterMapping (40, MappableParameter::kTargetEffectMix, "FX 2 Mix", 1);
    processor.setParameterMapping (0, 3, "Something", MappableParameter::kSourceInstrument);
    processor.setParameterMapping (20, 9, "Other", MappableParameter::kSourceInstrument);
    processor.setParameterMapping (30, 7, "Slot param", 2);

    processor.applyMappedParameter (40, 1.3);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 1.0f);
    processor.applyMappedParameter (40, 0.25);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.25f);

    // Notes the index of each parameter that announces a change. It is registered after the
    // bindings are made, so only the reset is heard. It also dies before the processor does, so
    // the loop below has to unregister it from each parameter.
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
        { 40, MappableParameter::kTargetUnbound, -1, "Param 41", true },   // a slot's mix too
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

    // Starts from a known 0.5, so that a leftover binding would show as 0.75.
    processor.getFxChain().getSlot (1).mix.store (0.5f);
    automate (processor, 40, 0.75f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.5f) << "the cleared binding moves no mix";
}

// The value may arrive on the audio thread, so it must not wait for a loader. Here the same thread
// holds the lock, and a waiting call would never come back.
TEST_F (ParameterMapping, AnEffectParameterValueIsDroppedWhileALoaderHoldsTheChain)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (30, 7, "Slot param", 2);

    auto& lock = processor.getFxChain().getSlotLock();
    lock.acquire();
    processor.applyMappedParameter (30, 0.6);   // must not wait for the loader
    // The refused call must not release a lock it did not take. After the second call the lock has
    // to be free again, even though slot 2 is empty.
    EXPECT_TRUE (lock.isHeld());
    lock.release();
    processor.applyMappedParameter (30, 0.6);   // an empty slot: nothing to reach, nothing breaks
    EXPECT_FALSE (lock.isHeld());
}

// Valid indices run from 0 to 127. Both ends are tried from outside, and parameter 127 is read
// back to show that 128 was not clamped onto it.
TEST_F (ParameterMapping, BindingOutsideTheRangeIsIgnored)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (128, 1, "x", -1);
    processor.setParameterMapping (-1, 1, "x", -1);
    processor.clearParameterMapping (500);
    processor.applyMappedParameter (128, 0.5);
    EXPECT_EQ (processor.getMappableParameter (127)->getTargetParameterIndex(), MappableParameter::kTargetUnbound);
}

// mapFxSlotMix first looks for the slot's own binding, then for a free parameter. It returns the
// index, or -1 when there is none to give.
TEST_F (ParameterMapping, AutomatingAnEffectMixBindsOneFreeParameterPerSlotThatDrivesTheMixEvenWhileTheChainIsLockedAndIsSaved)
{
    GlimmerodeAudioProcessor processor;
    processor.setParameterMapping (15, MappableParameter::kTargetEffectMix, "FX 1 Mix", 0);

    // Parameters 0..14 hold the synth defaults; 15 is another slot's mix, which stays that slot's.
    const int index = processor.mapFxSlotMix (2, {});
    EXPECT_EQ (index, 16);
    EXPECT_EQ (processor.getParameters()[index]->getName (64), "FX 3 Mix");
    EXPECT_EQ (processor.mapFxSlotMix (2, "Shimmer"), index) << "the slot's own binding is reused";
    EXPECT_EQ (processor.getParameters()[index]->getName (64), "FX 3 Mix") << "as it is, under the name the host knows";
    // Free parameters are still left at this point, so the -1 comes from the slot number: 4 is
    // past the last slot.
    EXPECT_EQ (processor.mapFxSlotMix (4, "Echo"), -1);

    {
        // The mix is an atomic of the slot and needs no lock, unlike a plug-in's parameter, which
        // is reached through the chain. Its automation therefore goes on while a loader is busy.
        const SpinLock::ScopedAcquire busy (processor.getFxChain().getSlotLock());
        automate (processor, index, 0.25f);
        EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.25f);
        processor.applyMappedParameter (index, 1.5);
        EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 1.0f);
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    GlimmerodeAudioProcessor reopened;
    // The binding is checked in a second instance, so it can have come only from the saved state.
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto binding = reopened.getMappableParameter (index)->getBinding();
    EXPECT_EQ (binding.targetParameterIndex, MappableParameter::kTargetEffectMix);
    EXPECT_EQ (binding.targetSource, 2);
    EXPECT_EQ (reopened.getParameters()[index]->getName (64), "FX 3 Mix");
}

// Mix bindings belong to the effect slots and not to the instrument, so they outlive its change.
// The effect parameter on index 20 is there for contrast: the same call clears it.
TEST_F (ParameterMapping, AChangeOfInstrumentKeepsTheSlotMixBindingsSoTheirAutomationStillMovesTheMix)
{
    GlimmerodeAudioProcessor processor;
    const int mixParam = processor.mapFxSlotMix (2, "Reverb");
    ASSERT_EQ (mixParam, 15) << "the first parameter the defaults leave free";
    processor.setParameterMapping (20, 4, "Drive", 1);   // an effect parameter is cleared by the reset
    automate (processor, mixParam, 0.25f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.25f);

    processor.rebindForNewInstrument();   // what the editor does when the instrument changes

    const auto* param = processor.getMappableParameter (mixParam);
    EXPECT_EQ (param->getTargetParameterIndex(), MappableParameter::kTargetEffectMix);
    EXPECT_EQ (param->getTargetSource(), 2);
    EXPECT_EQ (processor.getParameters()[mixParam]->getName (64), juce::String ("Reverb Mix"));
    EXPECT_EQ (processor.getMappableParameter (20)->getTargetParameterIndex(), MappableParameter::kTargetUnbound);
    EXPECT_EQ (processor.getParameters()[20]->getName (64), juce::String ("Param 21"));

    automate (processor, mixParam, 0.6f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (2).mix.load(), 0.6f) << "the mix lane still moves the slot's mix";
    // If the old binding were missed, the slot would get a second parameter and the host's
    // existing lane would lose its place.
    EXPECT_EQ (processor.mapFxSlotMix (2, "Reverb"), mixParam) << "the binding is found again, not made twice";
}

//==================================================================================================
// What a bound parameter shows: the value that gives its target what the target holds now.
namespace
{
    // The value maps of the built-in synthesizer's bindings, read backwards (v = 0..1).
    double valueShowingSynth (const BuiltInSynth& synth, int id)
    {
        switch (id)
        {
            case 0:  return std::log (synth.getFilterCutoff() / 20.0) / std::log (1000.0);   // 20 x 1000^v Hz
            case 1:  return synth.getFilterResonance();
            case 2:  return std::sqrt (synth.getAttack() / 32.0);                            // 32 v^2 s
            case 3:  return std::sqrt (synth.getDecay() / 32.0);
            case 4:  return synth.getSustain();
            case 5:  return std::sqrt (synth.getRelease() / 32.0);
            case 6:  return synth.getDetune() / 100.0;                                       // 100 v cents
            case 7:  return (synth.getLevelDb() + 60.0) / 66.0;                              // 66 v - 60 dB
            case 8: case 9: case 10: case 11: return synth.getMacro (id - 8);
            case 12: return std::sqrt (synth.getGlide() / 2.0);                              // 2 v^2 s
            case 18: return synth.getVelocityAmount();
            case 19: return synth.getVelocityToCutoff() / 3.0;                               // 3 v
            default: return -1.0;
        }
    }

    // What a host hears from the instance: value changes per parameter and changes of the
    // parameter information, as a plug-in wrapper listens for them.
    struct HostEar : juce::AudioProcessorListener
    {
        explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostEar() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            values[index].push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            infoChanges += details.parameterInfoChanged ? 1 : 0;
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++gestures[index]; }

        void clear() { values.clear(); gestures.clear(); infoChanges = latencyChanges = 0; }
        // The undo guard's nudge stays inside a restore: it is how a restore the program makes
        // registers in the host, and a VST3 wrapper keeps it from a host that is restoring.
        bool heardNothingButTheUndoGuard() const
        {
            // Looks into each list instead of asking whether the map is empty, because reading
            // values[index] in a test already creates an empty entry. Indices from
            // kNumMappableParameters on are passed over, which is where the guard's own parameter
            // lies.
            for (const auto& [index, heard] : values)
                if (index < GlimmerodeAudioProcessor::kNumMappableParameters && ! heard.empty())
                    return false;
            for (const auto& [index, count] : gestures)
                if (index < GlimmerodeAudioProcessor::kNumMappableParameters && count > 0)
                    return false;
            return infoChanges == 0 && latencyChanges == 0;
        }

        juce::AudioProcessor& processor;
        std::map<int, std::vector<float>> values;
        std::map<int, int> gestures;
        int infoChanges = 0;
        int latencyChanges = 0;
    };

    // Lets the processor's message-thread work run (its regular look at the targets included).
    void letTheMessageThreadRun()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (350);
    }

    float hostValue (GlimmerodeAudioProcessor& processor, int index)
    {
        return processor.getParameters()[index]->getValue();
    }

    // Tolerance for most comparisons: a shown value is rounded to the parameter's step, so it may
    // differ from the exact one by a part of a step.
    constexpr float kOneStep = MappableParameter::kStepSize;

    struct SynthValueCase
    {
        const char* what;
        int parameter;
        std::function<void (BuiltInSynth&)> moveKnob;   // as the synth page sets it
        double expected;                                // from the value map, by hand
    };
}

// No message loop runs here, so the values have to be right as soon as the processor is built.
TEST_F (ParameterMapping, AFreshInstanceShowsTheBuiltInSynthesizersValuesOnItsBoundParameters)
{
    GlimmerodeAudioProcessor processor;
    const auto& synth = processor.getBuiltInSynth();

    // The fresh synthesizer: cutoff 20 kHz, attack 5 ms, decay 100 ms, sustain 0.7, release 50 ms,
    // detune 25 cents, level -8 dB, velocity range 1.
    const double expected[] = { 1.0, 0.0, std::sqrt (0.005 / 32.0), std::sqrt (0.1 / 32.0), 0.7, std::sqrt (0.05 / 32.0), 0.25,
                                52.0 / 66.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0 };
    for (int i = 0; i < 15; ++i)
    {
        const int id = processor.getMappableParameter (i)->getTargetParameterIndex();
        // Checked twice: against the live synthesizer through the inverse map, and against the
        // table. A mistake shared by the helper and the synthesizer's defaults would slip past the
        // first check alone.
        EXPECT_NEAR (hostValue (processor, i), valueShowingSynth (synth, id), kOneStep) << processor.getParameters()[i]->getName (64);
        EXPECT_NEAR (hostValue (processor, i), expected[i], kOneStep) << processor.getParameters()[i]->getName (64);
    }
    EXPECT_FLOAT_EQ (hostValue (processor, 15), 0.0f) << "an unbound parameter keeps its default";
    // -8 dB and 0.7 do not come back exactly from rounded parameter values, so exact equality
    // shows that the synthesizer was not written to.
    EXPECT_FLOAT_EQ (synth.getLevelDb(), -8.0f) << "showing the values drove nothing back";
    EXPECT_DOUBLE_EQ (synth.getSustain(), 0.7);
}

TEST_F (ParameterMapping, AKnobOfTheSynthPageReachesTheHostWithoutTheSynthesizerBeingDrivenBack)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    letTheMessageThreadRun();   // the first look tells the host every bound value
    HostEar host (processor);

    // Each expected value is the inverse map of the knob's setting: 2 s of attack gives the root
    // of 2/32, which is 0.25, and a velocity amount of 1.5 out of 3 gives 0.5.
    const SynthValueCase cases[] = {
        { "cutoff 1 kHz", 0, [] (BuiltInSynth& s) { s.setFilterCutoff (1000.0); }, std::log (50.0) / std::log (1000.0) },
        { "attack 2 s", 2, [] (BuiltInSynth& s) { s.setAttack (2.0); }, 0.25 },
        { "sustain 0.3", 4, [] (BuiltInSynth& s) { s.setSustain (0.3); }, 0.3 },
        { "level -27 dB", 7, [] (BuiltInSynth& s) { s.setLevelDb (-27.0f); }, 0.5 },
        { "macro 2 at 0.4", 9, [] (BuiltInSynth& s) { s.setMacro (1, 0.4); }, 0.4 },
        { "velocity to cutoff 1.5", 14, [] (BuiltInSynth& s) { s.setVelocityToCutoff (1.5); }, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.clear();
        c.moveKnob (synth);
        // Read after the knob has moved and before the look, so it holds the knob's exact setting.
        // If the look wrote its rounded value back, the comparison at the end of the loop would
        // differ.
        const double before = valueShowingSynth (synth, processor.getMappableParameter (c.parameter)->getTargetParameterIndex());
        letTheMessageThreadRun();

        EXPECT_NEAR (hostValue (processor, c.parameter), c.expected, kOneStep);
        ASSERT_EQ (host.values[c.parameter].size(), 1u) << "the host is told once";
        EXPECT_NEAR (host.values[c.parameter].front(), c.expected, kOneStep);
        EXPECT_EQ (host.gestures[c.parameter], 1) << "as a touch of the control";
        // The map was cleared at the start of the case and only this parameter's entry has been
        // read since, so a second entry means that another parameter spoke.
        EXPECT_EQ (host.values.size(), 1u) << "no other parameter moved";
        EXPECT_DOUBLE_EQ (valueShowingSynth (synth, processor.getMappableParameter (c.parameter)->getTargetParameterIndex()), before)
            << "the synthesizer keeps the knob's own value, not the parameter's rounded one";
    }
    EXPECT_DOUBLE_EQ (synth.getFilterCutoff(), 1000.0);

    host.clear();
    letTheMessageThreadRun();
    EXPECT_TRUE (host.values.empty()) << "nothing moved: the host hears nothing";

    // Host automation is not echoed back.
    processor.getParameters()[4]->setValueNotifyingHost (0.8f);
    // setValueNotifyingHost is itself heard by the listener. Clearing here leaves only what a
    // later look would add.
    host.clear();
    letTheMessageThreadRun();
    EXPECT_TRUE (host.values.empty());
    EXPECT_NEAR (synth.getSustain(), 0.8, 1.0e-6);
}

// Binding copies the target's value to the parameter at once, without a run of the message loop,
// and never the other way round. Otherwise learning a knob would make the sound jump.
TEST_F (ParameterMapping, ABindingShowsTheValueOfItsNewTargetAndAnUnbindingKeepsTheValue)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    synth.setSustain (0.35);
    synth.setFilterEnvAmount (2.0);
    letTheMessageThreadRun();
    HostEar host (processor);

    processor.setParameterMapping (20, paramSustain, "Sus", MappableParameter::kSourceInstrument);
    EXPECT_NEAR (hostValue (processor, 20), 0.35f, kOneStep);
    ASSERT_FALSE (host.values[20].empty());
    EXPECT_NEAR (host.values[20].back(), 0.35f, kOneStep) << "the host hears the target's value with the binding";

    processor.setParameterMapping (21, paramFilterEnvAmount, "Env", MappableParameter::kSourceInstrument);
    // The envelope amount runs from -4 to 4, so 2 lies at (2/4 + 1) / 2 = 0.75.
    EXPECT_NEAR (hostValue (processor, 21), 0.75f, kOneStep);   // (2 v - 1) x 4 = 2
    EXPECT_DOUBLE_EQ (synth.getSustain(), 0.35);
    EXPECT_DOUBLE_EQ (synth.getFilterEnvAmount(), 2.0);

    processor.clearParameterMapping (20);
    EXPECT_NEAR (hostValue (processor, 20), 0.35f, kOneStep) << "unbinding changes no value";

    // A slot-mix binding does not take its value from the slot's mix.
    processor.getFxChain().getSlot (1).mix.store (0.4f);
    const int mixParam = processor.mapFxSlotMix (1, "Echo");
    // The new parameter stays at 0 although the mix is 0.4, and the host learns the mix only by
    // driving it.
    EXPECT_FLOAT_EQ (hostValue (processor, mixParam), 0.0f);
}

TEST_F (ParameterMapping, AnEffectsOwnEditorMovingABoundParameterReachesTheHost)
{
    GlimmerodeAudioProcessor processor;
    auto& slot = processor.getFxChain().getSlot (0);
    // Put straight into the slot, without a loader, so that the test has a plug-in with a single
    // known parameter.
    slot.plugin = std::make_unique<FakeEffectPlugin> (0);
    // The effect's one parameter, as a hosted plug-in shows it.
    struct Drive : juce::HostedAudioProcessorParameter
    {
        float value = 0.2f;
        float getValue() const override { return value; }
        void setValue (float v) override { value = v; }
        float getDefaultValue() const override { return 0.2f; }
        juce::String getName (int) const override { return "Drive"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String getParameterID() const override { return "drive"; }
    };
    auto drive = std::make_unique<Drive>();
    // The plug-in takes over ownership on the next line. This plain pointer stays good as long as
    // the plug-in sits in the slot.
    auto* own = drive.get();
    slot.plugin->addHostedParameter (std::move (drive));

    processor.setParameterMapping (30, 0, "Drive", 0);
    EXPECT_NEAR (hostValue (processor, 30), 0.2f, kOneStep);

    HostEar host (processor);
    // Notifies only the effect's own listeners. The bound parameter follows when the message
    // thread next runs.
    own->setValueNotifyingHost (0.65f);   // the effect's own knob
    letTheMessageThreadRun();
    EXPECT_NEAR (hostValue (processor, 30), 0.65f, kOneStep);
    ASSERT_FALSE (host.values[30].empty());
    EXPECT_NEAR (host.values[30].back(), 0.65f, kOneStep);
}

// During a restore the instance is half old and half new, so nothing is announced until it is
// over. Afterwards the synthesizer's restored values win over the parameter values in the
// document.
TEST_F (ParameterMapping, ARestoreTellsTheHostNothingUntilItHasReturnedThenShowsTheRestoredTargets)
{
    GlimmerodeAudioProcessor source;
    auto& sourceSynth = source.getBuiltInSynth();
    sourceSynth.setFilterCutoff (1000.0);
    sourceSynth.setSustain (0.3);
    source.setParameterMapping (20, paramRelease, "Rel", MappableParameter::kSourceInstrument);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    // The document's parameter values say 0 where the synthesizer says otherwise (an older document).
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (document, nullptr);
    // Sets the stored value of each saved binding to 0. If the restore drove the targets with
    // them, the cutoff would fall to 20 Hz instead of staying at 1000.
    if (auto* mappings = document->getChildByName ("ParamMappings"))
        for (auto* slot : mappings->getChildIterator())
            slot->setAttribute ("value", 0.0);
    juce::MemoryBlock zeroed;
    juce::AudioProcessor::copyXmlToBinary (*document, zeroed);

    GlimmerodeAudioProcessor processor;
    // Lets the new instance's own first announcements pass before the listener is attached.
    letTheMessageThreadRun();
    HostEar host (processor);
    processor.setStateInformation (zeroed.getData(), (int) zeroed.getSize());
    EXPECT_TRUE (host.heardNothingButTheUndoGuard()) << host.values.size() << " parameters and " << host.infoChanges
                                      << " information changes were announced inside the restore";
    // The name is already right when the restore returns; only the notice to the host is put off.
    EXPECT_EQ (processor.getParameters()[20]->getName (64), "Rel");

    letTheMessageThreadRun();
    EXPECT_GE (host.infoChanges, 1) << "the new names reach the host afterwards";
    const auto& synth = processor.getBuiltInSynth();
    EXPECT_DOUBLE_EQ (synth.getFilterCutoff(), 1000.0) << "the restored synthesizer is not driven by the parameters";
    // Two defaults changed in the source, the untouched level, and the added binding to the
    // release.
    for (const int index : { 0, 4, 7, 20 })
    {
        const int id = processor.getMappableParameter (index)->getTargetParameterIndex();
        EXPECT_NEAR (hostValue (processor, index), valueShowingSynth (synth, id), kOneStep) << index;
        ASSERT_FALSE (host.values[index].empty()) << index;
        EXPECT_NEAR (host.values[index].back(), valueShowingSynth (synth, id), kOneStep) << index;
    }
    EXPECT_NEAR (hostValue (processor, 0), std::log (50.0) / std::log (1000.0), kOneStep);
    EXPECT_NEAR (hostValue (processor, 4), 0.3, kOneStep);
}

//==================================================================================================
// One action after another, as a host and a musician meet them while the look at the targets runs.
namespace
{
    // A value set on a thread of its own, as a host's automation thread sets it.
    void automateFromHostThread (GlimmerodeAudioProcessor& processor, int index, float value)
    {
        std::thread automation ([&processor, index, value]
        {
            static_cast<juce::AudioProcessorParameter&> (*processor.getMappableParameter (index)).setValue (value);
        });
        automation.join();
    }

    // The value a host value lands on: the parameters move in steps of 0.0001.
    float onAStep (float value) { return std::round (value / kOneStep) * kOneStep; }

    // Saves the processor's present state, lets the caller edit its XML and packs it again.
    // Bindings added by an edit therefore come on top of those the processor has at this moment. A
    // fatal ASSERT cannot be used in a function that returns a value, hence the EXPECT followed by
    // an empty block.
    juce::MemoryBlock stateWith (GlimmerodeAudioProcessor& processor, const std::function<void (juce::XmlElement&)>& change)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        EXPECT_NE (document, nullptr);
        if (document == nullptr)
            return {};
        change (*document);
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*document, changed);
        return changed;
    }

    void restore (GlimmerodeAudioProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    // The inverse of the cutoff map: 5000 Hz gives ln 250 / ln 1000, about 0.8.
    double cutoffShown (double hz) { return std::log (hz / 20.0) / std::log (1000.0); }
}

// A look that read the cutoff and worked its way back could land a step beside the host's value
// and report it, which would pull at the automation. The values cover both ends, one between the
// steps and a return to the first.
TEST_F (ParameterMapping, HostAutomationOfCutoffHoldsEachValueWhileTheTargetsAreLookedAt)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    letTheMessageThreadRun();
    HostEar host (processor);

    for (const float value : { 0.2f, 0.5663f, 0.9f, 0.0f, 1.0f, 0.33333f, 0.2f })
    {
        SCOPED_TRACE (value);
        automateFromHostThread (processor, 0, value);
        letTheMessageThreadRun();   // several looks at the targets

        const float held = onAStep (value);
        EXPECT_NEAR (hostValue (processor, 0), held, 1.0e-6f) << "the host's value stands";
        // The target is driven by the stepped value, not the raw one, and the tolerance scales
        // with the cutoff because the map is exponential.
        EXPECT_NEAR (synth.getFilterCutoff(), 20.0 * std::pow (1000.0, (double) held), 1.0e-6 * synth.getFilterCutoff());
        EXPECT_TRUE (host.values[0].empty()) << "the host is not told its own value back";
        EXPECT_EQ (host.gestures[0], 0) << "nor as a touch of the control";
    }
    EXPECT_TRUE (host.heardNothingButTheUndoGuard());
}

TEST_F (ParameterMapping, ATargetBetweenTheParameterStepsComesBackTheSameThroughItsShownValue)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    // Settings that fall between two parameter steps. Near 1234.5 Hz one step is worth about 0.85
    // Hz, so a value rounded to a step would miss the tolerance of about 0.012 Hz used below.
    synth.setFilterCutoff (1234.5);
    synth.setAttack (0.0123);
    synth.setLevelDb (-13.37f);
    synth.setGlide (0.777);
    synth.setVelocityToCutoff (1.111);
    letTheMessageThreadRun();

    const struct
    {
        int parameter;
        std::function<double()> target;
    } cases[] = {
        { 0, [&synth] { return synth.getFilterCutoff(); } },
        { 2, [&synth] { return synth.getAttack(); } },
        { 7, [&synth] { return (double) synth.getLevelDb(); } },
        { 12, [&synth] { return synth.getGlide(); } },
        { 14, [&synth] { return synth.getVelocityToCutoff(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        const double before = c.target();
        // Gives the exact value for the target, before any rounding to a step. This is why
        // applying it brings back the same target, while the parameter itself only comes within a
        // step.
        const auto shown = processor.boundTargetValue (c.parameter);
        ASSERT_TRUE (shown.has_value());
        EXPECT_NEAR (hostValue (processor, c.parameter), *shown, kOneStep);

        processor.applyMappedParameter (c.parameter, *shown);
        EXPECT_NEAR (c.target(), before, 1.0e-5 * std::max (1.0, std::abs (before))) << "the same target again";

        // Looking again changes nothing: no drift, nothing told.
        HostEar host (processor);
        letTheMessageThreadRun();
        EXPECT_NEAR (c.target(), before, 1.0e-5 * std::max (1.0, std::abs (before)));
        EXPECT_TRUE (host.values[c.parameter].empty());
    }
}

// Two parameters may share one target. The one the host moves is not told its own value, while the
// other follows on the next look and is told once.
TEST_F (ParameterMapping, LearningTheSameTargetTwiceAndUnbindingThenBindingAgainShowTheTargetsValue)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    synth.setSustain (0.35);
    letTheMessageThreadRun();
    HostEar host (processor);

    // The learn binds the selected parameter; a second learn of the same knob binds it again.
    processor.setParameterMapping (20, paramSustain, "Sus", MappableParameter::kSourceInstrument);
    processor.setParameterMapping (20, paramSustain, "Sus", MappableParameter::kSourceInstrument);
    EXPECT_NEAR (hostValue (processor, 20), 0.35f, kOneStep);
    EXPECT_DOUBLE_EQ (synth.getSustain(), 0.35) << "binding drives nothing";

    // With another parameter selected the same knob is bound a second time: both show it, and the
    // host moving one shows on the other.
    processor.setParameterMapping (21, paramSustain, "Sus 2", MappableParameter::kSourceInstrument);
    EXPECT_NEAR (hostValue (processor, 21), 0.35f, kOneStep);
    letTheMessageThreadRun();
    // Drops what the two bindings announced, so that the count of 1 below belongs to the
    // automation alone.
    host.clear();
    automateFromHostThread (processor, 20, 0.8f);
    letTheMessageThreadRun();
    EXPECT_NEAR (synth.getSustain(), 0.8, 1.0e-6);
    EXPECT_NEAR (hostValue (processor, 20), 0.8f, 1.0e-6f);
    EXPECT_NEAR (hostValue (processor, 21), 0.8f, kOneStep);
    EXPECT_TRUE (host.values[20].empty());
    ASSERT_EQ (host.values[21].size(), 1u);
    EXPECT_NEAR (host.values[21].front(), 0.8f, kOneStep);

    // Unbound, the parameter no longer follows its old target; bound again, it shows it at once.
    processor.clearParameterMapping (21);
    host.clear();
    // Moved while parameter 21 is unbound. It has to go on showing 0.8, and only the new binding
    // brings it to 0.6.
    synth.setSustain (0.6);
    letTheMessageThreadRun();
    EXPECT_NEAR (hostValue (processor, 21), 0.8f, kOneStep);
    EXPECT_TRUE (host.values[21].empty());
    processor.setParameterMapping (21, paramSustain, "Sus 2", MappableParameter::kSourceInstrument);
    EXPECT_NEAR (hostValue (processor, 21), 0.6f, kOneStep);
    ASSERT_FALSE (host.values[21].empty());
    EXPECT_NEAR (host.values[21].back(), 0.6f, kOneStep);
    // The binding has already told the host, so the next look must find nothing left to say.
    host.clear();
    letTheMessageThreadRun();
    EXPECT_TRUE (host.values[21].empty()) << "told once";
    EXPECT_DOUBLE_EQ (synth.getSustain(), 0.6);
}

TEST_F (ParameterMapping, HostAutomationRightAfterARestoreIsWhatTheHostHearsOnceTheRestoreHasReturned)
{
    GlimmerodeAudioProcessor processor;
    letTheMessageThreadRun();
    // The edited state differs from the running one in the cutoff only, so the restore leaves a
    // deferred notice for parameter 0.
    const auto preset = stateWith (processor, [] (juce::XmlElement& d) { d.setAttribute ("bisFiltCut", 1000.0); });

    HostEar host (processor);
    restore (processor, preset);
    // 0.8 means about 5 kHz, far from the restored 1000 Hz. The deferred notice has to read the
    // value when it runs; one stored during the restore would announce about 0.57 over the host's
    // automation.
    automateFromHostThread (processor, 0, 0.8f);   // before the deferred notices have run
    letTheMessageThreadRun();

    auto& synth = processor.getBuiltInSynth();
    EXPECT_NEAR (synth.getFilterCutoff(), 20.0 * std::pow (1000.0, 0.8), 1.0e-6 * synth.getFilterCutoff()) << "the automation is not undone";
    EXPECT_NEAR (hostValue (processor, 0), 0.8f, 1.0e-6f);
    for (const float heard : host.values[0])
        EXPECT_NEAR (heard, 0.8f, kOneStep) << "the restored cutoff is not announced over the automation";
}

// The notices of both restores are still waiting when the loop runs. They have to merge: the
// values come from the last restore, but a parameter bound only by the first must not be
// forgotten.
TEST_F (ParameterMapping, TwoRestoresInARowAnnounceTheLastValuesAndLoseNoParameter)
{
    GlimmerodeAudioProcessor processor;
    letTheMessageThreadRun();
    const auto first = stateWith (processor, [] (juce::XmlElement& d)
    {
        d.setAttribute ("bisFiltCut", 1000.0);
        d.setAttribute ("bisRel", 0.5);
        auto* mappings = d.getChildByName ("ParamMappings");
        auto* slot = mappings->createNewChildElement ("Slot");
        slot->setAttribute ("index", 20);
        slot->setAttribute ("hostedParam", paramRelease);
        slot->setAttribute ("name", "Rel");
        slot->setAttribute ("value", 0.0);
    });
    // Taken before either restore, so this state is built on the original instance and not on the
    // first one.
    const auto second = stateWith (processor, [] (juce::XmlElement& d)
    {
        d.setAttribute ("bisFiltCut", 5000.0);
        d.setAttribute ("bisRel", 2.0);
        d.deleteAllChildElementsWithTagName ("ParamMappings");   // keeps the bindings as they are
    });

    HostEar host (processor);
    restore (processor, first);
    restore (processor, second);
    EXPECT_TRUE (host.heardNothingButTheUndoGuard());
    letTheMessageThreadRun();

    EXPECT_GE (host.infoChanges, 1);
    EXPECT_EQ (processor.getParameters()[20]->getName (64), "Rel");
    ASSERT_FALSE (host.values[0].empty());
    for (const float heard : host.values[0])
        EXPECT_NEAR (heard, cutoffShown (5000.0), kOneStep) << "only the last restore's cutoff";
    ASSERT_FALSE (host.values[20].empty()) << "the first restore's binding is announced too";
    // The release of 2 s comes from the second state and the binding from the first: the root of
    // 2/32 is 0.25. The first state's 0.5 s would show as 0.125.
    EXPECT_NEAR (host.values[20].back(), std::sqrt (2.0 / 32.0), kOneStep);
    EXPECT_NEAR (hostValue (processor, 20), std::sqrt (2.0 / 32.0), kOneStep);
    EXPECT_DOUBLE_EQ (processor.getBuiltInSynth().getRelease(), 2.0);
}

// The saved mix and the saved parameter value differ on purpose, 0.3 and 0.7. Each has to come
// back as it was, since a restore does not let a parameter drive its target.
TEST_F (ParameterMapping, ARestoredSlotMixBindingKeepsItsValueAndDrivesNotTheRestoredMix)
{
    GlimmerodeAudioProcessor processor;
    letTheMessageThreadRun();
    const auto state = stateWith (processor, [] (juce::XmlElement& d)
    {
        auto* chain = d.getChildByName ("FxChain");
        auto* fx = chain->createNewChildElement ("Slot");
        fx->setAttribute ("index", 1);
        // The slot keeps its mix although no plug-in is loaded, which lets the test do without a
        // real one.
        fx->setAttribute ("file", "/nowhere/Echo.vst3");   // not installed here: the slot keeps its settings
        fx->setAttribute ("name", "Echo");
        fx->setAttribute ("mix", 0.3);
        auto* mappings = d.getChildByName ("ParamMappings");
        auto* slot = mappings->createNewChildElement ("Slot");
        slot->setAttribute ("index", 15);
        slot->setAttribute ("hostedParam", MappableParameter::kTargetEffectMix);
        slot->setAttribute ("fxSlot", 1);
        slot->setAttribute ("name", "Echo Mix");
        slot->setAttribute ("value", 0.7);
    });

    HostEar host (processor);
    restore (processor, state);
    letTheMessageThreadRun();

    const auto binding = processor.getMappableParameter (15)->getBinding();
    EXPECT_EQ (binding.targetParameterIndex, MappableParameter::kTargetEffectMix);
    EXPECT_EQ (binding.targetSource, 1);
    EXPECT_EQ (processor.getParameters()[15]->getName (64), "Echo Mix");
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.3f) << "the restored value drives no mix";
    EXPECT_NEAR (hostValue (processor, 15), 0.7f, kOneStep);
    ASSERT_FALSE (host.values[15].empty());
    EXPECT_NEAR (host.values[15].back(), 0.7f, kOneStep);

    // The binding still works after the restore: a value that comes from the host does move the
    // mix.
    automateFromHostThread (processor, 15, 0.45f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.45f) << "the host's automation does";
}

TEST_F (ParameterMapping, AutomatingTheMixOfSlotOneThenTwoThenOneAgainKeepsOneParameterPerSlot)
{
    GlimmerodeAudioProcessor processor;
    HostEar host (processor);
    const int first = processor.mapFxSlotMix (0, "Reverb");
    const int second = processor.mapFxSlotMix (1, "Delay");
    // Forgets the notices of the first two calls, so the checks below show that finding an
    // existing binding again announces nothing.
    host.clear();
    const int again = processor.mapFxSlotMix (0, "Reverb");

    EXPECT_EQ (first, 15);
    EXPECT_EQ (second, 16) << "slot 2 takes a free parameter, not slot 1's";
    EXPECT_EQ (again, first);
    EXPECT_EQ (processor.getParameters()[first]->getName (64), "Reverb Mix");
    EXPECT_EQ (processor.getParameters()[second]->getName (64), "Delay Mix");
    EXPECT_EQ (processor.getMappableParameter (first)->getBinding().targetSource, 0);
    EXPECT_EQ (processor.getMappableParameter (second)->getBinding().targetSource, 1);
    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (host.infoChanges, 0);

    // Two different values, one for each slot, would show crossed bindings.
    automate (processor, first, 0.2f);
    automate (processor, second, 0.9f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (0).mix.load(), 0.2f);
    EXPECT_FLOAT_EQ (processor.getFxChain().getSlot (1).mix.load(), 0.9f);
}

TEST_F (ParameterMapping, WithNoParameterFreeAnotherSlotsMixParameterIsTakenElseNothing)
{
    GlimmerodeAudioProcessor processor;
    // Fills all indices the defaults leave free, 15 to 127, so no unbound parameter remains.
    for (int i = 15; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        processor.setParameterMapping (i, i, "Knob", MappableParameter::kSourceInstrument);
    EXPECT_EQ (processor.mapFxSlotMix (2, "Chorus"), -1) << "every parameter drives an instrument or effect parameter";

    // Once a parameter holds another slot's mix it can be taken over, whereas those bound to
    // instrument or effect parameters are left alone. This is the last resort, after the slot's
    // own binding and a free parameter.
    processor.setParameterMapping (127, MappableParameter::kTargetEffectMix, "Reverb Mix", 0);
    EXPECT_EQ (processor.mapFxSlotMix (2, "Chorus"), 127);
    EXPECT_EQ (processor.getParameters()[127]->getName (64), "Chorus Mix");
}

// The look must not mistake this difference for the echo of the host's own value. The last writer
// wins, so the knob's 0.3 stands and is told to the host.
TEST_F (ParameterMapping, ASynthKnobMovedRightAfterTheHostsAutomationStillReachesTheHost)
{
    GlimmerodeAudioProcessor processor;
    auto& synth = processor.getBuiltInSynth();
    letTheMessageThreadRun();
    HostEar host (processor);

    automateFromHostThread (processor, 4, 0.8f);   // the host's last automation value
    synth.setSustain (0.3);                        // then the synth page's knob, before the next look
    letTheMessageThreadRun();

    EXPECT_DOUBLE_EQ (synth.getSustain(), 0.3);
    EXPECT_NEAR (hostValue (processor, 4), 0.3f, kOneStep);
    ASSERT_FALSE (host.values[4].empty());
    EXPECT_NEAR (host.values[4].back(), 0.3f, kOneStep);
}

TEST_F (ParameterMapping, ALookAtTheTargetsThatComesWhileARestoreRunsTellsTheHostNothing)
{
    GlimmerodeAudioProcessor processor;
    letTheMessageThreadRun();
    // Saved while the sustain is still 0.7. The missing effect file is what makes the restore call
    // onPluginMissing part of the way through.
    const auto state = stateWith (processor, [] (juce::XmlElement& d)
    {
        auto* fx = d.getChildByName ("FxChain")->createNewChildElement ("Slot");
        fx->setAttribute ("index", 0);
        fx->setAttribute ("file", "/nowhere/Echo.vst3");
        fx->setAttribute ("name", "Echo");
    });

    // A host that restores on a thread of its own meets the regular look at the targets at any
    // point of the restore; here it comes while the effects are being restored.
    int looks = 0;
    // Runs a look by hand from inside the restore. The counter proves that it took place, for
    // otherwise the silence checked below would mean nothing.
    processor.getFxChain().onPluginMissing = [&processor, &looks] (int, const juce::String&)
    {
        processor.reportBoundTargetValues();
        ++looks;
    };
    // Gives the look something to report. Without a moved target it would be silent anyway and the
    // test would prove nothing.
    processor.getBuiltInSynth().setSustain (0.2);   // a knob moved since the last look
    HostEar host (processor);
    restore (processor, state);
    // The callback holds references to locals of this test, so it is taken off before anything
    // else can call it.
    processor.getFxChain().onPluginMissing = nullptr;

    ASSERT_EQ (looks, 1);
    EXPECT_TRUE (host.heardNothingButTheUndoGuard()) << "the host was told of a half-restored instance";
    letTheMessageThreadRun();
    EXPECT_DOUBLE_EQ (processor.getBuiltInSynth().getSustain(), 0.7) << "the restored sustain";
    ASSERT_FALSE (host.values[4].empty());
    // What the host hears last is the restored 0.7, not the knob's 0.2 from before the restore.
    EXPECT_NEAR (host.values[4].back(), 0.7f, kOneStep);
}

TEST_F (ParameterMapping, WhenALaneOfTheSketchStopsTheHostIsShownWhereTheLaneLeftItsTarget)
{
    GlimmerodeAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    auto& synth = processor.getBuiltInSynth();
    letTheMessageThreadRun();

    CCLane lane;
    // Lane numbers from -1000 downwards stand for parameters: -1000 - index, so index 4 gives
    // -1004.
    lane.cc = -1000 - 4;   // the lane of parameter 5, bound to the sustain
    lane.points = { PitchPoint { 0.0, 0.2 } };
    lane.defaultValue = 0.2;
    std::vector<CCLane> lanes { lane };
    processor.getNoteSequence().setCCLanes (lanes);

    // Calls the audio callback directly on this thread, so a block has finished before the next
    // check reads its result. The MIDI buffer is emptied each time, because the processor writes
    // to it.
    const auto renderBlocks = [&processor] (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            midi.clear();
            processor.processBlock (buffer, midi);
        }
    };

    HostEar host (processor);
    // The position is set before the transport runs, so the first block already meets the lane's
    // point at 0.0.
    processor.internalPosition = 0.0;
    processor.internalPlaying = true;
    renderBlocks (2);
    ASSERT_NEAR (synth.getSustain(), 0.2, 1.0e-6);
    letTheMessageThreadRun();
    EXPECT_TRUE (host.values[4].empty()) << "the sketch's own automation is not told while it plays";

    processor.internalPlaying = false;
    processor.stopRequested = true;
    // One more block lets the processor see the stop and release its hold on the lane's
    // parameters. Until then the look would go on leaving the sustain out.
    renderBlocks (1);
    ASSERT_EQ (processor.laneDrivenParameters[0].load(), 0u);
    letTheMessageThreadRun();

    EXPECT_NEAR (hostValue (processor, 4), 0.2f, kOneStep) << "the host's next touch starts from the sustain the synthesizer holds";
    // Told once, after the stop. Without it the host would still show 0.7, and its next touch
    // would make the sustain jump.
    ASSERT_EQ (host.values[4].size(), 1u);
    EXPECT_NEAR (host.values[4].front(), 0.2f, kOneStep);
    processor.releaseResources();
}
