// What a host reads of the parameters the moment a restore returns. A plug-in validator takes the
// state of an instance, reads every automatable parameter, sets each one to a random value from a
// thread that is not the message thread, restores the state and, with no message loop in between,
// reads every value again: each must be back within 0.1. JUCE's VST3 host re-reads every value
// from the plug-in inside the restore, so the plug-in's own values must be right by then.
#include "HostedPluginSuiteWithHome.h"
#include "SynthBindingValues.h"

#include "fx/MappableParameter.h"
#include "hosting/HostingTestSupport.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <cmath>
#include <functional>
#include <thread>

using glimmerode::hosting::findParameterByVst3Id;
using glimmerode::hosting::HostedPluginSuiteWithHome;
using glimmerode::hosting::hostedStateCarrying;
using glimmerode::hosting::kOneStep;
using glimmerode::hosting::processorBytesFromHostedState;
using glimmerode::hosting::storeHostedState;
using glimmerode::hosting::synthBindings;

namespace
{
constexpr float kValidatorTolerance = 0.1f;
constexpr int kRounds = 200;
constexpr int kHostedCutoffParameter = 20;   // a free parameter, bound to the hosted instrument's first one
constexpr float kInstrumentCutoff = 0.8f;    // what the saved instrument holds
constexpr float kDocumentCutoff = 0.3f;      // what an older document says the parameter showed

std::vector<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> found;
    for (auto* p : instance.getParameters())
        if (p->isAutomatable() && p != instance.getBypassParameter())
            found.push_back (p);
    return found;
}

std::unique_ptr<juce::XmlElement> documentIn (const juce::MemoryBlock& hostedState)
{
    const auto bytes = processorBytesFromHostedState (hostedState);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

/** What a strict validator reads back: every automatable parameter, bound or not. A parameter
    that the restored document leaves unbound reads its default, as in a fresh instance. "Play
    Trigger" is left out: moving it starts or stops playback, and no project holds it. */
std::vector<juce::AudioProcessorParameter*> parametersTheValidatorReads (juce::AudioPluginInstance& instance)
{
    const auto* playTrigger = findParameterByVst3Id (instance, "play_trigger");
    std::vector<juce::AudioProcessorParameter*> found;
    for (auto* p : automatableParameters (instance))
        if (p != playTrigger)
            found.push_back (p);
    return found;
}

struct StaleReadings
{
    int restores = 0;
    int stale = 0;
    juce::String first;
};

/** The validator's steps, `rounds` times over on one instance: every automatable parameter takes a
    random value, and every one but "Play Trigger" is read back. */
StaleReadings restoreOverRandomValues (juce::AudioPluginInstance& instance, int rounds, juce::int64 seed,
                                       const std::function<bool()>& readyForRound = {})
{
    const auto all = automatableParameters (instance);
    juce::Random random (seed);
    StaleReadings readings;

    for (int round = 0; round < rounds; ++round)
    {
        if (readyForRound && ! HostingTestSupport::runUntil (readyForRound))
        {
            readings.first = "round " + juce::String (round) + " never became ready";
            ++readings.stale;
            break;
        }

        const auto state = storeHostedState (instance);
        const auto parameters = parametersTheValidatorReads (instance);
        std::vector<float> before;
        for (auto* p : parameters)
            before.push_back (p->getValue());

        std::thread ([&all, &random]
        {
            for (auto* p : all)
                p->setValue (random.nextFloat());
        }).join();

        instance.setStateInformation (state.getData(), (int) state.getSize());
        ++readings.restores;

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto now = parameters[i]->getValue();
            if (std::abs (now - before[i]) > kValidatorTolerance && readings.stale++ == 0)
                readings.first = "round " + juce::String (round) + ": " + parameters[i]->getName (64) + " read "
                                 + juce::String (now) + " instead of " + juce::String (before[i]);
        }
    }
    return readings;
}

std::unique_ptr<juce::XmlElement> documentOf (juce::AudioPluginInstance& instance)
{
    return documentIn (storeHostedState (instance));
}

void restoreDocument (juce::AudioPluginInstance& instance, const juce::XmlElement& document)
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (document, bytes);
    const auto chunk = hostedStateCarrying (bytes);
    instance.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

/** A project whose built-in synthesizer is far from a fresh one's, on every bound value. */
std::unique_ptr<juce::XmlElement> synthProject (juce::AudioPluginInstance& instance)
{
    auto document = documentOf (instance);
    if (document == nullptr)
        return {};
    const std::pair<const char*, double> changed[] = {
        { "bisFiltCut", 1000.0 }, { "bisFiltRes", 0.6 }, { "bisAtk", 0.5 },  { "bisDec", 2.0 },
        { "bisSus", 0.3 },        { "bisRel", 4.5 },     { "bisDetune", 60.0 }, { "bisLevel", -27.0 },
        { "bisMacro0", 0.65 },    { "bisMacro3", 0.2 },  { "bisGlide", 0.5 }, { "bisVelAmt", 0.25 },
        { "bisVelCut", 1.5 },
    };
    for (const auto& [key, value] : changed)
        document->setAttribute (key, value);
    return document;
}

/** A project made in a Glimmerode that plays the test instrument, its "Cutoff" at
    kInstrumentCutoff and bound to a parameter of its own; the document says that parameter showed
    kDocumentCutoff, as one written before the parameters showed their targets does. */
std::unique_ptr<juce::XmlElement> hostedInstrumentProject()
{
    using namespace HostingTestSupport;
    juce::MemoryBlock bytes;
    {
        GlimmerodeAudioProcessor author;
        author.prepareToPlay (kSampleRate, kBlockSize);
        auto& host = author.getSynthHost();
        LoadResult result;
        if (! loadAndWait (host, pluginPath (kSineVariant), result) || ! result.success)
            return {};
        host.getPluginInstance()->getParameters()[0]->setValue (kInstrumentCutoff);
        renderThroughMute (host);
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        host.processBlock (buffer, {});   // the instrument's processor takes the value with a block
        author.setParameterMapping (kHostedCutoffParameter, 0, "Cutoff", MappableParameter::kSourceInstrument);
        author.getStateInformation (bytes);
        author.releaseResources();
    }

    auto document = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    if (auto* mappings = document != nullptr ? document->getChildByName ("ParamMappings") : nullptr)
        for (auto* slot : mappings->getChildIterator())
            if (slot->getIntAttribute ("index") == kHostedCutoffParameter)
                slot->setAttribute ("value", (double) kDocumentCutoff);
    return document;
}
} // namespace

class HostReadsRestoredValues : public HostedPluginSuiteWithHome
{
protected:
    void TearDown() override
    {
        if (other != nullptr)
            other->releaseResources();
        other.reset();
        HostedPluginSuiteWithHome::TearDown();
    }

    juce::AudioPluginInstance& freshInstance()
    {
        other = plugin->createAnotherInstance();
        EXPECT_NE (other, nullptr) << plugin->error.toStdString();
        return *other;
    }

    std::unique_ptr<juce::AudioPluginInstance> other;
};

TEST_F (HostReadsRestoredValues, AFreshInstanceReadsEveryValueItSavedAtOnce)
{
    auto& hosted = freshInstance();
    const auto readings = restoreOverRandomValues (hosted, kRounds, 111);
    EXPECT_EQ (readings.stale, 0) << "of " << readings.restores << " restores; first: " << readings.first;
}

TEST_F (HostReadsRestoredValues, AProjectsSynthesizerValuesAreWhatTheBoundParametersReadAtOnce)
{
    auto& hosted = freshInstance();
    const auto project = synthProject (hosted);
    ASSERT_NE (project, nullptr);

    // Over values that the host has just set from a thread of its own, as a project reopened over
    // a session's automation is.
    const auto parameters = automatableParameters (hosted);
    std::thread ([&parameters] { for (auto* p : parameters) p->setValue (0.95f); }).join();
    restoreDocument (hosted, *project);

    for (const auto& b : synthBindings())
    {
        const auto expected = juce::jlimit (0.0, 1.0, b.valueShowing (project->getDoubleAttribute (b.stateKey)));
        EXPECT_NEAR (hosted.getParameters()[b.parameter]->getValue(), expected, kOneStep) << b.stateKey;
    }

    const auto readings = restoreOverRandomValues (hosted, kRounds, 112);
    EXPECT_EQ (readings.stale, 0) << "of " << readings.restores << " restores; first: " << readings.first;
}

TEST_F (HostReadsRestoredValues, AHostedInstrumentsParameterReadsTheDocumentUntilTheInstrumentHasLoadedThenTheInstrument)
{
    using namespace HostingTestSupport;
    const auto project = hostedInstrumentProject();
    ASSERT_NE (project, nullptr) << "the test instrument did not load";

    auto& hosted = freshInstance();
    auto& cutoff = *hosted.getParameters()[kHostedCutoffParameter];
    restoreDocument (hosted, *project);

    // The instrument loads on the plug-in's own message thread after the restore has returned;
    // the host hears its value as an edit from there.
    EXPECT_NEAR (cutoff.getValue(), kDocumentCutoff, kOneStep) << "when the restore returns";
    EXPECT_TRUE (runUntil ([&cutoff] { return std::abs (cutoff.getValue() - kInstrumentCutoff) < kOneStep; }))
        << "the host never heard the instrument's own value; it reads " << cutoff.getValue();
    EXPECT_EQ (cutoff.getName (64), "Cutoff");

    // Each round starts once the instrument restored by the round before has loaded: a state taken
    // while it still loads does not hold it.
    const auto instrumentLoaded = [&hosted]
    {
        const auto document = documentOf (hosted);
        const auto* instrument = document != nullptr ? document->getChildByName ("HostedPlugin") : nullptr;
        return instrument != nullptr && instrument->getChildByName ("PLUGIN") != nullptr;
    };
    const auto readings = restoreOverRandomValues (hosted, kRounds, 113, instrumentLoaded);
    EXPECT_EQ (readings.stale, 0) << "of " << readings.restores << " restores; first: " << readings.first;
}

