// The floating synth windows on a private X server: a test instrument's X11 editor detached from the
// Synth page into its own window and docked again with RE-DOCK, the built-in instrument's window
// with the strip controls it borrows, and where the keyboard focus goes from the Record button.
#include "EditorTestSupport.h"

#include "editor/DetachedSynthWindow.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/NativeWindows.h"
#include "support/VirtualDisplay.h"

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;

namespace
{
/** The window a host gives the plug-in's editor. */
class HostWindow : public juce::DocumentWindow
{
public:
    // Asks for no title bar buttons and puts the window on the desktop at once, so it has a native
    // peer that can take focus and hold child windows.
    HostWindow() : juce::DocumentWindow ("Host", juce::Colours::black, 0, true) {}
    // Overridden to do nothing, because the JUCE default asserts and leaves the closing to the
    // subclass.
    void closeButtonPressed() override {}
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Turns the message loop in steps of 5 ms until the condition holds, because loading a plug-in
// needs the message thread. After 60 seconds it gives up and returns false, so a load that hangs
// fails the test instead of blocking the run.
bool runUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pump (5);
    }
    return true;
}
} // namespace

class FloatingSynthWindows : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Skipping here leaves SetUp, but googletest still calls TearDown, which therefore has to
        // cope with a window that was never made.
        if (const auto missing = privateDisplayMissing())
            GTEST_SKIP() << *missing;

        // Comes before the base SetUp, so that Xlib is prepared before any editor is opened.
        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        EditorFixture::SetUp();
        // The settings are one shared object that these tests change by detaching, docking and
        // pinning. Setting all four here keeps one test from deciding how the next one starts.
        // Hosting mode 1 embeds the plug-in's editor in the page; the native window test switches
        // to 2.
        auto& settings = UserSettings::instance();
        settings.synthOpensDetached = false;
        settings.pluginHostingMode = 1;
        settings.detachedSynthOnTop = true;
        settings.showSynthQuickStart = false;
    }

    void TearDown() override
    {
        // The window only borrows the editor. It lets go of it and is destroyed before the base
        // fixture tears down, so it never points to an editor that is gone.
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        EditorFixture::TearDown();
    }

    GlimmerodeAudioProcessorEditor& openInHostWindow()
    {
        auto& shell = openEditor();
        window = std::make_unique<HostWindow>();
        // Non-owned, because the fixture keeps the editor. The true makes the window take its size
        // from the editor.
        window->setContentNonOwned (&shell, true);
        window->setVisible (true);
        // Gives the X server's events time to arrive, so that the window is really shown before a
        // test asks for focus or native handles.
        pump (100);
        return shell;
    }

    std::unique_ptr<HostWindow> window;
};

TEST_F (FloatingSynthWindows, aThreeHundredByTwoHundredEditorDetachesIntoItsWindowAndReDockEmbedsItAgain)
{
    auto& shell = openInHostWindow();
    auto& page = child<HostedPluginEditor>();
    const auto bundle = juce::File (GLIMMERODE_TEST_PLUGIN_DIR).getChildFile ("GlimmerodeTestEditor.vst3");
    shell.loadHostedPluginFile (bundle.getFullPathName(), false);
    // Both parts are needed: the processor may already hold the plug-in while the page is still
    // busy with it.
    ASSERT_TRUE (runUntil ([&] { return processor->getSynthHost().isPluginLoaded() && ! page.isBusy(); }));

    auto* embedded = page.getPluginEditor();
    ASSERT_NE (embedded, nullptr);
    EXPECT_EQ (embedded->getParentComponent(), &page);
    EXPECT_EQ (embedded->getWidth(), 300);
    EXPECT_EQ (embedded->getHeight(), 200);
    // The plug-in's own X11 window is looked for only after the messages have been turned, as it
    // does not have to exist as soon as the editor component does.
    pump (200);
    EXPECT_NE (findPluginChildWindow (*embedded), 0u) << "the instrument's own X11 window lies under its editor";

    page.setDetached (true);
    auto* floating = page.getDetachedWindow();
    ASSERT_NE (floating, nullptr);
    EXPECT_EQ (floating->getWidth(), 402);
    EXPECT_EQ (floating->getHeight(), 364);
    EXPECT_EQ (floating->getName(), page.getPluginName() + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 Glimmerode")));
    EXPECT_TRUE (floating->isAlwaysOnTop());
    auto* host = page.getFloatHost();
    ASSERT_NE (host, nullptr);
    // The editor is asked for again after every move, since detaching or docking may replace the
    // component. The pointer in embedded is not used any more.
    ASSERT_NE (page.getPluginEditor(), nullptr);
    EXPECT_EQ (page.getPluginEditor()->getParentComponent(), host);
    EXPECT_TRUE (UserSettings::instance().synthOpensDetached) << "the choice is remembered";
    pump (100);
    // Read after the messages have run and kept for the second detach, which must come up in the
    // same place.
    const auto placed = floating->getPosition();

    (void) host->createComponentSnapshot (host->getLocalBounds());
    // The snapshot before this paints the host off screen, so the button's rectangle is read after
    // a paint even if the window itself has not been drawn yet.
    const auto redock = host->redockRect.getCentre();
    click (*host, redock);

    // Asked from the page, since floating and host may be gone once the click has been handled.
    EXPECT_EQ (page.getDetachedWindow(), nullptr);
    EXPECT_FALSE (page.isDetached());
    ASSERT_NE (page.getPluginEditor(), nullptr);
    EXPECT_EQ (page.getPluginEditor()->getParentComponent(), &page);
    EXPECT_FALSE (page.isNativeChild());
    EXPECT_FALSE (UserSettings::instance().synthOpensDetached);

    page.setDetached (true);
    EXPECT_EQ (page.getDetachedWindow()->getPosition(), placed) << "the next detach reopens where the window was";
    page.setDetached (false);
    pump (50);
}

TEST_F (FloatingSynthWindows, theBuiltInWindowIsTenTwentyByEightFortyAndTheStripGetsItsControlsBackWithTheirLooks)
{
    auto& shell = openInHostWindow();
    auto& strip = child<ParamMappingStrip>();
    auto& instruments = child<BuiltInSynthShell>();
    // Made while the strip still has its controls in place, before the instrument's page borrows
    // them. Its expectHome at the end checks that they have come back.
    const LentStripControls lent (strip);

    shell.handleSynthMenuResult (51);
    ASSERT_TRUE (instruments.isVisible());
    // A borrowed control changes both its parent and its look, so both have to be undone when it
    // is returned.
    EXPECT_EQ (strip.learnButton.getParentComponent(), &instruments);
    EXPECT_EQ (&strip.learnButton.getLookAndFeel(), &instruments.getPillLookAndFeel());

    shell.detachBuiltInSynth();
    auto* floating = shell.getDetachedSynthWindow();
    ASSERT_NE (floating, nullptr);
    EXPECT_EQ (floating->getWidth(), 1020);
    EXPECT_EQ (floating->getHeight(), 840);
    EXPECT_EQ (floating->getName(), juce::String (juce::CharPointer_UTF8 ("Glimmerode Sampler \xe2\x80\x94 Glimmerode")));
    EXPECT_EQ (instruments.getSelectedPanel().getParentComponent(), shell.getDetachedSynthHost());
    // The panel fills the window below a 32 pixel bar: 32 + 808 = 840, the full height.
    EXPECT_EQ (instruments.getSelectedPanel().getBounds(), juce::Rectangle<int> (0, 32, 1020, 808));
    EXPECT_FALSE (strip.learnButton.isVisible()) << "the header of a floating page is empty";

    shell.detachBuiltInSynth();
    EXPECT_EQ (shell.getDetachedSynthWindow(), floating) << "a second request changes nothing";

    auto* host = shell.getDetachedSynthHost();
    (void) host->createComponentSnapshot (host->getLocalBounds());
    // The click must flip whatever the setting was, and the stored choice and the window itself
    // have to change together.
    const bool pinned = UserSettings::instance().detachedSynthOnTop;
    click (*host, host->pinRect.getCentre());
    EXPECT_EQ (UserSettings::instance().detachedSynthOnTop, ! pinned);
    EXPECT_EQ (floating->isAlwaysOnTop(), ! pinned);

    floating->closeButtonPressed();
    // The window is looked for only after the messages have run, so it may be deleted after its
    // own close callback has returned. From then on floating must not be used.
    pump (50);
    EXPECT_EQ (shell.getDetachedSynthWindow(), nullptr);
    EXPECT_EQ (instruments.getSelectedPanel().getParentComponent(), &instruments);
    EXPECT_TRUE (strip.learnButton.isVisible());

    // Closing the floating window gives the controls back to the instrument's page, not to the
    // strip. Only leaving the Synth page sends them home, so the check has to come after this.
    shell.setActiveTab (Tab::pianoRoll);
    lent.expectHome();
}

TEST_F (FloatingSynthWindows, inNativeWindowModeTheEditorIsAChildWindowOfTheEditorsWindowThenOfTheFloatingOne)
{
    // Set before the window is opened and the plug-in loaded, replacing the mode chosen in SetUp.
    UserSettings::instance().pluginHostingMode = 2;
    auto& shell = openInHostWindow();
    auto& page = child<HostedPluginEditor>();
    const auto bundle = juce::File (GLIMMERODE_TEST_PLUGIN_DIR).getChildFile ("GlimmerodeTestEditor.vst3");
    shell.loadHostedPluginFile (bundle.getFullPathName(), false);
    ASSERT_TRUE (runUntil ([&] { return processor->getSynthHost().isPluginLoaded() && ! page.isBusy(); }));
    pump (100);

    auto* pluginEditor = page.getPluginEditor();
    ASSERT_NE (pluginEditor, nullptr);
    ASSERT_TRUE (page.isNativeChild());
    // This name hides the fixture's child template for the rest of the test, so the page has to be
    // fetched before it.
    const auto child = nativeHandleOf (*pluginEditor);
    ASSERT_NE (child, 0u);
    // Comparing the outermost windows shows which top-level window the plug-in belongs to, however
    // many native windows lie between them.
    EXPECT_EQ (NativeWindows::outermostOf (child), NativeWindows::outermostOf (nativeHandleOf (*window)));
    // As a child of the host window the editor is placed in that window's coordinates, so the
    // page's rectangle is converted before the comparison.
    EXPECT_EQ (pluginEditor->getPosition(), window->getLocalPoint (&page, page.embeddedEditorBounds().getPosition()));

    // Hiding and showing are checked on the same handle: the native window has to be kept and not
    // made anew.
    page.hidePluginWindow();
    EXPECT_FALSE (NativeWindows::isShown (child));
    page.showPluginWindow();
    EXPECT_TRUE (NativeWindows::isShown (child));

    page.setDetached (true);
    ASSERT_NE (page.getDetachedWindow(), nullptr);
    ASSERT_TRUE (page.isNativeChild());
    // Both handles are read after the move, because the one in child belongs to the time before
    // detaching.
    EXPECT_EQ (NativeWindows::outermostOf (nativeHandleOf (*page.getPluginEditor())),
               NativeWindows::outermostOf (nativeHandleOf (*page.getDetachedWindow())));
    page.setDetached (false);
    EXPECT_TRUE (page.isNativeChild());
    pump (50);
}

TEST_F (FloatingSynthWindows, theRecordButtonHandsTheKeysToTheRollButTheRecordOptionsLeaveTheFocusAlone)
{
    auto& shell = openInHostWindow();
    auto& roll = *shell.getPianoRoll();
    auto& record = child<RecordButton>();
    auto& settings = child<SettingsButton>();

    // Made focusable for this test so that something other than the roll can hold the focus. The
    // assertion after it makes sure that it does, or the later checks would prove nothing.
    settings.setWantsKeyboardFocus (true);
    settings.grabKeyboardFocus();
    ASSERT_TRUE (settings.hasKeyboardFocus (false));
    shell.handleRecordOptionsResult (1);
    EXPECT_TRUE (processor->midiRecorder.midiRecordArmed.load());
    EXPECT_TRUE (settings.hasKeyboardFocus (false)) << "the menu's Notes item arms without moving the focus";

    // Recording was armed by the menu, so this click disarms it. The focus has to go to the roll
    // on that click too, not only when arming.
    click (record, record.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (processor->midiRecorder.midiRecordArmed.load());
    // True also accepts a child of the roll as the holder of the focus, while the checks on the
    // settings button ask for that very component.
    EXPECT_TRUE (roll.hasKeyboardFocus (true)) << "the keys that play and record go to the roll";
}
