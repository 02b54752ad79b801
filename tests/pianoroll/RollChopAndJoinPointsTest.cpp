// The chop dialog on the roll (one undo step at opening, previews into the notes and their stack
// groups, Save, Bake, Cancel), the chop key's repeat into separate notes, and joining by points.
#include "RollTestSupport.h"

#include "../dialogs/ToolDialogTestSupport.h"
#include "model/CurveEvaluation.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RepeatedChop.h"
#include "settings/ShortcutRegistry.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Drives the chop and join tools through the roll and checks what ends up in the sequence, the
// selection and the undo count. Notes are added to the sequence and synced into the roll, selected
// by id, point or segment, and then a key press, a RollToolCommands call or a NoteTools call does
// the work. The chop dialog writes its previews into the sequence while it is open, so results are
// read from there and not from the dialog. Closing ends on a later message loop turn, so
// runMessageLoop() comes before the checks that it has gone. The RepeatedChop test needs no roll
// and calls the slicing functions directly.
class ChopRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
};

class RollChopTools : public ::testing::Test
{
protected:
    // Adds to the sequence and then syncs, since the roll works on its own notes and would not
    // know the new one. Without a curve the note keeps the default curves that addNoteAt gives it.
    int add (int pitch, double start, double length, std::vector<PitchPoint> curve = {})
    {
        const int id = f.sequence.addNoteAt (pitch, start, length);
        if (! curve.empty())
            f.sequence.setPitchPoints (id, curve);
        f.roll->syncNotesFromModel();
        return id;
    }

    // Gives a copy, so an edit has to go back through replaceNote. An id that is not in the
    // sequence gives a default NoteData, not a failure.
    NoteData noteOf (int id) const
    {
        for (const auto& n : f.sequence.getNotes())
            if (n.id == id)
                return n;
        return {};
    }

    std::vector<std::pair<double, double>> spans() const
    {
        std::vector<std::pair<double, double>> result;
        for (const auto& n : f.sequence.getNotes())
            result.emplace_back (n.startBeat, n.endBeat());
        // Sorted by start, so the expected lists do not depend on the order in which the sequence
        // holds the notes.
        std::sort (result.begin(), result.end());
        return result;
    }

    // The key comes from the registry, so the test follows the binding instead of a fixed letter.
    // With a modifier held the text character is 0, as for a shortcut that types nothing.
    bool pressChopKey (juce::ModifierKeys mods = {})
    {
        const int key = ShortcutRegistry::instance().getBinding (ShortcutAction::chop).key;
        return f.roll->keyPressed (juce::KeyPress (key, mods, mods.isAnyModifierKeyDown() ? 0 : static_cast<juce::juce_wchar> (key)));
    }

    // Fetched afresh each time: the state owns the dialog and drops it after closing, so a kept
    // pointer would dangle.
    ChopDialog* dialog() { return f.roll->getNoteToolState().chopPreviewDialog.get(); }

    RollFixture<ChopRoll> f;
    // Fixes the interface scale at 100, which lets the dialog's width be compared with kBaseWidth
    // directly.
    ScopedUiScale scale { 100 };
};
} // namespace

TEST_F (RollChopTools, theChopKeyOpensTheDialogUntilAChopIsSavedThenRepeatsItAsSeparateNotes)
{
    const int id = add (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 0.0 }, { 0.75, 2.0 }, { 1.0, 2.0 } });
    f.roll->noteSelection.selectedNoteIds = { id };
    // Points 1 and 2 lie at times 0.25 and 0.75, so the chop covers beats 1 to 3 of the 4-beat
    // note.
    f.roll->noteSelection.selectedPoints = { { id, 1 }, { id, 2 } };
    const auto undoAtStart = f.sequence.getUndoCount();

    ASSERT_TRUE (pressChopKey());
    ASSERT_NE (dialog(), nullptr) << "no chop saved yet: the plain key opens the dialog";
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1) << "the dialog's undo step is taken at opening";
    EXPECT_EQ (dialog()->getWidth(), ChopDialog::kBaseWidth);
    EXPECT_TRUE (noteOf (id).hasChop) << "the first preview runs at opening";
    EXPECT_DOUBLE_EQ (noteOf (id).chop.rangeStart, 0.25);
    EXPECT_EQ (noteOf (id).chop.ra1, 2);

    // The synchronous notification runs the preview before setValue returns, so no message loop
    // turn is needed between the two changes.
    dialog()->getSlicesSlider().setValue (4.0, juce::sendNotificationSync);
    dialog()->getGapSlider().setValue (0.0, juce::sendNotificationSync);
    dialog()->getButton ("Save").onClick();
    // The dialog is removed only when the message loop runs, as it cannot be deleted inside its
    // own button callback.
    runMessageLoop();
    EXPECT_EQ (dialog(), nullptr) << "closed on a later turn";
    EXPECT_EQ (noteOf (id).chop.slices, 4) << "Save keeps the last preview";
    // The step taken at opening covers both the previews and Save, so saving must not add a second
    // one.
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);

    // Save has left a valid last chop, so the same plain key now repeats it without a dialog and
    // takes an undo step of its own.
    ASSERT_TRUE (pressChopKey());
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 2);
    // Four slices without a gap over beats 1 to 3 are half a beat each. The parts outside the
    // range, 0 to 1 and 3 to 4, stay as whole notes, which makes six.
    const std::vector<std::pair<double, double>> expected { { 0, 1 }, { 1, 1.5 }, { 1.5, 2 }, { 2, 2.5 }, { 2.5, 3 }, { 3, 4 } };
    const auto actual = spans();
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (actual[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR (actual[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ (f.roll->noteSelection.selectedNoteIds.size(), 6u);
    EXPECT_EQ (f.roll->noteSelection.primaryNoteId, *f.roll->noteSelection.selectedNoteIds.begin());
    // The sounding pitch, note number plus curve, is compared at the middle of each part. The part
    // from 1.5 to 2 has its middle at beat 1.75, which is time 1.75 / 4 = 0.4375 on the source's
    // curve. Comparing the sum leaves open which note number a part gets.
    for (const auto& n : f.sequence.getNotes())
    {
        EXPECT_FALSE (n.hasChop);
        // Each part carries its own piece of the glide.
        EXPECT_NEAR (n.noteNumber + pitchCurveValueAt (n.pitchPoints, 0.5),
                     60 + pitchCurveValueAt ({ { 0.0, 0.0 }, { 0.25, 0.0 }, { 0.75, 2.0 }, { 1.0, 2.0 } },
                                             (n.startBeat + 0.5 * n.lengthBeats) / 4.0), 1e-9);
    }

    // One undo takes back the six parts together and brings the single source note back.
    f.sequence.undo();
    f.roll->syncNotesFromModel();
    EXPECT_EQ (f.sequence.getNoteCount(), 1);
}

TEST_F (RollChopTools, theChopKeysRepeatPutsEveryChoppedNotesPiecesInItsPlaceInOnePublication)
{
    // The player reads only published snapshots: it must never catch a chopped note gone before
    // its pieces are there.
    const int kept = add (50, 0.0, 1.0);
    const int first = add (60, 0.0, 4.0);
    const int second = add (64, 4.0, 2.0);
    auto& state = f.roll->getNoteToolState();
    // Setting the last chop by hand stands in for an earlier Save. The valid flag is what makes
    // the key repeat instead of opening the dialog.
    state.lastChopSlices = 2;
    state.lastChopGap = 0.0;
    state.lastChopValid = true;
    f.roll->noteSelection.selectedNoteIds = { first, second };
    const auto versionBefore = f.sequence.getNotesVersion();

    ASSERT_TRUE (pressChopKey());

    // Two notes are replaced by four, yet the version rises by only one.
    EXPECT_EQ (f.sequence.getNotesVersion(), versionBefore + 1);
    const auto notes = f.sequence.getNotes();
    ASSERT_EQ (notes.size(), 5u);
    EXPECT_EQ (notes[0].id, kept) << "the notes not chopped keep their place";
    struct Piece { int pitch; double start, length; };
    // No points are selected, so each note is cut over its whole length: 4 beats into two of 2,
    // and 2 beats into two of 1.
    const Piece pieces[] = { { 60, 0.0, 2.0 }, { 60, 2.0, 2.0 }, { 64, 4.0, 1.0 }, { 64, 5.0, 1.0 } };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& n = notes[i + 1];
        EXPECT_EQ (n.id, notes[1].id + (int) i) << "consecutive ids in the order of the pieces";
        EXPECT_EQ (n.noteNumber, pieces[i].pitch) << i;
        EXPECT_NEAR (n.startBeat, pieces[i].start, 1e-9) << i;
        EXPECT_NEAR (n.lengthBeats, pieces[i].length, 1e-9) << i;
        EXPECT_EQ (n.pressurePoints.size(), 2u) << "the default curves of a new note";
    }
    // The pieces take fresh ids above those of the notes they replace, so an old id cannot come to
    // mean a piece.
    EXPECT_GT (notes[1].id, second);
}

TEST_F (RollChopTools, cancelRestoresTheNotesAndTheirStackGroupMembersLeavingOneEmptyUndoStep)
{
    const int plain = add (60, 0.0, 2.0);
    const int chopped = add (64, 2.0, 2.0);
    // This note already has a chop of three slices before the dialog opens, so Cancel has to bring
    // back an old chop and not merely remove the new one.
    auto withChop = noteOf (chopped);
    withChop.hasChop = true;
    withChop.chop.slices = 3;
    withChop.chop.sliceTimes = { 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 };
    f.sequence.replaceNote (chopped, withChop);
    // The member joins the group of the plain note but is not selected, so a preview can reach it
    // only through the group.
    const int group = f.sequence.ensureStackGroup (plain);
    const int member = add (67, 8.0, 2.0);
    auto memberNote = noteOf (member);
    memberNote.stackGroup = group;
    f.sequence.replaceNote (member, memberNote);
    // replaceNote changed the sequence only, and the roll has to see the chop and the group before
    // the dialog opens.
    f.roll->syncNotesFromModel();
    f.roll->noteSelection.selectedNoteIds = { plain, chopped };
    const auto undoAtStart = f.sequence.getUndoCount();

    // With -1 for both points the range comes from the selection or from the note's own chop; the
    // last call for two segment runs passes real point indices.
    RollToolCommands { *f.roll }.showChopDialog (-1, -1);
    ASSERT_NE (dialog(), nullptr);
    dialog()->getSlicesSlider().setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (noteOf (plain).chop.slices, 8);
    EXPECT_EQ (noteOf (chopped).chop.slices, 8);
    EXPECT_TRUE (noteOf (member).hasChop) << "previews reach the other members of the stack group";
    // The chop is carried over to the member, but its pitch stays its own.
    EXPECT_EQ (noteOf (member).noteNumber, 67);

    // Escape has closed the dialog for the user, but the object lives until the message loop runs.
    // That is why the slider can still be moved on the next line, and why the change must not
    // reach the notes.
    EXPECT_TRUE (f.roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    dialog()->getSlicesSlider().setValue (5.0, juce::sendNotificationSync);   // a late change is ignored
    runMessageLoop();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_FALSE (noteOf (plain).hasChop);
    EXPECT_TRUE (noteOf (chopped).hasChop);
    EXPECT_EQ (noteOf (chopped).chop.slices, 3);
    EXPECT_FALSE (noteOf (member).hasChop) << "Cancel restores the group members too";
    // The step from opening remains after Cancel, although the notes are back as they were.
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);
    EXPECT_FALSE (f.roll->getNoteToolState().lastChopValid) << "Cancel remembers no chop";
}

TEST_F (RollChopTools, reopeningAChoppedNoteLoadsItsChopAndRangeAndBakeSelectsTheSlices)
{
    const int id = add (60, 0.0, 4.0);
    auto note = noteOf (id);
    note.hasChop = true;
    note.chop.slices = 6;
    note.chop.gap = 0.25;
    note.chop.rhythmRate = 2.5;
    // The stored range is the second half of the 4-beat note, beats 2 to 4.
    note.chop.rangeStart = 0.5;
    note.chop.rangeEnd = 1.0;
    f.sequence.replaceNote (id, note);
    f.roll->syncNotesFromModel();
    f.roll->noteSelection.selectedNoteIds = { id };

    RollToolCommands { *f.roll }.showChopDialog (-1, -1);
    ASSERT_NE (dialog(), nullptr);
    // The controls are filled from the note's chop, with the gap of 0.25 shown as a percentage and
    // the rate as a factor.
    EXPECT_EQ (dialog()->getSlices(), 6);
    EXPECT_EQ (dialog()->getGapValueLabel().getText(), "25%");
    EXPECT_EQ (dialog()->getRateValueLabel().getText(), "2.5x");
    EXPECT_DOUBLE_EQ (noteOf (id).chop.rangeStart, 0.5) << "the note's own range when nothing else is chosen";

    dialog()->getGapSlider().setValue (0.0, juce::sendNotificationSync);
    dialog()->getButton ("Bake").onClick();
    runMessageLoop();
    EXPECT_EQ (dialog(), nullptr);
    const auto result = spans();
    // Baking turns the chop into real notes: beats 0 to 2 stay one note, and the range from 2 to 4
    // becomes the six slices.
    ASSERT_EQ (result.size(), 7u) << "the untouched first half and six slices";
    EXPECT_NEAR (result[0].second, 2.0, 1e-9);
    EXPECT_EQ (f.roll->noteSelection.selectedNoteIds.size(), 7u);
    EXPECT_EQ (f.roll->noteSelection.primaryNoteId, *f.roll->noteSelection.selectedNoteIds.begin());
    // Bake, like Save, remembers the chop for the repeat key; Cancel does not.
    EXPECT_TRUE (f.roll->getNoteToolState().lastChopValid);
    EXPECT_EQ (f.roll->getNoteToolState().lastChopSlices, 6);
}

TEST_F (RollChopTools, twoSelectedSegmentRunsShowTheToastAndChopTheFirst)
{
    const int id = add (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, 0.0 }, { 0.6, 1.0 }, { 0.8, 0.0 }, { 1.0, 0.0 } });
    f.roll->noteSelection.selectedNoteIds = { id };
    // Segments 0 and 3 do not touch, so they form two runs. A chop holds a single range, so the
    // first run is used: segment 0 goes from point 0 to point 1, times 0.0 to 0.2.
    f.roll->noteSelection.selectedSegments = { { id, 0 }, { id, 3 } };
    RollToolCommands { *f.roll }.showChopDialog (-1, -1);
    EXPECT_EQ (f.roll->getToastTitle(), "Chop applies to the first selected segment");
    EXPECT_DOUBLE_EQ (noteOf (id).chop.rangeStart, 0.0);
    EXPECT_DOUBLE_EQ (noteOf (id).chop.rangeEnd, 0.2);

    // Points given in the call win over the selected segments, which are still set. Points 2 and 4
    // lie at times 0.4 and 0.8.
    RollToolCommands { *f.roll }.showChopDialog (2, 4);
    EXPECT_DOUBLE_EQ (noteOf (id).chop.rangeStart, 0.4);
    EXPECT_EQ (noteOf (id).chop.ra1, 4);

    f.roll->noteSelection.selectedNoteIds = { 999 };
    RollToolCommands { *f.roll }.showChopDialog (-1, -1);
    EXPECT_EQ (dialog(), nullptr) << "selected notes the roll does not hold open nothing";
}

TEST (RepeatedChop, slicePositionsFollowTheSpeedCurveAndEveryPartKeepsItsLimits)
{
    struct Case { std::vector<PitchPoint> speed; std::vector<double> positions; };
    // An empty curve and a constant one both give even steps, since only the changes in speed
    // along the note shift the slices. A constant speed of 0 must give even steps as well, not a
    // division by zero.
    for (const auto& c : { Case { {}, { 0, 0.25, 0.5, 0.75, 1 } },
                           Case { { { 0.0, 1.0 }, { 1.0, 1.0 } }, { 0, 0.25, 0.5, 0.75, 1 } },
                           Case { { { 0.0, 0.0 }, { 1.0, 0.0 } }, { 0, 0.25, 0.5, 0.75, 1 } } })
    {
        // Four slices have five positions, because the end at 1 is included.
        const auto p = repeatedChopPositions (c.speed, 4);
        ASSERT_EQ (p.size(), c.positions.size());
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR (p[i], c.positions[i], 1e-6) << i;
    }
    // Fast (4) in the first half, slow (0.05) in the second: most slices start early.
    const auto skewed = repeatedChopPositions ({ { 0.0, 4.0 }, { 0.5, 4.0 }, { 0.5, 0.05 }, { 1.0, 0.05 } }, 8);
    // The last position is the end and starts no slice, so it is left out of the count. Of the
    // eight starts at least seven must lie in the first half.
    EXPECT_GT (std::count_if (skewed.begin(), skewed.end() - 1, [] (double p) { return p < 0.5; }), 6);

    NoteData source;
    source.velocity = 90;
    source.lengthBeats = 4.0;
    const std::vector<PitchPoint> silentVelocity { { 0.0, 0.0 }, { 1.0, 0.0 } };
    const auto parts = repeatedChopParts (source, 0.0, 1.0, 4, 0.99, {}, silentVelocity, {});
    ASSERT_EQ (parts.size(), 4u);
    for (const auto& part : parts)
    {
        // However large the gap, a part keeps at least a thousandth of the source's length, here
        // 0.004 beats; the 1e-12 is for rounding.
        EXPECT_GE (part.lengthBeats, 0.001 * 4.0 - 1e-12);
        EXPECT_EQ (part.velocity, 1) << "a velocity curve at 0 still sounds";
    }
    const std::vector<PitchPoint> noArea { { 0.0, 0.0 }, { 0.00001, 0.0 } };   // 0 from end to end
    // The range is beats 1 to 3 of the 4-beat source, so what remains is the part before it and
    // the part after it.
    EXPECT_EQ (repeatedChopParts (source, 0.25, 0.75, 4, 0.99, noArea, silentVelocity, {}).size(), 2u)
        << "only the parts around the range";
}

TEST_F (RollChopTools, joiningEndPointsMeetsAtTheMidpointAndCarriesOverlappingPointsUnclamped)
{
    // C4 0..2 ending at +1, E4 2..4 starting at -1: one note, the midpoint at beat 2 on (1 + 3) / 2.
    const int a = add (60, 0.0, 2.0, { { 0.0, 0.0 }, { 1.0, 1.0 } });
    // The second note's start sounds at 64 - 1 = 63, which is +3 seen from the first note's 60.
    // Its end at 64 becomes +4 in the joined curve.
    const int b = add (64, 2.0, 2.0, { { 0.0, -1.0 }, { 1.0, 0.0 } });
    f.roll->noteSelection.selectedPoints = { { a, 1 }, { b, 0 } };
    // The join by points is tried through the key with the Point tool active; the cases below call
    // joinSelectedPoints directly.
    f.roll->setToolValue (PianoRollTool::point);
    const auto undoAtStart = f.sequence.getUndoCount();
    const int key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickJoin).key;
    ASSERT_TRUE (f.roll->keyPressed (juce::KeyPress (key, {}, static_cast<juce::juce_wchar> (key))));
    ASSERT_EQ (f.sequence.getNoteCount(), 1);
    const auto joined = f.sequence.getNotes().front();
    EXPECT_EQ (f.sequence.getUndoCount(), undoAtStart + 1);
    EXPECT_EQ (joined.noteNumber, 60);
    EXPECT_DOUBLE_EQ (joined.lengthBeats, 4.0);
    ASSERT_EQ (joined.pitchPoints.size(), 3u);
    // The midpoint is at beat 2 of a note 4 beats long, so its time is 0.5. The two selected
    // points have become one, which leaves three of the four.
    EXPECT_DOUBLE_EQ (joined.pitchPoints[1].time, 0.5);
    EXPECT_DOUBLE_EQ (joined.pitchPoints[1].value, 2.0);
    EXPECT_DOUBLE_EQ (joined.pitchPoints[2].value, 4.0);
    EXPECT_EQ (f.roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { joined.id, 1 } }));

    // The right note starts before the left one: the new note runs from beat 2 to beat 3, and the
    // carried times keep where their beats fall, before the start or past the end included.
    f.sequence.clearNotes();
    const int late = add (60, 2.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 0.0 } });
    const int early = add (62, 0.0, 3.0, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 1.0, 0.0 } });
    // The last point of the late note is at beat 4 and the first point of the early one at beat 0,
    // so the points to be joined lie in reverse order.
    f.roll->noteSelection.selectedPoints = { { late, 2 }, { early, 0 } };
    NoteTools::joinSelectedPoints (*f.roll);
    ASSERT_EQ (f.sequence.getNoteCount(), 1);
    const auto overlapped = f.sequence.getNotes().front();
    EXPECT_DOUBLE_EQ (overlapped.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (overlapped.lengthBeats, 1.0);
    // Beat 0.6 of the early note (+2), beat 2 of the late note, the midpoint of beats 4 and 0 at
    // (0 + 0 + 2) / 2, beat 3 of the late note, beat 3 of the early note (+2).
    const std::pair<double, double> expected[] = { { -1.4, 3.0 }, { 0.0, 0.0 }, { 0.0, 1.0 }, { 1.0, 0.5 }, { 1.0, 2.0 } };
    ASSERT_EQ (overlapped.pitchPoints.size(), std::size (expected));
    // Times are (beat - 2) / 1, as the new note starts at beat 2 and is 1 beat long: the point at
    // beat 0.6 gets -1.4 and the midpoint at beat 2 gets 0. Values count from pitch 60, so those
    // of the early note at 62 rise by 2. The points are in order of time.
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_NEAR (overlapped.pitchPoints[i].time, expected[i].first, 1e-12) << i;
        EXPECT_NEAR (overlapped.pitchPoints[i].value, expected[i].second, 1e-12) << i;
    }

    // A midpoint before the new start is not pulled to it either: beats 2 and 0 meet at beat 1.
    f.sequence.clearNotes();
    const int lone = add (60, 2.0, 2.0, { { 0.0, 0.0 } });
    const int under = add (60, 0.0, 3.0, { { 0.0, 0.0 }, { 1.0, 0.0 } });
    f.roll->noteSelection.selectedPoints = { { lone, 0 }, { under, 0 } };
    NoteTools::joinSelectedPoints (*f.roll);
    ASSERT_EQ (f.sequence.getNoteCount(), 1);
    const auto before = f.sequence.getNotes().front();
    EXPECT_DOUBLE_EQ (before.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (before.lengthBeats, 1.0);
    ASSERT_EQ (before.pitchPoints.size(), 2u);
    // Beat 1 in a note that starts at beat 2 and lasts 1 beat gives (1 - 2) / 1 = -1.
    EXPECT_DOUBLE_EQ (before.pitchPoints[0].time, -1.0);
    EXPECT_EQ (f.roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { before.id, 0 } }));

    // Three points on one note merge into their mean, which becomes the selected point.
    f.sequence.clearNotes();
    const int one = add (60, 0.0, 1.0, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, 2.0 }, { 0.6, 3.0 }, { 1.0, 0.0 } });
    f.roll->noteSelection.selectedPoints = { { one, 1 }, { one, 2 }, { one, 3 } };
    NoteTools::joinSelectedPoints (*f.roll);
    // A merge within one note keeps the note and its id, so it can be looked up again. The times
    // 0.2, 0.4 and 0.6 average to 0.4 and the values 1, 2 and 3 to 2; the two end points are left
    // alone.
    const auto merged = noteOf (one);
    ASSERT_EQ (merged.pitchPoints.size(), 3u);
    EXPECT_NEAR (merged.pitchPoints[1].time, 0.4, 1e-12);
    EXPECT_NEAR (merged.pitchPoints[1].value, 2.0, 1e-12);
    EXPECT_EQ (f.roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { one, 1 } }));
}
