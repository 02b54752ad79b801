// The roll's arpeggiator: the chord leaves the store while the dialog previews, Apply keeps the
// arpeggio as one undo step, Cancel brings the chord back with its ids and selection, also after
// another edit was made meanwhile; the bar length and the dialog's place.
#include "RollTestSupport.h"

#include "dialogs/ToolDialogTestSupport.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "dialogs/UnisonDialog.h"
#include "tuning/panels/ArpDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// The fixture holds a triad of three two-beat notes, all selected, with the last one added as the
// primary note. Tests compare the store with chordIds to tell the original notes from notes made
// again under new ids.
struct RollArp : ::testing::Test
{
    RollArp()
    {
        for (const auto number : { 60, 64, 67 })
        {
            NoteData n;
            n.noteNumber = number;
            n.lengthBeats = 2.0;
            // The set is sorted by id, and the tests read its first, second and last entries as
            // 60, 64 and 67. That holds only while later notes get higher ids.
            chordIds.insert (fixture.sequence.addNote (n));
        }
        // The notes went straight into the sequence, so the roll is brought up to date before the
        // selection names them.
        roll().syncNotesFromModel();
        roll().noteSelection.selectedNoteIds = chordIds;
        roll().noteSelection.primaryNoteId = *chordIds.rbegin();
    }

    ProbeRoll& roll() { return *fixture.roll; }
    NoteToolState& state() { return roll().getNoteToolState(); }

    // Reads the sequence itself, not the roll's view of it. Being a set, the result compares by
    // identity whatever order the notes are stored in.
    std::set<int> idsInStore() const
    {
        std::set<int> ids;
        for (const auto& n : fixture.sequence.getNotes())
            ids.insert (n.id);
        return ids;
    }

    // Runs the message loop after opening, so that work the dialog posted is done before a test
    // looks at the store or the selection.
    void openAndSettle()
    {
        RollToolCommands { roll() }.showArpDialog();
        runMessageLoop();
    }

    RollFixture<> fixture;
    std::set<int> chordIds;
};
} // namespace

TEST_F (RollArp, openingShowsTheSelectedEighthNoteArpeggioAtOnce)
{
    // Taken after the chord was added, so the test measures the opening alone: exactly one more
    // entry.
    const auto undoBefore = fixture.sequence.getUndoCount();
    openAndSettle();
    ASSERT_NE (state().arpDialog, nullptr);
    EXPECT_EQ (state().arpDialog->getHeight(), 300);
    EXPECT_TRUE (roll().isAnyPanelOpen());
    EXPECT_EQ (fixture.sequence.getUndoCount(), undoBefore + 1);

    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    // Two beats in steps of half a beat give four notes, at 0, 0.5, 1 and 1.5. The three pitches
    // run out after the third, so the fourth starts again at 60. A length of 0.4 is four fifths of
    // a step.
    const int expected[] { 60, 64, 67, 60 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, expected[i]);
        EXPECT_DOUBLE_EQ (notes[i].startBeat, 0.5 * (double) i);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, 0.4);
        EXPECT_EQ (chordIds.count (notes[i].id), 0u);
    }
    EXPECT_EQ (roll().noteSelection.selectedNoteIds, idsInStore());
    EXPECT_EQ (roll().noteSelection.primaryNoteId, notes.front().id);
}

TEST_F (RollArp, cancelRestoresTheChordItsIdsAndTheSelectionAndUsesUpTheUndoEntry)
{
    const auto undoBefore = fixture.sequence.getUndoCount();
    const auto selectionBefore = roll().noteSelection.selectedNoteIds;
    openAndSettle();
    // The synchronous notification runs the knob's listeners within this call, so Cancel has to go
    // back past two previews, not one.
    state().arpDialog->rateKnob.setValue (5.0, juce::sendNotificationSync);   // a second preview

    state().arpDialog->onCancel();
    runMessageLoop();
    EXPECT_EQ (state().arpDialog, nullptr);
    EXPECT_EQ (idsInStore(), chordIds);
    EXPECT_EQ (roll().noteSelection.selectedNoteIds, selectionBefore);
    EXPECT_EQ (roll().noteSelection.primaryNoteId, *chordIds.rbegin()) << "the primary note at opening";
    // The count is back where it was and a redo is on offer, which shows that Cancel undid the
    // opening's entry and did not add a step of its own.
    EXPECT_EQ (fixture.sequence.getUndoCount(), undoBefore);
    EXPECT_TRUE (fixture.sequence.canRedo());
}

TEST_F (RollArp, applyKeepsTheArpeggioAndOneUndoBringsTheChordBack)
{
    openAndSettle();
    // Noted before Apply, so the check below also fails if Apply made the same pitches again under
    // other ids.
    const auto arpeggio = idsInStore();
    state().arpDialog->onApply();
    runMessageLoop();
    EXPECT_EQ (state().arpDialog, nullptr);
    EXPECT_EQ (roll().noteSelection.selectedNoteIds, arpeggio);

    fixture.sequence.undo();
    EXPECT_EQ (idsInStore(), chordIds);
}

TEST_F (RollArp, cancelAfterAnotherEditKeepsThatEditAndStillBringsTheChordBack)
{
    openAndSettle();
    // An edit with its own snapshot now lies above the opening's entry. Undoing one step here
    // would take back the drawn note and leave the arpeggio in place.
    fixture.sequence.pushUndoSnapshot();
    const auto drawn = fixture.sequence.addNoteAt (80, 8.0, 1.0);

    state().arpDialog->onCancel();
    runMessageLoop();
    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (idsInStore().count (drawn), 1u) << "the later edit stays";
    // The chord returns beside the drawn note and may have new ids, so it is compared by pitch. A
    // multiset would also show a pitch that came back twice.
    std::multiset<int> pitches;
    for (const auto& n : notes)
        if (n.id != drawn)
            pitches.insert (n.noteNumber);
    EXPECT_EQ (pitches, (std::multiset<int> { 60, 64, 67 }));
    EXPECT_EQ (roll().noteSelection.selectedNoteIds.size(), 3u);
    EXPECT_EQ (roll().noteSelection.selectedNoteIds.count (drawn), 0u);
    const auto* primary = fixture.sequence.findNote (roll().noteSelection.primaryNoteId);
    ASSERT_NE (primary, nullptr);
    EXPECT_EQ (primary->noteNumber, 67) << "the chord's primary note stays primary under its new id";
}

TEST_F (RollArp, cancelAfterTwoPreviewsRestoresThePrimaryNoteAndTheSelectedPointsSoUnisonDetunesIt)
{
    const int e = *std::next (chordIds.begin());   // the note at 64
    // The middle note is primary, so a restore that fell back to the first or last note would be
    // noticed. One point and one segment of that note are selected as well.
    const NoteSelection before { e, chordIds, { { e, 0 } }, { { e, 0 } } };
    roll().noteSelection = before;

    openAndSettle();
    state().arpDialog->rateKnob.setValue (5.0, juce::sendNotificationSync);
    state().arpDialog->gateKnob.setValue (50.0, juce::sendNotificationSync);
    state().arpDialog->onCancel();
    runMessageLoop();

    EXPECT_EQ (roll().noteSelection.primaryNoteId, e);
    EXPECT_EQ (roll().noteSelection.selectedNoteIds, before.selectedNoteIds);
    EXPECT_EQ (roll().noteSelection.selectedPoints, before.selectedPoints);
    EXPECT_EQ (roll().noteSelection.selectedSegments, before.selectedSegments);

    RollToolCommands { roll() }.showUnisonDialog();
    EXPECT_EQ (state().unisonSourceId, e) << "the next Unison detunes E";
}

TEST_F (RollArp, aCancelThatUndoesItsOpeningNeverTakesBackAnEditMadeAfterTheOpeningWasUndone)
{
    struct Case
    {
        const char* name;
        // Both steps take the fixture, so one sequence of edits can run against either tool.
        std::function<void (RollArp&)> open, cancel;
    };
    const Case cases[] {
        { "Arpeggiator", [] (RollArp& t) { t.openAndSettle(); }, [] (RollArp& t) { t.state().arpDialog->onCancel(); } },
        { "Unison", [] (RollArp& t) { RollToolCommands { t.roll() }.showUnisonDialog(); },
          [] (RollArp& t) { t.state().unisonDialog->onCancel(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open (*this);
        fixture.sequence.undo();   // the musician's Ctrl+Z takes the opening back
        // With n undo entries at first, the opening makes n + 1, the undo n, and this snapshot n +
        // 1 again. The count alone therefore cannot tell Cancel whether the top entry is still its
        // own.
        fixture.sequence.pushUndoSnapshot();
        const int drawn = fixture.sequence.addNoteAt (80, 8.0, 1.0);

        c.cancel (*this);
        runMessageLoop();
        EXPECT_NE (fixture.sequence.findNote (drawn), nullptr) << "the edit made after the undo stays";
        EXPECT_EQ (idsInStore(), (std::set<int> { *chordIds.begin(), *std::next (chordIds.begin()), *chordIds.rbegin(), drawn }));

        // Puts the store and the selection back to the bare chord, so the next case starts as this
        // one did.
        fixture.sequence.removeNote (drawn);
        roll().noteSelection = { *chordIds.rbegin(), chordIds, {}, {} };
        roll().syncNotesFromModel();
    }
}

TEST_F (RollArp, oneBarFollowsTheTimeSignature)
{
    struct Case { int numerator, denominator; double beats; };
    // A bar lasts numerator × 4 / denominator beats: 7/8 gives 28 / 8 = 3.5, and 6/8 gives 3, the
    // same as 3/4. Entry 0 of the dialog's rates is the whole bar.
    for (const auto& c : { Case { 3, 4, 3.0 }, Case { 6, 8, 3.0 }, Case { 7, 8, 3.5 }, Case { 4, 4, 4.0 } })
    {
        roll().setTimeSignature (c.numerator, c.denominator);
        openAndSettle();   // each opening takes the previous preview, which is selected
        ASSERT_NE (state().arpDialog, nullptr);
        EXPECT_DOUBLE_EQ (state().arpDialog->stepBeatsFor (0), c.beats);
    }
}

TEST_F (RollArp, aSecondOpeningKeepsTheFirstPreviewAsPlainNotes)
{
    openAndSettle();
    const auto firstArpeggio = idsInStore();
    const auto undo = fixture.sequence.getUndoCount();
    RollToolCommands { roll() }.showArpDialog();
    // Checked before the message loop runs: the second opening has by now pushed its entry and
    // taken the four preview notes as its originals, so its Cancel returns to those and not to the
    // triad.
    EXPECT_EQ (fixture.sequence.getUndoCount(), undo + 1);
    EXPECT_EQ (state().arpOriginals.size(), firstArpeggio.size());
    runMessageLoop();
    state().arpDialog->onCancel();
    runMessageLoop();
    EXPECT_EQ (idsInStore(), firstArpeggio);
}

TEST (RollArpPlacement, theDialogSitsAtTwoThirdsAndKeepsItsMargins)
{
    struct Case { int width, height, percent; juce::Rectangle<int> expected; };
    // The dialog's centre belongs at two thirds of the width and half the height: for 1046 by 600,
    // 697 - 230 = 467 and (600 - 360) / 2 = 120. Near the right edge a margin of 10 wins, as in
    // 600 - 460 - 10 = 130. In a roll smaller than the dialog, x stops at 10 and y at 30. At 250 %
    // the size is 920 by 720, twice the base, and x is 1400 - 920 - 10 = 470.
    const Case cases[] {
        { 600, 600, 100, { 130, 120, 460, 360 } },    // two thirds would give 170
        { 1046, 600, 100, { 467, 120, 460, 360 } },
        { 300, 200, 100, { 10, 30, 460, 360 } },
        { 1400, 900, 150, { 588, 180, 690, 540 } },
        { 1400, 900, 250, { 470, 90, 920, 720 } },      // the scale stops at 200 %
    };
    for (const auto& c : cases)
        EXPECT_EQ (NoteTools::arpDialogBounds (c.width, c.height, c.percent), c.expected) << c.width << " " << c.percent;
}
