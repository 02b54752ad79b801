// The scanner's threads side by side: quick scans of two scanners sharing the process-wide result,
// a deep scan with the remote list arriving from a loopback server, readers on the message thread,
// and teardown while scans run. Built with ThreadSanitizer as well.
#include "ScannerTestSupport.h"

#include <thread>

using namespace scannertest;

namespace
{
constexpr int kFakeBundles = 150;

void fillFolder (const juce::File& folder)
{
    for (const char* name : { "Vital", "Diva", "Hive", "Serum", "Pigments" })
        fakeBundle (folder, juce::String (name) + ".vst3");

    for (int i = 0; i < kFakeBundles; ++i)
        fakeBundle (folder.getChildFile ("Vendor " + juce::String (i % 10)), "Thing " + juce::String (i) + ".vst3");
}

/** Reads everything a page reads while the workers run. A cache load holds the scan lock for a
    moment, and a quick scan that meets it gives up, so only some readers load the cache. */
void readWhile (PluginScanner& scanner, const std::function<bool()>& running, bool loadCache)
{
    while (running())
    {
        (void) scanner.hasList();
        (void) scanner.isListReady();
        (void) scanner.copyListWithTier (PluginTier::MpeCompatible).size();

        if (loadCache)
            (void) scanner.loadScanResultsCache();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
} // namespace

class PluginScannerThreads : public ScannerFixture {};

TEST_F (PluginScannerThreads, twoScannersQuickScanTogetherAndAgreeOnOneResult)
{
    fillFolder (scanFolder);
    PluginScanner first, second;
    std::atomic<int> finished { 0 };

    first.startQuickScanThread (true, folders(), [&finished] { ++finished; });
    second.startQuickScanThread (false, folders(), [&finished] { ++finished; });
    readWhile (second, [&finished] { return finished.load() < 2; }, false);

    EXPECT_EQ (first.copyList().size(), 5);
    EXPECT_EQ (second.copyList(), first.copyList());
}

TEST_F (PluginScannerThreads, aDeepScanMeetsQuickScansTheRemoteListAndTheReaders)
{
    fillFolder (scanFolder);
    fakeBundle (scanFolder, "Nova.vst3");
    const auto served = root.getChildFile ("www");
    ASSERT_TRUE (served.createDirectory().wasOk());
    ASSERT_TRUE (served.getChildFile ("list.json").replaceWithText ("[{\"name\":\"Nova\",\"tier\":\"verified\",\"notes\":\"ready\"}]"));
    LoopbackServer server (served);
    ASSERT_GT (server.port, 0);
    PluginScanner::setCompatListAddress (server.address ("list.json"));

    PluginScanner scanner;
    std::atomic<int> merged { 0 }, finished { 0 };
    scanner.setListChangedCallback ([&merged] { ++merged; });

    scanner.startDeepScanThread (folders(), [&finished] { ++finished; });
    scanner.startQuickScanThread (false, folders(), [&finished] { ++finished; });
    readWhile (scanner, [&] { return finished.load() < 2 || merged.load() == 0; }, true);

    scanner.startDeepScanThread (folders(), [&finished] { ++finished; });
    readWhile (scanner, [&] { return finished.load() < 3; }, true);

    const auto list = scanner.copyList();
    EXPECT_EQ (list.size(), kFakeBundles + 6);
    EXPECT_EQ (scanner.copyListWithTier (PluginTier::MpeCompatible).size(), 5) << "Vital, Diva, Serum, Pigments and the remote Nova";
    EXPECT_TRUE (scanner.isListReady());
}

TEST_F (PluginScannerThreads, teardownWhileEveryKindOfScanRunsEndsThemAll)
{
    fillFolder (scanFolder);

    for (int round = 0; round < 3; ++round)
    {
        auto scanner = std::make_unique<PluginScanner>();
        scanner->startDeepScanThread (folders(), {});
        scanner->startQuickScanThread (true, folders(), {});
        std::thread reader ([&scanner] { (void) scanner->copyList(); });
        reader.join();
        scanner->stopAndJoin();
        EXPECT_TRUE (scanner->copyList().isEmpty());
        scanner.reset();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
