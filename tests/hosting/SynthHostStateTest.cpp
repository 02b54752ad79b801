// The hosted instrument in the plug-in state: the "HostedPlugin" element, its round trip through
// the processor's state, the recent list and the default preset's MPE switch.
#include "HostingTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"

#include <thread>

using namespace HostingTestSupport;

namespace
{
    // Builds a saved element by hand that holds a path list but no "PLUGIN" description and no
    // "PluginState". Restoring it therefore gives the host nothing to load, and the list can be
    // tested apart from any instrument.
    std::unique_ptr<juce::XmlElement> elementWithRecentPaths (const juce::StringArray& paths)
    {
        auto element = std::make_unique<juce::XmlElement> ("HostedPlugin");
        auto* recent = element->createNewChildElement ("RecentPaths");
        for (const auto& path : paths)
            recent->createNewChildElement ("Path")->addTextElement (path);
        return element;
    }

    // Reads the list through a fresh state element, so a test sees exactly what a project save
    // would contain. A host that has never loaded anything writes no "RecentPaths" child; the null
    // check turns that into an empty array.
    juce::StringArray recentPathsOf (SynthHost& host)
    {
        juce::StringArray paths;
        const auto element = host.createStateXml();
        if (const auto* recent = element->getChildByName ("RecentPaths"))
            for (const auto* child : recent->getChildIterator())
                paths.add (child->getAllSubText());
        return paths;
    }

    // Numbers from 0, so a count of 12 gives Synth0 to Synth11. The trimming tests rely on those
    // numbers to tell which end of the list was cut.
    juce::StringArray numberedPaths (int count)
    {
        juce::StringArray paths;
        for (int i = 0; i < count; ++i)
            paths.add ("/plugins/Synth" + juce::String (i) + ".vst3");
        return paths;
    }
}

class SynthHostStateTest : public HostingTest
{
protected:
    /** The state of a project whose hosted instrument is the sine variant, its first parameter at `value`. */
    void saveAProjectWithTheSineAt (float value, juce::MemoryBlock& saved)
    {
        // The processor lives only inside this helper. Once it returns, the bytes in `saved` are
        // all that is left, so a later restore cannot borrow anything from a living instrument.
        GlimmerodeAudioProcessor source;
        source.prepareToPlay (kSampleRate, kBlockSize);
        auto& host = source.getSynthHost();
        LoadResult result;
        // A failing ASSERT leaves this helper only, not the test that called it. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE, and the result goes out through a reference because
        // ASSERT needs a void function.
        ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));
        ASSERT_TRUE (result.success) << result.message;

        host.getPluginInstance()->getParameters()[0]->setValue (value);
        renderThroughMute (host);
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        host.processBlock (buffer, {});   // the instrument's processor takes the value with a block

        source.getStateInformation (saved);
        source.releaseResources();
    }
};

TEST_F (SynthHostStateTest, theHostedInstrumentAndItsStateRoundTripThroughTheProcessorState)
{
    juce::MemoryBlock saved;
    ASSERT_NO_FATAL_FAILURE (saveAProjectWithTheSineAt (0.8f, saved));

    GlimmerodeAudioProcessor restored;
    restored.prepareToPlay (kSampleRate, kBlockSize);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    auto& host = restored.getSynthHost();
    // setStateInformation returns while the instrument is still loading. The load ends only once
    // runUntil has let messages through, so nothing about the instrument may be checked before
    // that.
    EXPECT_TRUE (host.isLoading());
    ASSERT_TRUE (runUntil ([&] { return ! host.isLoading(); }));

    ASSERT_TRUE (host.isPluginLoaded());
    EXPECT_EQ (host.getPluginName(), kTestVariants[kSineVariant].name);
    InstrumentState state;
    ASSERT_TRUE (readInstrumentState (host, kSineVariant, state));
    EXPECT_FLOAT_EQ (state.parameters[0], 0.8f);
    // A restored instrument ends up in the recent list once, although its path arrives both as the
    // saved list and as the file that is loaded.
    EXPECT_EQ (recentPathsOf (host), juce::StringArray { pluginPath (kSineVariant) });
    restored.releaseResources();
}

TEST_F (SynthHostStateTest, aProjectSavedWhileItsRestoredInstrumentStillLoadsKeepsTheInstrumentAndItsState)
{
    juce::MemoryBlock saved;
    ASSERT_NO_FATAL_FAILURE (saveAProjectWithTheSineAt (0.8f, saved));

    // Reopened, and saved again before the instrument has come back (no message loop in between).
    juce::MemoryBlock savedAgain;
    {
        GlimmerodeAudioProcessor reopened;
        reopened.prepareToPlay (kSampleRate, kBlockSize);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        // Guards the premise of the test: had the load already finished here, the save below would
        // be an ordinary one and would prove nothing.
        ASSERT_TRUE (reopened.getSynthHost().isLoading());
        // At this moment there is no running instrument to ask for its description or state, so
        // what is written has to come from the restore that is still pending.
        reopened.getStateInformation (savedAgain);
        // The second save is already taken. This wait only lets the pending load end before the
        // processor is released and destroyed.
        ASSERT_TRUE (runUntil ([&] { return ! reopened.getSynthHost().isLoading(); }));
        reopened.releaseResources();
    }

    // Fed from the second save alone, so the value 0.8 has to survive two trips: saved, restored
    // halfway, saved again, restored in full.
    GlimmerodeAudioProcessor third;
    third.prepareToPlay (kSampleRate, kBlockSize);
    third.setStateInformation (savedAgain.getData(), (int) savedAgain.getSize());
    auto& host = third.getSynthHost();
    ASSERT_TRUE (runUntil ([&] { return ! host.isLoading(); }));
    ASSERT_TRUE (host.isPluginLoaded()) << "the project saved while the instrument loaded lost it";
    EXPECT_EQ (host.getPluginName(), kTestVariants[kSineVariant].name);
    InstrumentState state;
    ASSERT_TRUE (readInstrumentState (host, kSineVariant, state));
    EXPECT_FLOAT_EQ (state.parameters[0], 0.8f);
    third.releaseResources();
}

TEST_F (SynthHostStateTest, theElementHoldsFileDescriptionStateAndRecentPaths)
{
    SynthHost host;
    // An empty host writes the bare tag, without attributes or children. This is the form a
    // project without a hosted instrument takes.
    EXPECT_EQ (host.createStateXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()), "<HostedPlugin/>");

    LoadResult result;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));
    const auto element = host.createStateXml();
    EXPECT_EQ (element->getTagName(), "HostedPlugin");
    EXPECT_EQ (element->getStringAttribute ("filePath"), pluginPath (kSineVariant));
    // ASSERT rather than EXPECT, because the next line dereferences the child. "PLUGIN" is the tag
    // JUCE's PluginDescription gives its own XML.
    ASSERT_NE (element->getChildByName ("PLUGIN"), nullptr);
    EXPECT_EQ (element->getChildByName ("PLUGIN")->getStringAttribute ("name"), kTestVariants[kSineVariant].name);
    ASSERT_NE (element->getChildByName ("PluginState"), nullptr);
    juce::MemoryBlock state;
    // MemoryBlock uses its own base64 form with the size written in front, so the text must be
    // decoded by the same class; the return value tells whether it was well formed.
    EXPECT_TRUE (state.fromBase64Encoding (element->getChildByName ("PluginState")->getAllSubText()));
    EXPECT_GT (state.getSize(), 0u);
    EXPECT_EQ (recentPathsOf (host), juce::StringArray { pluginPath (kSineVariant) });
}

TEST_F (SynthHostStateTest, anElementWithoutADescriptionUnloadsAndBringsBackTheRecentPaths)
{
    SynthHost host;
    LoadResult result;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));

    const juce::StringArray paths { "/a/One.vst3", "/b/Two.vst3", "/c/Three.vst3" };
    // Runs on the message thread, so the instrument is gone as soon as the call returns and no
    // wait is needed. The saved list replaces the present one: the sine's own path, added by the
    // load above, must not be among the three.
    host.restoreFromState (*elementWithRecentPaths (paths));
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_EQ (recentPathsOf (host), paths);
}

TEST_F (SynthHostStateTest, aRestoreOffTheMessageThreadReleasesTheEditorOnTheMessageThreadFirst)
{
    SynthHost host;
    LoadResult result;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));

    // Atomic because the callback would run on the restoring thread if the rule under test were
    // broken, and the test thread reads the values.
    std::atomic<int> releases { 0 };
    std::atomic<bool> releasedOnMessageThread { false }, pluginStillThere { false };
    // Must be called while the instance still exists, since an editor has to be destroyed before
    // the plug-in it belongs to.
    host.onBeforePluginRelease = [&]
    {
        ++releases;
        releasedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        pluginStillThere = host.getPluginInstance() != nullptr;
    };

    std::thread restorer ([&] { host.restoreFromState (*elementWithRecentPaths ({ "/a/One.vst3" })); });
    restorer.join();
    // The restoring thread has ended and no message has been dispatched yet, so a count of 0 shows
    // that the release was handed over and not done on the wrong thread.
    EXPECT_EQ (releases.load(), 0);

    ASSERT_TRUE (runUntil ([&] { return ! host.isPluginLoaded(); }));
    EXPECT_EQ (releases.load(), 1);
    EXPECT_TRUE (releasedOnMessageThread.load());
    EXPECT_TRUE (pluginStillThere.load());
    // The callback refers to locals declared after the host, which are destroyed before it.
    // Clearing it keeps a release in the host's destructor from writing to them.
    host.onBeforePluginRelease = nullptr;
}

TEST_F (SynthHostStateTest, aRestoredListKeepsEveryEntryUntilTheNextLoadTrimsItToTen)
{
    SynthHost host;
    // Twelve entries are more than the limit of ten, and restoring leaves them all in place.
    host.restoreFromState (*elementWithRecentPaths (numberedPaths (12)));
    EXPECT_EQ (recentPathsOf (host).size(), 12);

    LoadResult result;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));
    const auto paths = recentPathsOf (host);
    // The load puts its own path in front of the twelve, which makes 13, and cuts the list to ten.
    // Synth0 moves to index 1, Synth8 is last at index 9, and Synth9 to Synth11 drop off.
    ASSERT_EQ (paths.size(), SynthHost::kMaxRecentPaths);
    EXPECT_EQ (paths[0], pluginPath (kSineVariant));
    EXPECT_EQ (paths[1], "/plugins/Synth0.vst3");
    EXPECT_EQ (paths[9], "/plugins/Synth8.vst3");
}

TEST_F (SynthHostStateTest, theRecentListPutsTheNewestFirstWithoutDuplicates)
{
    // In the first case the second "/A.vst3" moves the old entry to the front instead of adding
    // another. The next shows that paths differing only in case are two entries. In the last,
    // eleven paths leave Synth10 down to Synth1, and the oldest, Synth0, is dropped.
    struct Case { juce::StringArray added; juce::StringArray expected; };
    const Case cases[] = {
        { { "/A.vst3", "/B.vst3", "/A.vst3" }, { "/A.vst3", "/B.vst3" } },
        { { "/A.vst3", "/a.vst3" }, { "/a.vst3", "/A.vst3" } },
        { numberedPaths (11), [] { auto p = numberedPaths (11); p.remove (0); std::reverse (p.begin(), p.end()); return p; }() },
    };

    for (const auto& c : cases)
    {
        SynthHost host;
        int count = 0;
        for (const auto& path : c.added)
            count = host.addRecentPath (path);
        // addRecentPath returns the length of the list after duplicates and surplus entries are
        // gone, not the number of calls: three calls in the first case give 2.
        EXPECT_EQ (count, c.expected.size());
        EXPECT_EQ (recentPathsOf (host), c.expected);
    }
}

TEST_F (SynthHostStateTest, theMpeSwitchOfTheDefaultPresetTargetIsTurnedOnOnlyForAFreshMpeLoad)
{
    // Mode 0 is MPE and mode 1 the pitch wheel. Only a load from file in mode 0 ends with the
    // switch at 1; the same mode with a restored state leaves it at 0.
    struct Case { int outputMode; bool restore; float expected; };
    for (const auto& c : { Case { 0, false, 1.0f }, Case { 1, false, 0.0f }, Case { 0, true, 0.0f } })
    {
        SCOPED_TRACE (juce::String (c.outputMode) + (c.restore ? " restored" : " from file"));
        // Declared before the host, which is given its address, so that it outlives the host.
        std::atomic<int> outputMode { c.outputMode };
        SynthHost host;
        host.setOutputModeSource (&outputMode);

        if (c.restore)
        {
            SynthHost source;
            // The source loads in pitch wheel mode so that its saved state has the switch off. If
            // the restoring host, itself in MPE mode, ended at 1, it would have overridden the
            // user's saved setting.
            std::atomic<int> pitchWheel { 1 };
            source.setOutputModeSource (&pitchWheel);
            LoadResult result;
            ASSERT_TRUE (loadAndWait (source, pluginPath (kMidiReportVariant), result));
            host.restoreFromState (*source.createStateXml());
            ASSERT_TRUE (runUntil ([&] { return ! host.isLoading(); }));
        }
        else
        {
            LoadResult result;
            ASSERT_TRUE (loadAndWait (host, pluginPath (kMidiReportVariant), result));
        }

        auto* instance = host.getPluginInstance();
        ASSERT_NE (instance, nullptr);
        // The value below is read by index; checking the name first shows that index 1 really is
        // the switch.
        EXPECT_EQ (instance->getParameters()[1]->getName (128), "MPE Enable");
        EXPECT_FLOAT_EQ (instance->getParameters()[1]->getValue(), c.expected);
    }
}

TEST_F (SynthHostStateTest, withoutAnInstrumentNothingIsDumped)
{
    SynthHost host;
    const auto file = root.getChildFile ("glimmerode_plugin_state.bin");
    EXPECT_FALSE (host.writePluginStateToFile (file));
    // A refused dump must not leave an empty file behind either.
    EXPECT_FALSE (file.exists());
}
