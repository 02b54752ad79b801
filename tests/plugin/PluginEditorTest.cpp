// The plug-in's editor as a host opens it: the built bundle loaded through the VST3 bridge, its
// editor put in a window on a private X server, resized and closed.
#include "HostedGlimmerode.h"
#include "HostedPluginSuiteWithHome.h"
#include "ScreenGrab.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace juce
{
// The framework's own step of its message loop (it declares it the same way where it needs it):
// handles whatever is pending and says whether there was anything.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace glimmerode::hosting;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Handles every pending message and window event before a host deletes a plug-in's view. The
    framework's X11 embedding component answers each resize of the embedded window with a posted
    call that refers to the component without a guard; a host that deletes the view while that call
    waits in the queue (a resize at the end of a busy loop pass) crashes when it runs. */
void settleBeforeClosing()
{
    constexpr juce::uint32 kMostMs = 5000;
    const auto start = juce::Time::getMillisecondCounter();

    while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() - start < kMostMs)
    {
    }
}

/** One private X server for every test here: the framework keeps its connection to the first. */
glimmerode::testing::ProcessDisplay& privateDisplay()
{
    // The server outlives the framework's connections, which close when the program shuts down.
    static glimmerode::testing::ProcessDisplay display;
    return display;
}

/** A home folder of the test's own for the plug-in, removed afterwards. Its settings keep the
    floating mixer closed (it opens by default over the top right of a page) and the What's New
    panel from opening by itself, which it does 1.4 s after the editor opens when the settings are
    not a first run's, covering the whole page: on a loaded machine the page is first painted later
    than that. The plug-in reads its settings once per process, at its first load, so every test
    here loads it under such a home. */
class QuietHome
{
public:
    QuietHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_pages_" + juce::Uuid().toString()))
    {
        const auto settings = folder.getChildFile (".config/Glimmerode/settings.json");
        written = settings.getParentDirectory().createDirectory().wasOk()
               && settings.replaceWithText ("{ \"mixerPanelOpen\": false, \"showWhatsNewOnStartup\": false }");
        scoped = std::make_unique<glimmerode::hosting::ScopedHome> (folder);
    }

    ~QuietHome()
    {
        scoped.reset();
        folder.deleteRecursively();
    }

    bool ok() const noexcept { return written; }
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    bool written = false;
    std::unique_ptr<glimmerode::hosting::ScopedHome> scoped;
};

/** The window a host gives the plug-in's view. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow() : juce::DocumentWindow ("Host", juce::Colours::black, 0, true) {}
    void closeButtonPressed() override {}
};

/** Closes the host window and deletes the view from a posted message, as a host closing the window
    from its event loop does. Messages are delivered in order, so whatever the window posted before
    runs first: the framework's embedding component answers a resize of the plug-in's window with a
    message that holds a plain pointer to itself, and deleting it under that message crashes. */
void closeFromTheMessageLoop (std::unique_ptr<HostWindow>& window, std::unique_ptr<juce::AudioProcessorEditor>& view)
{
    bool closed = false;
    juce::MessageManager::callAsync ([&]
    {
        window->clearContentComponent();
        window.reset();
        view.reset();
        closed = true;
    });

    while (! closed)
        pump (10);
}
} // namespace

TEST (PluginEditor, opensInAHostWindowResizesAndClosesWithoutError)
{
    auto& display = privateDisplay();

    if (! display.ok())
        GTEST_SKIP() << display.failure;

    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    const QuietHome home;
    ASSERT_TRUE (home.ok());
    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin->instance, nullptr) << plugin->error;
    ASSERT_TRUE (plugin->instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        std::unique_ptr<juce::AudioProcessorEditor> view (plugin->instance->createEditor());
        ASSERT_NE (view, nullptr);
        EXPECT_GE (view->getWidth(), 600);
        EXPECT_GE (view->getHeight(), 400);

        auto window = std::make_unique<HostWindow>();
        window->setContentNonOwned (view.get(), true);
        window->setVisible (true);
        pump (300);
        ASSERT_NE (window->getPeer(), nullptr) << "the host window has no native window";

        view->setSize (1000, 700);
        pump (300);
        EXPECT_EQ (view->getWidth(), 1000);
        EXPECT_EQ (view->getHeight(), 700);

        // Pending window events are handled, then the window lets go of the view, before the close.
        settleBeforeClosing();
        window->clearContentComponent();
        pump (100);
        closeFromTheMessageLoop (window, view);
        pump (100);
    }

    plugin.reset();
    pump (50);
}

//==================================================================================================
namespace
{
/** Pixels of the screen within `tolerance` of a colour in every channel. */
int countColour (const glimmerode::testing::ScreenPixels& screen, std::uint32_t rgb, int tolerance = 6)
{
    int count = 0;
    for (auto p : screen.rgb)
    {
        const auto near = [p, rgb, tolerance] (int shift)
        { return std::abs ((int) ((p >> shift) & 0xFFu) - (int) ((rgb >> shift) & 0xFFu)) <= tolerance; };
        if (near (16) && near (8) && near (0))
            ++count;
    }
    return count;
}

/** Opens the plug-in's view in a host window and reads the screen until `shown` holds, for at most
    eighteen seconds (the plug-in paints on its own message thread, late on a loaded machine). */
bool showsInAHostWindow (juce::AudioPluginInstance& plugin, const std::function<bool (const glimmerode::testing::ScreenPixels&)>& shown)
{
    std::unique_ptr<juce::AudioProcessorEditor> view (plugin.createEditor());
    if (view == nullptr)
        return false;

    auto window = std::make_unique<HostWindow>();
    window->setContentNonOwned (view.get(), true);
    window->setVisible (true);
    view->setSize (1200, 900);

    bool seen = false;
    for (int attempt = 0; attempt < 120 && ! seen; ++attempt)
    {
        pump (150);
        seen = shown (glimmerode::testing::grabScreen());
    }

    settleBeforeClosing();
    closeFromTheMessageLoop (window, view);
    pump (100);
    return seen;
}

/** A project that opens on the synth view with the built-in synthesizer, or with the sampler
    holding `sample`. */
void restoreProject (juce::AudioPluginInstance& plugin, const juce::File& sample)
{
    auto bytes = processorBytesFromHostedState (storeHostedState (plugin));
    auto document = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (document, nullptr);
    document->setAttribute ("uiTab", 1);
    document->setAttribute ("useBuiltInSynth", 1);
    document->setAttribute ("useSamplerMode", sample == juce::File() ? 0 : 1);
    if (sample != juce::File())
        document->setAttribute ("bisSmpFile", sample.getFullPathName());

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*document, changed);
    const auto chunk = hostedStateCarrying (changed);
    plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

juce::File writeTestTone (const juce::File& folder)
{
    auto file = folder.getChildFile ("Tone.wav");
    juce::AudioBuffer<float> tone (1, 22050);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / 44100.0));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    return file;
}

// Colours that only one page paints in solid strokes: the unison bars of the synthesizer and the
// red end marker of the sampler's waveform. The browser writes headings in the same red, so the
// marker is told from text by its height: one unbroken vertical run, taller than any glyph.
constexpr std::uint32_t kUnisonCyan = 0x22D3EE;
constexpr std::uint32_t kEndMarkerRed = 0xEF4444;
constexpr int kSolidStroke = 40;
constexpr int kMarkerRun = 40;
// The browser's amber "BASIC MIDI ONLY" heading: proof that the browser, not a blank frame, shows.
constexpr std::uint32_t kBrowserAmber = 0xF59E0B;
constexpr int kHeadingPixels = 12;

/** The longest unbroken vertical run of pixels near `rgb` in any column of the screen. */
int longestVerticalRun (const glimmerode::testing::ScreenPixels& screen, std::uint32_t rgb, int tolerance = 6)
{
    const auto near = [rgb, tolerance] (std::uint32_t p)
    {
        for (int shift : { 16, 8, 0 })
            if (std::abs ((int) ((p >> shift) & 0xFFu) - (int) ((rgb >> shift) & 0xFFu)) > tolerance)
                return false;
        return true;
    };

    int longest = 0;
    for (int x = 0; x < screen.width; ++x)
    {
        int run = 0;
        for (int y = 0; y < screen.height; ++y)
        {
            run = near (screen.rgb[(size_t) (y * screen.width + x)]) ? run + 1 : 0;
            longest = std::max (longest, run);
        }
    }
    return longest;
}

bool showsTheBrowser (const glimmerode::testing::ScreenPixels& screen)
{
    return countColour (screen, kBrowserAmber) > kHeadingPixels && countColour (screen, kUnisonCyan) < kSolidStroke
        && longestVerticalRun (screen, kEndMarkerRed) < kMarkerRun;
}

bool showsTheSamplerWithItsSample (const glimmerode::testing::ScreenPixels& screen)
{
    return longestVerticalRun (screen, kEndMarkerRed) >= kMarkerRun && countColour (screen, kUnisonCyan) < kSolidStroke;
}
} // namespace

TEST (PluginEditor, showsAndPaintsTheBuiltInSamplerPageOnTheSynthViewAndTheBrowserForTheSynthesizer)
{
    auto& display = privateDisplay();

    if (! display.ok())
        GTEST_SKIP() << display.failure;

    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());

    {
        const QuietHome home;
        ASSERT_TRUE (home.ok());
        auto plugin = HostedPlugin::load();
        ASSERT_NE (plugin->instance, nullptr) << plugin->error;

        restoreProject (*plugin->instance, writeTestTone (home.getFolder()));
        EXPECT_TRUE (showsInAHostWindow (*plugin->instance, showsTheSamplerWithItsSample))
            << "the sampler page shows the loaded sample with its end marker";

        // A window that opens on the built-in synthesizer shows the synth browser until its page is
        // chosen there, also right after a project that played the sampler.
        restoreProject (*plugin->instance, {});
        EXPECT_TRUE (showsInAHostWindow (*plugin->instance, showsTheBrowser)) << "the synth browser shows, no instrument page";

        plugin.reset();
        pump (50);
    }
}
