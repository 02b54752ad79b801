// Learning a binding in the mapping strip over the effect slots with the test effects the build
// makes: a knob touched on an effect binds as "FXn: <name>", the countdown and its timeout, and
// the refusal without any plug-in.
#include "EditorTestSupport.h"
#include "fx/MappableParameter.h"

#include "hosting/HostingTestSupport.h"

using namespace editortest;

namespace
{
constexpr int kGainParameter = 0;
constexpr int kTouchParameter = 1;   // the gain effect reports a hand on its Gain knob when this moves

// Calls the timer callback directly, so a test counts ticks and does not depend on real time.
void tickStrip (ParamMappingStrip& strip, int times)
{
    for (int i = 0; i < times; ++i)
        strip.timerCallback();
}
} // namespace

class ParamMappingLearn : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The strip needs its processor before it can list that processor's parameter names.
        strip.setProcessor (processor.get());
        strip.refreshParameterNames();
    }

    void loadEffect (int slot, TestVariantIndex variant)
    {
        bool done = false;
        // The load answers through a callback, so the message loop has to run until done is set.
        // The flag is a local captured by reference, hence the wait before returning.
        processor->getFxChain().loadSlotFromFile (slot, juce::File (HostingTestSupport::pluginPath (variant)),
                                                  processor->getSynthHost().getFormatManager(), [&done] (bool, juce::String) { done = true; });
        ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return done; }));
        ASSERT_NE (processor->getFxChain().getSlot (slot).plugin, nullptr);
    }

    /** A click on Learn; the test then drives the strip's ticks by hand. */
    void clickLearn()
    {
        const auto before = strip.learnButton.getButtonText();
        strip.learnButton.triggerClick();
        // triggerClick only posts the click, so messages are dispatched until the button's text
        // changes. The strip's own timer is then stopped, or it would add ticks the test did not
        // count.
        for (int i = 0; i < 1000 && strip.learnButton.getButtonText() == before; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        strip.stopTimer();
    }

    // The slot must already hold a plug-in; call loadEffect first.
    juce::AudioProcessorParameter& effectParameter (int slot, int index)
    {
        return *processor->getFxChain().getSlot (slot).plugin->getParameters()[index];
    }

    ParamMappingStrip strip;
};

TEST_F (ParamMappingLearn, aTouchedKnobOfTheEffectInSlotTwoBindsTheSelectedParameterAsFx3)
{
    loadEffect (2, kGainEffectVariant);
    // Selector ids start at 1 because a combo box uses 0 for no selection, so id 6 is mappable
    // parameter 5.
    strip.parameterSelector.setSelectedId (6, juce::dontSendNotification);

    clickLearn();
    ASSERT_TRUE (strip.isLearning());
    strip.timerCallback();
    EXPECT_EQ (strip.learnButton.getButtonText(), "Move a knob  12s");

    // Moving this parameter makes the effect report a touch on Gain. The binding therefore names
    // parameter 0, not the one set here, and it needs no warm-up polls.
    effectParameter (2, kTouchParameter).setValue (1.0f);
    strip.timerCallback();
    EXPECT_FALSE (strip.isLearning());

    auto* bound = processor->getMappableParameter (5);
    EXPECT_EQ (bound->getBinding().targetParameterIndex, kGainParameter);
    EXPECT_EQ (bound->getBinding().targetSource, 2);
    // Slots count from 0 in the binding and from 1 in the name: source 2 reads as FX3.
    EXPECT_EQ (bound->getName (128), "FX3: Gain");
    EXPECT_EQ (strip.learnButton.getButtonText(), "Bound: FX3: Gain");
    EXPECT_FALSE (strip.learnButton.getToggleState());
    EXPECT_EQ (strip.parameterSelector.getSelectedId(), 6);
    EXPECT_FALSE (processor->getFxChain().isLearning());

    tickStrip (strip, ParamMappingStrip::kBoundHoldTicks);
    EXPECT_EQ (strip.learnButton.getButtonText(), "Learn");
}

TEST_F (ParamMappingLearn, aSlowlyTurnedEffectKnobIsTakenAfterTheWarmUpAndNothingSelectedTakesTheFirstFree)
{
    loadEffect (0, kGainEffectVariant);
    strip.parameterSelector.setSelectedId (0, juce::dontSendNotification);
    // Looked up before learning starts, since the binding itself will take this parameter.
    int firstFree = -1;
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters && firstFree < 0; ++i)
        if (! processor->getMappableParameter (i)->isMapped())
            firstFree = i;

    clickLearn();
    tickStrip (strip, 8);
    EXPECT_TRUE (strip.isLearning()) << "the first polls only look for parameters that move by themselves";

    // A plain value change on Gain without a reported touch, so the strip has to notice it by
    // polling.
    effectParameter (0, kGainParameter).setValue (0.8f);
    strip.timerCallback();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_EQ (processor->getMappableParameter (firstFree)->getName (128), "FX1: Gain");
    EXPECT_EQ (processor->getMappableParameter (firstFree)->getBinding().targetSource, 0);
}

TEST_F (ParamMappingLearn, theCountdownDropsEveryThirtyTicksAndTheLearnTimesOutOnTheThreeHundredSixtyFirst)
{
    loadEffect (1, kLatencyEffectVariant);
    clickLearn();

    // Ticks are counted from the click. The label shows the remaining time rounded up: 331 ticks
    // left at tick 30 still read 12s, 330 left at tick 31 read 11s.
    const struct { int ticks; const char* label; } countdown[] = { { 1, "Move a knob  12s" }, { 30, "Move a knob  12s" },
                                                                   { 31, "Move a knob  11s" }, { 360, "Move a knob  1s" } };
    int done = 0;
    for (const auto& step : countdown)
    {
        // Runs only the ticks still missing to reach this step: 1, 29, 1, then 329.
        tickStrip (strip, step.ticks - done);
        done = step.ticks;
        EXPECT_EQ (strip.learnButton.getButtonText(), step.label) << step.ticks;
    }
    EXPECT_TRUE (strip.isLearning());
    strip.timerCallback();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_EQ (strip.learnButton.getButtonText(), "No knob move seen");
    // A timeout must leave the mapping alone, so parameter 0 has not taken an effect's name.
    EXPECT_FALSE (processor->getMappableParameter (0)->getName (128).startsWith ("FX"));
    tickStrip (strip, ParamMappingStrip::kNoMoveHoldTicks);
    EXPECT_EQ (strip.learnButton.getButtonText(), "Learn");
}

TEST_F (ParamMappingLearn, withoutAnyPluginLearnRefusesAndASecondClickCancelsQuietly)
{
    // The refusal text also changes the button's label, which is what ends the wait in clickLearn.
    clickLearn();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_FALSE (strip.learnButton.getToggleState());
    EXPECT_EQ (strip.learnButton.getButtonText(), "Load a synth first");
    // The refusal is held for as long as a "Bound" message before the button reads "Learn" again.
    tickStrip (strip, ParamMappingStrip::kBoundHoldTicks);
    EXPECT_EQ (strip.learnButton.getButtonText(), "Learn");

    loadEffect (0, kGainEffectVariant);
    clickLearn();
    ASSERT_TRUE (strip.isLearning());
    // Cancelling puts "Learn" back at once, with no message to hold, and also ends the learning in
    // the effect chain.
    clickLearn();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_EQ (strip.learnButton.getButtonText(), "Learn");
    EXPECT_FALSE (processor->getFxChain().isLearning());
    EXPECT_EQ (strip.parameterSelector.getSelectedId(), 1);
}
