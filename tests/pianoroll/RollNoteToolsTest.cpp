// The note tools on the roll: quantize (dialog, Q, lane follow), reverse, invert, stretch, strum,
// unison and the quick ramp, each result one undo step.
#include "RollTestSupport.h"

#include "../dialogs/ToolDialogTestSupport.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/HashUnit.h"
#include "model/CurveEvaluation.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "dialogs/SimplifyDialog.h"
#include "tuning/panels/ArpDialog.h"
#include "pianoroll/tools/TuneDialog.h"

#include <functional>

using namespace RollTestSupport;

namespace
{
class ToolRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::gesture;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::toolPreviews;
    using PianoRollEditor::tuneDialog;
};

class NoteTools_ : public ::testing::Test
{
protected:
    // Writes straight to the sequence and then syncs the roll, which would otherwise not know the
    // note when a tool or key runs next.
    int add (int pitch, double start, double length)
    {
        const int id = f.sequence.addNoteAt (pitch, start, length);
        f.roll->syncNotesFromModel();
        return id;
    }

    // Reads a copy from the sequence, so a value taken before an edit does not follow it. An
    // unknown id gives a default note, which makes the value checks fail instead of crashing the
    // test.
    NoteData noteOf (int id) const
    {
        for (const auto& n : f.sequence.getNotes())
            if (n.id == id)
                return n;
        return {};
    }

    // Calls the roll's key handler directly, without needing keyboard focus. The result tells
    // whether the roll used the key.
    bool press (int code, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
    {
        return f.roll->keyPressed (juce::KeyPress (code, mods, text));
    }

    // Lists the point times in the lane's stored order. A lane id that does not exist gives an
    // empty list.
    std::vector<double> laneTimes (int laneId) const
    {
        std::vector<double> times;
        for (const auto& lane : f.sequence.getCCLanes())
            if (lane.id == laneId)
                for (const auto& p : lane.points)
                    times.push_back (p.time);
        return times;
    }

    RollFixture<ToolRoll> f;
    ScopedUiScale scale { 100 };
};
} // namespace

TEST_F (NoteTools_, quantizePreviewsTwentyTimesThenAppliesAsOneUndoStepAndQRepeatsIt)
{
    std::vector<int> ids;
    // Eight notes half a beat apart, with the fourth at 1.6 instead of 1.5.
    for (int i = 0; i < 8; ++i)
        ids.push_back (add (60, 0.5 * i + (i == 3 ? 0.1 : 0.0), 0.25));
    f.roll->noteSelection.selectedNoteIds = { ids.begin(), ids.end() };
    const auto undoAtStart = f.sequence.getUndoCount();

    EXPECT_TRUE (press ('Q', juce::ModifierKeys::shiftModifier, 'Q'));
    auto* dialog = f.roll->getNoteToolState().quantizeDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->inferredStartDivision, 2) << "Auto picks eighths even with one note late";
    // The note is 0.1 late, and 80 % of that is removed: 1.6 - 0.08 = 1.52.
    EXPECT_NEAR (noteOf (ids[3]).startBeat, 1.5 + 0.1 * 0.2, 1e-6) << "the first preview shows at once (80 %)";

    paintInto (*dialog);
    // The knob is dragged up 2 pixels at a time, 40 in all, which takes the strength from 0.8 to
    // its full 1.0. Releasing at the starting point does not bring the old value back.
    const auto knob = dialog->getStartKnob().getCentre();
    dialog->mouseDown (mouseEventAt (*dialog, knob));
    for (int i = 1; i <= 20; ++i)
        dialog->mouseDrag (mouseEventAt (*dialog, knob.translated (0.0f, -2.0f * i)));
    dialog->mouseUp (mouseEventAt (*dialog, knob));
    EXPECT_FLOAT_EQ (dialog->settings.startStrength, 1.0f);
    // The previews of the whole drag add nothing to the undo history; only the commit below does.
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart);

    EXPECT_TRUE (press ('q', {}, 'q')) << "Q while the dialog is open commits it";
    runMessageLoop();
    EXPECT_EQ (f.roll->getNoteToolState().quantizeDialog, nullptr);
    EXPECT_NEAR (noteOf (ids[3]).startBeat, 1.5, 1e-9);
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);
    f.sequence.undo();
    // Undo leads back to the position before the dialog opened, 1.6, and not to a previewed one
    // such as 1.52.
    EXPECT_NEAR (noteOf (ids[3]).startBeat, 1.6, 1e-9);

    // A later selection: Q applies the remembered pass at once, without a dialog.
    const int late = add (72, 5.07, 0.5);
    // Full strength is part of what is remembered. At the initial 80 % this note would land on
    // 5.014 instead of 5.0.
    f.roll->noteSelection.selectedNoteIds = { late };
    EXPECT_TRUE (press ('q', {}, 'q'));
    EXPECT_EQ (f.roll->getNoteToolState().quantizeDialog, nullptr);
    EXPECT_NEAR (noteOf (late).startBeat, 5.0, 1e-9);
}

TEST_F (NoteTools_, quantizeCancelRestoresAndALockedLaneMovesWithItsNotesPointByPoint)
{
    // One note is 0.1 late and the other 0.1 early, so quantizing moves them in opposite
    // directions and a single shift for the whole lane would show up as wrong.
    const int a = add (60, 1.1, 0.5), b = add (62, 2.0 - 0.1, 0.5);
    const int lane = f.sequence.addCCLane (1, "Mod");
    f.sequence.addCCLanePoints (lane, { { 1.2, 0.1 }, { 1.5, 0.2 }, { 1.95, 0.3 } });
    f.roll->noteSelection.selectedNoteIds = { a, b };

    RollToolCommands { *f.roll }.showQuantizeDialog();
    ASSERT_NE (f.roll->getNoteToolState().quantizeDialog, nullptr);
    NoteTools::cancelQuantizeDialog (*f.roll);   // the dialog's own Cancel (the roll's Escape stops the sounds instead)
    runMessageLoop();
    EXPECT_NEAR (noteOf (a).startBeat, 1.1, 1e-12);
    EXPECT_EQ (f.roll->getNoteToolState().quantizeDialog, nullptr);

    // The lane follows only in this second half: the lock and the lane id are set after the dialog
    // has been cancelled.
    f.roll->gesture->laneLock = true;
    f.roll->expressionPanel.expressionLaneId = lane;
    // A fixed grid of one step per beat at full strength, so the notes land exactly on 1.0 and
    // 2.0.
    QuantizeSettings q;
    q.autoStart = false;
    q.startDivision = 1;
    q.startStrength = 1.0f;
    NoteTools::applyQuantize (*f.roll, NoteTools::selectedNotes (*f.roll), q);
    EXPECT_NEAR (noteOf (a).startBeat, 1.0, 1e-12);
    EXPECT_NEAR (noteOf (b).startBeat, 2.0, 1e-12);
    // The points at 1.2 and 1.5 lie under the first note and take its shift of -0.1, giving 1.1
    // and 1.4. The point at 1.95 lies under the second and takes +0.1, giving 2.05.
    const auto times = laneTimes (lane);
    ASSERT_EQ (times.size(), 3u);
    EXPECT_NEAR (times[0], 1.1, 1e-9);
    EXPECT_NEAR (times[1], 1.4, 1e-9);
    EXPECT_NEAR (times[2], 2.05, 1e-9);
}

TEST_F (NoteTools_, reopeningQuantizeOnAnEmptySelectionEndsTheOpenDialogAndOpensNone)
{
    const int id = add (60, 1.1, 1);
    // An open dialog is a child component of the roll, so an equal count at the end shows that
    // none was left behind.
    const int childrenBefore = f.roll->getNumChildComponents();
    f.roll->noteSelection.selectedNoteIds = { id };
    RollToolCommands { *f.roll }.showQuantizeDialog();
    ASSERT_NE (f.roll->getNoteToolState().quantizeDialog, nullptr);
    ASSERT_NE (noteOf (id).startBeat, 1.1) << "the first preview moved the note";

    f.roll->noteSelection.selectedNoteIds.clear();
    // The second call has to put the previewed note back even though it is no longer selected. The
    // checks follow at once, without running the message loop.
    RollToolCommands { *f.roll }.showQuantizeDialog();
    EXPECT_EQ (f.roll->getNoteToolState().quantizeDialog, nullptr);
    EXPECT_DOUBLE_EQ (noteOf (id).startBeat, 1.1);
    EXPECT_EQ (f.roll->getNumChildComponents(), childrenBefore);
}

TEST_F (NoteTools_, reverseInvertAndStretchAreEachOneUndoStep)
{
    const int a = add (60, 0.0, 1.0), b = add (64, 2.0, 2.0);
    f.roll->noteSelection.selectedNoteIds = { a, b };
    auto undo = f.sequence.getUndoCount();

    // The selection spans beats 0 to 4, and each note is mirrored in that span: the new start is 4
    // minus the old end. The first note ends at 1 and moves to 3, the second ends at 4 and moves
    // to 0.
    RollToolCommands { *f.roll }.reverseSelectedNotes();
    EXPECT_DOUBLE_EQ (noteOf (a).startBeat, 3.0);
    EXPECT_DOUBLE_EQ (noteOf (b).startBeat, 0.0);
    EXPECT_EQ (f.sequence.getUndoCount(), ++undo);

    // Pitches are mirrored between the lowest and the highest selected one, new = 60 + 64 - old,
    // so the two notes swap pitches.
    RollToolCommands { *f.roll }.invertSelectedNotes();
    EXPECT_EQ (noteOf (a).noteNumber, 64);
    EXPECT_EQ (noteOf (b).noteNumber, 60);
    EXPECT_EQ (f.sequence.getUndoCount(), ++undo);

    struct Answer { const char* source; const char* target; double lengthOfA; };
    // The first three answers are refused and leave the length at 1.0: a source tempo of 9, a
    // target of 1000 and a text that is no number. The last one halves the tempo, which doubles
    // the length in beats.
    const Answer answers[] = { { "9", "60", 1.0 }, { "120", "1000", 1.0 }, { "abc", "60", 1.0 }, { "120", "60", 2.0 } };
    for (const auto& answer : answers)
    {
        // Replaces the prompt with one that answers at once, inside the call, so the result can be
        // checked on the next line. It also checks that the prompt is offered the tempo 120.
        f.roll->getNoteToolState().askStretchTempos = [&answer] (double tempo, auto done)
        {
            EXPECT_EQ (tempo, 120.0);
            done (true, answer.source, answer.target);
        };
        RollToolCommands { *f.roll }.showTimeStretchPrompt();
        EXPECT_DOUBLE_EQ (noteOf (a).lengthBeats, answer.lengthOfA) << answer.source << " -> " << answer.target;
    }
    // Starts are stretched from the beginning of the selection. The reversed first note goes from
    // 3 to 6, while the second stays at 0.
    EXPECT_DOUBLE_EQ (noteOf (a).startBeat, 6.0);
    EXPECT_DOUBLE_EQ (noteOf (b).startBeat, 0.0);
    // A single new step covers the four prompts, so a refused answer leaves nothing to undo.
    EXPECT_EQ (f.sequence.getUndoCount(), undo + 1);
}

TEST_F (NoteTools_, strumAppliesOnceAndThePlainKeyRepeatsTheStoredStrum)
{
    const int c = add (60, 0, 1), e = add (64, 0, 1), g = add (67, 0, 1);
    f.roll->noteSelection.selectedNoteIds = { c, e, g };
    const auto undo = f.sequence.getUndoCount();

    RollToolCommands { *f.roll }.showStrumDialog();
    auto* dialog = f.roll->getNoteToolState().strumDialog.get();
    ASSERT_NE (dialog, nullptr);
    dialog->amountBeats = 0.25;
    // Previewing twice must not add up. The middle note stays at 0.125; a preview built on the
    // previous one would move it further.
    dialog->onPreview();
    dialog->onPreview();
    EXPECT_NEAR (noteOf (e).startBeat, 0.125, 1e-9);
    dialog->onApply();
    runMessageLoop();
    // The amount is the distance from the first note to the last, not from one note to the next:
    // 0.25 over three notes gives 0, 0.125 and 0.25.
    EXPECT_NEAR (noteOf (c).startBeat, 0.0, 1e-9);
    EXPECT_NEAR (noteOf (e).startBeat, 0.125, 1e-9);
    EXPECT_NEAR (noteOf (g).startBeat, 0.25, 1e-9);
    EXPECT_EQ (f.sequence.getUndoCount(), undo + 1);

    f.sequence.undo();
    // The undo went to the sequence directly, so the roll has to be synced before the key acts on
    // its notes.
    f.roll->syncNotesFromModel();
    // The key is looked up in the registry, so the test follows the current binding. A code of 0
    // would mean there is nothing to press.
    const auto key = ShortcutRegistry::instance().getBinding (ShortcutAction::strum).key;
    ASSERT_NE (key, 0);
    EXPECT_TRUE (press (key, {}, static_cast<juce::juce_wchar> (key)));
    EXPECT_NEAR (noteOf (g).startBeat, 0.25, 1e-9);
    EXPECT_EQ (f.roll->getNoteToolState().strumDialog, nullptr);
}

TEST_F (NoteTools_, reopeningStrumOnASelectionOfNoNotesEndsTheOpenDialogAndOpensNone)
{
    const int c = add (60, 0, 1), e = add (64, 0, 1);
    const int childrenBefore = f.roll->getNumChildComponents();
    f.roll->noteSelection.selectedNoteIds = { c, e };
    RollToolCommands { *f.roll }.showStrumDialog();
    ASSERT_NE (f.roll->getNoteToolState().strumDialog, nullptr);

    // This id belongs to no note. The selection is therefore not empty, yet it yields no notes,
    // which a check for an empty set alone would miss.
    f.roll->noteSelection.selectedNoteIds = { e + 100 };
    RollToolCommands { *f.roll }.showStrumDialog();
    EXPECT_EQ (f.roll->getNoteToolState().strumDialog, nullptr);
    EXPECT_EQ (f.roll->getNumChildComponents(), childrenBefore);
}

TEST_F (NoteTools_, unisonCancelBringsTheNoteBackEvenAfterAnotherEdit)
{
    const int source = add (60, 0, 1), other = add (48, 2, 1);

    // The round without the edit runs first, because the edit moves the other note for good.
    for (const bool editMeanwhile : { false, true })
    {
        f.roll->noteSelection.selectedNoteIds = { source };
        f.roll->noteSelection.primaryNoteId = source;
        RollToolCommands { *f.roll }.showUnisonDialog();
        auto* dialog = f.roll->getNoteToolState().unisonDialog.get();
        ASSERT_NE (dialog, nullptr);
        EXPECT_GE (f.sequence.getNoteCount(), 3) << "the voices stand in for the source";

        if (editMeanwhile)
        {
            // This puts another undo step on top of the dialog's own, so Cancel cannot simply undo
            // the latest step without losing the move.
            f.sequence.pushUndoSnapshot();
            f.sequence.moveNote (other, 50, 3.0);
        }

        dialog->onCancel();
        runMessageLoop();
        // Exactly the source and the other note remain; a voice left over would raise the count.
        ASSERT_EQ (f.sequence.getNoteCount(), 2);
        const auto notes = f.sequence.getNotes();
        // Searching by pitch is unambiguous here, as the other note is at 48 or 50. The id is
        // deliberately not used for the search, since it is one of the things checked below.
        const auto back = std::find_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.noteNumber == 60; });
        ASSERT_NE (back, notes.end());
        EXPECT_EQ (f.roll->noteSelection.primaryNoteId, back->id);
        EXPECT_EQ (back->id, source) << "the source comes back with its id, by undo or re-added";
        EXPECT_EQ (noteOf (other).noteNumber, editMeanwhile ? 50 : 48) << "the other edit stays";
    }
}

TEST_F (NoteTools_, theQuickRampKeyRepeatsTheDefaultRampAndCtrlOpensTheDialog)
{
    const int id = add (60, 1, 1);
    f.roll->noteSelection.selectedNoteIds = { id };
    const auto key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickRamp).key;
    ASSERT_NE (key, 0);

    EXPECT_TRUE (press (key, {}, static_cast<juce::juce_wchar> (key)));
    const auto curve = noteOf (id).pitchPoints;
    // The default ramp begins 3.5 semitones below the note, and its second point lies a quarter of
    // the way through.
    ASSERT_EQ (curve.size(), 3u);
    EXPECT_NEAR (curve[0].value, -3.5, 1e-9);
    EXPECT_NEAR (curve[1].time, 0.25, 1e-9);

    // Ctrl with the same key opens the dialog instead of repeating the ramp. The Escape after it
    // is sent to the roll, which passes the cancel on.
    EXPECT_TRUE (press (key, juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_NE (f.roll->getNoteToolState().rampDialog, nullptr);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    runMessageLoop();
    EXPECT_EQ (f.roll->getNoteToolState().rampDialog, nullptr);
}

TEST_F (NoteTools_, escapeCancelsTheRampDialogButNotTheQuantizeDialog)
{
    // The start is off the grid on purpose, so the Quantize dialog's first preview moves the note
    // and the last check can tell whether it was put back.
    const int id = add (60, 1.1, 1);
    f.roll->noteSelection.selectedNoteIds = { id };
    RollToolCommands { *f.roll }.showQuantizeDialog();
    RollToolCommands { *f.roll }.showRampDialog();
    // A reference to the state, so each check below sees the dialog pointers as they are at that
    // moment.
    const auto& tools = f.roll->getNoteToolState();
    ASSERT_NE (tools.quantizeDialog, nullptr);
    ASSERT_NE (tools.rampDialog, nullptr);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    runMessageLoop();
    EXPECT_EQ (tools.rampDialog, nullptr);
    EXPECT_NE (tools.quantizeDialog, nullptr) << "one Escape, one dialog";

    // Escape has no cancel for the Quantize dialog: it goes on to stop the sounds, which a roll
    // without a processor leaves to its parent.
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    runMessageLoop();
    EXPECT_NE (tools.quantizeDialog, nullptr);
    NoteTools::cancelQuantizeDialog (*f.roll);
    runMessageLoop();
    EXPECT_NEAR (noteOf (id).startBeat, 1.1, 1e-12) << "both cancelled: the note is as it was";
}

TEST_F (NoteTools_, theJoinKeyMakesOneGlidingNoteAsOneUndoStep)
{
    const int c = add (60, 0, 1), e = add (64, 1, 1);
    f.roll->noteSelection.selectedNoteIds = { c, e };
    const auto undo = f.sequence.getUndoCount();
    const auto key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickJoin).key;
    ASSERT_NE (key, 0);

    EXPECT_TRUE (press (key, {}, static_cast<juce::juce_wchar> (key)));
    ASSERT_EQ (f.sequence.getNoteCount(), 1);
    const auto joined = f.sequence.getNotes().front();
    EXPECT_EQ (joined.noteNumber, 60);
    EXPECT_DOUBLE_EQ (joined.lengthBeats, 2.0);
    EXPECT_EQ (f.roll->noteSelection.selectedNoteIds, std::set<int> { joined.id });
    // The joined note is 2 beats long, so 0.75 is beat 1.5, inside the former second note. There
    // the curve is 64 - 60 = 4 semitones up.
    EXPECT_NEAR (pitchCurveValueAt (joined.pitchPoints, 0.75), 4.0, 1e-9);
    EXPECT_EQ (f.sequence.getUndoCount(), undo + 1);
    f.sequence.undo();
    EXPECT_EQ (f.sequence.getNoteCount(), 2);
}

TEST_F (NoteTools_, theChopStrumJoinRampAndPitchLfoDialogsHoldTheToolDialogFlagWhileOpenAndBracketsAndTheBrushPanelGiveWay)
{
    NoteData note;
    note.noteNumber = 60;
    note.startBeat = 1.0;
    note.lengthBeats = 4.0;
    // Two points make one segment, which is why exactly one bracket is expected below.
    note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    const int id = f.sequence.addNote (note);
    f.roll->syncNotesFromModel();
    auto& tools = f.roll->getNoteToolState();
    auto& roll = *f.roll;

    // The close functions look the dialog up only when called, since none exists while the table
    // is built. The Join dialog is closed by its Done callback, the others by Cancel.
    const struct
    {
        const char* dialog;
        std::function<void()> open, close;
    } cases[] = {
        { "Chop", [&] { RollToolCommands { roll }.showChopDialog (-1, -1); }, [&] { tools.chopPreviewDialog->onCancel(); } },
        { "Strum", [&] { RollToolCommands { roll }.showStrumDialog(); }, [&] { tools.strumDialog->onCancel(); } },
        { "Join", [&] { RollToolCommands { roll }.showJoinSettingsDialog(); }, [&] { tools.joinSettingsDialog->onDone(); } },
        { "Ramp", [&] { RollToolCommands { roll }.showRampDialog(); }, [&] { tools.rampDialog->onCancel(); } },
        { "pitch LFO", [&] { RollLfoCommands { roll }.openPitchLfoDialog (id, 0, 1); }, [&] { roll.lfoEditing->lfoDialog->onCancel(); } },
    };

    // Clears the panel's bounds before painting with the brush tool, so bounds that are not empty
    // can only come from this paint. The pencil is put back before returning, so the next bracket
    // check does not run with the brush.
    const auto brushPanelShows = [&]
    {
        roll.tool = PianoRollTool::brush;
        roll.curveTools->brushPanelBounds = {};
        f.paintFrame();
        roll.tool = PianoRollTool::pencil;
        return ! roll.curveTools->brushPanelBounds.isEmpty();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dialog);
        // Selected again in each round, because the dialog of the round before may have changed
        // the selection.
        roll.noteSelection.selectedNoteIds = { id };
        roll.noteSelection.primaryNoteId = id;
        f.paintFrame();
        ASSERT_FALSE (roll.panelFlags.toolDialogOpen);
        ASSERT_EQ (roll.lfoOverlay->segmentBrackets.size(), 1u) << "the selected note offers its bracket";
        ASSERT_TRUE (brushPanelShows());

        c.open();
        EXPECT_TRUE (roll.panelFlags.toolDialogOpen);
        f.paintFrame();
        EXPECT_TRUE (roll.lfoOverlay->segmentBrackets.empty()) << "no bracket under an open tool dialog";
        EXPECT_FALSE (brushPanelShows()) << "the Brush panel gives the dialog the room";

        c.close();
        runMessageLoop();
        EXPECT_FALSE (roll.panelFlags.toolDialogOpen);
        // The selection is set once more before the paint, so a missing bracket could not be
        // blamed on what the dialog left selected.
        roll.noteSelection.selectedNoteIds = { id };
        roll.noteSelection.primaryNoteId = id;
        f.paintFrame();
        EXPECT_EQ (roll.lfoOverlay->segmentBrackets.size(), 1u) << "closed, the bracket is back";
    }
}

TEST_F (NoteTools_, theToolDialogFlagStaysWhileAnotherToolDialogIsStillOpen)
{
    const int c = add (60, 0, 1), e = add (64, 0, 1);
    f.roll->noteSelection.selectedNoteIds = { c, e };
    auto& tools = f.roll->getNoteToolState();

    RollToolCommands { *f.roll }.showStrumDialog();
    RollToolCommands { *f.roll }.showRampDialog();
    ASSERT_TRUE (f.roll->panelFlags.toolDialogOpen);

    // Closing one dialog must not simply clear the flag, as the other still needs it. One is
    // closed by Cancel and the other by Apply, so both ways of closing are covered.
    tools.rampDialog->onCancel();
    runMessageLoop();
    EXPECT_TRUE (f.roll->panelFlags.toolDialogOpen) << "the strum dialog is still open";

    tools.strumDialog->onApply();
    runMessageLoop();
    EXPECT_FALSE (f.roll->panelFlags.toolDialogOpen);

    RollToolCommands { *f.roll }.showQuantizeDialog();
    EXPECT_FALSE (f.roll->panelFlags.toolDialogOpen) << "quantize previews in place and does not hold it";
    tools.quantizeDialog->onCancel();
    runMessageLoop();
}

TEST_F (NoteTools_, unisonApplyAtZeroDetuneKeepsTheSourceNote)
{
    struct Case
    {
        const char* what;
        bool centsMode;
    };
    for (const auto& c : { Case { "semitones", false }, Case { "cents", true } })
    {
        SCOPED_TRACE (c.what);
        // Each round starts from an empty sequence, as the note kept by the round before would
        // otherwise be counted too.
        f.sequence.clearNotes();
        const int source = add (60, 1, 2);
        f.roll->noteSelection.selectedNoteIds = { source };
        f.roll->noteSelection.primaryNoteId = source;
        RollToolCommands { *f.roll }.showUnisonDialog();
        auto* dialog = f.roll->getNoteToolState().unisonDialog.get();
        ASSERT_NE (dialog, nullptr);
        dialog->setCentsMode (c.centsMode);
        ASSERT_GE (f.sequence.getNoteCount(), 3) << "the voices stand in for the source";

        // The synchronous notification runs the slider's callback inside this call, so the note
        // count can be checked on the next line.
        dialog->getDetuneSlider().setValue (0.0, juce::sendNotificationSync);
        EXPECT_EQ (f.sequence.getNoteCount(), 1) << "no spread, no copies: the source shows alone";

        dialog->onApply();
        runMessageLoop();
        ASSERT_EQ (f.sequence.getNoteCount(), 1);
        const auto kept = f.sequence.getNotes().front();
        // The same id shows that the source itself was kept and not replaced by a new note with
        // equal values, so selections that refer to it stay valid.
        EXPECT_EQ (kept.id, source);
        EXPECT_EQ (kept.noteNumber, 60);
        EXPECT_DOUBLE_EQ (kept.startBeat, 1.0);
        EXPECT_DOUBLE_EQ (kept.lengthBeats, 2.0);
        EXPECT_EQ (f.roll->noteSelection.selectedNoteIds, std::set<int> { source });
        EXPECT_EQ (f.roll->noteSelection.primaryNoteId, source);
    }
}

TEST_F (NoteTools_, aRandomDepthPreviewScalesTheRampsValuesAndOnlyApplyScalesItsHandleHeights)
{
    const int id = add (60, 1.0, 1.0);
    f.roll->noteSelection.selectedNoteIds = { id };
    RollToolCommands { *f.roll }.showRampDialog();
    auto* dialog = f.roll->getNoteToolState().rampDialog.get();
    ASSERT_NE (dialog, nullptr);
    // The random depth and the seed have to be set before setPoints below, which triggers the
    // preview that uses them.
    dialog->randomDepth = true;
    dialog->rampSeed = 7;
    // The factor the dialog is expected to use for this one note with seed 7. The two limits keep
    // it clear of 1 and 0, so a scaled value can be told from an unscaled one.
    const double k = hashUnit (0, 7);
    ASSERT_LT (k, 0.999);
    ASSERT_GT (k, 0.05);

    PitchPoint bent (0.0, -1.0);
    bent.handleOutX = 0.3;
    bent.handleOutY = 0.5;
    dialog->getShapeCanvas().setPoints ({ bent, PitchPoint (1.0, 0.0) });   // previews

    // Depth 7 over the first quarter: half depth 3.5.
    const auto previewed = noteOf (id).pitchPoints;
    ASSERT_FALSE (previewed.empty());
    EXPECT_NEAR (previewed.front().time, 0.0, 1e-12);
    // The canvas value -1 stands for the full half depth, so the first point lies at -3.5 times
    // the factor.
    EXPECT_NEAR (previewed.front().value, -3.5 * k, 1e-9);
    // The handle height is 3.5 * 0.5 = 1.75 without the factor. Its width is 0.3 of the ramp's
    // quarter of the note, 0.075.
    EXPECT_NEAR (previewed.front().handleOutY, 3.5 * 0.5, 1e-9) << "the preview keeps the handle heights";
    EXPECT_NEAR (previewed.front().handleOutX, 0.25 * 0.3, 1e-9);

    dialog->onApply();
    runMessageLoop();
    const auto applied = noteOf (id).pitchPoints;
    ASSERT_FALSE (applied.empty());
    EXPECT_NEAR (applied.front().value, -3.5 * k, 1e-9);
    // The same handle is now 1.75 times the factor, so the applied curve differs from the
    // previewed one although the point values agree.
    EXPECT_NEAR (applied.front().handleOutY, 3.5 * 0.5 * k, 1e-9) << "Apply scales them by the factor too";
}

TEST_F (NoteTools_, everyEditDialogsCancelAfterPreviewsBringsBackTheNotesTheWholeSelectionAndTheLiveGroove)
{
    const std::vector<PitchPoint> curve { { 0.0, 0.0 }, { 0.3, 1.0 }, { 0.6, -1.0 }, { 1.0, 0.5 } };
    std::vector<int> chord;
    // The starts differ slightly and do not follow the pitch order, which gives the timing tools
    // something to move.
    for (const auto& [pitch, start] : { std::pair { 60, 0.1 }, std::pair { 64, 0.0 }, std::pair { 67, 0.05 } })
    {
        NoteData n;
        n.noteNumber = pitch;
        n.startBeat = start;
        n.lengthBeats = 2.0;
        n.pitchPoints = curve;
        chord.push_back (f.sequence.addNote (n));
    }
    f.roll->syncNotesFromModel();
    const int e = chord[1];
    // Primary note, selected notes, selected points and selected segments are all filled, so a
    // Cancel that drops any one of them is noticed.
    const NoteSelection before { e, { chord.begin(), chord.end() }, { { e, 1 } }, { { e, 0 } } };

    auto& roll = *f.roll;
    auto& tools = roll.getNoteToolState();
    enum class Selection { asAtOpening, theSourceAlone };
    struct Case
    {
        const char* dialog;
        std::function<void()> open, preview, cancel;
        std::size_t undoStepsLeft, redoStepsLeft;   // the opening's own step where the dialog keeps one
        Selection selection;
    };
    // A step left to undo means Cancel keeps the step made on opening, as for Chop and Simplify. A
    // step left to redo means Cancel went back by undoing it, as for the Arpeggiator and Unison.
    // Tune and Unison have an empty preview here, so only their opening and Cancel are tested.
    const Case cases[] {
        { "Quantize", [&] { RollToolCommands { roll }.showQuantizeDialog(); },
          [&] { tools.quantizeDialog->onQuantizeChanged (tools.quantizeDialog->settings); }, [&] { tools.quantizeDialog->onCancel(); }, 0, 0,
          Selection::asAtOpening },
        { "Groove", [&] { RollToolCommands { roll }.showGrooveDialog(); },
          [&] { auto g = tools.grooveDialog->settings; g.enabled = true; g.swing = 0.6f; tools.grooveDialog->onGrooveChanged (g); },
          [&] { tools.grooveDialog->onCancel(); }, 0, 0, Selection::asAtOpening },
        { "Strum", [&] { RollToolCommands { roll }.showStrumDialog(); },
          [&] { tools.strumDialog->amountBeats = 0.5; tools.strumDialog->onPreview(); }, [&] { tools.strumDialog->onCancel(); }, 0, 0,
          Selection::asAtOpening },
        { "Ramp", [&] { RollToolCommands { roll }.showRampDialog(); }, [&] { tools.rampDialog->onPreview ({}); },
          [&] { tools.rampDialog->onCancel(); }, 0, 0, Selection::asAtOpening },
        { "Chop", [&] { RollToolCommands { roll }.showChopDialog (-1, -1); }, [&] { tools.chopPreviewDialog->onPreview ({}); },
          [&] { tools.chopPreviewDialog->onCancel(); }, 1, 0, Selection::asAtOpening },
        { "Simplify", [&] { RollCurveCommands { roll }.openPitchSimplify(); }, [&] { roll.curveTools->simplifyDialog->onPointsChanged (2); },
          [&] { roll.curveTools->simplifyDialog->onCancel(); }, 1, 0, Selection::asAtOpening },
        { "Tune", [&] { RollToolCommands { roll }.showTuneDialog(); }, [] {}, [&] { roll.tuneDialog->onCancel(); }, 0, 0,
          Selection::asAtOpening },
        { "Arpeggiator", [&] { RollToolCommands { roll }.showArpDialog(); runMessageLoop(); },
          [&] { tools.arpDialog->rateKnob.setValue (5.0, juce::sendNotificationSync); }, [&] { tools.arpDialog->onCancel(); }, 0, 1,
          Selection::asAtOpening },
        { "Unison", [&] { RollToolCommands { roll }.showUnisonDialog(); }, [] {}, [&] { tools.unisonDialog->onCancel(); }, 0, 1,
          Selection::theSourceAlone },
    };

    // Turns the notes into text, so one comparison covers their order, ids, pitches, timing, chop
    // flag and curves, and a failure prints readable lines. Of the handles only handleOutX is
    // included.
    const auto describe = [] (const std::vector<NoteData>& notes)
    {
        std::vector<std::string> out;
        for (const auto& n : notes)
        {
            juce::String line;
            line << n.id << ":" << n.noteNumber << "@" << n.startBeat << "+" << n.lengthBeats << (n.hasChop ? " chop" : "");
            for (const auto& p : n.pitchPoints)
                line << " (" << p.time << "," << p.value << "," << p.handleOutX << ")";
            out.push_back (line.toStdString());
        }
        return out;
    };
    const auto notesBefore = describe (f.sequence.getNotes());
    const auto grooveBefore = roll.getGrooveSettings();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dialog);
        // The expected step counts are absolute, so each dialog starts with an empty history. The
        // selection is reset too, as Unison leaves a smaller one behind.
        f.sequence.clearUndoHistory();
        roll.noteSelection = before;
        c.open();
        c.preview();
        // The second preview catches a dialog that takes the first preview's result for the
        // original and would restore that on Cancel.
        c.preview();
        c.cancel();
        runMessageLoop();

        EXPECT_EQ (describe (f.sequence.getNotes()), notesBefore);
        // Unison selects the source alone; its points and segments are the source's own.
        const auto expected = c.selection == Selection::asAtOpening ? before
                                                                    : NoteSelection { e, { e }, before.selectedPoints, before.selectedSegments };
        EXPECT_EQ (roll.noteSelection.primaryNoteId, expected.primaryNoteId);
        EXPECT_EQ (roll.noteSelection.selectedNoteIds, expected.selectedNoteIds);
        EXPECT_EQ (roll.noteSelection.selectedPoints, expected.selectedPoints);
        EXPECT_EQ (roll.noteSelection.selectedSegments, expected.selectedSegments);
        // The Groove case previews with the groove switched on and a swing of 0.6, so Cancel must
        // also restore the roll's settings, not just the notes.
        EXPECT_EQ (roll.getGrooveSettings().enabled, grooveBefore.enabled);
        EXPECT_EQ (roll.getGrooveSettings().swing, grooveBefore.swing);
        EXPECT_EQ (f.sequence.getUndoCount(), c.undoStepsLeft);
        EXPECT_EQ (f.sequence.getRedoCount(), c.redoStepsLeft);
    }
}
