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

// Runs a processor and its editor through explicit ticks and compares the roll's own fields, the
// processor's savedView with the atomics beside it, and the serialized state. For a restore, a
// second processor writes a state block, setStateInformation loads it into the fixture's
// processor, and the following tick carries it into the roll. For an edit, the roll is changed
// first, a tick copies the change to the processor, and getStateInformation then writes it out.
// The order of restore, tick and editor destruction decides which side's values win, so moving a
// tick changes what a test proves.
class ViewStateExchange_ : public EditorFixture
{
protected:
    /** A saved state from another instance whose view settings the test chose. */
    juce::MemoryBlock savedState (const std::function<void (GlimmerodeAudioProcessor&)>& set)
    {
        // The block holds whatever the second processor contains when getStateInformation runs, so
        // the callback has to come first. That processor is gone when this returns and only the
        // bytes travel on, which is why callers may safely capture their locals by reference.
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
        // The first pair goes into the saved state, the second is what the roll must show.
        // Divisions 0 and 500 become 1 and 128, while 19 passes unchanged. Heights 100 and 149 are
        // raised to 150, and 151 stays, so the cases sit on both sides of the lower limit.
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
            // Swing is an atomic on the processor itself rather than a member of savedView, so
            // this checks that one state block carries both kinds of setting.
            p.grooveSwing.store (0.4f);
        });
        processor->setStateInformation (state.getData(), (int) state.getSize());

        // One tick has to finish both halves of the exchange. In the second case 500 was saved,
        // and after this tick the roll holds 128 and savedView reads 128 as well, so a save made
        // now would not bring the out-of-range value back.
        Access::tick (shell);
        EXPECT_EQ (roll.gridState.edoDivision, c.rollEdo);
        EXPECT_EQ (roll.expressionPanel.expressionPanelHeight, c.rollExprHeight);
        EXPECT_FLOAT_EQ (roll.viewModel.scrollBeat, 12.0f);
        EXPECT_FLOAT_EQ (roll.viewModel.verticalZoom, 7.5f);
        // Only the absence of the saved 0.93 is checked, which leaves the theme free to change its
        // own opacity without breaking this test.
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

    // The arguments are scroll beat, scroll key, horizontal zoom and vertical zoom. The 30 is
    // looked for in viewScrollX below, and the 3 in the document's viewZoomX attribute.
    roll.setViewState (30.0f, 40.0f, 3.0f, 6.0f);
    roll.playbackState.loopRegion = { true, 4.0, 8.0 };
    roll.setSavedDesigns ({ { "Cold", 0xFF0000FFu, 0xFF00FFFFu, false } });
    roll.recordArms.recordSwitches.pressureRecordArmed = false;
    roll.playbackState.loopMarkerGhosted = false;
    // The roll already holds 30 here, but its setters do not write through to the processor. The
    // copy belongs to the tick, so code that reads savedView between an edit and the next tick
    // sees the older value.
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 0.0f) << "not before the tick";

    Access::tick (shell);
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 30.0f);
    EXPECT_TRUE (processor->loopRegion.load().isActive());
    EXPECT_FALSE (processor->midiRecorder.recordPressure.load());
    // Compared with the roll's own answer instead of a literal 8, because the processor has to
    // agree with whatever end the roll works out for its loop.
    EXPECT_DOUBLE_EQ (processor->effectiveLoopEnd.load(), roll.getLoopEndBeat());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // getXmlFromBinary undoes the binary wrapping JUCE puts around a state's XML and gives a null
    // pointer when the data is not in that form. The assertion after it therefore has to stop the
    // test before the document is used.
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
    // Written by hand between beginRestore and endRestore, this acts as a restore that is only
    // half done. The roll still has 99 to hand over, and a tick that ignored the open restore
    // would replace the 5 with it.
    processor->savedView->viewScrollX = 5.0f;
    Access::tick (shell);
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 5.0f);
    processor->viewStateExchange.endRestore();

    // The destructor's copy-back waits for the restore to reach the roll too.
    const auto state = savedState ([] (GlimmerodeAudioProcessor& p) { p.savedView->viewScrollX = 7.0f; });
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // No tick runs between the restore and this reset, so the 7 has not been handed to the roll by
    // one. Closing the editor normally preserves the roll's last edits, but here that copy would
    // put an older scroll position over the restored one.
    editor.reset();
    EXPECT_FLOAT_EQ (processor->savedView->viewScrollX, 7.0f);

    // A new roll has no values of its own to defend, so reading 7 from it shows that the restore
    // survived the closed editor and still reaches the screen.
    auto& reopened = openEditor();
    Access::tick (reopened, 2);
    EXPECT_FLOAT_EQ (reopened.getPianoRoll()->viewModel.scrollBeat, 7.0f);
}

TEST_F (ViewStateExchange_, aRestoredRootDependentTuningWidensTheKeyColumnForItsRatioLabels)
{
    // The states below choose the tuning by index 0, so the test depends on the first built-in
    // preset being root dependent. If the list is reordered, it stops here with a clear cause
    // instead of failing later on pixel widths.
    ASSERT_TRUE (builtInTuningPresets().front().rootDependent);
    // The settings are one shared instance, so a width left in it from elsewhere could decide the
    // column's size in place of the labels.
    UserSettings::instance().pianoKeyUserWidth = 0;

    // The width the ratio labels need at the roll's row height, never below the 46 px minimum.
    const auto expectedWidth = [] (PianoRollEditor& roll)
    {
        // The font is one pixel smaller than the row and at most 12 high: a row of 10 gives 9, a
        // row of 20 gives 12. The expectation is computed from the roll's current rows, so it
        // follows a change of row height.
        const auto font = makeUiFontSemiBold (std::min (RollCoordinateSteps { roll }.getKeyHeight() - 1.0f, 12.0f));
        // The text width is cut to whole pixels before 12 is added. A measured 50.7 gives 62,
        // while a measured 30 gives 42 and is raised to 46.
        return std::max (46, static_cast<int> (font.getStringWidthFloat ("G#5  11/8")) + 12);
    };

    // A project loaded while the editor is open, restored at the next tick.
    {
        // The inner scope ends these references before editor.reset() destroys what they refer to,
        // and lets the reopened editor use the same names.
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
        // Guards the check after it. If the labels fitted into 46 px, the expected width would
        // equal the starting width and the comparison would pass without any widening.
        EXPECT_GT (expectedWidth (roll), 46);
        EXPECT_EQ (roll.viewModel.keyColumnWidth, expectedWidth (roll)) << "loaded while open";
    }

    // The editor reopened on that project.
    editor.reset();
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    // The test calls no tick after reopening, so the width has to be right as soon as the editor
    // is open, unlike the load into an open editor above.
    EXPECT_EQ (roll.viewModel.keyColumnWidth, expectedWidth (roll)) << "reopened";
}


TEST_F (ViewStateExchange_, theCurveLayerOutlivesTheEditorButIsNotSavedWithTheProject)
{
    auto& shell = openEditor();
    Access::tick (shell, 2);
    shell.getPianoRoll()->quickSettings.curveLayer = 2;
    // This tick is what hands the layer to the processor. The roll is destroyed with the editor on
    // the next line, and the reopened one can only get the 2 back from the processor.
    Access::tick (shell);
    editor.reset();

    auto& reopened = openEditor();
    Access::tick (reopened, 2);
    EXPECT_EQ (reopened.getPianoRoll()->quickSettings.curveLayer, 2) << "kept by the processor while the editor was closed";

    // A project saved now and loaded into a fresh instance starts on the pitch curve.
    editor.reset();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The state is taken from the old processor before it is replaced, and the editor is closed
    // before that, since a JUCE editor must not outlive its processor. The new instance knows only
    // what the block contains.
    processor = std::make_unique<GlimmerodeAudioProcessor>();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    auto& fresh = openEditor();
    Access::tick (fresh, 2);
    EXPECT_EQ (fresh.getPianoRoll()->quickSettings.curveLayer, 0);
}

TEST_F (ViewStateExchange_, eachAccessorValueGoesOutToTheProcessorAndComesBackFromARestoredState)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell, 2);

    // out: set on the roll, read by the processor at the next tick;
    // in: restored from a saved state, read through the roll's getter.
    const struct
    {
        const char* name;
        // Every value travels as a double so that one table can hold floats, ints, bools and the
        // tool enum. Setters that take several values at once are given the roll's current ones
        // for the rest, so a row for scroll key leaves scroll beat alone.
        std::function<void (PianoRollEditor&, double)> setOnRoll;
        std::function<double (const PianoRollEditor&)> getFromRoll;
        std::function<double (const SavedViewSettings&)> saved;
        std::function<void (SavedViewSettings&, double)> save;
        // The float rows use numbers a float holds exactly, such as 7.5. A value like 0.1 would
        // come back from the cast slightly changed and fail the exact double comparison.
        double outValue, inValue;
    } cases[] = {
        { "scroll beat", [] (auto& r, double v) { r.setViewState ((float) v, r.getScrollKey(), r.getHorizontalZoom(), r.getVerticalZoom()); },
          [] (auto& r) { return (double) r.getScrollBeat(); }, [] (auto& s) { return (double) s.viewScrollX; }, [] (auto& s, double v) { s.viewScrollX = (float) v; }, 30.0, 12.0 },
        { "scroll key", [] (auto& r, double v) { r.setViewState (r.getScrollBeat(), (float) v, r.getHorizontalZoom(), r.getVerticalZoom()); },
          [] (auto& r) { return (double) r.getScrollKey(); }, [] (auto& s) { return (double) s.viewScrollY; }, [] (auto& s, double v) { s.viewScrollY = (float) v; }, 40.0, 20.0 },
        { "horizontal zoom", [] (auto& r, double v) { r.setViewState (r.getScrollBeat(), r.getScrollKey(), (float) v, r.getVerticalZoom()); },
          [] (auto& r) { return (double) r.getHorizontalZoom(); }, [] (auto& s) { return (double) s.viewZoomX; }, [] (auto& s, double v) { s.viewZoomX = (float) v; }, 3.0, 4.0 },
        { "vertical zoom", [] (auto& r, double v) { r.setViewState (r.getScrollBeat(), r.getScrollKey(), r.getHorizontalZoom(), (float) v); },
          [] (auto& r) { return (double) r.getVerticalZoom(); }, [] (auto& s) { return (double) s.viewZoomY; }, [] (auto& s, double v) { s.viewZoomY = (float) v; }, 6.0, 7.5 },
        { "scale highlight", [] (auto& r, double v) { r.setScaleHighlight (v != 0.0, r.getScaleRoot(), r.getScaleMode()); },
          [] (auto& r) { return (double) r.isScaleHighlightOn(); }, [] (auto& s) { return (double) s.scaleHighlight; }, [] (auto& s, double v) { s.scaleHighlight = v != 0.0; }, 1.0, 1.0 },
        { "scale root", [] (auto& r, double v) { r.setScaleHighlight (r.isScaleHighlightOn(), (int) v, r.getScaleMode()); },
          [] (auto& r) { return (double) r.getScaleRoot(); }, [] (auto& s) { return (double) s.scaleRoot; }, [] (auto& s, double v) { s.scaleRoot = (int) v; }, 5.0, 9.0 },
        { "scale mode", [] (auto& r, double v) { r.setScaleHighlight (r.isScaleHighlightOn(), r.getScaleRoot(), (int) v); },
          [] (auto& r) { return (double) r.getScaleMode(); }, [] (auto& s) { return (double) s.scaleMode; }, [] (auto& s, double v) { s.scaleMode = (int) v; }, 3.0, 2.0 },
        { "scale lock", [] (auto& r, double v) { r.setScaleLock (v != 0.0); },
          [] (auto& r) { return (double) r.isScaleLockOn(); }, [] (auto& s) { return (double) s.scaleLock; }, [] (auto& s, double v) { s.scaleLock = v != 0.0; }, 1.0, 1.0 },
        { "scale predictor", [] (auto& r, double v) { r.setScalePredictor (v != 0.0); },
          [] (auto& r) { return (double) r.isScalePredictorOn(); }, [] (auto& s) { return (double) s.scalePredictor; }, [] (auto& s, double v) { s.scalePredictor = v != 0.0; }, 1.0, 1.0 },
        { "tool", [] (auto& r, double v) { r.setToolValue ((PianoRollTool) (int) v); },
          [] (auto& r) { return (double) r.getTool(); }, [] (auto& s) { return (double) s.uiTool; }, [] (auto& s, double v) { s.uiTool = (int) v; }, 7.0, 4.0 },
        { "clean view", [] (auto& r, double v) { r.setCleanView (v != 0.0); },
          [] (auto& r) { return (double) r.isCleanViewOn(); }, [] (auto& s) { return (double) s.uiClean; }, [] (auto& s, double v) { s.uiClean = v != 0.0; }, 1.0, 1.0 },
        { "ramp depth", [] (auto& r, double v) { r.setUiRampD (v); },
          [] (auto& r) { return r.getUiRampD(); }, [] (auto& s) { return s.uiRampD; }, [] (auto& s, double v) { s.uiRampD = v; }, 3.5, -2.0 },
        { "ramp time", [] (auto& r, double v) { r.setUiRampT (v); },
          [] (auto& r) { return r.getUiRampT(); }, [] (auto& s) { return s.uiRampT; }, [] (auto& s, double v) { s.uiRampT = v; }, 0.5, 1.5 },
        { "ramp extend", [] (auto& r, double v) { r.setUiRampExt (v != 0.0); },
          [] (auto& r) { return (double) r.getUiRampExt(); }, [] (auto& s) { return (double) s.uiRampExt; }, [] (auto& s, double v) { s.uiRampExt = v != 0.0; }, 1.0, 1.0 },
        { "ramp at end", [] (auto& r, double v) { r.setUiRampEnd (v != 0.0); },
          [] (auto& r) { return (double) r.getUiRampEnd(); }, [] (auto& s) { return (double) s.uiRampEnd; }, [] (auto& s, double v) { s.uiRampEnd = v != 0.0; }, 1.0, 1.0 },
        { "strum amount", [] (auto& r, double v) { r.setStrumAmount (v); },
          [] (auto& r) { return r.getStrumAmount(); }, [] (auto& s) { return s.uiStrumAmt; }, [] (auto& s, double v) { s.uiStrumAmt = v; }, 0.25, 0.0625 },
        { "strum direction", [] (auto& r, double v) { r.setStrumDirection ((int) v); },
          [] (auto& r) { return (double) r.getStrumDirection(); }, [] (auto& s) { return (double) s.uiStrumDir; }, [] (auto& s, double v) { s.uiStrumDir = (int) v; }, 1.0, 2.0 },
        { "strum keep", [] (auto& r, double v) { r.setStrumKeep (v != 0.0); },
          [] (auto& r) { return (double) r.getStrumKeep(); }, [] (auto& s) { return (double) s.uiStrumKeep; }, [] (auto& s, double v) { s.uiStrumKeep = v != 0.0; }, 0.0, 0.0 },
        { "last note length", [] (auto& r, double v) { r.setLastNoteLength (v); },
          [] (auto& r) { return r.getLastNoteLength(); }, [] (auto& s) { return s.uiNoteLen; }, [] (auto& s, double v) { s.uiNoteLen = v; }, 0.75, 0.25 },
        { "keyboard octave", [] (auto& r, double v) { r.setKeyboardOctave ((int) v); },
          [] (auto& r) { return (double) r.getKeyboardOctave(); }, [] (auto& s) { return (double) s.uiKbOctave; }, [] (auto& s, double v) { s.uiKbOctave = (int) v; }, 5.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        // Each row gets its own tick, so a value that does not arrive is reported under its own
        // name before the next row changes the roll again.
        c.setOnRoll (roll, c.outValue);
        Access::tick (shell);
        EXPECT_DOUBLE_EQ (c.saved (*processor->savedView), c.outValue) << c.name << " out";
    }

    // All the incoming values share one state, so a single restore and tick must deliver them
    // together. The roll still holds the outgoing values at that point; scroll beat, for example,
    // has to go from 30 to 12.
    const auto state = savedState ([&cases] (GlimmerodeAudioProcessor& p)
    {
        for (const auto& c : cases)
            c.save (*p.savedView, c.inValue);
    });
    processor->setStateInformation (state.getData(), (int) state.getSize());
    Access::tick (shell);

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.getFromRoll (roll), c.inValue) << c.name << " in";

    // The curve layer takes the same path but stays with the processor.
    roll.setCurveLayer (2);
    // The layer has no row in the table because the second half would not hold for it: a saved
    // state does not bring it back, and a fresh instance starts at 0.
    Access::tick (shell);
    EXPECT_EQ (processor->savedView->uiCurveLayer, 2);
}

TEST_F (ViewStateExchange_, aGrooveLoadedIntoAnOpenWindowHasTheDefaultTailAndTemplate)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell, 2);

    // A groove kept live with TAIL at 25 % and a template.
    GrooveSettings live;
    live.enabled = true;
    live.swing = 0.5f;
    live.tail = 0.25f;
    live.stepTemplate = { 0.1f, -0.1f };
    live.templateBeats = 2.0;
    roll.setGrooveSettings (live);
    // Lets the processor take over the live groove before the load, so the restore has a real
    // older tail and template to replace.
    Access::tick (shell);

    // Only the switch and the swing are set on the saving processor. The tail of 1.0 and the empty
    // template expected below must therefore come from defaults, not from the groove that was live
    // when the state arrived.
    const auto state = savedState ([] (GlimmerodeAudioProcessor& p)
    {
        p.grooveOn.store (true);
        p.grooveSwing.store (0.3f);
    });
    processor->setStateInformation (state.getData(), (int) state.getSize());
    Access::tick (shell);

    const GrooveSettings defaults;
    const auto& loaded = roll.getGrooveSettings();
    EXPECT_TRUE (loaded.enabled);
    EXPECT_FLOAT_EQ (loaded.swing, 0.3f);
    EXPECT_FLOAT_EQ (loaded.tail, 1.0f);
    EXPECT_TRUE (loaded.stepTemplate.empty());
    EXPECT_DOUBLE_EQ (loaded.templateBeats, defaults.templateBeats);

    // A sketch opened for its sound alone loads no groove: the live one keeps its tail. One
    // opened for its notes loads the sketch's groove, with the default tail.
    roll.setGrooveSettings (live);
    // The load above replaced the live groove, so it is put back and ticked through before the
    // sketch is opened in its two ways.
    Access::tick (shell);
    const struct
    {
        // The order of the rows matters. The sound-only row runs while the live groove is still in
        // place and expects its 0.25 and 0.5; the notes row then replaces that groove with the
        // sketch's 0.3 swing and a tail of 1.0.
        bool takeNotes, takeSound;
        float tail, swing;
    } opens[] = { { false, true, 0.25f, 0.5f }, { true, false, 1.0f, 0.3f } };
    for (const auto& open : opens)
    {
        processor->applySketchSections (state.getData(), state.getSize(), open.takeNotes, open.takeSound);
        Access::tick (shell);
        EXPECT_FLOAT_EQ (roll.getGrooveSettings().tail, open.tail) << "notes taken " << open.takeNotes;
        EXPECT_FLOAT_EQ (roll.getGrooveSettings().swing, open.swing) << "notes taken " << open.takeNotes;
    }
}
