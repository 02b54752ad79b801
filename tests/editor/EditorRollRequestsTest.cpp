// The requests the editor window answers for the piano roll: closing the hosted plug-in's window
// before a synth link, the full-screen toggle that only the stand-alone window offers, the status
// bar's place, and playing from a beat.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "editor/WhatsNewDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/StandaloneWrapper.h"

using namespace editortest;

// Drives the editor through the callbacks it installs on its piano roll and reads the outcome from
// the shell, the status bar and the processor. Each test opens an editor, takes the roll from it
// and calls a callback directly, as the roll itself would. User settings are one shared instance,
// so a test sets them before it opens the editor. Where the status bar's visibility or the Quick
// Start matters, the test calls tick by hand before it looks.
class EditorRollRequests : public EditorFixture {};

TEST_F (EditorRollRequests, theRollCanCloseTheHostedWindowEverywhereButGoFullScreenOnlyStandAlone)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "stand-alone" : "plug-in");
        // The editor goes before the processor it was opened on. The wrapper is then made ahead of
        // the new processor, so processor and editor are both built with it in place.
        editor.reset();
        processor.reset();
        std::unique_ptr<glimmerode::testing::StandaloneWrapper> wrapper;
        if (standalone)
            wrapper = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();

        auto& shell = openEditor();
        auto& roll = *shell.getPianoRoll();
        EXPECT_TRUE ((bool) roll.onBeforeSynthSwap);
        ASSERT_EQ ((bool) roll.onToggleFullscreen, standalone);
        // This has to be an ASSERT: the stand-alone pass calls isFullscreenActive next, and
        // calling an empty std::function throws.
        ASSERT_EQ ((bool) roll.isFullscreenActive, standalone);
        if (standalone)
        {
            EXPECT_EQ (roll.isFullscreenActive(), shell.isFullscreenNow());
        }

        // The request tears down the plug-in page's editor; with nothing loaded that is a no-op.
        roll.onBeforeSynthSwap();
        EXPECT_FALSE (processor->getSynthHost().isPluginLoaded());
        editor.reset();
    }
}

TEST_F (EditorRollRequests, theStatusBarMovesToTheAreaTheRollAsksForAtOnce)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    auto& bar = child<GlimmerodeAudioProcessorEditor::StatusBar>();
    ASSERT_TRUE (roll.onStatusArea != nullptr);

    // The bar keeps its own height of 22 px and shares out the difference: 500 + (30 - 22) / 2 =
    // 504. The bounds are read with no tick or message loop in between, so the callback itself
    // must place the bar.
    roll.onStatusArea ({ 200, 500, 300, 30 });
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (200, 504, 300, 22)) << "22 px high, centred in the area, at its left edge";

    // An area lower than the bar gives a negative offset, 100 + (20 - 22) / 2 = 99, so the bar
    // sticks out by 1 px above and below. The width of 60 is raised to 100.
    roll.onStatusArea ({ 40, 100, 60, 20 });
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (40, 99, 100, 22)) << "never narrower than 100 px";
}

TEST_F (EditorRollRequests, playingFromABeatStartsAFreshPassCountAndFreezesTheLoopEndOnlyForARecording)
{
    struct Case
    {
        const char* what;
        bool midiArmed;
        bool voiceTakeArmed;
        // Whether the start is expected to capture the loop end; either kind of arming is enough.
        bool frozen;
    };
    for (const auto& c : { Case { "nothing armed", false, false, false }, Case { "MIDI recording armed", true, false, true },
                           Case { "voice takes armed", false, true, true } })
    {
        // A new processor for each case keeps the armed flag, the stop request and the play
        // position of the last case out of this one.
        editor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        auto& shell = openEditor();
        auto& roll = *shell.getPianoRoll();
        processor->midiRecorder.midiRecordArmed.store (c.midiArmed);
        if (c.voiceTakeArmed)
            shell.voiceRecordArmed = true;
        const double loopEnd = roll.getLoopEndBeat();
        // A captured end of 0.0 means nothing is held, so a loop end of 0 would make the frozen
        // and the free case look alike.
        ASSERT_GT (loopEnd, 0.0);

        processor->localPassCount.store (3);   // left by an earlier run
        roll.onTogglePlayback (2.0);
        EXPECT_TRUE (processor->internalPlaying.load()) << c.what;
        EXPECT_DOUBLE_EQ (processor->internalPosition.load(), 2.0) << c.what;
        EXPECT_EQ (processor->localPassCount.load(), 0) << c.what << ": a start counts its passes afresh";
        EXPECT_DOUBLE_EQ (roll.capturedLoopEndBeat, c.frozen ? loopEnd : 0.0) << c.what;

        // The same callback stops when playback is running: the second call ends the run instead
        // of jumping to beat 5.
        roll.onTogglePlayback (5.0);
        EXPECT_FALSE (processor->internalPlaying.load()) << c.what;
        EXPECT_TRUE (processor->stopRequested.load()) << c.what;
        EXPECT_DOUBLE_EQ (roll.capturedLoopEndBeat, 0.0) << c.what << ": stopping lets go of the loop end";
    }
}

TEST_F (EditorRollRequests, theStatusBarStaysBehindEveryFullWindowCard)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    auto& bar = child<GlimmerodeAudioProcessorEditor::StatusBar>();
    roll.onStatusArea ({ 200, 500, 300, 30 });
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
    ASSERT_TRUE (bar.isVisible());

    // The ASSERT inside the lambda leaves only the lambda, so a missing card is reported without a
    // null call and the loop goes on to the next card. The message loop then runs for 30 ms
    // because an answered card is removed after its handler returns.
    const auto escape = [] (juce::Component* card)
    {
        ASSERT_NE (card, nullptr);
        card->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    };
    const struct
    {
        const char* card;
        std::function<void()> open;
        std::function<void()> close;
    } cards[] = {
        { "What's New", [&] { shell.showWhatsNew (false); }, [&] { escape (findChild<WhatsNewDialog> (shell)); } },
        { "Switch Synth?", [&] { shell.confirmSwitchSynth(); }, [&] { escape (shell.getActiveDialog()); } },
        { "MIDI Settings", [&] { shell.showRoutingDialog(); }, [&] { shell.closeRoutingDialog(); } },
    };

    for (const auto& c : cards)
    {
        c.open();
        // Visibility is read after a tick, both on opening and on closing, so a change made at
        // once and one made by the tick both pass.
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
        EXPECT_FALSE (bar.isVisible()) << c.card;
        c.close();
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
        EXPECT_TRUE (bar.isVisible()) << c.card << " closed";
    }
}

TEST_F (EditorRollRequests, theQuickStartOpensAsTheHelpCardAfterAMomentAndTheStatusBarComesBackWhenItIsClosed)
{
    UserSettings::instance().showQuickStartOnOpen = true;
    juce::uint32 now = 0;
    auto& shell = openEditor();
    // The editor took its opening time from the real clock; the test's clock goes on from that
    // very time, however long the machine took to get here.
    now = GlimmerodeAudioProcessorEditorTestAccess::timerStart (shell);
    // The clock is handed over once; later additions to now move the editor's time without another
    // call.
    GlimmerodeAudioProcessorEditorTestAccess::useClock (shell, now);
    shell.setSize (1200, 800);
    auto& roll = *shell.getPianoRoll();
    auto& bar = child<GlimmerodeAudioProcessorEditor::StatusBar>();
    roll.onStatusArea ({ 200, 740, 600, 30 });

    // Paints the roll alone into an image of its own size, so two pictures can be compared pixel
    // by pixel.
    const auto picture = [&roll]
    {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g (image);
        roll.paintEntireComponent (g, false);
        return image;
    };

    // 1399 ms and then 1 ms more pin the delay from both sides: closed at 1399, open at 1400.
    now += 1399;
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
    EXPECT_FALSE (roll.panelFlags.helpPanelOpen) << "not before 1400 ms";
    EXPECT_TRUE (bar.isVisible());
    const auto without = picture();

    now += 1;
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
    ASSERT_TRUE (roll.panelFlags.helpPanelOpen) << "the Quick Start is the Help card";
    EXPECT_TRUE (roll.panelFlags.quickStartPanelOpen());
    EXPECT_FALSE (bar.isVisible()) << "the card covers the status bar's place";

    // The card fades in over 150 ms from its first paint; then it is there in full.
    picture();
    // The fade is waited out in real time, as now stays where it is; 200 ms leaves a margin over
    // the 150.
    juce::Thread::sleep (200);
    const auto with = picture();
    // The card is where whole rows and columns changed; a lit button or a marker changes only a few.
    std::vector<int> rows ((size_t) with.getHeight()), columns ((size_t) with.getWidth());
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                ++rows[(size_t) y], ++columns[(size_t) x];
    juce::Rectangle<int> card;
    // A pixel counts when its row has at least 150 changed pixels and its column at least 100, and
    // the card is the union of those pixels. A lit button of 30 x 30 px adds only 30 to each of
    // its rows and columns, so alone it stays out.
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (rows[(size_t) y] >= 150 && columns[(size_t) x] >= 100)
                card = card.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : card.getUnion ({ x, y, 1, 1 });
    // The click below is worked out from these edges, so a card that was not found must end the
    // test here.
    ASSERT_GE (card.getWidth(), 400) << "the card is shown";
    ASSERT_GE (card.getHeight(), 200);
    // Its close mark is the 24 px square 38 px in from the card's right edge and 8 px below its top.
    click (roll, { (float) card.getRight() - 38.0f + 12.0f, (float) card.getY() + 8.0f + 12.0f });
    EXPECT_FALSE (roll.panelFlags.helpPanelOpen);
    EXPECT_FALSE (roll.panelFlags.quickStartPanelOpen());

    // Far past the 1400 ms again, so a Quick Start that could open twice would do so in these
    // ticks.
    now += 5000;
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell, 2);
    EXPECT_FALSE (roll.panelFlags.helpPanelOpen) << "once per editor";
    EXPECT_TRUE (bar.isVisible()) << "hints and tool tips are back";
}

TEST_F (EditorRollRequests, withShowOnStartupOffTheQuickStartStaysClosed)
{
    UserSettings::instance().showQuickStartOnOpen = false;
    juce::uint32 now = 0;
    auto& shell = openEditor();
    // The plain real clock is near enough here: it is read after the opening, so adding 5000 ms
    // passes the 1400 ms delay however long the opening took.
    now = juce::Time::getMillisecondCounter();
    GlimmerodeAudioProcessorEditorTestAccess::useClock (shell, now);
    shell.setSize (1200, 800);
    auto& roll = *shell.getPianoRoll();
    roll.onStatusArea ({ 200, 740, 600, 30 });

    now += 5000;
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell, 2);
    EXPECT_FALSE (roll.panelFlags.helpPanelOpen);
    EXPECT_TRUE (child<GlimmerodeAudioProcessorEditor::StatusBar>().isVisible());
    // Puts the shared setting back; the checks above are EXPECTs, so this line is reached even
    // when one of them fails.
    UserSettings::instance().showQuickStartOnOpen = true;
}
