// The in-flight marker and the restore check: a plug-in that killed the process during its load
// is not loaded again by the next restore; loads that merely did not finish leave no marker.
#include "HostingTestSupport.h"

#include "hosting/PluginDescriptionCache.h"

using namespace HostingTestSupport;

namespace
{
    // Checks how SynthHost uses marker files to tell a load that killed the process from one that
    // ended normally or is still running. The tests plant a marker, or let a helper process die in
    // a load, then restore into a new host and look at its loading state, the log and the markers
    // left over. A refusal is settled inside restoreFromState, so isLoading() is already false on
    // return, while a load that goes ahead needs the message loop to finish. This search pattern
    // finds the markers of every host and process that shares the product folder.
    juce::Array<juce::File> markersIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "plugin_load_inflight*.deadman");
    }

    std::unique_ptr<juce::XmlElement> restoreElementFor (const juce::PluginDescription& description)
    {
        auto element = std::make_unique<juce::XmlElement> ("HostedPlugin");
        element->setAttribute ("filePath", description.fileOrIdentifier);
        // The parent element takes ownership of the child, hence the release().
        element->addChildElement (description.createXml().release());
        return element;
    }

    // Searches the whole log. Each test has its own product folder, so lines from other tests
    // cannot match.
    bool logContains (const juce::String& text)
    {
        return getLoadLogFile().loadFileAsString().contains (text);
    }

    // Has to stay word for word what the host logs, since the log is searched for the full text.
    const juce::String refusalFor (const juce::String& name)
    {
        return "RESTORE REFUSED: '" + name + "' crashed the process during its previous load"
               " - auto-reload skipped to break the crash loop. Load it manually to retry.";
    }
}

class InflightMarkerTest : public HostingTest
{
protected:
    /** A marker as a process that died during the load would have left it. */
    void writeForeignMarker (const juce::String& text)
    {
        // The fixture creates only the root of the temporary tree, so the product folder must be
        // made before a file can go into it.
        ASSERT_TRUE (PlatformFolders::createProductFolder().isDirectory());
        // The name fits the pattern of markersIn. It is fixed, so a second call replaces the text
        // instead of adding another marker.
        ASSERT_TRUE (productFolder().getChildFile ("plugin_load_inflight-0000dead0000beef-1.deadman").replaceWithText (text));
    }

    // Loads the plug-in once for real and takes the description which that load left in the cache,
    // so it matches what a saved project would hold. The scanning host is gone on return. Without
    // a cached description the result is an empty one.
    juce::PluginDescription describe (TestVariantIndex variant)
    {
        SynthHost scanner;
        LoadResult result;
        EXPECT_TRUE (loadAndWait (scanner, pluginPath (variant), result));
        auto description = loadCachedDescription (pluginPath (variant));
        return description != nullptr ? *description : juce::PluginDescription();
    }
};

TEST_F (InflightMarkerTest, aPluginThatCrashedTheProcessIsRefusedByTheNextRestore)
{
    // The crash needs a process of its own, or it would take the tests down with it. The helper is
    // given this test's config folder, so that its marker, log and cache end up where the checks
    // below look.
    juce::ChildProcess helper;
    ASSERT_TRUE (helper.start (juce::StringArray { GLIMMERODE_LOAD_CRASH_HELPER,
                                                   root.getChildFile ("config").getFullPathName(),
                                                   pluginPath (kCrashVariant) }));
    ASSERT_TRUE (helper.waitForProcessToFinish (kHangTimeoutMs));

    // The process died inside the load: its marker and its log trail stay behind.
    const auto markers = markersIn (productFolder());
    ASSERT_EQ (markers.size(), 1);
    juce::StringArray lines;
    lines.addLines (markers[0].loadFileAsString());
    // Plug-in name, file path and a positive number, the same layout the planted markers use.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], kTestVariants[kCrashVariant].name);
    EXPECT_EQ (lines[1], pluginPath (kCrashVariant));
    EXPECT_GT (lines[2].getLargeIntValue(), 0);
    EXPECT_TRUE (logContains ("========== Loading plugin: 'Glimmerode Test Crash' =========="));
    EXPECT_FALSE (logContains ("[8a]"));

    // This process never loaded the plug-in, so the description must have been cached by the
    // helper before it died.
    auto description = loadCachedDescription (pluginPath (kCrashVariant));
    ASSERT_NE (description, nullptr);

    SynthHost host;
    host.prepareToPlay (kSampleRate, kBlockSize);
    host.restoreFromState (*restoreElementFor (*description));

    // Checked before any message runs: the refusal must not even start a load. The drain after it
    // gives a wrongly started one time to show.
    EXPECT_FALSE (host.isLoading());
    drainMessages();
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (logContains (refusalFor (kTestVariants[kCrashVariant].name)));
    // The refusal uses the marker up, so it does not block a later restore.
    EXPECT_TRUE (markersIn (productFolder()).isEmpty());
}

TEST_F (InflightMarkerTest, theRefusalMatchesOnTheNameOrOnTheFile)
{
    const auto description = describe (kSineVariant);
    struct Case { juce::String marker; bool refused; };
    // The first row matches by name only, the second by file only, the third by neither; one match
    // is enough to refuse.
    const Case cases[] = {
        { description.name + "\r\n/moved/elsewhere.vst3\r\n1", true },
        { "Renamed Synth\r\n" + description.fileOrIdentifier + "\r\n1", true },
        { "Other Synth\r\n/other/Synth.vst3\r\n1", false },
        { description.name, false },   // one line only: not a match
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marker);
        writeForeignMarker (c.marker);
        SynthHost host;
        host.restoreFromState (*restoreElementFor (description));
        EXPECT_EQ (host.isLoading(), ! c.refused);
        ASSERT_TRUE (runUntil ([&] { return ! host.isLoading(); }));
        EXPECT_EQ (host.isPluginLoaded(), ! c.refused);
        // A marker that names another plug-in survives the restore, so the folder is emptied
        // before the next case.
        for (const auto& file : markersIn (productFolder()))
            file.deleteFile();
    }
}

TEST_F (InflightMarkerTest, aMarkerOfAnotherPluginIsKeptForThatPluginsOwnRestore)
{
    const auto sine = describe (kSineVariant);
    const auto mono = describe (kMonoVariant);
    writeForeignMarker (mono.name + "\r\n" + mono.fileOrIdentifier + "\r\n1");

    SynthHost first;
    first.restoreFromState (*restoreElementFor (sine));
    ASSERT_TRUE (runUntil ([&] { return ! first.isLoading(); }));
    EXPECT_TRUE (first.isPluginLoaded());
    // Exactly one: the mono plug-in's marker was kept, and the sine load removed its own.
    EXPECT_EQ (markersIn (productFolder()).size(), 1);

    SynthHost second;
    second.restoreFromState (*restoreElementFor (mono));
    EXPECT_FALSE (second.isLoading());
    EXPECT_TRUE (markersIn (productFolder()).isEmpty());
}

TEST_F (InflightMarkerTest, aLoadInAnotherInstanceIsNoCrashRecord)
{
    const auto description = describe (kSineVariant);

    SynthHost loading;
    loading.loadPlugin (description, loading.getLoadGeneration(), {});
    // The marker is on disk as soon as loadPlugin returns, before the message loop has run, so the
    // load is certain to be in flight during the restore below.
    ASSERT_TRUE (loading.getInflightMarkerFile().existsAsFile());

    SynthHost restoring;
    restoring.restoreFromState (*restoreElementFor (description));
    // The marker matches by name and file, yet the restore goes ahead because the load that wrote
    // it is still running.
    EXPECT_TRUE (restoring.isLoading());
    ASSERT_TRUE (runUntil ([&] { return ! restoring.isLoading() && loading.isPluginLoaded(); }));
    EXPECT_TRUE (restoring.isPluginLoaded());
    // With one shared file, whichever load finished first would remove the other's record.
    EXPECT_NE (loading.getInflightMarkerFile(), restoring.getInflightMarkerFile());
}

TEST_F (InflightMarkerTest, noMarkerOutlivesALoadThatFinishedFailedOrWasCancelled)
{
    const auto description = describe (kSineVariant);
    SynthHost host;
    const auto marker = host.getInflightMarkerFile();

    LoadResult finished;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), finished));
    EXPECT_FALSE (marker.exists());

    // Cancelled after its marker was written, before its instance arrived.
    host.loadPlugin (description, host.getLoadGeneration(), {});
    EXPECT_TRUE (marker.existsAsFile());
    host.unloadPlugin();
    // Waited for, not checked at once, since the cancelled load may clear up only when its
    // messages run.
    ASSERT_TRUE (runUntil ([&] { return ! marker.exists(); }));

    // Overtaken by a newer request: the newer load's marker is the only one, and it goes too.
    host.loadPlugin (description, host.getLoadGeneration(), {});
    LoadResult newer;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kMonoVariant), newer));
    EXPECT_TRUE (newer.success);
    // The overtaken load may still report after the newer one, so its messages run before the
    // folder is checked.
    drainMessages();
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (markersIn (productFolder()).isEmpty());
}

TEST_F (InflightMarkerTest, aManualLoadAfterARefusalClearsTheCrashRecord)
{
    const auto description = describe (kSineVariant);
    writeForeignMarker (description.name + "\r\n" + description.fileOrIdentifier + "\r\n1");
    writeForeignMarker (description.name + "\r\n" + description.fileOrIdentifier + "\r\n1");

    SynthHost host;
    LoadResult result;
    // The marker matches by name and file and would stop a restore; a manual load goes ahead and
    // removes it, although another process wrote it.
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), result));
    EXPECT_TRUE (result.success);
    EXPECT_TRUE (markersIn (productFolder()).isEmpty());
}
