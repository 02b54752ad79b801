/*
 * Checks a processor as a host first meets it, newly constructed and with no prepareToPlay call.
 * The tests cover its threads, buses, capability answers, accepted layouts, parameter list and
 * editor. Each test builds its own processor, so nothing carries over from one to the next.
 */
#include "ProcessorTestSupport.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "fx/MappableParameter.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

// The count covers the whole process, so a thread left running by any member shows up, not just
// one of the recorder or the MIDI bridge. The inner scope destroys the processor before the last
// count, which must be back at the starting number.
TEST (ProcessorConstruction, StartsNoThread)
{
    const int before = countProcessThreads();
    {
        GlimmerodeAudioProcessor processor;

        EXPECT_EQ (countProcessThreads(), before);
        EXPECT_FALSE (processor.getRecorder().isAnalysisThreadRunning());
        EXPECT_EQ (processor.getRecorder().getAnalysisThreadStarts(), 0);
        EXPECT_FALSE (processor.getMidiBridgeOut().isThreadRunning());
        EXPECT_EQ (processor.getMidiBridgeOut().getThreadName(), "Glimmerode MIDI out");
    }
    EXPECT_EQ (countProcessThreads(), before);
}

TEST (ProcessorConstruction, DeclaresAStereoOutputAndADisabledStereoSidechain)
{
    GlimmerodeAudioProcessor processor;

    // The argument means "is input": false counts the output buses and true the input buses.
    ASSERT_EQ (processor.getBusCount (false), 1);
    ASSERT_EQ (processor.getBusCount (true), 1);

    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabled());

    // The input bus exists from the start but is disabled, so a host can offer the sidechain
    // without having to feed it.
    const auto* sidechain = processor.getBus (true, 0);
    EXPECT_EQ (sidechain->getName(), "Voice Sidechain");
    EXPECT_EQ (sidechain->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (sidechain->isEnabled());
}

TEST (ProcessorConstruction, AnswersTheHostsCapabilityQuestions)
{
    GlimmerodeAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Glimmerode");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.supportsMPE());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

// The output must be exactly stereo whatever the input is, while the input may be absent or have
// one or two channels. Three input channels are refused both as channels (3) and as the LCR set.
// The last row shows that a valid sidechain does not make up for a disabled output.
TEST (ProcessorBusLayouts, OnlyAStereoOutputWithAnAbsentMonoOrStereoInputIsAccepted)
{
    GlimmerodeAudioProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto disabled = juce::AudioChannelSet::disabled();

    struct Case { const char* what; juce::AudioChannelSet output, input; bool accepted; };
    const Case cases[] = {
        { "sidechain disabled",        stereo,               disabled,                          true },
        { "mono sidechain",            stereo,               mono,                              true },
        { "stereo sidechain",          stereo,               stereo,                            true },
        { "3-channel sidechain",       stereo,               channels (3),                      false },
        { "LCR sidechain",             stereo,               juce::AudioChannelSet::createLCR(), false },
        { "mono output",               mono,                 disabled,                          false },
        { "5.1 output",                juce::AudioChannelSet::create5point1(), disabled,        false },
        { "disabled output",           disabled,             stereo,                            false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout (c.output, c.input)), c.accepted) << c.what;
}

// The order of the list is part of what is checked: the mappable parameters take indexes 0 to 127,
// then come "_undo_guard" at 128 and "play_trigger" at 129, which makes 130. Ids count from 0 but
// the generic names count from 1, so "mappedParam15" is shown as "Param 16".
TEST (ProcessorParameters, ExposesTheMappableParametersThenTheTwoInternalOnes)
{
    GlimmerodeAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 130);

    struct Case { int index; const char* id; const char* name; float defaultValue; };
    const Case cases[] = {
        { 0,   "mappedParam0",   "Cutoff",       1.0f },   // a bound parameter's default: the fresh cutoff, 20 kHz
        { 14,  "mappedParam14",  "Vel > Cutoff", 0.0f },
        { 15,  "mappedParam15",  "Param 16",     0.0f },
        { 127, "mappedParam127", "Param 128",    0.0f },
        { 128, "_undo_guard",    "_internal",    0.5f },
        { 129, "play_trigger",   "Play Trigger", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (params[c.index]);
        // An assertion rather than an expectation, because the lines below dereference the
        // pointer.
        ASSERT_NE (param, nullptr) << c.index;
        EXPECT_EQ (param->getParameterID(), c.id);
        EXPECT_EQ (param->getName (100), c.name);
        // AudioParameterFloat makes getDefaultValue private, so it is called through the base
        // class. The value is normalised, which with a range of 0 to 1 is the same as the plain
        // value.
        EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue(), c.defaultValue) << c.id;
        EXPECT_FLOAT_EQ (param->range.start, 0.0f);
        EXPECT_FLOAT_EQ (param->range.end, 1.0f);
    }

    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
    {
        auto* mappable = processor.getMappableParameter (i);
        // The processor's own lookup and the host's list must give the same object for the same
        // index.
        ASSERT_EQ (mappable, params[i]);
        EXPECT_EQ (mappable->getIndex(), i);
        EXPECT_FLOAT_EQ (mappable->range.interval, 0.0001f);
        // A fresh instance binds the first fifteen to the built-in synthesizer.
        EXPECT_EQ (mappable->isMapped(), i < 15) << i;
    }
    // Index 128 is a valid host parameter but not a mappable one, so the lookup gives null just
    // past its own range, as it does below 0.
    EXPECT_EQ (processor.getMappableParameter (128), nullptr);
    EXPECT_EQ (processor.getMappableParameter (-1), nullptr);
    EXPECT_EQ (processor.getUndoGuardParameter(), params[128]);
    EXPECT_EQ (processor.getPlayTriggerParameter(), params[129]);
}

TEST (ProcessorParameters, MappableValuesSnapToTenThousandths)
{
    GlimmerodeAudioProcessor processor;
    auto* param = processor.getMappableParameter (5);

    // With an interval of 0.0001 the value lies at 1234.56 steps and snaps to 1235, which is
    // 0.1235. The unsnapped value would be 0.000044 away and fail the tolerance.
    param->setValueNotifyingHost (0.123456f);
    EXPECT_NEAR (param->get(), 0.1235f, 1.0e-6f);
}

TEST (ProcessorEditor, CreatesAResizableEditorOnTheProcessor)
{
    GlimmerodeAudioProcessor processor;
    // createEditor passes ownership to the caller. The pointer is declared after the processor, so
    // the editor is destroyed first, while the processor it refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<GlimmerodeAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (&editor->processor, &processor);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (editor->getWidth(), 1400) << "a new instance opens its window at 1400 x 850";
    EXPECT_EQ (editor->getHeight(), 850);

}
