// The roll's view settings between the roll and the processor: a restored state reaches the roll
// at the next tick (clamped where the roll needs it), the roll's edits reach the processor and a
// save, and a restore is never overwritten by the roll's older values.
#include "EditorTestSupport.h"
#include "dialogs/GrooveSettings.h"

#include "model/NoteSequence.h"
#include "theme/UiFonts.h"
#include "tuning/TuningPresets.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "processor/SavedViewSettings.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

class ViewStateExchange_ : public EditorFixture
{
protected:
    /** A saved state from another instance whose view settings the test chose. */
    juce::MemoryBlock savedState (const std::function<void (GlimmerodeAudioProcessor&)>& set)
    {
        GlimmerodeAudioProcessor other;
        set (other);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    }
};

TEST_F (ViewStateExchange_, aRestoredStateMovesTheRollAtTheNextTickWithOutOfRangeValuesClamped)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell);

    const struct
    {
        int edo, exprHeight;
        int rollEdo, rollExprHeight;
    } cases[] = { { 0, 100, 1, 150 }, { 500, 149, 128, 150 }, { 19, 151, 19, 151 } };

    for (const auto& c : cases)
    {
        const auto state = savedState ([&c] (GlimmerodeAudioProcessor& p)
        {
            p.savedView->uiEDO = c.edo;
            p.savedView->uiExprH = c.exprHeight;
            p.savedView->viewScrollX = 12.0f;
            p.savedView->viewZoomY = 7.5f;
            p.savedView->uiGridOp = 0.93f;
            p.savedView->scaleLock = true;
            p.savedView->uiNoteLen = 0.25;
            p.savedView->customNoteSettings[36] = { "Kick", true, 0xFF112233u };
            p.savedView->savedDesigns = { { "Warm", 0xFFFF0000u, 0xFF00FF00u, true } };
            p.grooveSwing.store (0.4f);
        });
        processor->setStateInformation (state.getData(), (int) state.getSize());

        Access::tick (shell);
        EXPECT_EQ (roll.gridState.edoDivision, c.rollEdo);
        EXPECT_EQ (roll.expressionPanel.expressionPanelHeight, c.rollExprHeight);
        EXPECT_FLOAT_EQ (roll.viewModel.scrollBeat, 12.0f);
        EXPECT_FLOAT_EQ (roll.viewModel.verticalZoom, 7.5f);
        EXPECT_NE (roll.gridState.gridOpacity, 0.93f) << "the theme's grid look, not the saved opacity";
        EXPECT_TRUE (roll.gridState.scaleLock);
        EXPECT_DOUBLE_EQ (roll.quickSettings.lastNoteLength, 0.25);
        EXPECT_EQ (roll.noteLook.keyNoteSettings.at (36).customName, "Kick");
        ASSERT_EQ (roll.noteLook.savedDesigns.size(), 1u);
        EXPECT_FLOAT_EQ (roll.getGrooveSettings().swing, 0.4f);

        // What the roll now holds is what the processor saves.
        EXPECT_EQ (processor->savedView->uiEDO, c.rollEdo);
        EXPECT_EQ (processor->savedView->uiExprH, c.rollExprHeight);
    }
}

TEST_F (ViewStateExchange_, theRollsEditsReachTheProcessorAndASaveAtTheNextTick)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell, 2);

    roll.setViewState (30.0f, 40.0f, 3.0f, 6.0f);
    roll.playbackState.loopRegion = { true, 4.0, 8.0 };
    roll.setSavedDesigns ({ { "Cold", 0xFF0000FFu, 0xFF00FFFFu, false } });
    roll.recordArms.recordSwitches.pressureRecordArmed = false;
    roll.playbackState.loopMarkerGhosted = false;
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 0.0f) << "not before the tick";

    Access::tick (shell);
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 30.0f);
    EXPECT_TRUE (processor->loopRegion.load().isActive());
    EXPECT_FALSE (processor->midiRecorder.recordPressure.load());
    EXPECT_DOUBLE_EQ (processor->effectiveLoopEnd.load(), roll.getLoopEndBeat());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_DOUBLE_EQ (document->getDoubleAttribute ("viewZoomX"), 3.0);
    ASSERT_NE (document->getChildByName ("SavedDesigns"), nullptr);
    EXPECT_EQ (document->getChildByName ("SavedDesigns")->getNumChildElements(), 1);
}

TEST_F (ViewStateExchange_, aRestoreIsNeverOverwrittenByTheRollsOlderValues)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell, 2);
    roll.setViewState (99.0f, 40.0f, 3.0f, 6.0f);

    // A restore running on another thread while the tick writes back: its values stand.
    processor->viewStateExchange.beginRestore();
    processor->savedView->viewScrollX = 5.0f;
    Access::tick (shell);
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 5.0f);
    processor->viewStateExchange.endRestore();

    // The destructor's copy-back waits for the restore to reach the roll too.
    const auto state = savedState ([] (GlimmerodeAudioProcessor& p) { p.savedView->viewScrollX = 7.0f; });
    processor->setStateInformation (state.getData(), (int) state.getSize());
    editor.reset();
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 7.0f);

    auto& reopened = openEditor();
    Access::tick (reopened, 2);
    EXPECT_FLOAT_EQ (reopened.getPianoRoll()->viewModel.scrollBeat, 7.0f);
}

TEST_F (ViewStateExchange_, aRestoredRootDependentTuningWidensTheKeyColumnForItsRatioLabels)
{
    ASSERT_TRUE (builtInTuningPresets().front().rootDependent);
    UserSettings::instance().pianoKeyUserWidth = 0;

    // The width the ratio labels need at the roll's row height, never below the 46 px minimum.
    const auto expectedWidth = [] (PianoRollEditor& roll)
    {
        const auto font = makeUiFontSemiBold (std::min (RollCoordinateSteps { roll }.getKeyHeight() - 1.0f, 12.0f));
        return std::max (46, static_cast<int> (font.getStringWidthFloat ("G#5  11/8")) + 12);
    };

    // A project loaded while the editor is open, restored at the next tick.
    {
        auto& shell = openEditor();
        auto& roll = *shell.getPianoRoll();
        Access::tick (shell);
        ASSERT_EQ (roll.viewModel.keyColumnWidth, 46);

        const auto state = savedState ([] (GlimmerodeAudioProcessor& p)
        {
            p.savedView->tuneSnapOn = true;
            p.savedView->tuneSnapIdx = 0;
        });
        processor->setStateInformation (state.getData(), (int) state.getSize());
        Access::tick (shell);
        EXPECT_GT (expectedWidth (roll), 46);
        EXPECT_EQ (roll.viewModel.keyColumnWidth, expectedWidth (roll)) << "loaded while open";
    }

    // The editor reopened on that project.
    editor.reset();
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    EXPECT_EQ (roll.viewModel.keyColumnWidth, expectedWidth (roll)) << "reopened";
}


TEST_F (ViewStateExchange_, theCurveLayerOutlivesTheEditorButIsNotSavedWithTheProject)
{
    auto& shell = openEditor();
    Access::tick (shell, 2);
    shell.getPianoRoll()->quickSettings.curveLayer = 2;
    Access::tick (shell);
    editor.reset();

    auto& reopened = openEditor();
    Access::tick (reopened, 2);
    EXPECT_EQ (reopened.getPianoRoll()->quickSettings.curveLayer, 2) << "kept by the processor while the editor was closed";

    // A project saved now and loaded into a fresh instance starts on the pitch curve.
    editor.reset();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor = std::make_unique<GlimmerodeAudioProcessor>();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    auto& fresh = openEditor();
    Access::tick (fresh, 2);
    EXPECT_EQ (fresh.getPianoRoll()->quickSettings.curveLayer, 0);
}
