// The requests the editor window answers for the piano roll: closing the hosted plug-in's window
// before a synth link, and the full-screen toggle that only the stand-alone window offers.
#include "EditorTestSupport.h"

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
        ASSERT_EQ ((bool) roll.onFullscreenToggle, standalone);
        ASSERT_EQ ((bool) roll.onFullscreenQuery, standalone);
        if (standalone)
            EXPECT_EQ (roll.onFullscreenQuery(), shell.isFullscreenNow());

        // The request tears down the plug-in page's editor; with nothing loaded that is a no-op.
        roll.onCloseHostedWindow();
        EXPECT_FALSE (processor->getSynthHost().isPluginLoaded());
        editor.reset();
    }
}
