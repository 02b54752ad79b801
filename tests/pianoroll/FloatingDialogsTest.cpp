// The floating edit dialogs' protocol: previews on a snapshot, one-step commit, cancel, placement, keys.
#include "RollTestSupport.h"
#include "../dialogs/ToolDialogTestSupport.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Opens noteSelection to the tests and adds the slot that owns the open dialog. Commit and cancel
// both reset this slot, which is how the tests see that the dialog was closed.
class DialogRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
    std::unique_ptr<juce::Component> dialogSlot;
};

// Takes the notes by value, so the snapshot handed in stays at its opening pitches. Only the pitch
// changes: ids and beats are kept.
std::vector<NoteData> transposed (std::vector<NoteData> notes, int semitones)
{
    for (auto& n : notes)
        n.noteNumber += semitones;

    return notes;
}

// Every test starts in the middle of an edit: notes 60, 64 and 68 at beats 0, 1 and 2, an open
// dialog, and ten previews already applied, so the sequence holds 70, 74 and 78.
class FloatingDialogs_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
        {
            NoteData n;
            n.noteNumber = 60 + 4 * i;
            n.startBeat = i;
            ids.push_back (f.sequence.addNote (n));
        }

        // The notes went straight into the sequence, past the roll, so the roll has to pick them
        // up before the dialog opens.
        f.roll->syncNotesFromModel();
        opening = f.sequence.getNotes();
        snapshot = opening;
        RollToolSteps { *f.roll }.openFloatingDialog (f.roll->dialogSlot, std::make_unique<juce::Component>(), FloatingDialogs::Placement::corner,
                                    420, 352, FloatingDialogs::Focus::none);
        // Counted after the notes were added and before the first preview, so a later difference
        // comes from the edit alone.
        undoCountAtOpening = f.sequence.getUndoCount();

        // Each preview is computed from the snapshot, not from the preview before it. The first
        // note therefore ends at 60 + 10 = 70; if the steps piled up it would reach 60 + 55 = 115.
        for (int i = 1; i <= 10; ++i)
            RollToolSteps { *f.roll }.previewFromSnapshot (transposed (snapshot, i));
    }

    std::vector<int> pitches() const
    {
        std::vector<int> result;

        for (const auto& n : f.sequence.getNotes())
            result.push_back (n.noteNumber);

        return result;
    }

    RollFixture<DialogRoll> f;
    // In the order of adding, so ids[1] is the note of pitch 64.
    std::vector<int> ids;
    std::vector<NoteData> opening, snapshot;
    size_t undoCountAtOpening = 0;
};
} // namespace

TEST_F (FloatingDialogs_, tenPreviewsAndACommitAreOneUndoStepBackToTheOpeningNotes)
{
    EXPECT_EQ (f.sequence.getUndoCount(), undoCountAtOpening);
    EXPECT_EQ (pitches(), (std::vector<int> { 70, 74, 78 }));

    // The commit replaces the last preview instead of adding to it: 60 becomes 63, not 73. It also
    // empties the snapshot it is given, while the transposed copy is a separate vector and
    // survives that.
    RollToolSteps { *f.roll }.commitFromSnapshot (snapshot, transposed (snapshot, 3), f.roll->dialogSlot);
    EXPECT_EQ (f.roll->dialogSlot, nullptr);
    EXPECT_TRUE (snapshot.empty());
    EXPECT_EQ (pitches(), (std::vector<int> { 63, 67, 71 }));
    EXPECT_EQ (f.sequence.getUndoCount(), undoCountAtOpening + 1);

    // One undo must lead to the opening pitches. Landing on 70, 74, 78 would mean that a preview
    // had been recorded as the state before the commit.
    f.sequence.undo();
    EXPECT_EQ (pitches(), (std::vector<int> { 60, 64, 68 }));
}

TEST_F (FloatingDialogs_, cancelChangesNeitherNotesNorUndoHistory)
{
    // The sequence still holds the tenth preview here, so cancelling has to write the opening
    // pitches back, and must do so without adding an undo step.
    RollToolSteps { *f.roll }.cancelFromSnapshot (snapshot, f.roll->dialogSlot);
    EXPECT_EQ (f.roll->dialogSlot, nullptr);
    EXPECT_EQ (pitches(), (std::vector<int> { 60, 64, 68 }));
    EXPECT_EQ (f.sequence.getUndoCount(), undoCountAtOpening);
}

TEST_F (FloatingDialogs_, aNoteDeletedMeanwhileStaysDeleted)
{
    // The snapshot still lists the removed note of pitch 64, so the commit receives three notes
    // for a sequence that holds two.
    f.sequence.removeNote (ids[1]);
    // The commit below empties the snapshot it is given, so the cancel needs a copy of its own.
    auto forCancel = snapshot;
    RollToolSteps { *f.roll }.commitFromSnapshot (snapshot, transposed (snapshot, 1), f.roll->dialogSlot);
    EXPECT_EQ (pitches(), (std::vector<int> { 61, 69 }));

    // Restoring from the three-note copy resets the two surviving notes from 61 and 69 to 60 and
    // 68, and must not bring the third one back.
    RollToolSteps { *f.roll }.cancelSnapshotEdit (forCancel);
    EXPECT_EQ (pitches(), (std::vector<int> { 60, 68 }));
}

TEST (FloatingDialogs, placementFollowsTheKindAndKeepsSmallRollsUsable)
{
    using FloatingDialogs::Placement;
    // With room, a corner dialog ends 20 px from the right and 70 px from the bottom: 1000 - 420 -
    // 20 = 560 and 800 - 352 - 70 = 378. In the 200 x 100 roll both results would be negative, so
    // the position stops at (10, 30) and the size is kept.
    EXPECT_EQ (FloatingDialogs::placeDialog (Placement::corner, 200, 100, 420, 352), juce::Rectangle<int> (10, 30, 420, 352));
    EXPECT_EQ (FloatingDialogs::placeDialog (Placement::corner, 1000, 800, 420, 352), juce::Rectangle<int> (560, 378, 420, 352));
    // Centring is horizontal only: (1000 - 520) / 2 = 240, while the bottom edge lies at 496 + 286
    // = 782, 18 px above the roll's. When the dialog is larger than the roll, both coordinates
    // stop at 0 so its top left stays reachable.
    EXPECT_EQ (FloatingDialogs::placeDialog (Placement::centred, 1000, 800, 520, 286), juce::Rectangle<int> (240, 496, 520, 286));
    EXPECT_EQ (FloatingDialogs::placeDialog (Placement::centred, 300, 200, 520, 286).getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (FloatingDialogs::scaledSize (568, 1.5f), 852);

    RollFixture<DialogRoll> f;
    f.roll->setSize (200, 100);
    RollToolSteps { *f.roll }.openFloatingDialog (f.roll->dialogSlot, std::make_unique<juce::Component>(), Placement::corner, 420, 352,
                                FloatingDialogs::Focus::none);
    // Opening goes through the same placement rule, and the position is relative to the roll
    // because the dialog becomes its child.
    EXPECT_EQ (f.roll->dialogSlot->getPosition(), juce::Point<int> (10, 30));
    EXPECT_EQ (f.roll->dialogSlot->getParentComponent(), f.roll.get());
}

TEST (FloatingDialogs, escapeCancelsEnterCommitsAndModifiedKeysPassOn)
{
    int commits = 0, cancels = 0;
    const auto commit = [&] { ++commits; };
    const auto cancel = [&] { ++cancels; };

    EXPECT_TRUE (FloatingDialogs::handleDialogKey (juce::KeyPress (juce::KeyPress::escapeKey), commit, cancel));
    EXPECT_TRUE (FloatingDialogs::handleDialogKey (juce::KeyPress (juce::KeyPress::returnKey), commit, cancel));
    // Empty callbacks still consume the key. They must not be invoked, since calling an empty
    // std::function throws.
    EXPECT_TRUE (FloatingDialogs::handleDialogKey (juce::KeyPress (juce::KeyPress::returnKey), {}, {}));
    EXPECT_FALSE (FloatingDialogs::handleDialogKey (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), commit, cancel));
    EXPECT_FALSE (FloatingDialogs::handleDialogKey (juce::KeyPress ('q'), commit, cancel));
    EXPECT_EQ (commits, 1);
    EXPECT_EQ (cancels, 1);
}

TEST (FloatingDialogs, closingAllVisualizersEmptiesTheListEvenWhenNoneIsOpen)
{
    RollFixture<DialogRoll> f;
    RollToolCommands { *f.roll }.closeAllVisualizers();
    // Taken after the first close, so it counts the roll's children without a visualizer.
    const auto childrenBefore = f.roll->getNumChildComponents();
    // The list owns the window and the roll only shows it. Destroying a juce::Component detaches
    // it from its parent, so emptying the list also brings the child count back.
    f.roll->visualizerWindows.push_back (std::make_unique<juce::Component>());
    f.roll->addAndMakeVisible (*f.roll->visualizerWindows.back());
    RollToolCommands { *f.roll }.closeAllVisualizers();
    EXPECT_TRUE (f.roll->visualizerWindows.empty());
    EXPECT_EQ (f.roll->getNumChildComponents(), childrenBefore);
}

TEST (FloatingDialogs, centredKindsKeepAGripOnScreenWhileCornerKindsMoveFreely)
{
    for (const bool constrained : { true, false })
    {
        juce::Component roll, dialog;
        roll.setSize (800, 600);
        dialog.setBounds (100, 100, 200, 100);
        roll.addAndMakeVisible (dialog);

        // Positions are relative to the dialog, and the press is recorded at (10, 10), the same
        // point the drag starts from.
        const auto event = [&dialog] (juce::Point<float> at)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, now, { 10.0f, 10.0f }, now, 1, true);
        };

        FloatingDialogs::Dragger dragger;
        dragger.start (dialog, event ({ 10.0f, 10.0f }), constrained, 1.0f);
        dragger.drag (dialog, event ({ -2000.0f, 10.0f }));
        // The pointer moves 2010 px to the left, so the free dialog goes from 100 to -1910. The
        // constrained one keeps 60 of its 200 px visible: 60 - 200 = -140.
        EXPECT_EQ (dialog.getX(), constrained ? -140 : -1910);
        dragger.end();
        EXPECT_FALSE (dragger.isDragging());
    }
}

TEST (FloatingDialogs, theGrooveAndQuantizeDialogsKeepTheirScaledGripWhenDraggedOffTheRoll)
{
    // At 200 % a centred dialog dragged far to the left keeps 60 x 2 px on screen, and dragged far
    // up keeps 40 x 2 px: the minimum on-screen amounts grow with the UI scale.
    RollFixture<DialogRoll> f;
    ScopedUiScale scale (200);   // after the fixture, which starts every roll at 100 %
    f.roll->setSize (2400, 1600);
    NoteData n;
    n.noteNumber = 60;
    n.startBeat = 0.1;
    n.lengthBeats = 1.0;
    f.roll->noteSelection.selectedNoteIds = { f.sequence.addNote (n) };
    f.roll->syncNotesFromModel();

    RollToolCommands { *f.roll }.showGrooveDialog();
    RollToolCommands { *f.roll }.showQuantizeDialog();
    auto& tools = f.roll->getNoteToolState();
    juce::Component* dialogs[] = { tools.grooveDialog.get(), tools.quantizeDialog.get() };

    for (auto* dialog : dialogs)
    {
        ASSERT_NE (dialog, nullptr);
        const juce::Point<float> grip { dialog->getWidth() / 2.0f, 8.0f };   // the dialog's own top edge, no control
        dialog->mouseDown (mouseEventAt (*dialog, grip));
        // The distance exceeds the size of the roll in both directions, so the left and the top
        // limit are both reached in one drag.
        dialog->mouseDrag (mouseEventAt (*dialog, grip.translated (-6000.0f, -6000.0f)));
        dialog->mouseUp (mouseEventAt (*dialog, grip.translated (-6000.0f, -6000.0f)));
        // With the dialog's origin off the roll, its right and bottom edges equal the width and
        // height still visible: 60 x 2 = 120 and 40 x 2 = 80.
        EXPECT_EQ (dialog->getRight(), 120) << "60 px at the left, times the scale";
        EXPECT_EQ (dialog->getBottom(), 80) << "40 px at the top, times the scale";
    }

    NoteTools::cancelQuantizeDialog (*f.roll);
    NoteTools::cancelGroove (*f.roll);
    // Run while the fixture still exists, so that messages posted during closing are handled
    // before the roll is destroyed.
    runMessageLoop();
}
