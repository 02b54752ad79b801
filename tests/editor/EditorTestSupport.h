// What the editor's tests share: an editor on a real processor with the user's folders redirected,
// synthesised mouse events, and finding children by type.
#pragma once

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "editor/NewsStore.h"
#include "fx/panels/ParamMappingStrip.h"
#include "hosting/PluginScanner.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace editortest
{
/** The private X server of this program's tests that open windows, started by the first of them
    and kept for the program (the framework keeps its connection to the first server it met, and the
    server outlives those connections). */
inline glimmerode::testing::ProcessDisplay& privateDisplay()
{
    static glimmerode::testing::ProcessDisplay display;
    return display;
}

/** A program that runs several tests starts the private X server before the first of them. The
    framework connects to a display once, the first time anything asks for one (an editor built off
    screen asks for the displays), and keeps that connection: a test without windows running first
    would leave it connected to no server, and a window test after it would meet a desktop without
    displays (a pop-up menu then has no screen to be placed on). One test per program, as ctest runs
    them, still starts the server only when that test needs it. */
class PrivateDisplayBeforeTheFirstTest : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1)
            privateDisplay();
    }
};

inline ::testing::Environment* const privateDisplayBeforeTheFirstTest =
    ::testing::AddGlobalTestEnvironment (new PrivateDisplayBeforeTheFirstTest);

/** Why there is no private X server, or nothing when it runs. */
inline std::optional<std::string> privateDisplayMissing()
{
    auto& display = privateDisplay();
    return display.ok() ? std::nullopt : std::optional<std::string> (display.failure);
}

/** The first child (at any depth) of the given type. */
template <typename T>
T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* deeper = findChild<T> (*child))
            return deeper;
    }
    return nullptr;
}

/** Every child of the given type, in child order, at any depth. */
template <typename T>
void findChildren (juce::Component& parent, std::vector<T*>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            out.push_back (found);
        findChildren<T> (*child, out);
    }
}

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> where, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, where, now, clicks, false);
}

/** Whether the component or one inside it is a showing label with exactly this text. */
inline bool showsLabelSaying (juce::Component& root, const juce::String& text)
{
    if (auto* label = dynamic_cast<juce::Label*> (&root); label != nullptr && label->isVisible() && label->getText() == text)
        return true;
    for (auto* child : root.getChildren())
        if (showsLabelSaying (*child, text))
            return true;
    return false;
}

/** Every header control of the editor, named. */
inline std::vector<std::pair<juce::String, juce::Component*>> headerControls (GlimmerodeAudioProcessorEditor& shell)
{
    std::vector<std::pair<juce::String, juce::Component*>> out;
    const auto add = [&] (const char* name, juce::Component* c) { out.emplace_back (name, c); };
    std::vector<UndoRedoButton*> undoRedo;
    findChildren (shell, undoRedo);
    for (auto* b : undoRedo)
        add (b->isRedo ? "redo" : "undo", b);
    add ("file", findChild<FileButton> (shell));
    add ("mixer", findChild<MixerNavButton> (shell));
    add ("synth tab", findChild<SynthTabButton> (shell));
    add ("settings", findChild<SettingsButton> (shell));
    if (auto* fullscreen = findChild<FullscreenButton> (shell))
        add ("fullscreen", fullscreen);
    add ("pill", findChild<GlimmerodeAudioProcessorEditor::OutputModePill> (shell));
    add ("sound", findChild<SoundButton> (shell));
    add ("play", findChild<PlayButton> (shell));
    add ("mic", findChild<MicButton> (shell));
    add ("record", findChild<RecordButton> (shell));
    add ("metronome", findChild<MetronomeButton> (shell));
    add ("tempo", findChild<BpmDisplay> (shell));
    add ("follow", findChild<FollowButton> (shell));
    add ("reveal", findChild<RevealButton> (shell));
    return out;
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

/** Presses and releases at one point. */
inline void click (juce::Component& c, juce::Point<float> where, juce::ModifierKeys button = leftButton)
{
    c.mouseDown (mouseAt (c, where, button));
    c.mouseUp (mouseAt (c, where, button));
}

/** The strip's four controls that the built-in shell borrows, and the looks they have at home. */
struct LentStripControls
{
    explicit LentStripControls (ParamMappingStrip& owner)
        : strip (owner), controls { &owner.helpButton, &owner.parameterSelector, &owner.clearButton, &owner.learnButton }
    {
        for (size_t i = 0; i < controls.size(); ++i)
            looks[i] = &controls[i]->getLookAndFeel();
    }

    /** Every control is back in the strip, visible, with the look it had there. */
    void expectHome() const
    {
        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_EQ (controls[i]->getParentComponent(), &strip) << i;
            EXPECT_EQ (&controls[i]->getLookAndFeel(), looks[i]) << i;
            EXPECT_TRUE (controls[i]->isVisible()) << i;
        }
    }

    ParamMappingStrip& strip;
    std::array<juce::Component*, 4> controls;
    std::array<juce::LookAndFeel*, 4> looks {};
};

/** The UI scale at 100 % and an editor on a processor; the folders point into a temporary tree. */
class EditorFixture : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        auto& settings = UserSettings::instance();
        settings.uiScale = 100;
        settings.uiScalePlugin = -1;
        settings.mixerPanelX = -1;
        settings.mixerPanelY = -1;
        // Scans started by the Synth page never reach out to the network.
        PluginScanner::setCompatListAddress ({});
        // Nor does the news refresh that the first tick starts: nothing listens on port 9.
        NewsStore::setEndpoints ("http://127.0.0.1:9/news.json", "http://127.0.0.1:9/notes.json");
        // The What's New panel opens by itself only where a test asks for it.
        settings.showWhatsNewOnStartup = false;
        processor = std::make_unique<GlimmerodeAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        RedirectedFolders::TearDown();
    }

    GlimmerodeAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    template <typename T>
    T& child()
    {
        auto* found = findChild<T> (*editor);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    std::unique_ptr<GlimmerodeAudioProcessor> processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor;
};

/** An editor whose windows go to the private X server: the server is there, and Xlib set up as a
    host sets it up, before the framework first looks for a display; the editor leaves the desktop
    before it goes. */
class EditorOnDisplayFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (privateDisplay().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorFixture::TearDown();
    }
};
} // namespace editortest

/** Reaches the editor's tick and what it keeps between ticks. */
class GlimmerodeAudioProcessorEditorTestAccess
{
public:
    static void tick (GlimmerodeAudioProcessorEditor& e) { e.timerCallback(); }
    /** The editor's tick no longer runs by itself (a test ticks it where it wants). */
    static void stopTicks (GlimmerodeAudioProcessorEditor& e) { e.stopTimer(); }
    static void tick (GlimmerodeAudioProcessorEditor& e, int times)
    {
        for (int i = 0; i < times; ++i)
            e.timerCallback();
    }
    static const EditorTickWatch& watch (const GlimmerodeAudioProcessorEditor& e) { return e.watch; }
    static const ControllerTake& controllerTake (const GlimmerodeAudioProcessorEditor& e) { return e.controllerTake; }
    static int timerInterval (const GlimmerodeAudioProcessorEditor& e) { return e.getTimerInterval(); }
    /** The right edge of the header's logo with its version block. */
    static float brandBlockRight (const GlimmerodeAudioProcessorEditor& e) { return e.brandBlockRight(); }
    /** Puts the tick on a clock that only the test moves. */
    static void useClock (GlimmerodeAudioProcessorEditor& e, const juce::uint32& now) { e.millisecondCounter = [&now] { return now; }; }
    /** When the editor's timer started, on the clock it read then. */
    static juce::uint32 timerStart (const GlimmerodeAudioProcessorEditor& e) { return e.timerStartMs; }
};

namespace editortest
{
/** An editor that records: raw copies off, and its tick on a clock that only the test moves, the
    first tick done (it only installs the hosted synth's editor). */
class RecordingEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        UserSettings::instance().recordRawAndSimplified = false;
        auto& shell = openEditor();
        GlimmerodeAudioProcessorEditorTestAccess::useClock (shell, now);
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
    }

    NoteSequence& sequence() { return processor->getNoteSequence(); }

    juce::uint32 now = 100000;
};
} // namespace editortest
