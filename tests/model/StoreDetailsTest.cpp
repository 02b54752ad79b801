// Details of the note store that the broader tests pass over: lane point order at equal beats,
// moved-in lane lists, stack-group copies, quiet edits, LFO baking bounds, record moves, the undo
// histories and re-timing with and without lanes.
#include "ModelTestSupport.h"
using namespace modeltest;

TEST (StoreDetails, AddedLanePointsAtEqualTimesGoAfterOlderOnesInGivenOrder)
{
    // The values serve as labels for the points: 0.3 and 0.4 arrive later at beat 1.0, so they
    // follow 0.1 in the order given and come before 0.2 at beat 2.0.
    NoteSequence seq;
    const auto id = seq.addCCLane (11, "x");
    seq.addCCLanePoints (id, { pt (1.0, 0.1), pt (2.0, 0.2) });
    seq.addCCLanePoints (id, { pt (1.0, 0.3), pt (1.0, 0.4) });
    const auto lanes = seq.getCCLanes();
    ASSERT_EQ (lanes[0].points.size(), 4u);
    EXPECT_EQ (values (lanes[0].points), (std::vector<double> { 0.1, 0.3, 0.4, 0.2 }));
}

TEST (StoreDetails, SetLanesLeavesTheCallersVectorEmpty)
{
    // The lanes are moved out of the caller's vector, so a caller that still needs them must copy
    // first. The ids 3 and 9 are kept, and the next lane gets 10, one above the highest, so it
    // cannot clash with either.
    NoteSequence seq;
    std::vector<CCLane> v (2);
    v[0].id = 3; v[1].id = 9;
    seq.setCCLanes (v);
    EXPECT_TRUE (v.empty());
    EXPECT_EQ (seq.addCCLane (11, "n"), 10);
}

TEST (StoreDetails, StackGroupCopyKeepsIdPitchStartCopiesRest)
{
    NoteSequence seq;
    NoteData a; a.noteNumber = 60; a.startBeat = 0; a.lengthBeats = 2; a.microPitch = 0.3; a.stackGroup = 5; a.velocity = 90;
    NoteData b; b.noteNumber = 64; b.startBeat = 3; b.lengthBeats = 1; b.stackGroup = 5;
    const auto ia = seq.addNote (a);
    const auto ib = seq.addNote (b);
    // Taken after both notes are in, so the single step counted below belongs to the copy to the
    // group alone.
    const auto v = seq.getNotesVersion();
    // The note passed in is the source: b takes its length, micro pitch and velocity but stays at
    // pitch 64 on beat 3 under its own id, so the members of a group remain separate notes.
    seq.propagateToStackGroup (ia);
    EXPECT_EQ (seq.getNotesVersion(), v + 1);
    const auto* nb = seq.findNote (ib);
    ASSERT_NE (nb, nullptr);
    EXPECT_EQ (nb->noteNumber, 64);
    EXPECT_EQ (nb->startBeat, 3.0);
    EXPECT_EQ (nb->lengthBeats, 2.0);
    EXPECT_EQ (nb->microPitch, 0.3);
    EXPECT_EQ (nb->velocity, 90);
    EXPECT_EQ (nb->id, ib);
}

TEST (StoreDetails, ClearOriginPublishesOnlyWhenSet)
{
    NoteSequence seq;
    NoteData a; a.pitchPoints = { pt (0, 0), pt (1, 0) };
    const auto id = seq.addNote (a);
    const auto v = seq.getNotesVersion();
    seq.clearPitchPointOrigin (id, 1);
    EXPECT_EQ (seq.getNotesVersion(), v);
}

TEST (StoreDetails, BakingALfoSpanDropsPointsWithinATenThousandth)
{
    NoteSequence seq;
    // The points at 0.29995 and 0.60005 lie 0.00005 outside the span, within the 0.0001 margin, so
    // they go together with 0.45 inside it. Left in, they would stand almost on top of the baked
    // points at 0.3 and 0.6.
    NoteData a; a.pitchPoints = { pt (0, 0), pt (0.29995, 1), pt (0.45, 2), pt (0.60005, 3), pt (1, 0) };
    a.lfoSpans = { span (0.3, 0.6, -1, -1, { pt (0.3, 5), pt (0.6, 6) }) };
    const auto id = seq.addNote (a);
    seq.bakeNoteLfoSpan (id, 0);
    const auto* n = seq.findNote (id);
    EXPECT_EQ (times (n->pitchPoints), (std::vector<double> { 0, 0.3, 0.6, 1 }));
    EXPECT_TRUE (n->lfoSpans.empty());
}

TEST (StoreDetails, MovingARecordLeavesTheSourceEmpty)
{
    NoteData a; a.pitchPoints = { pt (0, 0) }; a.pressurePoints = { pt (0, 1) };
    // Reading the source afterwards is valid here: moving a vector into a new one leaves the old
    // one empty. A move that quietly copied the curves would fail below.
    NoteData b = std::move (a);
    EXPECT_TRUE (a.pitchPoints.empty());
    EXPECT_TRUE (a.pressurePoints.empty());
    EXPECT_EQ (b.pitchPoints.size(), 1u);
}

TEST (StoreDetails, RedoKeepsTheRestOfTheRedoHistoryAndUndoAdvancesTheLaneVersion)
{
    NoteSequence seq;
    seq.pushUndoSnapshot();
    seq.addNoteAt (60, 0, 1);
    seq.pushUndoSnapshot();
    seq.addNoteAt (61, 0, 1);
    // The two undos leave two redo entries, holding one note and two notes. The first redo must
    // use up only its own entry, or the second note could not be brought back.
    seq.undo();
    seq.undo();
    EXPECT_EQ (seq.getNoteCount(), 0);
    seq.redo();
    EXPECT_TRUE (seq.canRedo());
    seq.redo();
    EXPECT_EQ (seq.getNoteCount(), 2);
    EXPECT_FALSE (seq.canRedo());
    const auto lv = seq.getCCLanesVersion();
    seq.undo();
    EXPECT_EQ (seq.getCCLanesVersion(), lv + 1);
}

TEST (StoreDetails, ScaleTimeAdvancesLanesOnlyWhenThereAreLanes)
{
    NoteSequence seq;
    // With centre 4 and factor 2, the note goes from beat 6 to 8 in the first call and from 8 to
    // 12 in the second. The lane point is added between the calls, so it is scaled once, from 6 to
    // 8.
    seq.addNoteAt (60, 6, 1);
    const auto lv = seq.getCCLanesVersion();
    seq.scaleTimeAround (4.0, 2.0);
    EXPECT_EQ (seq.getCCLanesVersion(), lv);
    const auto lane = seq.addCCLane (11, "x");
    seq.addCCLanePoints (lane, { pt (6, 0.5) });
    const auto lv2 = seq.getCCLanesVersion();
    seq.scaleTimeAround (4.0, 2.0);
    EXPECT_EQ (seq.getCCLanesVersion(), lv2 + 1);
    EXPECT_EQ (seq.getCCLanes()[0].points[0].time, 8.0);
    EXPECT_EQ (seq.getNotes()[0].startBeat, 12.0);
}

TEST (StoreDetails, ReplaceAllNotesKeepsCurvesAsGivenAndHandsOutFreshIds)
{
    NoteSequence seq;
    // The given id 77 is not kept: the new store hands out its own, starting at 1. The empty
    // pressure curve must stay empty and not be filled with default points.
    NoteData a; a.id = 77; // no expression curves
    seq.replaceAllNotes ({ a });
    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].pressurePoints.empty());
    EXPECT_EQ (notes[0].id, 1);
}
