// Speed of the plug-in scanner on a large plug-in collection (1,000 bundles: half directly in the
// scan folder, half in 50 vendor folders), of loading a 1,000-entry scan-results cache, and of
// painting a tier panel of 500 rows (the Synth page repaints it on every hover change).
#include "hosting/PluginScanner.h"
#include "hosting/panels/TierPanel.h"
#include "platform/PlatformFolders.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int kBundles = 1000;
constexpr int kVendorFolders = 50;
constexpr int kPanelRows = 500;

void initialiseJuceOnce()
{
    // Never shut down: at exit the framework's shutdown list is already gone, and deleting it crashes.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
}

/** A temporary tree with the collection and a product folder of its own; removed at exit. */
struct Collection
{
    Collection()
    {
        // The framework first: its objects are torn down at exit after everything made later.
        initialiseJuceOnce();
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_scanner_bench_" + juce::Uuid().toString());
        folder = root.getChildFile ("vst3");
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root.getChildFile ("config"));
        PluginScanner::setCompatListAddress ({});

        // Some bundles carry names of the built-in table, as a real collection does.
        const char* known[] = { "Vital", "Diva", "Hive", "Serum", "Pigments", "Kontakt 7", "Massive", "Zebra2", "Omnisphere", "Surge XT" };

        for (int i = 0; i < kBundles; ++i)
        {
            const auto parent = i % 2 == 0 ? folder : folder.getChildFile ("Vendor " + juce::String (i % kVendorFolders));
            const auto name = i < (int) std::size (known) ? juce::String (known[i]) : "Plugin " + juce::String (i);
            parent.getChildFile (name + ".vst3").getChildFile ("Contents").createDirectory();
        }
    }

    ~Collection()
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        root.deleteRecursively();
    }

    static Collection& get()
    {
        static Collection collection;
        return collection;
    }

    juce::File root, folder;
};

void BM_QuickScanOfAThousandBundles (benchmark::State& state)
{
    auto& collection = Collection::get();
    PluginScanner scanner;

    for (auto _ : state)
        scanner.runQuickScan (true, { collection.folder });

    state.counters["found"] = (double) scanner.copyList().size();
}
BENCHMARK (BM_QuickScanOfAThousandBundles)->Unit (benchmark::kMillisecond);

void BM_DeepScanOfAThousandBundles (benchmark::State& state)
{
    auto& collection = Collection::get();
    PluginScanner scanner;

    for (auto _ : state)
        scanner.runDeepScan ({ collection.folder }, {});

    state.counters["found"] = (double) scanner.copyList().size();
}
BENCHMARK (BM_DeepScanOfAThousandBundles)->Unit (benchmark::kMillisecond);

void BM_LoadScanResultsCacheOfAThousandEntries (benchmark::State& state)
{
    auto& collection = Collection::get();
    {
        PluginScanner writer;
        writer.runDeepScan ({ collection.folder }, {});
    }

    PluginScanner scanner;

    for (auto _ : state)
        benchmark::DoNotOptimize (scanner.loadScanResultsCache());

    state.counters["entries"] = (double) scanner.copyList().size();
}
BENCHMARK (BM_LoadScanResultsCacheOfAThousandEntries)->Unit (benchmark::kMillisecond);

void BM_PaintTierPanelOfFiveHundredRows (benchmark::State& state)
{
    initialiseJuceOnce();
    UserSettings::instance().uiScale = (int) state.range (0);
    const float s = (float) state.range (0) / 100.0f;

    juce::Array<ScannedPlugin> rows;
    for (int i = 0; i < kPanelRows; ++i)
        rows.add ({ "Plugin " + juce::String (i), "/p/Plugin " + juce::String (i) + ".vst3", PluginTier::Unknown,
                    i % 3 == 0 ? juce::String ("No MPE support -- basic MIDI only") : juce::String(), i % 7 == 0 ? 1 : 0 });

    TierPanel panel ("UNKNOWN", "WARNING: loading an unknown synth could crash your DAW", juce::Colour (0xff64748b), 34.0f, 15.0f);
    panel.setSize ((int) (500 * s), (int) (360 * s));
    panel.setPlugins (rows);
    panel.getViewport().setViewPosition (0, panel.getList().getHeight() / 2);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }

    UserSettings::instance().uiScale = 100;
}
BENCHMARK (BM_PaintTierPanelOfFiveHundredRows)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
