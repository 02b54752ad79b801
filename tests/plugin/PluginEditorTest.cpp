// The plug-in's editor as a host opens it: the built bundle loaded through the VST3 bridge, its
// editor put in a window on a private X server, resized and closed.
#include "BareVst3Host.h"
#include "HostedGlimmerode.h"
#include "HostedPluginSuiteWithHome.h"
#include "ScreenGrab.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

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
    /** `moreSettings`: further settings, each with its leading comma. */
    explicit QuietHome (const juce::String& moreSettings = {})
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_pages_" + juce::Uuid().toString()))
    {
        const auto settings = folder.getChildFile (".config/Glimmerode/settings.json");
        written = settings.getParentDirectory().createDirectory().wasOk()
               && settings.replaceWithText ("{ \"mixerPanelOpen\": false, \"showWhatsNewOnStartup\": false" + moreSettings + " }");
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

//==================================================================================================
// The editor's size as a VST3 host negotiates it, through the plug-in's own view with nothing of
// the framework's hosting in between: the bundle's factory makes the component and the controller,
// the controller's view is embedded in a window of the test's own, and a frame of the test's own
// records what the view asks of its host. A host that lets the user resize a plug-in asks the view
// whether it can resize, checks sizes against its limits and tells it the new size; when the user
// drags the editor's own corner grip, the view asks the host to resize its window.
namespace
{
namespace vst = Steinberg;

/** The host's side: the frame the view asks to resize the window, and the run loop that carries
    the plug-in's window events on the host's message thread, as a Linux host's are. A host that
    allows resizing answers a resize request by telling the view its new size. */
class RecordingPlugFrame : public vst::IPlugFrame,
                           public vst::Linux::IRunLoop
{
public:
    vst::tresult PLUGIN_API resizeView (vst::IPlugView* view, vst::ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return vst::kInvalidArgument;

        requests.push_back (*newSize);
        view->onSize (newSize);
        return vst::kResultTrue;
    }

    vst::tresult PLUGIN_API registerEventHandler (vst::Linux::IEventHandler* handler, vst::Linux::FileDescriptor fd) override
    {
        handlers.emplace_back (handler, fd);
        return vst::kResultTrue;
    }

    vst::tresult PLUGIN_API unregisterEventHandler (vst::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }),
                        handlers.end());
        return vst::kResultTrue;
    }

    vst::tresult PLUGIN_API registerTimer (vst::Linux::ITimerHandler* handler, vst::Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, (int) ms, juce::Time::getMillisecondCounter() + (juce::uint32) ms });
        return vst::kResultTrue;
    }

    vst::tresult PLUGIN_API unregisterTimer (vst::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }), timers.end());
        return vst::kResultTrue;
    }

    vst::tresult PLUGIN_API queryInterface (const vst::TUID iid, void** obj) override
    {
        if (vst::FUnknownPrivate::iidEqual (iid, vst::IPlugFrame_iid) || vst::FUnknownPrivate::iidEqual (iid, vst::FUnknown_iid))
        {
            *obj = static_cast<vst::IPlugFrame*> (this);
            return vst::kResultTrue;
        }

        if (vst::FUnknownPrivate::iidEqual (iid, vst::Linux::IRunLoop_iid))
        {
            *obj = static_cast<vst::Linux::IRunLoop*> (this);
            return vst::kResultTrue;
        }

        *obj = nullptr;
        return vst::kNoInterface;
    }

    // The test owns the frame for longer than any view.
    vst::uint32 PLUGIN_API addRef() override { return 1; }
    vst::uint32 PLUGIN_API release() override { return 1; }

    /** Runs the host's message loop and the plug-in's events for a while. */
    void service (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back ({ h.second, POLLIN, 0 });

            if (! fds.empty() && ::poll (fds.data(), fds.size(), 5) > 0)
                for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
                    if ((fds[i].revents & POLLIN) != 0)
                        handlers[i].first->onFDIsSet (fds[i].fd);

            const auto now = juce::Time::getMillisecondCounter();
            for (auto& t : timers)
                if (now >= t.due)
                {
                    t.due = now + (juce::uint32) t.intervalMs;
                    t.handler->onTimer();
                }
        }
    }

    std::vector<vst::ViewRect> requests;

private:
    struct Timer
    {
        vst::Linux::ITimerHandler* handler;
        int intervalMs;
        juce::uint32 due;
    };

    std::vector<std::pair<vst::Linux::IEventHandler*, int>> handlers;
    std::vector<Timer> timers;
};

int widthOf (const vst::ViewRect& r) { return r.right - r.left; }
int heightOf (const vst::ViewRect& r) { return r.bottom - r.top; }

/** The host's window for the view, with room for the editor to grow; without a frame, so that its
    place on the screen is its bounds. The view is embedded in it; null when it could not be. */
std::unique_ptr<juce::Component> embedView (vst::IPlugView& view, RecordingPlugFrame& frame, int width, int height)
{
    auto window = std::make_unique<juce::Component>();
    window->setBounds (0, 0, width, height);
    window->setOpaque (true);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    frame.service (300);
    if (window->getPeer() == nullptr || view.attached (window->getPeer()->getNativeHandle(), vst::kPlatformTypeX11EmbedWindowID) != vst::kResultTrue)
        return nullptr;

    frame.service (500);
    return window;
}

/** The host closes its window: the view is removed and released first. */
void closeView (vst::IPlugView* view, RecordingPlugFrame& frame, std::unique_ptr<juce::Component>& window)
{
    view->removed();
    view->setFrame (nullptr);
    view->release();
    frame.service (200);
    window.reset();
    frame.service (100);
}
} // namespace

TEST (PluginEditor, theViewTellsTheHostItCanResizeTakesTheHostsSizesWithinItsLimitsAndAsksTheHostWhenItsGripIsDragged)
{
    auto& display = privateDisplay();
    if (! display.ok())
        GTEST_SKIP() << display.failure;

    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    glimmerode::hosting::bare::BareVst3Host host;
    ASSERT_TRUE (host.ready()) << host.error;

    vst::IPlugView* view = host.createEditorView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->isPlatformTypeSupported (vst::kPlatformTypeX11EmbedWindowID), vst::kResultTrue);
    // Hosts ask before they embed the view, when they build the window around it.
    EXPECT_EQ (view->canResize(), vst::kResultTrue) << "the view tells the host it cannot be resized";

    RecordingPlugFrame frame;
    ASSERT_EQ (view->setFrame (&frame), vst::kResultTrue);

    auto window = embedView (*view, frame, 1700, 1000);
    ASSERT_NE (window, nullptr) << "the view was not embedded";
    EXPECT_EQ (view->canResize(), vst::kResultTrue) << "the embedded view tells the host it cannot be resized";

    // The smallest size the view allows: 600 x 400 at the UI scale, whichever it is.
    vst::ViewRect tiny { 0, 0, 120, 80 };
    EXPECT_EQ (view->checkSizeConstraint (&tiny), vst::kResultTrue);
    const double s = widthOf (tiny) / 600.0;
    EXPECT_GE (s, 1.0);
    EXPECT_LE (s, 2.0);
    EXPECT_EQ (widthOf (tiny), (int) (600 * s)) << "the minimum width is " << widthOf (tiny);
    EXPECT_EQ (heightOf (tiny), (int) (400 * s)) << "the minimum height " << heightOf (tiny) << " is not the scale's";

    // A size the host chooses, within the limits: the view takes it.
    const int chosenW = std::max (1000, widthOf (tiny) + 100), chosenH = std::max (700, heightOf (tiny) + 100);
    vst::ViewRect chosen { 0, 0, chosenW, chosenH };
    EXPECT_EQ (view->checkSizeConstraint (&chosen), vst::kResultTrue);
    EXPECT_EQ (widthOf (chosen), chosenW);
    EXPECT_EQ (heightOf (chosen), chosenH);
    EXPECT_EQ (view->onSize (&chosen), vst::kResultTrue);
    frame.service (300);
    vst::ViewRect now {};
    ASSERT_EQ (view->getSize (&now), vst::kResultTrue);
    EXPECT_EQ (widthOf (now), chosenW);
    EXPECT_EQ (heightOf (now), chosenH);

    // The grip in the editor's bottom-right corner, dragged 150 right and 100 down: the view asks
    // the host for that size, and has it once the host agreed.
    frame.requests.clear();
    const auto origin = window->getScreenPosition();
    const juce::Point<int> grip (origin.x + chosenW - 6, origin.y + chosenH - 6);
    ASSERT_TRUE (glimmerode::testing::dragPointer (grip.x, grip.y, grip.x + 150, grip.y + 100)) << "no synthesized input";
    frame.service (800);
    ASSERT_FALSE (frame.requests.empty()) << "the grip's drag never asked the host to resize";
    EXPECT_EQ (widthOf (frame.requests.back()), chosenW + 150);
    EXPECT_EQ (heightOf (frame.requests.back()), chosenH + 100);
    ASSERT_EQ (view->getSize (&now), vst::kResultTrue);
    EXPECT_EQ (widthOf (now), chosenW + 150);
    EXPECT_EQ (heightOf (now), chosenH + 100);

    closeView (view, frame, window);
}

// The view's limits at each UI scale a host may meet, the plug-in's own scale read at its first
// load: the view says it can resize, a host's size below the smallest is raised to 600 x 400 times
// the scale, a size within the limits is kept, and a size past the largest is brought down to at
// least 2000 x 1200.
class PluginEditorAtScale : public ::testing::TestWithParam<int>
{
};

TEST_P (PluginEditorAtScale, theViewsSizeLimitsFollowTheUiScaleItOpensAt)
{
    auto& display = privateDisplay();
    if (! display.ok())
        GTEST_SKIP() << display.failure;

    const int percent = GetParam();
    const QuietHome home (", \"uiScalePlugin\": " + juce::String (percent));
    ASSERT_TRUE (home.ok());
    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    glimmerode::hosting::bare::BareVst3Host host;
    ASSERT_TRUE (host.ready()) << host.error;

    vst::IPlugView* view = host.createEditorView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->canResize(), vst::kResultTrue);
    RecordingPlugFrame frame;
    ASSERT_EQ (view->setFrame (&frame), vst::kResultTrue);
    auto window = embedView (*view, frame, 1280, 1000);
    ASSERT_NE (window, nullptr) << "the view was not embedded";
    EXPECT_EQ (view->canResize(), vst::kResultTrue);

    const int minW = 600 * percent / 100, minH = 400 * percent / 100;
    vst::ViewRect tiny { 0, 0, 100, 100 };
    EXPECT_EQ (view->checkSizeConstraint (&tiny), vst::kResultTrue);
    EXPECT_EQ (widthOf (tiny), minW);
    EXPECT_EQ (heightOf (tiny), minH);

    vst::ViewRect within { 0, 0, minW + 50, minH + 40 };
    EXPECT_EQ (view->checkSizeConstraint (&within), vst::kResultTrue);
    EXPECT_EQ (widthOf (within), minW + 50);
    EXPECT_EQ (heightOf (within), minH + 40);

    vst::ViewRect huge { 0, 0, 9000, 9000 };
    EXPECT_EQ (view->checkSizeConstraint (&huge), vst::kResultTrue);
    EXPECT_GE (widthOf (huge), 2000);
    EXPECT_GE (heightOf (huge), 1200);
    EXPECT_LT (widthOf (huge), 9000);
    EXPECT_LT (heightOf (huge), 9000);

    // The size the view opened at is no smaller than the smallest.
    vst::ViewRect opened {};
    ASSERT_EQ (view->getSize (&opened), vst::kResultTrue);
    EXPECT_GE (widthOf (opened), minW);
    EXPECT_GE (heightOf (opened), minH);

    closeView (view, frame, window);
}

INSTANTIATE_TEST_SUITE_P (Scales, PluginEditorAtScale, ::testing::Values (100, 150, 200));
