// The groove dialog on the roll: Keep live, Bake, Apply to the selection and Cancel, each against
// the notes, the live groove and the undo history.
#include "RollTestSupport.h"

#include "../dialogs/ToolDialogTestSupport.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
// Republishing noteSelection lets the selection test fill selectedNoteIds directly, without
// simulating mouse selection on the roll.
class ToolRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
};

// An id that is not in the sequence gives -1.0. No expected start here is negative, so a vanished
// note fails the comparison that reads it.
double startOfNote (const NoteSequence& sequence, int id)
{
    for (const auto& n : sequence.getNotes())
        if (n.id == id)
            return n.startBeat;
    return -1.0;
}

// Each test starts with four adjoining sixteenths, pitches 60 to 63, at beats 0, 0.25, 0.5 and
// 0.75. Indexes 1 and 3 are the odd sixteenths that swing moves; 0 and 2 must stay put.
class Groove_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            ids.push_back (f.sequence.addNoteAt (60 + i, 0.25 * i, 0.25));
        // The roll keeps its own copy of the notes, and these were added straight to the sequence,
        // so the copy has to be refreshed before a dialog works on them.
        f.roll->syncNotesFromModel();
        // Read after the notes are added, so the tests count only the undo steps that the groove
        // makes.
        undoAtStart = f.sequence.getUndoCount();
    }

    // The tool state owns the returned dialog. Once an ending has run through the message loop the
    // reference is dead, so a test that goes on must call this again.
    GrooveDialog& open()
    {
        f.roll->keyPressed (juce::KeyPress ('G', juce::ModifierKeys::shiftModifier, 'G'));
        auto* dialog = f.roll->getNoteToolState().grooveDialog.get();
        EXPECT_NE (dialog, nullptr);
        paintInto (*dialog);
        return *dialog;
    }

    /** Drags the swing knob up by `pixels` dialog pixels. */
    static void dragSwing (GrooveDialog& dialog, float pixels)
    {
        // The y axis points down, so dragging up means a negative offset. From swing 0, 50 pixels
        // reach full swing, 1.0.
        const auto centre = dialog.getKnobBounds (GrooveDialog::swingKnob).getCentre();
        dialog.mouseDown (mouseEventAt (dialog, centre));
        dialog.mouseDrag (mouseEventAt (dialog, centre.translated (0.0f, -pixels)));
        dialog.mouseUp (mouseEventAt (dialog, centre.translated (0.0f, -pixels)));
    }

    // A press without a release is enough, because the dialog's buttons and scope switch act on
    // mouse down.
    static void click (GrooveDialog& dialog, juce::Rectangle<float> bounds) { dialog.mouseDown (mouseEventAt (dialog, bounds.getCentre())); }

    // Looks the note up by id rather than by position, so the result doesn't depend on the order
    // of notes in the sequence.
    double startOf (int index) const { return startOfNote (f.sequence, ids[static_cast<size_t> (index)]); }

    RollFixture<ToolRoll> f;
    ScopedUiScale scale { 100 };
    std::vector<int> ids;
    std::size_t undoAtStart = 0;
};
} // namespace

TEST_F (Groove_, keepLiveSwingsOddSixteenthsAndTheGridAndOneUndoRestoresBoth)
{
    auto& dialog = open();
    dragSwing (dialog, 50.0f);
    EXPECT_FLOAT_EQ (dialog.settings.swing, 1.0f);
    // Full swing delays an odd sixteenth by a third of its length: 0.25 / 3 = 1/12, so note 1 goes
    // from 0.25 to about 0.3333.
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6) << "the preview moves the notes";
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart) << "previews leave no undo step";

    click (dialog, dialog.getKeepLiveBounds());
    // The dialog is gone only after pending messages have run, so the check for a null
    // grooveDialog has to come after this.
    runMessageLoop();
    EXPECT_EQ (f.roll->getNoteToolState().grooveDialog, nullptr);
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_NEAR (startOf (2), 0.5, 1e-12);
    EXPECT_NEAR (startOf (3), 0.75 + 1.0 / 12.0, 1e-6);
    EXPECT_TRUE (f.roll->getGrooveSettings().isActive());
    EXPECT_TRUE (f.sequence.getPlaybackGroove().active);
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);

    f.roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'));
    EXPECT_NEAR (startOf (1), 0.25, 1e-12);
    EXPECT_FALSE (f.sequence.getPlaybackGroove().active) << "the undo takes back the live groove";
    EXPECT_FALSE (f.roll->getGrooveSettings().isActive()) << "and the swung grid with it";

    f.roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'z'));
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_TRUE (f.sequence.getPlaybackGroove().active) << "a redo brings both back";
    EXPECT_TRUE (f.roll->getGrooveSettings().isActive());
}

TEST_F (Groove_, reopeningShowsTheLiveSwingAndBakeLeavesAStraightGrid)
{
    auto& first = open();
    dragSwing (first, 50.0f);
    click (first, first.getKeepLiveBounds());
    runMessageLoop();

    auto& again = open();
    EXPECT_FLOAT_EQ (again.settings.swing, 1.0f);
    // The notes already lie at their swung places when the dialog reopens. Adding the swing again
    // would put note 1 at 0.25 + 2/12, about 0.4167.
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6) << "no note is grooved twice";
    click (again, again.getBakeBounds());
    runMessageLoop();
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_FALSE (f.roll->getGrooveSettings().enabled);

    auto& third = open();
    // Baking leaves the delay in the notes and switches the groove off, so a new dialog starts
    // from no swing.
    EXPECT_FLOAT_EQ (third.settings.swing, 0.0f);
    third.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
}

TEST_F (Groove_, cancelRestoresNotesAndGrooveWithoutAnUndoStep)
{
    auto& dialog = open();
    // Several drags make many previews, so cancelling must return to the state at opening and not
    // merely to the preview before the last.
    for (int i = 1; i <= 5; ++i)
        dragSwing (dialog, 10.0f * i);
    // Shows that the preview had switched the groove on, so the inactive groove checked after
    // Escape is a real restoration.
    EXPECT_TRUE (f.roll->getGrooveSettings().isActive());

    dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (startOf (i), 0.25 * i, 1e-12) << i;
    EXPECT_FALSE (f.roll->getGrooveSettings().isActive());
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart);
}

TEST_F (Groove_, theSelectionScopeMovesOnlyTheSelectedNotesAndLeavesTheLiveGroove)
{
    // Set before opening, since the dialog is expected to offer the selection and its label
    // straight away.
    f.roll->noteSelection.selectedNoteIds = { ids[1] };
    auto& dialog = open();
    EXPECT_TRUE (dialog.selectionAvailable);
    EXPECT_EQ (dialog.selectionLabel, "Selection - 1 note");
    dragSwing (dialog, 50.0f);
    // The dialog opens on the whole-roll scope even with a selection, so note 3 swings although
    // only note 1 is selected.
    EXPECT_NEAR (startOf (3), 0.75 + 1.0 / 12.0, 1e-6);

    click (dialog, dialog.getScopeBounds (1));
    EXPECT_NEAR (startOf (3), 0.75, 1e-12) << "switching scope puts the other notes back";
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_FALSE (f.roll->getGrooveSettings().isActive());

    paintInto (dialog);
    // The selection scope has no Bake button, so Return is used to apply the change.
    EXPECT_TRUE (dialog.getBakeBounds().isEmpty());
    dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop();
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_NEAR (startOf (3), 0.75, 1e-12);
    EXPECT_FALSE (f.roll->getGrooveSettings().isActive());
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);
}

TEST_F (Groove_, eachKnobStepLeavesTheNotesAsItsValueAloneWouldAlsoAfterAnotherEdit)
{
    auto& dialog = open();
    auto groove = dialog.settings;
    const int velocity = f.sequence.getNotes()[1].velocity;
    const auto step = [&] (float swing)
    {
        groove.swing = swing;
        NoteTools::previewGroove (*f.roll, groove);
    };

    // Full swing moves the odd sixteenths by a third of a sixteenth; none moves the notes back.
    const std::pair<float, double> steps[] = { { 1.0f, 1.0 / 12.0 }, { 0.0f, 0.0 }, { 1.0f, 1.0 / 12.0 }, { 1.0f, 1.0 / 12.0 } };
    // The values go up, back to zero, up again and then repeat. Each expected start is counted
    // from the original 0.25 * i, so a preview stacked on an earlier one would show as a doubled
    // delay.
    for (const auto& [swing, moved] : steps)
    {
        step (swing);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (startOf (i), 0.25 * i + (i % 2 == 1 ? moved : 0.0), 1e-6) << swing << ", note " << i;
        EXPECT_NEAR (f.roll->getLocalNotes()[3].startBeat, 0.75 + moved, 1e-6) << "the roll's copy follows";
    }

    // An edit between two steps: the next step, even at the same value, writes the preview's notes
    // again over it, as every step does.
    auto edited = f.sequence.getNotes()[1];
    edited.startBeat = 2.0;
    // Picks a velocity that differs from the original whatever that was, so the later velocity
    // check can't pass by coincidence.
    edited.velocity = velocity == 99 ? 98 : 99;
    f.sequence.replaceNote (edited.id, edited);
    step (1.0f);
    EXPECT_NEAR (startOf (1), 0.25 + 1.0 / 12.0, 1e-6);
    EXPECT_EQ (f.sequence.getNotes()[1].velocity, velocity);
    EXPECT_NEAR (f.roll->getLocalNotes()[1].startBeat, 0.25 + 1.0 / 12.0, 1e-6);

    dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
}

TEST_F (Groove_, bothEndingsCarryTheLockedLanesPointsWithTheNotesTheyLieIn)
{
    struct Case
    {
        const char* ending;
        bool bake;
    };
    for (const auto& c : { Case { "Keep live", false }, Case { "Bake", true } })
    {
        SCOPED_TRACE (c.ending);
        const int lane = f.sequence.addCCLane (1, "Mod");
        // The notes cover 0.25 to 0.5, 0.5 to 0.75 and 0.75 to 1.0, so the first three points lie
        // in notes 1, 2 and 3. The last, at 1.5, lies past them all.
        f.sequence.addCCLanePoints (lane, { { 0.3, 0.1 }, { 0.6, 0.2 }, { 0.8, 0.3 }, { 1.5, 0.4 } });
        f.roll->gesture->laneLock = true;
        f.roll->expressionPanel.expressionLaneId = lane;
        // Read after the lane and its points exist, so the one extra step expected below is the
        // groove's own.
        const auto undoBefore = f.sequence.getUndoCount();

        auto& dialog = open();
        dragSwing (dialog, 50.0f);
        click (dialog, c.bake ? dialog.getBakeBounds() : dialog.getKeepLiveBounds());
        runMessageLoop();

        std::vector<double> times;
        for (const auto& l : f.sequence.getCCLanes())
            if (l.id == lane)
                for (const auto& p : l.points)
                    times.push_back (p.time);
        ASSERT_EQ (times.size(), 4u);
        EXPECT_NEAR (times[0], 0.3 + 1.0 / 12.0, 1e-6) << "inside the second note, which swings";
        EXPECT_NEAR (times[1], 0.6, 1e-12) << "inside the third note, which stays";
        EXPECT_NEAR (times[2], 0.8 + 1.0 / 12.0, 1e-6);
        EXPECT_NEAR (times[3], 1.5, 1e-12) << "under no note";
        EXPECT_EQ (f.sequence.getUndoCount(), undoBefore + 1);

        f.roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'));
        for (const auto& l : f.sequence.getCCLanes())
        {
            if (l.id == lane)
            {
                EXPECT_NEAR (l.points[0].time, 0.3, 1e-12) << "one undo takes the points back with the notes";
            }
        }
        EXPECT_NEAR (startOf (1), 0.25, 1e-12);
        // Both endings run on the same fixture, so the lane and groove are cleared here to give
        // the second pass the same start as the first.
        f.sequence.removeCCLane (lane);
        f.roll->setGrooveSettings ({});
    }
}
