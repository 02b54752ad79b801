// The load pipeline as a caller sees it: asynchronous loads of the test instruments, overtaken
// and cancelled requests, the failure texts, the description cache and the load log.
#include "HostingTestSupport.h"

#include "hosting/PluginDescriptionCache.h"

using namespace HostingTestSupport;

namespace
{
    // The tests compare this text whole, so any change to the host's wording has to be made here
    // too.
    juce::String noPluginsText (const juce::String& path)
    {
        // The bullet is given as UTF-8 bytes through CharPointer_UTF8, because a juce::String
        // built from a plain char pointer expects ASCII.
        const juce::String bullet (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));
        return "No plugins found in the selected file.\n\nFile: " + path + "\n\nPossible causes:\n"
               + bullet + " The file may be corrupted or incomplete\n"
               + bullet + " It may be an AU/AAX plugin (Glimmerode supports VST3 on Windows)\n"
               + bullet + " Try re-downloading the plugin from the manufacturer\n\n"
               "If the plugin works in your DAW, try:\n"
               "  Settings > Add scan path > browse to the folder containing the .vst3";
    }

    // Drops the time stamp from each line, so tests can compare messages without depending on the
    // clock.
    juce::StringArray logMessages()
    {
        juce::StringArray messages;
        for (const auto& line : readLogLines())
            messages.add (messageOf (line));
        return messages;
    }
}

class SynthHostLoadTest : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        host = std::make_unique<SynthHost>();
        host->prepareToPlay (kSampleRate, kBlockSize);
    }

    void TearDown() override
    {
        // The host goes before the base fixture tears down, so no load of its own can still be
        // under way then.
        host.reset();
        HostingTest::TearDown();
    }

    std::unique_ptr<SynthHost> host;
};

TEST_F (SynthHostLoadTest, aLoadCompletesLaterOnTheMessageThread)
{
    LoadResult result;
    host->loadPluginFromFile (pluginPath (kSineVariant), result.callback());

    // Checked before any message is dispatched. The request has only been accepted at this point,
    // so neither the instrument nor the callback may be there yet.
    EXPECT_TRUE (host->isLoading());
    EXPECT_FALSE (host->isPluginLoaded());
    EXPECT_EQ (result.calls, 0);

    ASSERT_TRUE (runUntil ([&] { return result.calls > 0; }));
    EXPECT_TRUE (result.success) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_TRUE (host->isPluginLoaded());
    EXPECT_FALSE (host->isLoading());
    EXPECT_EQ (host->getPluginName(), kTestVariants[kSineVariant].name);
}

TEST_F (SynthHostLoadTest, theNewerOfTwoOverlappingRequestsIsTheOnlyOneLoaded)
{
    LoadResult first, second;
    host->loadPluginFromFile (pluginPath (kSineVariant), first.callback());
    host->loadPluginFromFile (pluginPath (kMonoVariant), second.callback());

    ASSERT_TRUE (runUntil ([&] { return second.calls > 0; }));
    // Gives a late callback of the first request the chance to arrive, so that the zero below
    // means it was dropped and not merely slow.
    drainMessages();

    // An overtaken request ends without any callback, not even one reporting failure. Callers
    // cannot count on one answer per request.
    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (second.calls, 1);
    EXPECT_TRUE (second.success) << second.message;
    EXPECT_EQ (host->getPluginName(), kTestVariants[kMonoVariant].name);
}

TEST_F (SynthHostLoadTest, twoUncachedFilesLoadedBackToBackAreScannedInTurnAndBothDescriptionsAreCached)
{
    const auto firstPath = pluginPath (kSineVariant), secondPath = pluginPath (kMonoVariant);
    // Without cache files both requests have to take the binary scan, and with the log removed the
    // steps collected below belong to these two scans.
    getPluginCacheFile (firstPath).deleteFile();
    getPluginCacheFile (secondPath).deleteFile();
    getLoadLogFile().deleteFile();

    LoadResult first, second;
    host->loadPluginFromFile (firstPath, first.callback());
    host->loadPluginFromFile (secondPath, second.callback());
    ASSERT_TRUE (runUntil ([&] { return second.calls > 0; }));
    drainMessages();

    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (host->getPluginName(), kTestVariants[kMonoVariant].name);
    EXPECT_TRUE (getPluginCacheFile (firstPath).existsAsFile()) << "the overtaken scan still keeps what it found";
    EXPECT_TRUE (getPluginCacheFile (secondPath).existsAsFile());

    // One scan at a time: each scan's [0c] comes before the next scan's [0b].
    juce::StringArray scanSteps;
    for (const auto& m : logMessages())
        if (m.startsWith ("[0b]") || m.startsWith ("[0c]"))
            scanSteps.add (m.substring (0, 4));
    EXPECT_EQ (scanSteps, (juce::StringArray { "[0b]", "[0c]", "[0b]", "[0c]" }));
}

TEST_F (SynthHostLoadTest, anOvertakenRequestWhoseInstanceWasCreatedLeavesOnlyTheNewerOne)
{
    LoadResult warmUp;
    ASSERT_TRUE (loadAndWait (*host, pluginPath (kSineVariant), warmUp));   // caches the description
    host->unloadPlugin();

    LoadResult first, second;
    host->loadPluginFromFile (pluginPath (kSineVariant), first.callback());
    // Let the first request reach its instance creation before the second one arrives.
    ASSERT_TRUE (runUntil ([&] { return logMessages().contains ("========== Loading plugin: 'Glimmerode Test Sine' =========="); }));
    host->loadPluginFromFile (pluginPath (kEightOutVariant), second.callback());

    ASSERT_TRUE (runUntil ([&] { return second.calls > 0; }));
    drainMessages();
    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (host->getPluginName(), kTestVariants[kEightOutVariant].name);
    // The marker must be gone once the newer load is through, although the first request never
    // reported an end.
    EXPECT_FALSE (host->getInflightMarkerFile().exists());
}

TEST_F (SynthHostLoadTest, unloadingMidLoadLeavesTheHostEmptyAndNeverCallsBack)
{
    LoadResult loaded;
    ASSERT_TRUE (loadAndWait (*host, pluginPath (kSineVariant), loaded));

    // The first pass takes the short way, as the load above has cached the sine description, and
    // it also has an instrument to remove. The second uses a bundle this test has not loaded, so
    // the unload falls into a binary scan, and it starts from an empty host.
    for (const bool cached : { true, false })
    {
        SCOPED_TRACE (cached ? "cached description" : "binary scan");
        const auto path = pluginPath (cached ? kSineVariant : kMonoVariant);

        LoadResult result;
        host->loadPluginFromFile (path, result.callback());
        host->unloadPlugin();

        // The host has to be empty as soon as unloadPlugin() returns, whatever the cancelled load
        // still has to finish.
        EXPECT_FALSE (host->isPluginLoaded());
        EXPECT_FALSE (host->isLoading());
        drainMessages();
        // The marker may outlast the unload for a while. Waiting for it to go lets the cancelled
        // work end, and only then do the checks below show that it neither called back nor put an
        // instrument in place.
        ASSERT_TRUE (runUntil ([&] { return ! host->getInflightMarkerFile().exists(); }));

        EXPECT_EQ (result.calls, 0);
        EXPECT_FALSE (host->isPluginLoaded());
        EXPECT_TRUE (host->getPluginName().isEmpty());
    }
}

TEST_F (SynthHostLoadTest, aFileWithoutPluginsFailsWithItsTextAndKeepsThePreviousInstrument)
{
    LoadResult loaded;
    ASSERT_TRUE (loadAndWait (*host, pluginPath (kSineVariant), loaded));

    const auto notAPlugin = root.getChildFile ("notes.vst3");
    // The name has the right extension but the content is plain text, so the file gets as far as
    // the scan, which ends normally with nothing found.
    ASSERT_TRUE (notAPlugin.replaceWithText ("not a plug-in"));

    LoadResult result;
    ASSERT_TRUE (loadAndWait (*host, notAPlugin.getFullPathName(), result));
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.message, noPluginsText (notAPlugin.getFullPathName()));
    EXPECT_FALSE (host->isLoading());
    // A load that fails at the scan leaves the old instrument playing. One that fails later, at
    // instance creation, leaves the host empty, as the next test shows.
    EXPECT_EQ (host->getPluginName(), kTestVariants[kSineVariant].name);
    EXPECT_TRUE (logMessages().contains ("[0c] Binary scan survived - 0 description(s)"));
}

TEST_F (SynthHostLoadTest, anInstanceTheFrameworkCannotCreateFailsWithItsErrorAndEmptiesTheHost)
{
    LoadResult loaded;
    ASSERT_TRUE (loadAndWait (*host, pluginPath (kSineVariant), loaded));

    // A cached description of a bundle that no longer exists: the cache is trusted (a missing
    // file has size 0, like any bundle folder), so the failure comes from the framework.
    auto description = loadCachedDescription (pluginPath (kSineVariant));
    ASSERT_NE (description, nullptr);
    const auto gone = root.getChildFile ("Gone.vst3").getFullPathName();
    // The path is changed inside the description as well as in the cache key. The lookup then
    // finds an entry for the missing bundle, the scan is skipped, and the framework is asked to
    // open a file that is not there.
    description->fileOrIdentifier = gone;
    storeCachedDescription (gone, *description);

    LoadResult result;
    ASSERT_TRUE (loadAndWait (*host, gone, result));
    EXPECT_FALSE (result.success);
    EXPECT_FALSE (result.message.isEmpty());
    EXPECT_FALSE (host->isPluginLoaded());
    EXPECT_FALSE (host->getInflightMarkerFile().exists());
    // The log line repeats the text handed to the callback, so the two must stay the same.
    EXPECT_TRUE (logMessages().contains ("  [FAIL] createPluginInstanceAsync returned nullptr: " + result.message));
}

TEST_F (SynthHostLoadTest, aSuccessfulLoadWritesEveryStepToTheLogInOrder)
{
    LoadResult result;
    // This variant has several output buses, which brings the [2b] step into the log, and it has
    // not been loaded before in this test, which brings in the scan steps [0b] and [0c].
    const auto path = pluginPath (kEightOutVariant);
    ASSERT_TRUE (loadAndWait (*host, path, result));
    ASSERT_TRUE (result.success);

    // The whole log is compared, so a line added, reworded or moved in the load pipeline needs the
    // same change in this list.
    const juce::StringArray expected {
        "[0] Load-from-file requested: " + path,
        "[0b] No cached description - scanning binary IN-PROCESS (unguarded on this OS): " + path,
        "[0c] Binary scan survived - 1 description(s)",
        "========== Loading plugin: 'Glimmerode Test Eight Out' ==========",
        "  [1] Plugin instance created OK (4 output buses, 0 input buses)",
        "  [2] Configuring output buses (nativeMaxOuts=8, buses=4)...",
        "  [2b] Multi-bus: enabling all 4 output buses",
        "  [3] Graph exclusively gated for node insertion...",
        "  [4] Adding plugin to graph...",
        "  [5] Connecting MIDI + audio...",
        "  [6] Applying default preset...",
        "  [7] Sending MPE configuration...",
        juce::String (juce::CharPointer_UTF8 ("  [8] Load complete \xe2\x80\x94 success")),
        "  [8a] Calling success callback...",
        "  [8c] Success callback returned OK"
    };
    EXPECT_EQ (logMessages().joinIntoString ("\n"), expected.joinIntoString ("\n"));

    for (const auto& line : readLogLines())
    {
        // "%H:%M:%S." with three-digit milliseconds, then two spaces.
        ASSERT_GE (line.length(), 14) << line;
        EXPECT_TRUE (line.substring (0, 12).containsOnly ("0123456789:.")) << line;
        EXPECT_EQ (line[2], ':');
        EXPECT_EQ (line[5], ':');
        EXPECT_EQ (line[8], '.');
        EXPECT_EQ (line.substring (12, 14), "  ") << line;
    }
    // Looks at the raw text, because the line ending is no longer visible once the log is split
    // into lines.
    EXPECT_TRUE (getLoadLogFile().loadFileAsString().contains ("success\r\n"));
}

TEST_F (SynthHostLoadTest, aSecondLoadOfAnUnchangedFileUsesTheCachedDescription)
{
    const auto path = pluginPath (kSineVariant);
    LoadResult first, second;
    ASSERT_TRUE (loadAndWait (*host, path, first));

    const auto cacheFile = getPluginCacheFile (path);
    ASSERT_TRUE (cacheFile.existsAsFile());
    EXPECT_EQ (cacheFile.getParentDirectory(), productFolder().getChildFile ("plugin_cache"));
    // The file name comes from a hash of the full path, so the same bundle under another path gets
    // an entry of its own.
    EXPECT_EQ (cacheFile.getFileName(), juce::String (path.hashCode64()) + ".xml");
    const auto xml = juce::parseXML (cacheFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGIN");
    EXPECT_EQ (xml->getStringAttribute ("_cachedFileSize"), "0");   // a bundle folder
    EXPECT_EQ (xml->getStringAttribute ("_cachedFilePath"), path);

    // The first load wrote its own [0b] line. Removing the log makes any [0b] found below belong
    // to the second load.
    getLoadLogFile().deleteFile();
    ASSERT_TRUE (loadAndWait (*host, path, second));
    EXPECT_TRUE (second.success);
    const auto messages = logMessages();
    EXPECT_TRUE (messages.contains ("[0a] Cached description hit ('Glimmerode Test Sine') - binary scan skipped"));
    EXPECT_FALSE (messages.joinIntoString ("\n").contains ("[0b]"));
}

TEST_F (SynthHostLoadTest, aCachedDescriptionFileOfMoreThanAMebibyteIsNotParsed)
{
    const auto path = pluginPath (kSineVariant);
    LoadResult first;
    ASSERT_TRUE (loadAndWait (*host, path, first));

    // Still a valid description of the right size, only padded far beyond what one can be.
    const auto cacheFile = getPluginCacheFile (path);
    auto xml = juce::parseXML (cacheFile);
    ASSERT_NE (xml, nullptr);
    // The padding alone is 1100 * 1024 = 1126400 characters, above the 1048576 of a mebibyte. The
    // stored path and file size still match, so length is the one reason left to refuse the entry.
    xml->setAttribute ("padding", juce::String::repeatedString ("x", 1100 * 1024));
    ASSERT_TRUE (xml->writeTo (cacheFile));
    ASSERT_GT (cacheFile.getSize(), 1024 * 1024);

    EXPECT_EQ (loadCachedDescription (path), nullptr);
}

TEST_F (SynthHostLoadTest, aCacheEntryWithAnotherFileSizeIsDroppedAndTheFileScannedAgain)
{
    const auto path = pluginPath (kSineVariant);
    LoadResult first;
    ASSERT_TRUE (loadAndWait (*host, path, first));

    const auto cacheFile = getPluginCacheFile (path);
    auto xml = juce::parseXML (cacheFile);
    ASSERT_NE (xml, nullptr);
    // A bundle folder is recorded with size 0, so 123 makes the entry look as if it described
    // another state of the file.
    xml->setAttribute ("_cachedFileSize", 123);
    ASSERT_TRUE (xml->writeTo (cacheFile));

    EXPECT_EQ (loadCachedDescription (path), nullptr);
    // The lookup itself deletes the entry that does not match, before any new load is asked for.
    EXPECT_FALSE (cacheFile.exists());

    LoadResult second;
    ASSERT_TRUE (loadAndWait (*host, path, second));
    EXPECT_TRUE (second.success);
    EXPECT_TRUE (cacheFile.existsAsFile());
    // The second load has written a new entry with the right size, so the lookup accepts it again.
    EXPECT_NE (loadCachedDescription (path), nullptr);
}

TEST_F (SynthHostLoadTest, theLogIsRotatedOnceWhenItIsAboveTwoMebibytesAtTheFirstLine)
{
    // The log is written directly below, without the logging code, so its folder has to exist
    // first.
    ASSERT_TRUE (PlatformFolders::createProductFolder().isDirectory());
    const auto log = getLoadLogFile();
    const juce::String filler = juce::String::repeatedString ("x", 1023) + "\n";
    // 3 * 1024 lines of at least 1024 bytes make 3 MiB or slightly more, clear of the 2 MiB limit.
    ASSERT_TRUE (log.replaceWithText (juce::String::repeatedString (filler, 3 * 1024)));
    ASSERT_GT (log.getSize(), PluginLoadLog::kRotateAboveBytes);

    // The size check is tied to the first line, so nothing in this test may write a breadcrumb
    // before this one. What remains is the notice and the new line.
    appendLoadBreadcrumb ("first");
    auto lines = readLogLines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "(rotated - older breadcrumbs discarded)");
    EXPECT_EQ (messageOf (lines[1]), "first");

    // Past the limit again within the same process: not rotated until the next process.
    ASSERT_TRUE (log.appendText (juce::String::repeatedString (filler, 3 * 1024)));
    appendLoadBreadcrumb ("second");
    // A second rotation would have cut the file down to a few lines, so a size still above the
    // limit shows that none took place.
    EXPECT_GT (log.getSize(), PluginLoadLog::kRotateAboveBytes);
    lines = readLogLines();
    EXPECT_EQ (lines[0], "(rotated - older breadcrumbs discarded)");
    EXPECT_EQ (messageOf (lines[lines.size() - 1]), "second");
}

TEST_F (SynthHostLoadTest, lineFeedsInsideAMessageAreWrittenAsCrLf)
{
    appendLoadBreadcrumb ("one\ntwo\r\nthree");
    const auto text = getLoadLogFile().loadFileAsString();
    // The bare line feed gains a carriage return, while the pair already present stays a single CR
    // LF and does not become CR CR LF. The two leading spaces are the end of the time stamp.
    EXPECT_TRUE (text.endsWith ("  one\r\ntwo\r\nthree\r\n")) << text;
}
