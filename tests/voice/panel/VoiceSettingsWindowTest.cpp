// The voice settings window as the editor's microphone button opens it: one window at a time, a
// fresh panel on CAL after every reopening, the deferred close (by its close button, Escape and
// the panel's own close control), where it opens beside the editor, the stand-alone rule and the
// panel's starting size.
#include "PanelTestSupport.h"

#include "editor/TransportButtons.h"
#include "support/StandaloneWrapper.h"
#include "support/VirtualDisplay.h"
#include "voice/VoiceCalibration.h"

#include <cstdint>
#include <dlfcn.h>

using namespace paneltest;
using glimmerode::testing::StandaloneWrapper;

namespace
{
// A native title bar's height, which the window keeps on the display above its content.
constexpr int kTitleBarHeight = 32;

juce::Point<float> centreOf (const juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}
} // namespace

class VoiceWindow : public PanelFixture {};

TEST_F (VoiceWindow, twoRightClicksOnTheMicrophoneOpenOneWindowWithItsSizeLimits)
{
    auto& shell = openEditor();
    auto& mic = child<MicButton>();

    click (mic, centreOf (mic), rightButton);
    auto* window = shell.getVoiceSettingsWindow();
    ASSERT_NE (window, nullptr);
    click (mic, centreOf (mic), rightButton);
    EXPECT_EQ (shell.getVoiceSettingsWindow(), window) << "the second click only brings it to the front";

    EXPECT_EQ (window->getName(), "Voice / Input Settings");
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 440);
    EXPECT_EQ (limits->getMaximumWidth(), 1000);
    EXPECT_EQ (limits->getMinimumHeight(), 520);
    EXPECT_EQ (limits->getMaximumHeight(), 1600);
    ASSERT_NE (window->getPanel(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 480);
    EXPECT_FALSE (shell.previewMonitor) << "a right click changes no voice input";
}

TEST_F (VoiceWindow, closingDefersTheDeleteAndReopeningGivesAFreshPanelOnCal)
{
    auto& first = openPanel();
    first.setActiveTab (VoiceSettingsComponent::tabTune);
    first.freqButton.triggerClick();
    pumpMessages (5);
    ASSERT_TRUE (first.audioCardShowsSpectrum);

    juce::Component::SafePointer<VoiceSettingsComponent> old (&first);
    editor->getVoiceSettingsWindow()->closeButtonPressed();
    EXPECT_NE (editor->getVoiceSettingsWindow(), nullptr) << "never deleted inside its own callback";
    pumpMessages();
    EXPECT_EQ (editor->getVoiceSettingsWindow(), nullptr);
    EXPECT_EQ (old.getComponent(), nullptr);

    auto& panel = openPanel();
    EXPECT_EQ (panel.getActiveTab(), VoiceSettingsComponent::tabCal);
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        const auto& button = panel.tabButtons[(size_t) tab];
        EXPECT_EQ ((bool) button.getProperties()["vsTab"], true);
        EXPECT_EQ ((bool) button.getProperties()["vsTabOn"], tab == 0) << tab;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colour (tab == 0 ? 0xffffffffu : 0xff8b97a8u)) << tab;
    }
    EXPECT_TRUE (panel.waveButton.getToggleState());
    EXPECT_FALSE (panel.freqButton.getToggleState());
    EXPECT_TRUE (panel.rollButton.getToggleState());
    EXPECT_FALSE (panel.audioCardShowsSpectrum || panel.pitchCardShowsWheel);
}

// Members are built in declaration order and torn down in reverse, so a member's place among its
// neighbours says which of them still exist when it goes. Each holder sits in the group of the
// controls it serves: after the first and before the second of each pair.
TEST_F (VoiceWindow, theStateHoldersAreTornDownWithTheGroupsTheyServe)
{
    auto& p = openPanel();
    const auto at = [] (const auto& member) { return reinterpret_cast<const char*> (&member); };
    struct Placement
    {
        const char* holder;
        const char* at;
        const char* after;
        const char* before;
    };
    const Placement placements[] = {
        { "kit choosers (TRIG pad editor)", at (p.activeChooser), at (p.identitySpeedBox), at (p.startGuidedButton) },
        { "trigger feedback (take capture)", at (p.triggerFeedback), at (p.takeCaptureButton), at (p.panelHoldsVoiceInput) },
        { "SAVE AS chooser (CAL profile)", at (p.profileChooser), at (p.saveAsButton), at (p.lockKnob) },
        { "file-source state (bottom strip)", at (p.fileInput), at (p.monitorButton), at (p.takeRow) },
        { "timer watches (card and meter counters)", at (p.watches), at (p.delayLabel), at (p) + sizeof (p) },
    };
    for (const auto& c : placements)
    {
        EXPECT_GT (c.at, c.after) << c.holder;
        EXPECT_GT (c.before, c.at) << c.holder;
    }
}

TEST_F (VoiceWindow, aCloseStillQueuedWhenTheEditorGoesDoesNothing)
{
    openPanel();
    auto& calibration = processor->getVoiceCalibration();
    calibration.mode.store (VoiceCalibration::kVoice);
    calibration.finished.store (true);

    editor->getVoiceSettingsWindow()->closeButtonPressed();
    editor.reset();
    pumpMessages();

    EXPECT_EQ (calibration.mode.load(), VoiceCalibration::kIdle) << "a capture running when the panel goes is cancelled";
    EXPECT_FALSE (calibration.finished.load());
}

TEST_F (VoiceWindow, aLeftClickSwitchesVoiceInputAndOpensTheWindowOnlyInThePlugin)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "stand-alone" : "plug-in");
        editor.reset();
        processor.reset();
        std::unique_ptr<StandaloneWrapper> wrapper;
        if (standalone)
            wrapper = std::make_unique<StandaloneWrapper>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();

        auto& shell = openEditor();
        auto& mic = child<MicButton>();
        click (mic, centreOf (mic));
        // Voice mode is on either way; without an input the stand-alone app switches no input on.
        EXPECT_TRUE (shell.voiceInputOn);
        EXPECT_EQ (shell.previewMonitor, ! standalone);
        // The mic lights only for input that is switched on, not for voice mode asked for in vain.
        EXPECT_EQ (mic.voiceInputOn, ! standalone);
        // A stand-alone editor without the application's audio devices has nothing to listen to.
        EXPECT_EQ (processor->getRecorder().isAnalysisRunning(), ! standalone);
        EXPECT_EQ (shell.getVoiceSettingsWindow() != nullptr, ! standalone);

        if (auto* window = shell.getVoiceSettingsWindow())
        {
            auto& panel = *window->getPanel();
            EXPECT_TRUE (panel.busBox.isVisible()) << "the plug-in listens to a voice bus";
            EXPECT_EQ (panel.busBox.getWidth(), 96);
            EXPECT_FALSE (panel.inputDeviceButton.isVisible());
        }
        else
        {
            shell.showVoiceSettingsDialog();
            auto& panel = *shell.getVoiceSettingsWindow()->getPanel();
            EXPECT_FALSE (panel.busBox.isVisible());
            EXPECT_TRUE (panel.inputDeviceButton.isVisible());
            EXPECT_EQ (panel.inputDeviceButton.getBounds(), panel.inputRowArea) << "the input-device button spans the row";
            panel.setActiveTab (VoiceSettingsComponent::tabInput);
            EXPECT_FALSE (panel.busBox.isVisible());
        }

        click (mic, centreOf (mic));
        EXPECT_FALSE (shell.previewMonitor);
        // In a host the capture goes on with input off; only the voice stops playing.
        EXPECT_EQ (processor->getRecorder().isAnalysisRunning(), ! standalone);
        shell.closeVoiceSettingsWindow();
    }
}

// On a display of its own, as the desktop shows it: the window opens beside the editor, and keys
// and clicks arrive through the window system's entry points.
namespace
{
/** A window manager's two acts on a window, done from a connection of its own to the X server:
    telling the window its frame (as the answer to the framework's frame request) and moving it.
    Reached through the Xlib the framework loads, as a host reaches it. */
class ActingWindowManager
{
public:
    ActingWindowManager()
    {
        x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;
        openDisplay = reinterpret_cast<void* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (::dlsym (x11, "XCloseDisplay"));
        internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (::dlsym (x11, "XInternAtom"));
        changeProperty = reinterpret_cast<int (*) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int)> (
            ::dlsym (x11, "XChangeProperty"));
        moveWindow = reinterpret_cast<int (*) (void*, unsigned long, int, int)> (::dlsym (x11, "XMoveWindow"));
        sync = reinterpret_cast<int (*) (void*, int)> (::dlsym (x11, "XSync"));
        if (openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && changeProperty != nullptr && moveWindow != nullptr
            && sync != nullptr)
            display = openDisplay (nullptr);
    }

    ~ActingWindowManager()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool ok() const { return display != nullptr; }

    void frame (const juce::Component& window, juce::BorderSize<int> border)
    {
        constexpr unsigned long cardinal = 6;   // XA_CARDINAL
        constexpr int replace = 0;              // PropModeReplace
        const long extents[] = { border.getLeft(), border.getRight(), border.getTop(), border.getBottom() };
        changeProperty (display, handleOf (window), internAtom (display, "_NET_FRAME_EXTENTS", 0), cardinal, 32, replace,
                        reinterpret_cast<const unsigned char*> (extents), 4);
        sync (display, 0);
    }

    void move (const juce::Component& window, juce::Point<int> topLeft)
    {
        moveWindow (display, handleOf (window), topLeft.x, topLeft.y);
        sync (display, 0);
    }

private:
    static unsigned long handleOf (const juce::Component& window)
    {
        return (unsigned long) reinterpret_cast<std::uintptr_t> (window.getWindowHandle());
    }

    void* x11 = nullptr;
    void* display = nullptr;
    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    unsigned long (*internAtom) (void*, const char*, int) = nullptr;
    int (*changeProperty) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int) = nullptr;
    int (*moveWindow) (void*, unsigned long, int, int) = nullptr;
    int (*sync) (void*, int) = nullptr;
};
} // namespace

class VoiceWindowOnADisplay : public PanelFixture
{
protected:
    void SetUp() override
    {
        if (display().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        PanelFixture::SetUp();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        PanelFixture::TearDown();
    }

    /** The editor at the UI scale shown on the test's display at the given bounds; the display it is on. */
    const juce::Displays::Display* showEditorAt (int scale, juce::Rectangle<int> bounds)
    {
        UserSettings::instance().uiScale = scale;
        auto& shell = openEditor();
        shell.setBounds (bounds);
        shell.addToDesktop (0);
        shell.setVisible (true);
        return juce::Desktop::getInstance().getDisplays().getDisplayForRect (shell.getScreenBounds());
    }

    /** The voice window opened, told by the window manager that it has a frame (of no size), and
        given the time to place itself; null when it never takes the frame. */
    VoiceSettingsWindow* openFramedWindow (ActingWindowManager& windowManager)
    {
        openPanel();
        auto* window = editor->getVoiceSettingsWindow();
        if (window == nullptr)
            return nullptr;
        pumpMessages (100);
        windowManager.frame (*window, {});
        for (int look = 0; look < 250 && ! window->getPeer()->getFrameSizeIfPresent(); ++look)
            pumpMessages (20);
        if (! window->getPeer()->getFrameSizeIfPresent())
            return nullptr;
        pumpMessages (300);   // the window places itself once it knows its frame
        return window;
    }

    // A display of a common laptop size, on which the panel at 200 % is taller than the display.
    static glimmerode::testing::ProcessDisplay& display()
    {
        static glimmerode::testing::ProcessDisplay server ("1920x1200x24");
        return server;
    }
};

TEST_F (VoiceWindowOnADisplay, opensBesideTheEditorAndEscapeOrThePanelsCloseControlClosesIt)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = openEditor();
    const juce::Rectangle<int> editorBounds (40, 30, 600, 400);
    shell.setBounds (editorBounds);
    shell.addToDesktop (0);
    shell.setVisible (true);
    const auto* screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (shell.getScreenBounds());
    ASSERT_NE (screen, nullptr);
    ASSERT_GE (screen->userArea.getRight() - shell.getScreenBounds().getRight(), 480) << "the test's screen has room right of the editor";

    for (const bool byEscape : { true, false })
    {
        SCOPED_TRACE (byEscape ? "Escape" : "close control");
        shell.setBounds (editorBounds);   // the editor's tick may have given it its stored size
        auto& panel = openPanel();
        juce::Component::SafePointer<VoiceSettingsComponent> old (&panel);
        auto* window = editor->getVoiceSettingsWindow();
        EXPECT_EQ (window->getScreenBounds().getX(), shell.getScreenBounds().getRight()) << "right of the editor";
        EXPECT_FALSE (window->getScreenBounds().intersects (shell.getScreenBounds()));

        if (byEscape)
        {
            // As the desktop delivers it: to the focused component, then up through its parents.
            ASSERT_NE (window->getPeer(), nullptr);
            EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        else
        {
            std::vector<juce::Button*> buttons;
            findChildren<juce::Button> (panel, buttons);
            juce::Button* close = nullptr;
            for (auto* b : buttons)
                if (b->getTooltip() == "Close (Esc)")
                    close = b;
            ASSERT_NE (close, nullptr) << "the panel has a close control of its own";
            // At the right end of the preset row, clear of the preset box and SAVE.
            EXPECT_EQ (close->getRight(), panel.presetRowArea.getRight());
            EXPECT_TRUE (panel.presetRowArea.contains (close->getBounds()));
            EXPECT_FALSE (close->getBounds().intersects (panel.voicePresetBox.getBounds()));
            EXPECT_LE (panel.presetSaveButton.getRight(), close->getX() - 4);
            close->triggerClick();
        }

        EXPECT_NE (editor->getVoiceSettingsWindow(), nullptr) << "never deleted inside its own callback";
        pumpMessages();
        EXPECT_EQ (editor->getVoiceSettingsWindow(), nullptr);
        EXPECT_EQ (old.getComponent(), nullptr);
    }
}

TEST_F (VoiceWindowOnADisplay, atTwoHundredPercentTheWindowFitsTheDisplayAndAPanelTallerThanItScrolls)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    const auto* screen = showEditorAt (200, { 40, 30, 1200, 800 });
    ASSERT_NE (screen, nullptr);
    const auto userArea = screen->userArea;
    ASSERT_EQ (userArea, juce::Rectangle<int> (0, 0, 1920, 1200)) << "the test's display";

    auto& panel = openPanel();
    auto* window = editor->getVoiceSettingsWindow();
    bool someTabScrolls = false;
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        SCOPED_TRACE ("tab " + std::to_string (tab));
        panel.setActiveTab (tab);
        pumpMessages (150);   // the page's height requests

        // The window with the title bar above its content lies inside the user area.
        const auto bounds = window->getScreenBounds();
        const auto withTitleBar = bounds.withTop (bounds.getY() - kTitleBarHeight);
        EXPECT_TRUE (userArea.contains (withTitleBar)) << "the window " << withTitleBar.toString() << " leaves the display";
        EXPECT_LE (bounds.getWidth(), userArea.getWidth());

        // Nothing of the page is lost: every child lies inside the panel, and a panel taller than
        // the window scrolls to its bottom.
        for (auto* child : panel.getChildren())
        {
            if (child->isVisible() && ! child->getBounds().isEmpty())
            {
                EXPECT_LE (child->getBottom(), panel.getHeight()) << child->getName() << " " << child->getBounds().toString();
            }
        }
        auto* viewport = panel.findParentComponentOfClass<juce::Viewport>();
        if (panel.getHeight() > bounds.getHeight())
        {
            someTabScrolls = true;
            ASSERT_NE (viewport, nullptr) << "the panel is taller than its window and cannot scroll";
            EXPECT_TRUE (viewport->isVerticalScrollBarShown());
            viewport->setViewPosition (0, panel.getHeight());
            EXPECT_EQ (viewport->getViewArea().getBottom(), panel.getHeight());
            EXPECT_EQ (viewport->getViewArea().getWidth(), panel.getWidth()) << "the scroll bar covers none of the panel";
            viewport->setViewPosition (0, 0);
        }
        else
        {
            EXPECT_EQ (panel.getHeight(), bounds.getHeight()) << "a panel the display holds fills its window";
        }
    }
    EXPECT_TRUE (someTabScrolls) << "at 200 % the panel (850 px at 100 %) is taller than a 1200 px display";
}

// Under a window manager, which frames the window after it shows and may place it itself: the
// window is placed again once framed, and with its frame it stays on the display, also beside an
// editor too wide to leave room on either side, at 200 % on a 1920 x 1200 display.
TEST_F (VoiceWindowOnADisplay, underAWindowManagerTheFramedWindowStaysOnTheDisplayAtTwoHundredPercent)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;
    const auto openbox = glimmerode::testing::findOnPath ("openbox");
    if (! openbox.has_value())
        GTEST_SKIP() << "openbox is not installed (Debian package openbox): no window manager to frame the window";

    const auto* home = std::getenv ("HOME");
    const auto log = std::filesystem::temp_directory_path() / ("glimmerode-openbox-" + std::to_string (::getpid()) + ".log");
    glimmerode::testing::ChildProcess windowManager;
    ASSERT_TRUE (windowManager.start ({ openbox->string(), "--sm-disable" },
                                      { "DISPLAY=" + std::string (std::getenv ("DISPLAY")), "HOME=" + std::string (home != nullptr ? home : "/tmp"),
                                        "PATH=/usr/bin:/bin" },
                                      log));

    const auto* screen = showEditorAt (200, { 200, 300, 1600, 850 });
    openPanel();
    auto* window = editor->getVoiceSettingsWindow();
    ASSERT_NE (window, nullptr);

    // Framed, placed again, and no longer moving.
    juce::Rectangle<int> last;
    int still = 0;
    for (int look = 0; look < 100 && still < 5; ++look)
    {
        pumpMessages (100);
        const auto* peer = window->getPeer();
        const bool framed = peer != nullptr && static_cast<bool> (peer->getFrameSizeIfPresent());
        const auto now = window->getScreenBounds();
        still = framed && now == last ? still + 1 : 0;
        last = now;
    }
    ASSERT_GE (still, 5) << "the window manager never framed the window, or it kept moving";

    ASSERT_NE (screen, nullptr);
    const auto frame = *window->getPeer()->getFrameSizeIfPresent();
    const auto framed = frame.addedTo (window->getScreenBounds());
    EXPECT_TRUE (screen->userArea.contains (framed)) << "the framed window " << framed.toString() << " leaves the display's "
                                                     << screen->userArea.toString();
    EXPECT_GT (window->getHeight(), 800) << "the window keeps as much of the panel as the display shows";

    editor->closeVoiceSettingsWindow();
    windowManager.terminate();
    std::error_code ignored;
    std::filesystem::remove (log, ignored);
}


// On a busy machine the window manager's own placement of the window may reach it only after the
// window has seen its frame and placed itself: a window manager that tells the window its frame
// and then moves it down, its bottom off the display, finds it back on the display. No window
// manager runs here: the test does what one that draws no frame does, at the moment it matters
// (with a frame the framework would place the window by the frame's size, which only a real
// window manager then honours).
TEST_F (VoiceWindowOnADisplay, aPlacementByTheWindowManagerAfterTheWindowPlacedItselfIsKeptOnTheDisplay)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;
    ActingWindowManager windowManager;
    ASSERT_TRUE (windowManager.ok()) << "no connection of its own to the test's X server";

    const auto* screen = showEditorAt (200, { 200, 300, 1600, 850 });
    ASSERT_NE (screen, nullptr);

    auto* window = openFramedWindow (windowManager);
    ASSERT_NE (window, nullptr) << "the window never opened or never took its frame";

    // The window manager's placement, late: 80 px from the display's top, the bottom off it.
    const auto placed = window->getScreenBounds();
    const auto late = juce::Point<int> (placed.getX(), screen->userArea.getY() + 80);
    ASSERT_GT (late.y + placed.getHeight(), screen->userArea.getBottom()) << "the window at " << placed.toString() << " is too short";
    windowManager.move (*window, late);
    pumpMessages (3000);

    // A title bar's height is kept free above the content, whatever frame is told.
    const auto bounds = window->getScreenBounds();
    const auto withTitleBar = bounds.withTop (bounds.getY() - kTitleBarHeight);
    EXPECT_TRUE (screen->userArea.contains (withTitleBar)) << "the window " << withTitleBar.toString() << " leaves the display's "
                                                           << screen->userArea.toString();
    EXPECT_GT (window->getHeight(), 800) << "the window keeps as much of the panel as the display shows";
    editor->closeVoiceSettingsWindow();
}

// The musician may move the window anywhere, partly off the display too, at once after it opens:
// a move of theirs (a window manager's move at their hand) is left where they put it, at every UI
// scale, while the window has just placed itself as much as long after.
TEST_F (VoiceWindowOnADisplay, aMoveByTheUserRightAfterTheWindowOpensIsKept)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;
    ActingWindowManager windowManager;
    ASSERT_TRUE (windowManager.ok()) << "no connection of its own to the test's X server";

    for (const int scale : { 100, 150, 200 })
    {
        SCOPED_TRACE (scale);
        const auto* screen = showEditorAt (scale, { 40, 30, 600, 400 });
        ASSERT_NE (screen, nullptr);
        auto* window = openFramedWindow (windowManager);
        ASSERT_NE (window, nullptr) << "the window never opened or never took its frame";

        // Dragged by its title bar half off the display's right edge, and left there.
        const auto placed = window->getScreenBounds();
        const juce::Point<int> dropped (screen->userArea.getRight() - placed.getWidth() / 2, placed.getY());
        windowManager.move (*window, dropped);
        pumpMessages (3000);
        EXPECT_EQ (window->getScreenBounds().getPosition(), dropped) << "the window was put back at "
                                                                     << window->getScreenBounds().toString();
        editor->closeVoiceSettingsWindow();
        pumpMessages (50);
        editor->removeFromDesktop();
        editor.reset();
    }
}

TEST (VoiceWindowPlacement, opensBesideTheEditorAndNeverOverItsHeader)
{
    // Editor bounds, header height, window size, user area -> window bounds.
    struct Case
    {
        const char* name;
        juce::Rectangle<int> editor;
        int header;
        juce::Point<int> size;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { "room on the right: beside it, tops aligned", { 100, 100, 600, 400 }, 48, { 480, 850 }, { 0, 0, 1920, 1040 }, { 700, 100, 480, 850 } },
        { "right edge exactly reached", { 0, 50, 1440, 800 }, 48, { 480, 600 }, { 0, 0, 1920, 1040 }, { 1440, 50, 480, 600 } },
        { "room only on the left", { 900, 60, 900, 700 }, 48, { 480, 600 }, { 0, 0, 1920, 1040 }, { 420, 60, 480, 600 } },
        { "beside it, moved up to stay on the screen", { 0, 400, 600, 400 }, 48, { 480, 850 }, { 0, 0, 1280, 1024 }, { 600, 174, 480, 850 } },
        { "taller than the screen: its top at the screen's", { 0, 100, 600, 400 }, 48, { 480, 1200 }, { 0, 0, 1280, 1024 }, { 600, 0, 480, 1200 } },
        { "no room beside: right edge, below the header", { 260, 115, 1400, 850 }, 48, { 480, 850 }, { 0, 0, 1920, 1080 }, { 1440, 163, 480, 850 } },
        { "no room beside, more on the left: left edge", { 150, 20, 1400, 850 }, 88, { 480, 700 }, { 0, 0, 1600, 1000 }, { 0, 108, 480, 700 } },
        { "no room beside and too tall below the header: kept on the screen", { 200, 300, 1600, 850 }, 96, { 960, 1130 }, { 0, 0, 1920, 1200 }, { 0, 70, 960, 1130 } },
        { "a second screen's user area", { 2000, 100, 1400, 850 }, 48, { 480, 850 }, { 1920, 0, 1920, 1080 }, { 3360, 148, 480, 850 } },
        { "no display: centred on the editor", { 100, 100, 600, 400 }, 48, { 480, 850 }, {}, { 160, -125, 480, 850 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoiceSettingsWindow::placeBesideEditor (c.editor, c.header, c.size, c.area), c.expected) << c.name;
}

TEST (VoicePanelSize, startsAt480By850TimesTheScaleWithinTheDisplay)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> userArea;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { 2.0f, { 0, 0, 1920, 1040 }, { 960, 960 } },
        { 1.0f, { 0, 0, 1920, 1040 }, { 480, 850 } },
        { 1.5f, { 0, 0, 1280, 720 }, { 720, 660 } },
        { 1.0f, {}, { 480, 850 } },
    };
    for (const auto& c : cases)
    {
        const auto size = VoiceSettingsComponent::initialSize (c.scale, c.userArea.isEmpty() ? nullptr : &c.userArea);
        EXPECT_EQ (size, c.expected) << c.scale << " " << c.userArea.toString();
    }
}
