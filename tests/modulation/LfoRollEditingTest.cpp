// LFO editing from the roll on a real note store: Apply over a pitch span is one undo step that
// brings the old span back with its rendering; "Edit LFO" on an expression span restores curve and
// span on Cancel, survives a dialog that cannot open, and comes back on undo after Apply; what each
// decision leaves behind (end-point handles, selections, a lane deleted under the dialog).
#include "LfoTestFolders.h"
#include "files/FilesTestSupport.h"
#include "modulation/LfoFiles.h"
#include "settings/ShortcutRegistry.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/RollTestSupport.h"
#include "pianoroll/view/RollExpressionEditor.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
using Fixture = RollTestSupport::RollFixture<>;

// The three pitch points and two pressure points are the counts the tests lean on. A live preview
// shows as more than 3 or 2 points in the note's own curve, and a curve put back shows as exactly
// 3 or 2 again.
NoteData noteWithFlatCurve()
{
    NoteData note;
    note.noteNumber = 60;
    note.startBeat = 0.0;
    note.lengthBeats = 4.0;
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) };
    note.pressurePoints = { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) };
    return note;
}

// Looks the note up afresh on each call, so an expectation reads what the store holds at that
// moment and not a copy taken before an edit. The id must name a note that is in the sequence.
const NoteData& noteIn (NoteSequence& sequence, int id)
{
    const auto* note = sequence.findNote (id);
    EXPECT_NE (note, nullptr);
    return *note;
}

// Runs the message loop for 20 ms, so that work queued by closing a dialog is handled while the
// fixture and the temporary folder of the calling test still exist.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

// Stores a span with its rendering, edits it through the dialog and applies. The undo history is
// emptied just before the dialog opens, so one undo that leaves nothing further to undo proves
// that preview and Apply together made a single step.
TEST (LfoRollEditing, applyOverAPitchSpanIsOneUndoStepThatBringsTheOldSpanBackWithItsRendering)
{
    // Declared before the fixture, because locals are destroyed in reverse order: the roll and its
    // dialog go first, and the folder override is lifted after them.
    ScopedDocuments documents;
    Fixture f;
    const int id = f.sequence.addNote (noteWithFlatCurve());
    LfoSpan old;
    old.t0 = 0.0;
    old.t1 = 1.0;
    old.cycles = 3.0;
    // The indices 0 and 2 are the first and last of the note's three pitch points, the same pair
    // given to openPitchLfoDialog below. That match is what makes the dialog an edit of this span
    // rather than a new one.
    old.ai0 = 0;
    old.ai1 = 2;
    old.shape = makeVibratoSquareShapePoints();
    // The base function returns 0 because the note's pitch curve is flat at 0. The rendering is
    // stored with the span so that its size can be compared after the undo.
    old.renderedPoints = renderLfoToPoints (old, [] (double) { return 0.0; });
    ASSERT_FALSE (old.renderedPoints.empty());
    f.sequence.addNoteLfoSpan (id, old);
    f.sequence.clearUndoHistory();
    // The note was put into the sequence directly, so the roll has to be told to read it before a
    // command looks it up there.
    f.roll->syncNotesFromModel();

    // The command object is a temporary, and the next line finds the dialog through another one:
    // the open dialog is kept by the roll, not by the commands.
    RollLfoCommands { *f.roll }.openPitchLfoDialog (id, 0, 2);
    auto* dialog = RollLfoCommands { *f.roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->getDeleteButton().isVisible());
    EXPECT_TRUE (noteIn (f.sequence, id).lfoSpans[0].renderedPoints.empty());   // the preview sounds instead
    // The synchronous notification runs the slider's handler before setValue returns, so the next
    // line can already look for the new preview.
    dialog->getCyclesSlider().setValue (6.0, juce::sendNotificationSync);
    // The preview is written into the note's own pitch points, which is why the count rises above
    // the original three.
    EXPECT_GT (noteIn (f.sequence, id).pitchPoints.size(), 3u);

    // Calls the button's handler directly, which needs no mouse events and is finished when the
    // call returns.
    dialog->getApplyButton().onClick();
    EXPECT_EQ (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    ASSERT_EQ (noteIn (f.sequence, id).lfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (noteIn (f.sequence, id).lfoSpans[0].cycles, 6.0);
    // Apply takes the preview points out again: the curve is back to its three points and the wave
    // lives in the span.
    EXPECT_EQ (noteIn (f.sequence, id).pitchPoints.size(), 3u);

    ASSERT_TRUE (f.sequence.canUndo());
    f.sequence.undo();
    // With the history emptied before the edit, a second step here would mean that the preview had
    // recorded changes of its own.
    EXPECT_FALSE (f.sequence.canUndo());
    const auto& restored = noteIn (f.sequence, id);
    ASSERT_EQ (restored.lfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (restored.lfoSpans[0].cycles, 3.0);
    // The span was emptied of its rendering while the dialog was open, so this checks that undo
    // returns to the state before the opening and not to the one during the preview.
    EXPECT_EQ (restored.lfoSpans[0].renderedPoints.size(), old.renderedPoints.size());
    EXPECT_EQ (restored.pitchPoints.size(), 3u);
    settle();
}

// Opens the dialog by keyboard on a note without a span and cancels it the same way. Both keys go
// to the roll, which has to pass Escape on to the open dialog, and afterwards neither points,
// spans nor undo steps may remain.
TEST (LfoRollEditing, cancelAndDeleteOfAPitchEdit)
{
    ScopedDocuments documents;
    Fixture f;
    const int id = f.sequence.addNote (noteWithFlatCurve());
    f.sequence.clearUndoHistory();
    f.roll->syncNotesFromModel();
    // As a press on a point leaves it: the point's note is the primary one.
    f.roll->noteSelection.selectedPoints = { { id, 0 }, { id, 1 } };
    // The shortcut is pressed with no note named, so the selection is what tells the roll which
    // note and which points the LFO is for.
    f.roll->noteSelection.primaryNoteId = id;

    // Ctrl + the quick-LFO key opens the dialog over the selected points; Escape cancels it.
    const auto key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickLFO).key;
    // The key is read from the registry rather than written here, so the test follows the binding.
    // Without a key bound there is nothing to press, and the test stops.
    ASSERT_GT (key, 0);
    // The letter is passed in upper case as the key code, with ctrl as the modifier. A true result
    // means that the roll used the key.
    EXPECT_TRUE (f.roll->keyPressed (juce::KeyPress (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key)),
                                                     juce::ModifierKeys::ctrlModifier, 0)));
    auto* dialog = RollLfoCommands { *f.roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    // The selected stretch holds no span yet, so there is nothing to delete and the button stays
    // hidden, unlike in the test above.
    EXPECT_FALSE (dialog->getDeleteButton().isVisible());
    EXPECT_EQ (dialog->getWidth(), lfoDialogWidth());
    // No slider has been moved here: opening the dialog already puts a first preview into the
    // curve.
    EXPECT_GT (noteIn (f.sequence, id).pitchPoints.size(), 3u);
    EXPECT_TRUE (f.roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    EXPECT_EQ (noteIn (f.sequence, id).pitchPoints.size(), 3u);
    EXPECT_TRUE (noteIn (f.sequence, id).lfoSpans.empty());
    // The preview came and went without recording anything, so a cancelled dialog costs the user
    // no undo step.
    EXPECT_FALSE (f.sequence.canUndo());
    settle();
}

// Runs two rounds on one fixture: edit and cancel, then edit, apply and undo. The second round
// starts from what Cancel left, so it also depends on the first having put back both the span and
// the points.
TEST (LfoRollEditing, editingAnExpressionSpanRestoresOnCancelAndComesBackOnUndoAfterApply)
{
    ScopedDocuments documents;
    Fixture f;
    const int id = f.sequence.addNote (noteWithFlatCurve());
    ExpressionLfoSpan old;
    // Type 0 goes with the note's pressure points: those are the points that grow during the
    // preview below.
    old.type = 0;
    old.t0 = 0.0;
    old.t1 = 1.0;
    old.ai0 = 0;
    old.ai1 = 1;
    old.cycles = 3.0;
    // The same 0.5 as the flat pressure curve, so the wave's ends meet the points it lies on.
    old.startValue = old.endValue = 0.5;
    f.sequence.addExpressionLfoSpan (id, old);
    f.sequence.clearUndoHistory();
    f.roll->syncNotesFromModel();

    // The last argument is the chosen menu item, and 1 is "Edit LFO...". The menu test further
    // down pins these ids.
    RollLfoCommands { *f.roll }.handleExpressionLfoMenuResult (id, 0, 1);
    auto* dialog = RollLfoCommands { *f.roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_DOUBLE_EQ (dialog->getCycles(), 3.0);
    EXPECT_DOUBLE_EQ (dialog->v0, 0.0);   // 0.5 in the pitch frame
    dialog->getCyclesSlider().setValue (5.0, juce::sendNotificationSync);
    // The expression preview goes into the pressure points, just as the pitch preview goes into
    // the pitch points.
    EXPECT_GT (noteIn (f.sequence, id).pressurePoints.size(), 2u);
    dialog->getCancelButton().onClick();
    EXPECT_EQ (noteIn (f.sequence, id).pressurePoints.size(), 2u);
    ASSERT_EQ (noteIn (f.sequence, id).expressionLfoSpans.size(), 1u);
    // The slider stood at 5 when Cancel was pressed; 3 shows that the stored span is the old one
    // and not the edited state.
    EXPECT_DOUBLE_EQ (noteIn (f.sequence, id).expressionLfoSpans[0].cycles, 3.0);
    EXPECT_FALSE (f.sequence.canUndo());
    settle();

    RollLfoCommands { *f.roll }.handleExpressionLfoMenuResult (id, 0, 1);
    dialog = RollLfoCommands { *f.roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getCyclesSlider().setValue (5.0, juce::sendNotificationSync);
    dialog->getApplyButton().onClick();
    ASSERT_EQ (noteIn (f.sequence, id).expressionLfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (noteIn (f.sequence, id).expressionLfoSpans[0].cycles, 5.0);
    // The old span was stored without a rendering, so the points found here must have been made by
    // Apply.
    EXPECT_FALSE (noteIn (f.sequence, id).expressionLfoSpans[0].renderedPoints.empty());
    // A single undo has to bring back the span with 3 cycles and the two-point curve together.
    f.sequence.undo();
    ASSERT_EQ (noteIn (f.sequence, id).expressionLfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (noteIn (f.sequence, id).expressionLfoSpans[0].cycles, 3.0);
    EXPECT_EQ (noteIn (f.sequence, id).pressurePoints.size(), 2u);
    settle();
}

// "Edit LFO" takes the span out before it opens the dialog. If the dialog then fails to open,
// there is no Apply or Cancel to put the span back, so the handler itself must do it.
TEST (LfoRollEditing, aSpanTakenOutForEditingSurvivesADialogThatCannotOpen)
{
    ScopedDocuments documents;
    Fixture f;
    auto note = noteWithFlatCurve();
    // One point in place of two: an LFO needs a stretch between two points, so the dialog has
    // nothing to open over.
    note.pressurePoints = { PitchPoint (0.3, 0.5) };
    const int id = f.sequence.addNote (note);
    ExpressionLfoSpan span;
    span.type = 0;
    // An unusual number of cycles marks this very span, so a default one put in its place would be
    // noticed.
    span.cycles = 7.0;
    f.sequence.addExpressionLfoSpan (id, span);
    f.roll->syncNotesFromModel();
    RollLfoCommands { *f.roll }.handleExpressionLfoMenuResult (id, 0, 1);
    EXPECT_EQ (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    ASSERT_EQ (noteIn (f.sequence, id).expressionLfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (noteIn (f.sequence, id).expressionLfoSpans[0].cycles, 7.0);
}

// Covers the lane side: baking a span that has no rendering, opening the dialog over a stretch
// that is too short and one that is long enough, and the ids of the span menu that other tests
// pass as plain numbers.
TEST (LfoRollEditing, laneSpansBakeAndTheSpanMenuHasItsThreeItems)
{
    ScopedDocuments documents;
    Fixture f;
    const int laneId = f.sequence.addCCLane (11, "Expression");
    // The times are beats. From point 0 to 1 is 0.005 beat, below the limit of 0.01, and from
    // point 0 to 2 is 2 beats, so one lane serves both openings below.
    f.sequence.addCCLanePoints (laneId, { PitchPoint (0.0, 0.2), PitchPoint (0.005, 0.3), PitchPoint (2.0, 0.8) });
    if (auto* lane = f.sequence.editCCLane (laneId))
    {
        // Its renderedPoints stay empty, so a bake has no points to write into the lane and can do
        // no more than remove the span.
        LfoSpan bare;
        bare.t0 = 0.0;
        bare.t1 = 2.0;
        lane->lfoSpans.push_back (bare);
    }
    f.sequence.clearUndoHistory();
    RollLfoCommands { *f.roll }.bakeCcLaneLfo (laneId, 0);
    EXPECT_TRUE (f.sequence.getCCLanes()[0].lfoSpans.empty());
    EXPECT_EQ (f.sequence.getCCLanes()[0].points.size(), 3u) << "a span without rendering leaves the points";
    ASSERT_TRUE (f.sequence.canUndo()) << "removing it is still one undo step";
    f.sequence.undo();
    EXPECT_EQ (f.sequence.getCCLanes()[0].lfoSpans.size(), 1u);
    // Redo takes the bare span away again, so the one span counted after Apply further down is the
    // applied one.
    f.sequence.redo();
    f.sequence.clearUndoHistory();

    // A stretch under 0.01 beat opens nothing; a longer one opens the dialog over 0..1.
    RollLfoCommands { *f.roll }.openCcLaneLfoDialog (laneId, 0, 1);
    EXPECT_EQ (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    RollLfoCommands { *f.roll }.openCcLaneLfoDialog (laneId, 0, 2);
    ASSERT_NE (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    // The dialog works over 0 to 1 whatever the length of the stretch and holds the length apart,
    // in noteBeats.
    EXPECT_DOUBLE_EQ (RollLfoCommands { *f.roll }.getLfoDialog()->t1, 1.0);
    EXPECT_DOUBLE_EQ (RollLfoCommands { *f.roll }.getLfoDialog()->noteBeats, 2.0);
    RollLfoCommands { *f.roll }.getLfoDialog()->getApplyButton().onClick();
    EXPECT_EQ (f.sequence.getCCLanes()[0].lfoSpans.size(), 1u);
    // Apply turns the dialog's range back into beats: an end of 1.0 times a length of 2.0 beats is
    // stored as 2.0.
    EXPECT_DOUBLE_EQ (f.sequence.getCCLanes()[0].lfoSpans[0].t1, 2.0);
    EXPECT_EQ (f.sequence.getCCLanes()[0].points.size(), 3u);
    settle();

    juce::StringArray items;
    const auto menu = RollLfoCommands::buildLfoSpanMenu (true);
    // Writes each item as text=id and a separator as dashes, so one string comparison covers
    // wording, order and ids. The ids matter as much as the text, because the handlers are given
    // the number.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "---" : it.getItem().text + "=" + juce::String (it.getItem().itemID));
    EXPECT_EQ (items.joinIntoString (","), "Edit LFO...=1,Bake LFO to Points=2,---,Delete LFO=3");
}

// Looks at the two outer points during a preview with linked ends, then at the selections after
// Apply. A selection kept by index would no longer fit the curve once points have been put in and
// taken out.
TEST (LfoRollEditing, aTiedPreviewBreaksBothEndHandlesAndApplyClearsEverySelection)
{
    ScopedDocuments documents;
    Fixture f;
    const int id = f.sequence.addNote (noteWithFlatCurve());
    f.roll->syncNotesFromModel();
    f.roll->noteSelection.selectedSegments = { { id, 0 }, { id, 1 } };
    f.roll->noteSelection.selectedPoints = { { id, 0 } };
    RollLfoCommands { *f.roll }.openPitchLfoDialog (id, 0, 2);
    auto* dialog = RollLfoCommands { *f.roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    // The expectations on the end points hold for linked ends, so the test stops here if the
    // dialog opens with free ones.
    ASSERT_TRUE (dialog->getShapeCanvas().areEndsLinked());
    dialog->getCyclesSlider().setValue (4.0, juce::sendNotificationSync);

    // Refers to the live curve in the store, so it is read before Apply changes that curve.
    const auto& previewed = noteIn (f.sequence, id).pitchPoints;
    ASSERT_GT (previewed.size(), 3u);
    for (const auto* end : { &previewed.front(), &previewed.back() })
    {
        // With broken handles the side that faces the wave can bend without turning the side that
        // faces away from it.
        EXPECT_TRUE (end->handlesBroken) << end->time;
        EXPECT_DOUBLE_EQ (end->value, 0.0) << "tied ends keep their values";
    }
    // These two handles point out of the stretch, before its first and after its last point, and
    // the preview has to leave them at zero.
    EXPECT_DOUBLE_EQ (previewed.front().handleInX, 0.0);
    EXPECT_DOUBLE_EQ (previewed.back().handleOutX, 0.0);

    dialog->getApplyButton().onClick();
    EXPECT_TRUE (f.roll->noteSelection.selectedSegments.empty());
    EXPECT_TRUE (f.roll->noteSelection.selectedPoints.empty());
    EXPECT_TRUE (f.roll->noteSelection.selectedNoteIds.empty());
    settle();
}

// First removes a lane while its dialog is open, so that Apply finds no target and must change
// nothing, while Cancel still closes the dialog. Then bakes an expression span without a
// rendering, which has to be undoable.
TEST (LfoRollEditing, aLaneDeletedUnderItsDialogLeavesApplyWithoutEffectAndExpressionBakesAreUndoable)
{
    ScopedDocuments documents;
    Fixture f;
    const int laneId = f.sequence.addCCLane (11, "Expression");
    f.sequence.addCCLanePoints (laneId, { PitchPoint (0.0, 0.2), PitchPoint (2.0, 0.8) });
    RollLfoCommands { *f.roll }.openCcLaneLfoDialog (laneId, 0, 1);
    ASSERT_NE (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    f.sequence.removeCCLane (laneId);
    // Emptied after the removal, so that an undo step found below could come from Apply alone.
    f.sequence.clearUndoHistory();
    // A marker: an Apply that went through would drop selections, so finding the id unchanged
    // shows that it stopped before touching them.
    f.roll->expressionEditor->selectedLanePointsLaneId = laneId;
    RollLfoCommands { *f.roll }.getLfoDialog()->getApplyButton().onClick();
    EXPECT_NE (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr) << "the dialog stays for Cancel";
    EXPECT_FALSE (f.sequence.canUndo());
    EXPECT_EQ (f.roll->expressionEditor->selectedLanePointsLaneId, laneId);
    RollLfoCommands { *f.roll }.getLfoDialog()->getCancelButton().onClick();
    EXPECT_EQ (RollLfoCommands { *f.roll }.getLfoDialog(), nullptr);
    settle();

    // An expression span without rendering: Bake only removes it, as one undo step.
    const int id = f.sequence.addNote (noteWithFlatCurve());
    // A default span carries no rendered points, which leaves the bake with the removal alone.
    f.sequence.addExpressionLfoSpan (id, ExpressionLfoSpan {});
    f.sequence.clearUndoHistory();
    f.roll->syncNotesFromModel();
    // Item 2 is "Bake LFO to Points" in the span menu.
    RollLfoCommands { *f.roll }.handleExpressionLfoMenuResult (id, 0, 2);
    EXPECT_TRUE (noteIn (f.sequence, id).expressionLfoSpans.empty());
    EXPECT_EQ (noteIn (f.sequence, id).pressurePoints.size(), 2u);
    ASSERT_TRUE (f.sequence.canUndo());
    f.sequence.undo();
    EXPECT_EQ (noteIn (f.sequence, id).expressionLfoSpans.size(), 1u);
}

// Runs the lane menu's delete on a span that exists, on an index past the list and on a lane that
// is gone. One undo step is expected in each case, since it is pushed before the target is looked
// up.
TEST (LfoRollEditing, aLanesDeleteLfoPushesItsUndoStepFirstEvenForASpanAlreadyGone)
{
    struct Case
    {
        const char* what;
        int spanIndex;
        bool laneRemoved;
        // Not compared when the lane was removed, as there is no lane left to count spans in.
        size_t spansLeft;
    };
    const Case cases[] = {
        { "the span", 0, false, 0 },
        { "a span index past the list", 3, false, 1 },
        { "a lane removed meanwhile", 0, true, 0 },
    };

    for (const auto& c : cases)
    {
        ScopedDocuments documents;
        Fixture f;
        const int laneId = f.sequence.addCCLane (11, "Expression");
        f.sequence.addCCLanePoints (laneId, { PitchPoint (0.0, 0.2), PitchPoint (2.0, 0.8) });
        LfoSpan span;
        span.t0 = 0.0;
        span.t1 = 2.0;
        span.ai0 = 0;
        span.ai1 = 1;
        f.sequence.editCCLane (laneId)->lfoSpans.push_back (span);
        if (c.laneRemoved)
            f.sequence.removeCCLane (laneId);
        // The span was written straight into the sequence's lane, so the roll's local lanes are
        // refreshed before its menu handler runs.
        RollNoteEditSteps { *f.roll }.refreshLocalCCLanes();
        // Drops the steps of the set-up, including a lane removal, so the count below is the
        // handler's alone.
        f.sequence.clearUndoHistory();

        // Item 3 is "Delete LFO" in the span menu.
        RollToolSteps { *f.roll }.handleCcLaneLfoMenuResult (laneId, c.spanIndex, 3);

        EXPECT_EQ (f.sequence.getUndoCount(), 1u) << c.what;
        if (! c.laneRemoved)
        {
            ASSERT_EQ (f.sequence.getCCLanes().size(), 1u) << c.what;
            EXPECT_EQ (f.sequence.getCCLanes()[0].lfoSpans.size(), c.spansLeft) << c.what;
            EXPECT_EQ (f.sequence.getCCLanes()[0].points.size(), 2u) << c.what << ": deleting leaves the points";
        }
    }
}

namespace
{
// Finds the entry by its text because the ids depend on how the list was filled. The synchronous
// notification loads the preset before the call returns; a name that is not in the list selects
// nothing.
void pickPreset (LFODialog& dialog, const juce::String& name)
{
    auto& combo = dialog.getPresetCombo();
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == name)
            combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
}

/** The roll's pitch LFO dialog over the whole curve of a note with a flat curve. */
LFODialog* openPitchLfoOnAFlatNote (Fixture& f)
{
    const int id = f.sequence.addNote (noteWithFlatCurve());
    f.roll->syncNotesFromModel();
    // Points 0 and 2 are the first and last of the flat curve. The result is null when no dialog
    // opened, so callers assert it, and it is valid only as long as the fixture's roll keeps the
    // dialog.
    RollLfoCommands { *f.roll }.openPitchLfoDialog (id, 0, 2);
    return RollLfoCommands { *f.roll }.getLfoDialog();
}

// Reduces points to pairs that can be compared with ==. Handles are left out, so equal results
// speak for times and values alone.
std::vector<std::pair<double, double>> timesAndValues (const std::vector<PitchPoint>& points)
{
    std::vector<std::pair<double, double>> pairs;
    for (const auto& p : points)
        pairs.emplace_back (p.time, p.value);
    return pairs;
}
} // namespace

// The roll's LFO dialog met with files it cannot read, as a musician meets them: a preset picked
// from the list and a waveform picked for Import Waveform are refused with a toast on the roll
// that names the file and why, change nothing, and a good file picked next loads.
TEST (LfoRollRefusals, aPresetThatCannotBeReadIsToldOnTheRollAndTheNextGoodOneLoads)
{
    // The three files are written before the dialog is opened, so that its preset list can hold
    // them: one cut off in the middle of an object, one with an array at the top, and one that is
    // readable.
    ScopedDocuments documents;
    lfoPresetsFolder().createDirectory();
    lfoPresetsFolder().getChildFile ("Broken.gllfop").replaceWithText ("{\"cycles\": 8,");
    lfoPresetsFolder().getChildFile ("List.gllfop").replaceWithText ("[{\"cycles\": 8}]");
    lfoPresetsFolder().getChildFile ("Eight.gllfop").replaceWithText ("{\"cycles\": 8}");
    Fixture f;
    auto* dialog = openPitchLfoOnAFlatNote (f);
    ASSERT_NE (dialog, nullptr);
    const auto cyclesBefore = dialog->getCyclesSlider().getValue();
    // If the dialog opened with 8 cycles, a refused preset could not be told from a loaded one, as
    // all three files name 8.
    ASSERT_NE (cyclesBefore, 8.0);

    // Compares the start of the message only, up to the bracket after which the parser's own words
    // follow.
    const struct { const char* name; const char* saidFrom; } cases[] = {
        { "Broken", "Broken.gllfop: It is not JSON (" },
        { "List", "List.gllfop: It holds no JSON object." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Blanks the toast first, so that a message left by the previous case cannot satisfy the
        // checks.
        f.roll->showToast ("", "");
        pickPreset (*dialog, c.name);
        EXPECT_EQ (f.roll->getToastTitle(), "Preset not loaded");
        EXPECT_TRUE (f.roll->getToastMessage().startsWith (c.saidFrom)) << f.roll->getToastMessage();
        EXPECT_TRUE (f.roll->getToastMessage().endsWith (".")) << f.roll->getToastMessage();
        EXPECT_EQ (dialog->getCyclesSlider().getValue(), cyclesBefore);
    }

    f.roll->showToast ("", "");
    pickPreset (*dialog, "Eight");
    EXPECT_EQ (dialog->getCyclesSlider().getValue(), 8.0);
    // The blank title shows that a preset that loads raises no toast.
    EXPECT_EQ (f.roll->getToastTitle(), "");
}

// Runs Import Waveform with three unreadable choices, a cancelled one and a good one on the same
// dialog. The shape is compared with the one held before the first import, so a refusal that half
// changed the canvas would show.
TEST (LfoRollRefusals, importWaveformOfAFileThatCannotBeReadIsToldOnTheRollAndTheNextGoodOneImports)
{
    ScopedDocuments documents;
    Fixture f;
    auto* dialog = openPitchLfoOnAFlatNote (f);
    ASSERT_NE (dialog, nullptr);
    // Stands in for the system's file chooser: it records what was asked for and answers when the
    // test calls choose.
    ScriptedChooser chooser;
    dialog->setChooserLauncher (&chooser);
    const auto shapeBefore = timesAndValues (dialog->getShapeCanvas().getPoints());

    const auto empty = documents.root.getChildFile ("empty.glwav");
    // Valid JSON with an empty list of points, so the refusal comes from the content and not from
    // the parser.
    empty.replaceWithText ("{\"points\": []}");
    const auto text = documents.root.getChildFile ("words.glwav");
    text.replaceWithText ("a waveform, in words");
    const struct { juce::File file; const char* saidFrom; } cases[] = {
        { empty, "empty.glwav: It holds no points." },
        { text, "words.glwav: It is not JSON (" },
        { documents.root.getChildFile ("gone.glwav"), "gone.glwav: The file does not exist." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        f.roll->showToast ("", "");
        dialog->onSavedShapesMenuResult (LFODialog::kImportItem, {}, false);
        ASSERT_FALSE (chooser.launches.empty());
        EXPECT_EQ (chooser.lastRequest().title, "Import Waveform");
        chooser.choose (c.file);
        EXPECT_EQ (f.roll->getToastTitle(), "Waveform not imported");
        EXPECT_TRUE (f.roll->getToastMessage().startsWith (c.saidFrom)) << f.roll->getToastMessage();
        EXPECT_EQ (timesAndValues (dialog->getShapeCanvas().getPoints()), shapeBefore);
    }

    // A cancelled chooser is no refusal.
    f.roll->showToast ("", "");
    dialog->onSavedShapesMenuResult (LFODialog::kImportItem, {}, false);
    // An empty file is what a chooser answers when it is cancelled.
    chooser.choose ({});
    EXPECT_EQ (f.roll->getToastTitle(), "");

    const auto good = documents.root.getChildFile ("good.glwav");
    good.replaceWithText ("{\"points\": [{\"t\": 0, \"v\": -1}, {\"t\": 1, \"v\": 1}]}");
    dialog->onSavedShapesMenuResult (LFODialog::kImportItem, {}, false);
    chooser.choose (good);
    // The two points replace the canvas's shape as they stand, with t as the time and v as the
    // value.
    EXPECT_EQ (timesAndValues (dialog->getShapeCanvas().getPoints()), (std::vector<std::pair<double, double>> { { 0.0, -1.0 }, { 1.0, 1.0 } }));
    EXPECT_EQ (f.roll->getToastTitle(), "");
}
