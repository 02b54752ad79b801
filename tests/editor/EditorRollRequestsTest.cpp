// The requests the editor window answers for the piano roll: closing the hosted plug-in's window
// before a synth link, the full-screen toggle that only the stand-alone window offers, the status
// bar's place, and playing from a beat.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "editor/WhatsNewDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/StandaloneWrapper.h"

using namespace editortest;

class EditorRollRequests : public EditorFixture {};

TEST_F (EditorRollRequests, theRollCanCloseTheHostedWindowEverywhereButGoFullScreenOnlyStandAlone)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "stand-alone" : "plug-in");
        editor.reset();
        processor.reset();
        std::unique_ptr<glimmerode::testing::StandaloneWrapper> wrapper;
        if (standalone)
            wrapper = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();

        auto& shell = openEditor();
        auto& roll = *shell.getPianoRoll();
        EXPECT_TRUE ((bool) roll.onCloseHostedWindow);
        ASSERT_EQ ((bool) roll.onToggleFullscreen, standalone);
        ASSERT_EQ ((bool) roll.onFullscreenQuery, standalone);
        if (standalone)
            EXPECT_EQ (roll.onFullscreenQuery(), shell.isFullscreenNow());

        // The request tears down the plug-in page's editor; with nothing loaded that is a no-op.
        roll.onCloseHostedWindow();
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

    roll.onStatusArea ({ 200, 500, 300, 30 });
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (200, 504, 300, 22)) << "22 px high, centred in the area, at its left edge";

    roll.onStatusArea ({ 40, 100, 60, 20 });
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (40, 99, 100, 22)) << "never narrower than 100 px";
}

TEST_F (EditorRollRequests, playingFromABeatFreezesTheLoopEndOnlyForARecording)
{
    struct Case
    {
        const char* what;
        bool midiArmed;
        bool voiceTakeArmed;
        bool frozen;
    };
    for (const auto& c : { Case { "nothing armed", false, false, false }, Case { "MIDI recording armed", true, false, true },
                           Case { "voice takes armed", false, true, true } })
    {
        editor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        auto& shell = openEditor();
        auto& roll = *shell.getPianoRoll();
        processor->midiRecorder.midiRecordArmed.store (c.midiArmed);
        if (c.voiceTakeArmed)
            shell.voiceTakesArmed = true;
        const double loopEnd = roll.getLoopEndBeat();
        ASSERT_GT (loopEnd, 0.0);

        roll.onTogglePlayback (2.0);
        EXPECT_TRUE (processor->internalPlaying.load()) << c.what;
        EXPECT_DOUBLE_EQ (processor->internalPosition.load(), 2.0) << c.what;
        EXPECT_DOUBLE_EQ (roll.capturedLoopEndBeat, c.frozen ? loopEnd : 0.0) << c.what;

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
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
        EXPECT_FALSE (bar.isVisible()) << c.card;
        c.close();
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
        EXPECT_TRUE (bar.isVisible()) << c.card << " closed";
    }
}
