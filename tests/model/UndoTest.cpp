// Undo and redo: two bounded histories of the notes and lanes as they were.
#include "ModelTestSupport.h"

#include <functional>

using namespace modeltest;

namespace
{
    /** A store holding a note with every kind of curve and span, and a lane with a span. */
    struct RichStore
    {
        NoteSequence seq;
        int noteId = 0;
        int laneId = 0;

        RichStore()
        {
            // The spans' anchors are indices into the curves set here: the LFO span from 0.0 to
            // 0.4 hangs on pitch points 0 and 1, and its last rendered value, 2.0, matches point
            // 1. Changing a point's time or value here means changing the span with it.
            NoteData n;
            n.noteNumber = 65;
            n.pitchPoints = { pt (0.0, 0.0), pt (0.4, 2.0), pt (1.0, 1.0) };
            n.pitchPoints[1].handleOutX = 0.1;
            n.pitchPoints[1].handleOutY = 0.5;
            n.pressurePoints = { pt (0.0, 0.1), pt (1.0, 0.9) };
            n.lfoSpans = { span (0.0, 0.4, 0, 1, { pt (0.0, 0.0), pt (0.2, 3.0), pt (0.4, 2.0) }) };
            n.lfoSpans[0].shape = { pt (0.0, 0.0), pt (0.5, 1.0) };
            n.expressionLfoSpans = { exprSpan (0, 0.0, 1.0, 0, 1, { pt (0.5, 0.3) }) };
            n.hasChop = true;
            n.chop.sliceTimes = { 0.0, 0.5, 1.0 };
            noteId = seq.addNote (n);

            laneId = seq.addCCLane (74, "Bright");
            seq.addCCLanePoints (laneId, { pt (0.0, 0.2), pt (2.0, 0.8), pt (4.0, 0.4) });
            // The span is written straight into the stored lane through the pointer. Its anchors 1
            // and 2 name the lane points at beats 2.0 and 4.0, so the points have to be added
            // first.
            auto* lane = seq.editCCLane (laneId);
            lane->lfoSpans = { span (2.0, 4.0, 1, 2, { pt (2.0, 0.8), pt (3.0, 0.1) }) };
            seq.housekeep();
        }
    };
} // namespace

TEST (Undo, HundredAndOnePushesKeepAHundredEntries)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);

    // The loop runs 101 times, one more than the history holds. The pushed velocities are 100, 1,
    // 2 and so on up to 100; dropping the oldest leaves 1 as the last state undo can reach.
    for (int i = 0; i <= 100; ++i)
    {
        seq.pushUndoSnapshot();
        seq.setNoteVelocity (id, i + 1);   // the state pushed at step i has velocity i (100 at step 0)
    }

    EXPECT_EQ (seq.getUndoCount(), 100u);
    while (seq.canUndo())
        seq.undo();

    EXPECT_EQ (noteById (seq, id).velocity, 1) << "the oldest state (velocity 100) was pushed out";
    // Each undo moves one entry over to the redo history, so emptying the one fills the other to
    // the same count.
    EXPECT_EQ (seq.getRedoCount(), 100u);
}

TEST (Undo, UndoAndRedoRestoreNotesAndLanesExactly)
{
    RichStore s;
    const auto notesBefore = s.seq.getNotes();
    const auto lanesBefore = s.seq.getCCLanes();

    // The edits reach every part a history entry has to carry. Pitch point 1 has a handle and is a
    // span's anchor, so its removal takes the span along, and one undo has to bring back the
    // point, its handle and the span with the right anchors.
    s.seq.pushUndoSnapshot();
    s.seq.removePitchPoint (s.noteId, 1);
    s.seq.setNoteTiming (s.noteId, 3.0, 5.0);
    s.seq.removeExpressionLfoSpan (s.noteId, 0);
    s.seq.removeCCLanePoint (s.laneId, 1);
    s.seq.addCCLane (1, "Mod");
    const auto notesAfter = s.seq.getNotes();
    const auto lanesAfter = s.seq.getCCLanes();

    s.seq.undo();
    expectSameNotes (s.seq.getNotes(), notesBefore);
    expectSameLanes (s.seq.getCCLanes(), lanesBefore);
    // Checked next to the store's own notes and lanes, because a restore that forgot to publish
    // would leave readers of the snapshot with the edited state.
    expectSameNotes (s.seq.takeNotesSnapshot().notes(), notesBefore);
    expectSameLanes (s.seq.getPublishedCCLanes()->lanes, lanesBefore);

    // Nobody pushed the edited state, so redo can bring it back only because undo saved the
    // current notes and lanes before restoring the old ones.
    s.seq.redo();
    expectSameNotes (s.seq.getNotes(), notesAfter);
    expectSameLanes (s.seq.getCCLanes(), lanesAfter);
    EXPECT_FALSE (s.seq.canRedo());
    EXPECT_TRUE (s.seq.canUndo());
}

TEST (Undo, ANewPushEmptiesTheRedoHistory)
{
    NoteSequence seq;
    seq.pushUndoSnapshot();
    seq.addNoteAt (60, 0.0, 1.0);
    seq.undo();
    ASSERT_TRUE (seq.canRedo());

    // The push alone drops the redo entry, before any edit follows it.
    seq.pushUndoSnapshot();
    EXPECT_FALSE (seq.canRedo());
}

TEST (Undo, UndoWithAnEmptyHistoryChangesAndPublishesNothing)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.pushUndoSnapshot();
    seq.undo();   // one redo entry
    const auto notesVersion = seq.getNotesVersion();
    const auto lanesVersion = seq.getCCLanesVersion();

    // The undo history is now empty. If this call still saved the current state, the redo count
    // would grow to 2 and a redo would appear to do nothing.
    seq.undo();
    EXPECT_EQ (seq.getNotesVersion(), notesVersion);
    EXPECT_EQ (seq.getCCLanesVersion(), lanesVersion);
    EXPECT_EQ (seq.getRedoCount(), 1u);
}

TEST (Undo, RestoredNotesKeepTheirIdsAndNoIdIsHandedOutTwice)
{
    NoteSequence seq;
    const auto kept = seq.addNoteAt (60, 0.0, 1.0);
    seq.pushUndoSnapshot();
    seq.removeNote (kept);
    // This note gets a new id although the removed one's is free, and undo then takes the note
    // away again. The redo history still holds it under that id, so the id counter must not be
    // wound back with the notes; hence the next id is greater than this one.
    const auto added = seq.addNoteAt (62, 1.0, 1.0);

    seq.undo();
    ASSERT_EQ (seq.getNoteCount(), 1);
    EXPECT_EQ (seq.getNotes()[0].id, kept);

    const auto next = seq.addNoteAt (64, 2.0, 1.0);
    EXPECT_GT (next, added);
}

TEST (Undo, UndoAdvancesTheLaneVersionEvenWhenLanesAreUnchanged)
{
    NoteSequence seq;
    seq.addCCLane (7, "Volume");
    seq.pushUndoSnapshot();
    // Lanes that come back identical still count as a new version, and the published lanes carry
    // the same number as the store, so a reader comparing versions sees the undo.
    const auto version = seq.getCCLanesVersion();

    seq.undo();
    EXPECT_EQ (seq.getCCLanesVersion(), version + 1);
    EXPECT_EQ (seq.getPublishedCCLanes()->version, version + 1);
}

TEST (Undo, UndoInsideABatchDefersOnlyTheNotes)
{
    NoteSequence seq;
    seq.pushUndoSnapshot();
    seq.addNoteAt (60, 0.0, 1.0);
    const auto notesVersion = seq.getNotesVersion();
    const auto lanesVersion = seq.getCCLanesVersion();

    // Inside the batch the notes version stands still until endBatch publishes once, while the
    // lanes are published at once. Until the batch ends, a reader can therefore see restored lanes
    // beside the older notes.
    seq.beginBatch();
    seq.undo();
    EXPECT_EQ (seq.getNotesVersion(), notesVersion);
    EXPECT_EQ (seq.getCCLanesVersion(), lanesVersion + 1);
    seq.endBatch();
    EXPECT_EQ (seq.getNotesVersion(), notesVersion + 1);
    EXPECT_TRUE (seq.takeNotesSnapshot().notes().empty());
}

TEST (Undo, ANoteTakenOutComesBackUnderItsIdUnlessAnotherHoldsIt)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (60, 0.0, 1.0);
    // Copied before the removal, since it is the only record of the note left to restore from: no
    // undo step was pushed.
    auto taken = seq.getNotes()[0];
    seq.removeNote (a);

    EXPECT_EQ (seq.restoreNote (taken), a) << "a free id is kept";
    // The note is already back under its id, so a second copy of the same record gets a new one.
    // Two notes with one id would make lookups by id ambiguous.
    const auto again = seq.restoreNote (taken);
    EXPECT_NE (again, a) << "a held id is not handed out twice";
    EXPECT_GT (seq.addNoteAt (62, 1.0, 1.0), again);

    taken.id = 500;
    EXPECT_EQ (seq.restoreNote (taken), 500);
    EXPECT_EQ (seq.addNoteAt (64, 2.0, 1.0), 501) << "later ids stay above a restored one";
}

TEST (Undo, UndoAndRedoCarryThePlaybackGroove)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.pushUndoSnapshot();
    // No push follows the groove change, so the active groove survives only because undo saves the
    // current state for redo.
    seq.setPlaybackGroove ({ 1.0f, 0.0f, 4, true });

    seq.undo();
    EXPECT_FALSE (seq.getPlaybackGroove().active);
    seq.redo();
    EXPECT_TRUE (seq.getPlaybackGroove().active);
    EXPECT_FLOAT_EQ (seq.getPlaybackGroove().swing, 1.0f);
}

// A gesture's start is held; it becomes a step only when the gesture changed something, and a
// gesture that changed nothing leaves both histories as they were.
TEST (Undo, AHeldStartBecomesAStepOnlyWhenTheGestureChangedSomething)
{
    // One gesture and whether it leaves the store different. What counts is the content at the
    // end, not whether an edit was called: the second and third rows do call one but write back
    // what was already there.
    struct Case
    {
        const char* what;
        std::function<void (RichStore&)> edit;
        bool changes;
    };

    const std::vector<Case> cases {
        { "nothing", [] (RichStore&) {}, false },
        { "a move to where the note already is", [] (RichStore& s) { s.seq.moveNote (s.noteId, 65, 0.0); }, false },
        { "the same note written back", [] (RichStore& s) { s.seq.replaceNote (s.noteId, noteById (s.seq, s.noteId)); }, false },
        { "a move by one semitone", [] (RichStore& s) { s.seq.moveNote (s.noteId, 66, 0.0); }, true },
        { "a velocity", [] (RichStore& s) { s.seq.setNoteVelocity (s.noteId, 7); }, true },
        { "a handle of a pitch point", [] (RichStore& s) { s.seq.setPitchPointHandle (s.noteId, 1, true, -0.1, 0.2); }, true },
        { "the colours", [] (RichStore& s) { s.seq.setNoteColours (s.noteId, 0xFF112233, 0xFF445566); }, true },
        { "a chop slice time",
          [] (RichStore& s)
          {
              auto n = noteById (s.seq, s.noteId);
              n.chop.sliceTimes[1] = 0.25;
              s.seq.replaceNote (s.noteId, n);
          },
          true },
        { "an LFO span's depth",
          [] (RichStore& s)
          {
              auto n = noteById (s.seq, s.noteId);
              n.lfoSpans[0].depth += 1.0;
              s.seq.replaceNote (s.noteId, n);
          },
          true },
        { "a lane point", [] (RichStore& s) { s.seq.moveCCLanePoint (s.laneId, 1, 2.0, 0.5); }, true },
        { "the groove",
          [] (RichStore& s)
          {
              PlaybackGroove groove;
              groove.swing = 0.3f;
              s.seq.setPlaybackGroove (groove);
          },
          true },
    };

    for (const auto& c : cases)
    {
        // A fresh store for each case, so that the counts below start from an empty undo history
        // and exactly one redo entry.
        RichStore s;
        s.seq.pushUndoSnapshot();
        s.seq.setNoteVelocity (s.noteId, 90);
        s.seq.undo();   // one step waits in the redo history
        ASSERT_EQ (s.seq.getRedoCount(), 1u) << c.what;

        // Holding must leave the redo history alone, because it is not yet known whether the
        // gesture will change anything. Only settling decides: a changed store gives one undo step
        // and an empty redo history, an unchanged one gives no step and keeps the redo entry.
        s.seq.holdUndoSnapshot();
        c.edit (s);
        s.seq.settleHeldUndoSnapshot();

        EXPECT_EQ (s.seq.getUndoCount(), c.changes ? 1u : 0u) << c.what;
        EXPECT_EQ (s.seq.getRedoCount(), c.changes ? 0u : 1u) << c.what << ": a change empties the redo history, nothing keeps it";
    }
}

TEST (Undo, AGestureHeldTwiceIsOneStepAndStepsKeepTheirOrder)
{
    NoteSequence seq;
    // The history grows as velocities: the first gesture enters 100, and the push later enters 40
    // for the held start and then 30 for itself, which makes three. The last gesture starts at 20,
    // and undoing it returns there with those three still to come.
    const auto id = seq.addNoteAt (60, 0.0, 1.0);   // velocity 100

    // A second hold inside the same gesture keeps the gesture's start.
    seq.holdUndoSnapshot();
    seq.setNoteVelocity (id, 50);
    seq.holdUndoSnapshot();
    seq.setNoteVelocity (id, 40);
    seq.settleHeldUndoSnapshot();
    EXPECT_EQ (seq.getUndoCount(), 1u);

    // A push while a changed start is held enters the held step first, then its own.
    seq.holdUndoSnapshot();
    seq.setNoteVelocity (id, 30);
    seq.pushUndoSnapshot();
    seq.setNoteVelocity (id, 20);
    EXPECT_EQ (seq.getUndoCount(), 3u);

    // An undo while a changed start is held first makes it a step, then takes that step back.
    seq.holdUndoSnapshot();
    seq.setNoteVelocity (id, 10);
    seq.undo();
    EXPECT_EQ (noteById (seq, id).velocity, 20);

    // Newest first. If the push had entered its own state before the held one, 40 would come back
    // ahead of 30.
    const std::vector<int> expected { 30, 40, 100 };
    for (const int velocity : expected)
    {
        seq.undo();
        EXPECT_EQ (noteById (seq, id).velocity, velocity);
    }
    EXPECT_FALSE (seq.canUndo());
}

TEST (Undo, AHeldStartThatNothingChangedIsNoStepUndoCouldTakeBack)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);

    seq.holdUndoSnapshot();
    EXPECT_FALSE (seq.canUndo()) << "the history is empty and the held start equals the notes";
    seq.setNoteVelocity (id, 50);
    EXPECT_TRUE (seq.canUndo()) << "undo would now settle the gesture and take it back";
    // Setting the old velocity again makes the notes equal to the held start, so the answer falls
    // back to false without any undo. It depends on the current content and has to be asked again
    // after each edit.
    seq.setNoteVelocity (id, 100);
    EXPECT_FALSE (seq.canUndo());
    seq.settleHeldUndoSnapshot();
    EXPECT_FALSE (seq.canUndo());
}

TEST (Undo, RestoringAHeldStartTakesBackOnlyTheGestureAndKeepsBothHistories)
{
    // Before the gesture the note has velocity 90, with the state at 100 in the undo history and
    // the one at 80 in the redo history. Restoring must end at 90: going back to 100 would mean it
    // had used up an ordinary step.
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    seq.pushUndoSnapshot();
    seq.setNoteVelocity (id, 90);   // the edit before the gesture
    seq.pushUndoSnapshot();
    seq.setNoteVelocity (id, 80);
    seq.undo();                     // velocity 80 waits in the redo history

    EXPECT_FALSE (seq.restoreHeldUndoSnapshot()) << "nothing held, nothing taken back";
    EXPECT_EQ (noteById (seq, id).velocity, 90);

    for (const bool changed : { false, true })
    {
        SCOPED_TRACE (changed ? "the gesture changed the note" : "the gesture changed nothing");
        seq.holdUndoSnapshot();
        if (changed)
            seq.moveNote (id, 67, 2.0);

        // The result says that a start was held, not that something changed, so it is true in both
        // passes.
        EXPECT_TRUE (seq.restoreHeldUndoSnapshot());
        EXPECT_EQ (noteById (seq, id).noteNumber, 60);
        EXPECT_EQ (noteById (seq, id).velocity, 90);
        // Settling after the restore must not enter a step: the store is back at the gesture's
        // start, and both histories still hold their single entry.
        seq.settleHeldUndoSnapshot();
        EXPECT_EQ (seq.getUndoCount(), 1u);
        EXPECT_EQ (seq.getRedoCount(), 1u);
    }
}

TEST (Undo, UndoIfNewestTakesBackOnlyTheNamedStep)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    seq.pushUndoSnapshot();
    // The serial of a step that the first pass of the loop undoes; each later step is compared
    // with it to show that a serial is not handed out again.
    const auto opening = seq.getNewestUndoSerial();
    seq.setNoteVelocity (id, 50);

    // What happens between taking the step and asking for it back, whether the request should
    // succeed, and the velocity expected afterwards.
    struct Case { const char* what; std::function<void()> meanwhile; bool undone; int velocityAfter; };
    // A step that replaced the undone one stands at the same depth in the history, so the count
    // could not tell them apart; the serial does. Redo brings a step back under its old serial, so
    // it can still be undone by name. A held gesture that changed the note counts as newer than
    // the step, although it has not been settled.
    const Case cases[] {
        { "nothing else", [] {}, true, 100 },
        { "a later step", [&] { seq.pushUndoSnapshot(); seq.setNoteVelocity (id, 40); }, false, 40 },
        { "the step undone and another taken", [&] { seq.undo(); seq.pushUndoSnapshot(); seq.setNoteVelocity (id, 30); }, false, 30 },
        { "the step undone and redone", [&] { seq.undo(); seq.redo(); }, true, 100 },
        { "a held gesture that changed the note", [&] { seq.holdUndoSnapshot(); seq.setNoteVelocity (id, 20); }, false, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases share one store and leave different histories behind, so each pass empties the
        // undo history and sets velocity 100 before pushing the step it will name.
        while (seq.canUndo())
            seq.undo();
        seq.setNoteVelocity (id, 100);
        seq.pushUndoSnapshot();
        const auto serial = seq.getNewestUndoSerial();
        EXPECT_NE (serial, opening);
        seq.setNoteVelocity (id, 50);

        c.meanwhile();
        // Read after the interlude, because some of those undo, redo or push and so change the
        // redo count themselves.
        const auto redoBefore = seq.getRedoCount();
        EXPECT_EQ (seq.undoIfNewest (serial), c.undone);
        EXPECT_EQ (noteById (seq, id).velocity, c.velocityAfter);
        EXPECT_EQ (seq.getRedoCount(), c.undone ? redoBefore + 1 : redoBefore) << "the redo history is left alone";
    }
    // Zero names no step. The last case refused its undo, so there is still a step in the history
    // that a careless match would take back.
    EXPECT_FALSE (seq.undoIfNewest (0));
}
