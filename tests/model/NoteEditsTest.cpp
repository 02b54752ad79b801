// Whole-note edits of the store: the common mutator rules, re-timing with curves kept in time,
// replacing notes, stack groups, design setters, the roll's note edits, splitting and batches.
#include "ModelTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

using namespace modeltest;

namespace
{
    /** A note with curves, a pitch LFO span anchored at points 1 and 2, an expression span and a
        free chop range, so that every edit has something to break. */
    NoteData richNote()
    {
        NoteData n;
        n.noteNumber = 64;
        // With start 4 and length 2 the note covers beats 4 to 6, so the note time 0.25 used below
        // is beat 4.5 and 0.75 is beat 5.5.
        n.startBeat = 4.0;
        n.lengthBeats = 2.0;
        n.pitchPoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, 2.0), pt (1.0, 2.0) };
        n.pressurePoints = { pt (0.0, 0.2), pt (0.5, 0.9), pt (1.0, 0.4) };
        // Marks the pressure curve as edited, so that setNoteLength maps it to the new length
        // rather than resetting it to a flat line.
        n.pressureEdited = true;
        // The span agrees with its anchors: points 1 and 2 lie at 0.25 and 0.75 with values 1.0
        // and 2.0, and t0, t1, the outer rendered points, startValue and endValue repeat these
        // numbers. Keep them in step when changing the curve.
        n.lfoSpans = { span (0.25, 0.75, 1, 2, { pt (0.25, 1.0), pt (0.5, 3.0), pt (0.75, 2.0) }) };
        n.lfoSpans[0].startValue = 1.0;
        n.lfoSpans[0].endValue = 2.0;
        // Free at both ends, so re-timing has no anchor point to take its ends from and has to map
        // t0, t1 and the rendered points itself.
        n.expressionLfoSpans = { exprSpan (1, 0.5, 1.0, -1, -1, { pt (0.5, 0.1), pt (1.0, 0.9) }) };
        n.hasChop = true;
        n.chop.rangeStart = 0.25;
        n.chop.rangeEnd = 0.75;
        n.chop.sliceTimes = { 0.0, 0.5, 1.0 };
        return n;
    }

    // The int means different things in the two tables below: a note id in the first, a point or
    // span index in the second, where the note id is already bound. The name goes into failure
    // messages, since a std::function cannot say what it calls.
    struct NamedEdit
    {
        std::string name;
        std::function<void (NoteSequence&, int id)> edit;
    };

    /** Every note mutator, called with an id that the test chooses. */
    std::vector<NamedEdit> noteMutatorsCalledWith()
    {
        // The arguments must also work on richNote, because the publish-once test runs this same
        // table on a real note: the split beat 5.0, for example, lies inside its beats 4 to 6. A
        // mutator added here comes under both the unknown-id test and the publish-once test.
        // Return values are dropped by the lambdas and checked separately.
        return {
            { "replaceNote", [] (NoteSequence& s, int id) { s.replaceNote (id, NoteData {}); } },
            { "setNoteTiming", [] (NoteSequence& s, int id) { s.setNoteTiming (id, 1.0, 3.0); } },
            { "setNoteLengthOnly", [] (NoteSequence& s, int id) { s.setNoteLengthOnly (id, 3.0); } },
            { "propagateToStackGroup", [] (NoteSequence& s, int id) { s.propagateToStackGroup (id); } },
            { "setNoteVelocity", [] (NoteSequence& s, int id) { s.setNoteVelocity (id, 3); } },
            { "setReleaseVelocity", [] (NoteSequence& s, int id) { s.setReleaseVelocity (id, 3); } },
            { "setNoteColours", [] (NoteSequence& s, int id) { s.setNoteColours (id, 1u, 2u); } },
            { "clearNoteColours", [] (NoteSequence& s, int id) { s.clearNoteColours (id); } },
            { "setNoteUsesDefaultDesign", [] (NoteSequence& s, int id) { s.setNoteUsesDefaultDesign (id, true); } },
            { "setNoteExpressionColouring", [] (NoteSequence& s, int id) { s.setNoteExpressionColouring (id, 3, 2); } },
            { "setGradientStops", [] (NoteSequence& s, int id) { s.setGradientStops (id, { GradientStop {} }); } },
            { "setNoteExpressionCCLane", [] (NoteSequence& s, int id) { s.setNoteExpressionCCLane (id, 4); } },
            { "setNoteLineWidth", [] (NoteSequence& s, int id) { s.setNoteLineWidth (id, 3.0f); } },
            { "setNotePointColour", [] (NoteSequence& s, int id) { s.setNotePointColour (id, 5u); } },
            { "clearNotePointColour", [] (NoteSequence& s, int id) { s.clearNotePointColour (id); } },
            { "setNoteLength", [] (NoteSequence& s, int id) { s.setNoteLength (id, 3.0); } },
            { "setNoteGhosted", [] (NoteSequence& s, int id) { s.setNoteGhosted (id, true); } },
            { "moveNote", [] (NoteSequence& s, int id) { s.moveNote (id, 70, 2.0); } },
            { "setNoteMicroPitch", [] (NoteSequence& s, int id) { s.setNoteMicroPitch (id, 0.3); } },
            { "rebaseNoteToCurveStart", [] (NoteSequence& s, int id) { s.rebaseNoteToCurveStart (id); } },
            { "ensurePitchStartPoint", [] (NoteSequence& s, int id) { s.ensurePitchStartPoint (id); } },
            { "splitNoteAt", [] (NoteSequence& s, int id) { s.splitNoteAt (id, 5.0); } },
            { "setPitchPoints", [] (NoteSequence& s, int id) { s.setPitchPoints (id, { pt (0.0, 5.0) }); } },
            { "insertPitchPoint", [] (NoteSequence& s, int id) { s.insertPitchPoint (id, 0.5, 1.0); } },
            { "ensurePitchCurveEnds", [] (NoteSequence& s, int id) { s.ensurePitchCurveEnds (id); } },
            { "movePitchPoints", [] (NoteSequence& s, int id) { s.movePitchPoints (id, { { 1.0, 0.5, 1 } }); } },
            { "offsetPitchCurve", [] (NoteSequence& s, int id) { s.offsetPitchCurve (id, 2.0); } },
            { "rebaseNoteToNearestSemitone", [] (NoteSequence& s, int id) { s.rebaseNoteToNearestSemitone (id); } },
            { "setPressurePoints", [] (NoteSequence& s, int id) { s.setPressurePoints (id, { pt (0.0, 0.3) }); } },
            { "setSlidePoints", [] (NoteSequence& s, int id) { s.setSlidePoints (id, { pt (0.0, 0.3) }); } },
            { "setPanPoints", [] (NoteSequence& s, int id) { s.setPanPoints (id, { pt (0.0, 0.3) }); } },
            { "insertPressurePoint", [] (NoteSequence& s, int id) { s.insertPressurePoint (id, 0.5, 0.3); } },
            { "insertSlidePoint", [] (NoteSequence& s, int id) { s.insertSlidePoint (id, 0.5, 0.3); } },
            { "insertPanPoint", [] (NoteSequence& s, int id) { s.insertPanPoint (id, 0.5, 0.3); } },
            { "addNoteLfoSpan", [] (NoteSequence& s, int id) { s.addNoteLfoSpan (id, span (0.1, 0.2)); } },
            { "addExpressionLfoSpan", [] (NoteSequence& s, int id) { s.addExpressionLfoSpan (id, exprSpan (0, 0.1, 0.2)); } },
            { "clearChop", [] (NoteSequence& s, int id) { s.clearChop (id); } },
            { "bakeChop", [] (NoteSequence& s, int id) { s.bakeChop (id); } },
        };
    }

    /** Every mutator that takes a point or span index, called on a known note with that index. */
    std::vector<NamedEdit> indexMutatorsCalledWith (int noteId)
    {
        // Turns a call that takes store, note id and index into one that takes store and index.
        // The inner lambda captures noteId and f by value because it is returned inside the table
        // and outlives this function.
        const auto at = [noteId] (std::function<void (NoteSequence&, int, int)> f)
        {
            return [noteId, f] (NoteSequence& s, int index) { f (s, noteId, index); };
        };

        // These entries are run with indices outside the lists, so none of them depends on a point
        // or span that exists.
        return {
            { "movePitchPoint", at ([] (NoteSequence& s, int id, int i) { s.movePitchPoint (id, i, 0.5, 1.0); }) },
            { "movePitchPointBetweenNeighbours", at ([] (NoteSequence& s, int id, int i) { s.movePitchPointBetweenNeighbours (id, i, 0.5, 1.0); }) },
            { "removePitchPoint", at ([] (NoteSequence& s, int id, int i) { s.removePitchPoint (id, i); }) },
            { "setPitchPointValue", at ([] (NoteSequence& s, int id, int i) { s.setPitchPointValue (id, i, 9.0); }) },
            { "clearPitchPointOrigin", at ([] (NoteSequence& s, int id, int i) { s.clearPitchPointOrigin (id, i); }) },
            { "setPitchPointHandles", at ([] (NoteSequence& s, int id, int i) { s.setPitchPointHandles (id, i, 1, 1, 1, 1); }) },
            { "setPitchPointHandle", at ([] (NoteSequence& s, int id, int i) { s.setPitchPointHandle (id, i, true, 1, 1); }) },
            { "clearPitchPointHandles", at ([] (NoteSequence& s, int id, int i) { s.clearPitchPointHandles (id, i); }) },
            { "movePressurePoint", at ([] (NoteSequence& s, int id, int i) { s.movePressurePoint (id, i, 0.5, 0.5); }) },
            { "moveSlidePoint", at ([] (NoteSequence& s, int id, int i) { s.moveSlidePoint (id, i, 0.5, 0.5); }) },
            { "movePanPoint", at ([] (NoteSequence& s, int id, int i) { s.movePanPoint (id, i, 0.5, 0.5); }) },
            { "removePressurePoint", at ([] (NoteSequence& s, int id, int i) { s.removePressurePoint (id, i); }) },
            { "removeSlidePoint", at ([] (NoteSequence& s, int id, int i) { s.removeSlidePoint (id, i); }) },
            { "removePanPoint", at ([] (NoteSequence& s, int id, int i) { s.removePanPoint (id, i); }) },
            { "removeNoteLfoSpan", at ([] (NoteSequence& s, int id, int i) { s.removeNoteLfoSpan (id, i); }) },
            { "bakeNoteLfoSpan", at ([] (NoteSequence& s, int id, int i) { s.bakeNoteLfoSpan (id, i); }) },
            { "setNoteLfoRenderedPoints", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoRenderedPoints (id, i, {}); }) },
            { "setNoteLfoShapePoints", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoShapePoints (id, i, {}); }) },
            { "setNoteLfoDepthPoints", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoDepthPoints (id, i, {}); }) },
            { "setNoteLfoSpeedPoints", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoSpeedPoints (id, i, {}); }) },
            { "setNoteLfoCycles", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoCycles (id, i, 9.0); }) },
            { "setNoteLfoDepth", at ([] (NoteSequence& s, int id, int i) { s.setNoteLfoDepth (id, i, 9.0); }) },
            { "removeExpressionLfoSpan", at ([] (NoteSequence& s, int id, int i) { s.removeExpressionLfoSpan (id, i); }) },
        };
    }
} // namespace

// ======================================================================================== common rules

TEST (NoteEdits, MutatorGivenAnUnknownIdChangesAndPublishesNothing)
{
    // One store serves the whole table, so a mutator that wrongly changes it makes the entries
    // after it fail as well; the first name reported is the one to look at.
    NoteSequence seq;
    auto note = richNote();
    note.stackGroup = 2;
    const auto id = seq.addNote (note);
    const auto before = seq.getNotes();
    const auto version = seq.getNotesVersion();
    // The store holds a single note, so an id 100 above it belongs to nothing.
    const auto unknown = id + 100;

    for (const auto& m : noteMutatorsCalledWith())
    {
        m.edit (seq, unknown);
        // Version and content are both needed: the version alone would miss a change that was
        // never published, and the content alone would miss a publish without a change.
        EXPECT_EQ (seq.getNotesVersion(), version) << m.name;
        expectSameNotes (seq.getNotes(), before);
    }

    // Mutators with a result report the unknown note through it: -1 for a point index, an empty
    // result from bakeChop, false from the rebase and a pair of -1 from the split.
    EXPECT_EQ (seq.insertPitchPoint (unknown, 0.5, 1.0), -1);
    EXPECT_EQ (seq.movePitchPoint (unknown, 0, 0.5, 1.0), -1);
    EXPECT_TRUE (seq.bakeChop (unknown).empty());
    EXPECT_FALSE (seq.rebaseNoteToCurveStart (unknown));
    EXPECT_EQ (seq.splitNoteAt (unknown, 5.0), std::make_pair (-1, -1));
}

// Tries one index below the valid range and one above it, so that both halves of each bounds check
// are exercised. The same before and version values hold for the two passes, because neither may
// leave a trace.
TEST (NoteEdits, MutatorGivenAnIndexOutOfRangeChangesAndPublishesNothing)
{
    NoteSequence seq;
    const auto id = seq.addNote (richNote());
    const auto before = seq.getNotes();
    const auto version = seq.getNotesVersion();

    // Every list of the note holds fewer than 10 entries.
    for (const int index : { -1, 10 })
        for (const auto& m : indexMutatorsCalledWith (id))
        {
            m.edit (seq, index);
            EXPECT_EQ (seq.getNotesVersion(), version) << m.name << " at " << index;
            expectSameNotes (seq.getNotes(), before);
        }

    // The out-of-range index gives the same -1 as an unknown note, so a caller cannot tell the two
    // cases apart by the result.
    EXPECT_EQ (seq.movePitchPoint (id, 10, 0.5, 1.0), -1);
}

// Each entry gets a fresh store, because edits such as replaceNote, splitNoteAt and bakeChop would
// leave the next one without the rich note it expects.
TEST (NoteEdits, EveryMutatorOfAKnownNotePublishesOnce)
{
    for (const auto& m : noteMutatorsCalledWith())
    {
        NoteSequence seq;
        auto note = richNote();
        // propagateToStackGroup publishes nothing for a note without a group, so the note needs
        // one here to reach the expected single publish.
        note.stackGroup = 2;
        // With the curve starting at 2.0, rebaseNoteToCurveStart has two whole semitones to fold
        // and takes note 64 to 66. From the original start of 0.0 it would change nothing and
        // leave the version as it was.
        note.pitchPoints[0].value = 2.0;   // something to rebase
        const auto id = seq.addNote (note);
        seq.addNote (note);                // a second member of the stack group
        // Read after both notes are in, so that the setup does not count. The edit may touch
        // several notes or lists, as the split and the stack group do, and still has to raise the
        // version by exactly 1.
        const auto version = seq.getNotesVersion();

        m.edit (seq, id);
        // This one publishes only when it changed the curve, and the rich note has both ends.
        const auto expected = m.name == "ensurePitchCurveEnds" ? version : version + 1;
        EXPECT_EQ (seq.getNotesVersion(), expected) << m.name;
    }
}

// ======================================================================================== batches

TEST (NoteEdits, TenTimingEditsInsideOneBatchPublishExactlyOneSnapshot)
{
    NoteSequence seq;
    const auto id = seq.addNote (richNote());
    const auto version = seq.getNotesVersion();

    seq.beginBatch();
    for (int i = 0; i < 10; ++i)
    {
        // The last step, i = 9, sets start 4.0 + 0.9 = 4.9 and length 2.0 + 0.45 = 2.45, which is
        // where the 4.9 below comes from.
        seq.setNoteTiming (id, 4.0 + 0.1 * i, 2.0 + 0.05 * i);
        EXPECT_EQ (seq.getNotesVersion(), version) << "published inside the batch at step " << i;
    }

    // Readers under the mutex see the edits at once; the snapshot only at the end.
    EXPECT_DOUBLE_EQ (noteById (seq, id).startBeat, 4.9);
    // The snapshot still holds the start that richNote gave, because nothing has been published
    // since the note was added.
    EXPECT_DOUBLE_EQ (seq.takeNotesSnapshot().notes()[0].startBeat, 4.0);

    seq.endBatch();
    EXPECT_EQ (seq.getNotesVersion(), version + 1);
    EXPECT_DOUBLE_EQ (seq.takeNotesSnapshot().notes()[0].startBeat, 4.9);
}

// Walks through the nesting depth: up to 1 and back without an edit, two surplus ends at 0, then
// up to 2 and back with an edit at each level. A publish needs both a return to depth 0 and a
// change made on the way.
TEST (NoteEdits, OnlyTheOutermostEndBatchPublishesAndOnlyWhenSomethingChanged)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    const auto version = seq.getNotesVersion();

    seq.beginBatch();
    seq.endBatch();
    EXPECT_EQ (seq.getNotesVersion(), version) << "an empty batch publishes nothing";

    // If these two calls took the depth to -2, the two begins below would bring it back to 0 and
    // the move after them would publish at once, failing the check that follows the inner end.
    seq.endBatch();
    seq.endBatch();
    EXPECT_EQ (seq.getNotesVersion(), version) << "unbalanced ends are harmless";

    seq.beginBatch();
    seq.beginBatch();
    seq.moveNote (id, 61, 1.0);
    seq.endBatch();
    // The inner end takes the depth from 2 to 1, so the first move stays unpublished.
    EXPECT_EQ (seq.getNotesVersion(), version);
    // This move comes after the inner end but still belongs to the outer batch; the last end
    // publishes both moves together.
    seq.moveNote (id, 62, 1.0);
    seq.endBatch();
    EXPECT_EQ (seq.getNotesVersion(), version + 1);

    // Depth never went below 0: the next edit publishes at once.
    seq.moveNote (id, 63, 1.0);
    EXPECT_EQ (seq.getNotesVersion(), version + 2);
}

// A batch holds back the note snapshot and not the lanes, which have their own version counter and
// published state. Code that edits lanes and notes in one batch therefore shows readers the lane
// change first.
TEST (NoteEdits, LaneEditsInsideABatchPublishAtOnce)
{
    NoteSequence seq;
    const auto lane = seq.addCCLane (1, "Mod");
    const auto lanesVersion = seq.getCCLanesVersion();

    seq.beginBatch();
    seq.insertCCLanePoint (lane, 1.0, 0.5);
    EXPECT_EQ (seq.getCCLanesVersion(), lanesVersion + 1);
    // Read while the batch is still open, to show that the new point has reached the published
    // lanes and not just raised the counter.
    EXPECT_EQ (seq.getPublishedCCLanes()->lanes[0].points.size(), 1u);
    seq.endBatch();
}

// ======================================================================================== re-timing

TEST (NoteEdits, MovingOnlyTheStartLeavesEveryCurveTimeAlone)
{
    // Curve times are fractions of the note length, so a note that moves without changing length
    // carries its curves along and no time needs mapping.
    NoteSequence seq;
    const auto source = richNote();
    const auto id = seq.addNote (source);

    // The length is the one richNote already has, which makes this a pure move; with another
    // length the curve times would be mapped to stay at their beats.
    seq.setNoteTiming (id, 7.5, 2.0);

    const auto n = noteById (seq, id);
    EXPECT_EQ (n.startBeat, 7.5);
    EXPECT_TRUE (samePoints (n.pitchPoints, source.pitchPoints));
    EXPECT_TRUE (sameSpans (n.lfoSpans, source.lfoSpans));
    EXPECT_EQ (n.chop.rangeStart, 0.25);
}

// A time t keeps its beat when it becomes (oldStart + t * oldLength - newStart) / newLength. For t
// = 0.25 that is (4 + 0.5 - 3) / 4 = 0.375, and 0.375 on the new note is 3 + 1.5 = beat 4.5 again.
TEST (NoteEdits, ReTimingKeepsPointsSpansAndFreeChopRangeAtTheirBeats)
{
    NoteSequence seq;
    auto source = richNote();
    source.lfoSpans[0].ai0 = source.lfoSpans[0].ai1 = -1;   // free span: only mapped, not refitted
    source.pitchPoints[1].handleOutX = 0.1;
    const auto id = seq.addNote (source);

    // Start 4 -> 3, length 2 -> 4: the old note covers beats 4..6, i.e. times 0.25..0.75.
    seq.setNoteTiming (id, 3.0, 4.0);
    const auto n = noteById (seq, id);

    // Converts back with the new start and length, so that the expected values can be written as
    // beats of the old note.
    const auto beatOf = [&n] (double t) { return n.startBeat + t * n.lengthBeats; };
    EXPECT_DOUBLE_EQ (beatOf (n.pitchPoints[1].time), 4.5);   // was 4 + 0.25 * 2
    EXPECT_DOUBLE_EQ (beatOf (n.pitchPoints[2].time), 5.5);
    // A handle is an offset from its point, so it scales with the length but takes no part in the
    // shift of the start: 0.1 of 2 beats is 0.2 beats, which is 0.05 of 4 beats.
    EXPECT_DOUBLE_EQ (n.pitchPoints[1].handleOutX, 0.05);     // same beats wide on a longer note
    EXPECT_DOUBLE_EQ (beatOf (n.pressurePoints[1].time), 5.0);
    EXPECT_DOUBLE_EQ (beatOf (n.lfoSpans[0].t0), 4.5);
    EXPECT_DOUBLE_EQ (beatOf (n.lfoSpans[0].renderedPoints[1].time), 5.0);
    // The span ended with the old note at beat 6. It stays there and does not stretch to the new
    // end at beat 7, so t1 becomes 0.75.
    EXPECT_DOUBLE_EQ (beatOf (n.expressionLfoSpans[0].t1), 6.0);
    EXPECT_DOUBLE_EQ (beatOf (n.chop.rangeStart), 4.5);
    EXPECT_DOUBLE_EQ (beatOf (n.chop.rangeEnd), 5.5);
}

// Points that fall outside the new note are clamped to its ends and not removed, so their number,
// and with it the meaning of a point index, stays the same.
TEST (NoteEdits, ReTimingClampsStartAndLengthAndPilesPointsAtTheEnds)
{
    NoteSequence seq;
    NoteData note;
    note.startBeat = 2.0;
    note.lengthBeats = 4.0;
    note.pitchPoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.6, 2.0), pt (0.9, 3.0) };
    const auto id = seq.addNote (note);

    // The points lie at beats 2, 3, 4.4 and 5.6. On a note from 2 to 4 they come to 0, 0.5, 1.2
    // and 1.8, and the last two are clamped to 1.0.
    seq.setNoteTiming (id, 2.0, 2.0);   // halve from the right
    EXPECT_EQ (times (noteById (seq, id).pitchPoints), (std::vector<double> { 0.0, 0.5, 1.0, 1.0 }));

    // A negative start becomes 0 and a length of zero becomes the minimum of 1/64 beat, which also
    // keeps later divisions by the length defined.
    seq.setNoteTiming (id, -2.0, 0.0);
    const auto n = noteById (seq, id);
    EXPECT_EQ (n.startBeat, 0.0);
    EXPECT_EQ (n.lengthBeats, 1.0 / 64.0);
}

// The counterpart to setNoteTiming: the stored times stay as they are, so the curve stretches with
// the note. The point at 0.25 moves from beat 4.5 to 4 + 0.25 * 8 = beat 6.
TEST (NoteEdits, LengthOnlyStretchesTheCurves)
{
    NoteSequence seq;
    const auto source = richNote();
    const auto id = seq.addNote (source);

    seq.setNoteLengthOnly (id, 8.0);
    EXPECT_EQ (noteById (seq, id).lengthBeats, 8.0);
    EXPECT_TRUE (samePoints (noteById (seq, id).pitchPoints, source.pitchPoints));

    // The same minimum length as in setNoteTiming applies, here reached from a negative value.
    seq.setNoteLengthOnly (id, -1.0);
    EXPECT_EQ (noteById (seq, id).lengthBeats, 1.0 / 64.0);
}

// ======================================================================================== replacing

TEST (NoteEdits, ReplaceNoteCopiesEverythingButTheId)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    auto content = richNote();
    // A foreign id in the content must not reach the store, or later lookups with the old id would
    // fail.
    content.id = 555;

    seq.replaceNote (id, content);
    // Putting the kept id into the expected note lets the whole-record comparison check the id
    // along with the rest.
    content.id = id;
    expectSameNote (noteById (seq, id), content);
}

TEST (NoteEdits, ReplaceNotesRemovesAppendsAndPublishesOnce)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (60, 0.0, 1.0);
    const auto b = seq.addNoteAt (62, 1.0, 1.0);
    const auto keep = seq.addNoteAt (64, 2.0, 1.0);
    auto version = seq.getNotesVersion();

    // A named vector and not a temporary, because replaceNotes writes into the notes it is given,
    // as the ids in the second call show.
    std::vector<NoteData> none;
    // The id 999 matches no note and is passed over, while a and b are still removed. With nothing
    // to add, the returned set of new ids is empty.
    EXPECT_TRUE (seq.replaceNotes ({ a, b, 999 }, none).empty());
    EXPECT_EQ (seq.getNotesVersion(), version + 1);
    ASSERT_EQ (seq.getNoteCount(), 1);
    version = seq.getNotesVersion();

    NoteData withPressure;
    // One note brings its own pressure curve and the other has none, to show that the store fills
    // in the missing curve and leaves an existing one alone.
    withPressure.pressurePoints = { pt (0.0, 0.3) };
    std::vector<NoteData> added { withPressure, NoteData {} };
    const auto ids = seq.replaceNotes ({}, added);

    EXPECT_EQ (seq.getNotesVersion(), version + 1);
    // New ids go on from the last one handed out; the ids of the removed a and b are not used
    // again.
    EXPECT_EQ (ids, (std::set<std::int32_t> { keep + 1, keep + 2 }));
    EXPECT_EQ (added[0].id, keep + 1);
    EXPECT_EQ (added[1].id, keep + 2);
    EXPECT_EQ (values (added[0].pressurePoints), (std::vector<double> { 0.3 }));
    // The empty pressure curve was filled with two points of value 1.0, and the caller's vector
    // shows this too, not just the stored note.
    EXPECT_EQ (values (added[1].pressurePoints), (std::vector<double> { 1.0, 1.0 }));
    // The kept note stays at index 0 and the new ones follow in the order given, so the caller's
    // vector must match the store from index 1 on.
    expectSameNotes ({ seq.getNotes()[1], seq.getNotes()[2] }, added);
}

// ======================================================================================== stack groups

TEST (NoteEdits, StackGroupCopiesOntoTheOthersWhichKeepPitchAndStart)
{
    NoteSequence seq;
    // Members differ in note number and start and agree on the group, so a propagation that also
    // copied pitch or start would show in b and c.
    auto member = [] (int number, double start)
    {
        NoteData n;
        n.noteNumber = number;
        n.startBeat = start;
        n.stackGroup = 3;
        return n;
    };

    const auto a = seq.addNote (member (60, 0.0));
    const auto b = seq.addNote (member (64, 1.0));
    const auto c = seq.addNote (member (67, 2.0));
    const auto loner = seq.addNoteAt (70, 0.0, 1.0);
    // Changes the three things that b and c are checked for after the propagation: curve, fine
    // pitch and length.
    seq.setPitchPoints (a, { pt (0.0, 0.0), pt (1.0, 2.0) });
    seq.setNoteMicroPitch (a, 0.25);
    seq.setNoteLengthOnly (a, 3.0);

    auto version = seq.getNotesVersion();
    seq.propagateToStackGroup (a);
    EXPECT_EQ (seq.getNotesVersion(), version + 1);

    for (const auto& [id, number, start] : { std::tuple { b, 64, 1.0 }, std::tuple { c, 67, 2.0 } })
    {
        const auto n = noteById (seq, id);
        EXPECT_EQ (n.noteNumber, number);
        EXPECT_EQ (n.startBeat, start);
        EXPECT_EQ (n.lengthBeats, 3.0);
        EXPECT_EQ (n.microPitch, 0.25);
        EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 0.0, 2.0 }));
    }

    // Read again because the propagation above has already raised the version by 1.
    version = seq.getNotesVersion();
    seq.propagateToStackGroup (loner);
    EXPECT_EQ (seq.getNotesVersion(), version) << "a note without a group publishes nothing";
}

// ======================================================================================== setters

TEST (NoteEdits, SettersClampAndSetOnlyTheirFields)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);

    seq.setReleaseVelocity (id, 200);
    EXPECT_EQ (noteById (seq, id).releaseVelocity, 127);
    seq.setReleaseVelocity (id, -5);
    EXPECT_EQ (noteById (seq, id).releaseVelocity, 0);

    // Set first so that setNoteColours has something to undo: choosing own colours has to switch
    // the default design off.
    seq.setNoteUsesDefaultDesign (id, true);
    seq.setNoteColours (id, 0xff010203u, 0xff040506u);
    auto n = noteById (seq, id);
    EXPECT_TRUE (n.hasCustomColours);
    EXPECT_FALSE (n.usesDefaultDesign);
    EXPECT_EQ (n.colourB, 0xff040506u);

    seq.clearNoteColours (id);
    n = noteById (seq, id);
    EXPECT_FALSE (n.hasCustomColours);
    EXPECT_EQ (n.colourA, 0xff010203u) << "the colour values stay";

    // Selects gradient 2 first, so that the -1 found below can be traced to setGradientStops,
    // which drops the selected gradient in favour of the note's own stops. The colour mode 4 must
    // survive that.
    seq.setNoteExpressionColouring (id, 4, 2);
    seq.setGradientStops (id, { GradientStop { 0.5f, 0xff00ff00u } });
    n = noteById (seq, id);
    EXPECT_EQ (n.expressionColourMode, 4);
    EXPECT_EQ (n.expressionGradient, -1) << "own stops selected";
    ASSERT_EQ (n.gradientStops.size(), 1u);

    seq.setNotePointColour (id, 0xff112233u);
    // Clearing resets the flag and keeps the colour value, the same rule as for clearNoteColours,
    // so readers have to look at hasPointColour before they use pointColour.
    seq.clearNotePointColour (id);
    n = noteById (seq, id);
    EXPECT_FALSE (n.hasPointColour);
    EXPECT_EQ (n.pointColour, 0xff112233u);
}

// ======================================================================================== the roll's edits

TEST (NoteEdits, RollLengthChangeKeepsBeatsAndResetsUneditedExpression)
{
    NoteSequence seq;
    NoteData note;
    note.lengthBeats = 2.0;
    note.pitchPoints = { pt (0.25, 1.0), pt (0.75, 2.0) };
    note.pitchPoints[0].handleOutX = 0.1;
    note.pressurePoints = { pt (0.0, 0.3), pt (0.4, 0.7) };   // never edited
    note.slidePoints = { pt (0.0, 0.3), pt (0.4, 0.7) };
    // Slide has the same points as pressure but counts as edited, so the two curves differ in the
    // flag alone and show both outcomes of one length change.
    note.slideEdited = true;
    const auto id = seq.addNote (note);

    // Halving the length doubles the times: 0.25 becomes 0.5, and 0.75 becomes 1.5 and is clamped
    // to 1.0. The handle goes from 0.1 to 0.2 for the same reason.
    seq.setNoteLength (id, 1.0);
    auto n = noteById (seq, id);
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.5, 1.0 }));
    EXPECT_DOUBLE_EQ (n.pitchPoints[0].handleOutX, 0.2);
    // The unedited pressure is not mapped but replaced by a flat curve of 1.0 from end to end, so
    // its former values 0.3 and 0.7 are gone.
    EXPECT_EQ (times (n.pressurePoints), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (values (n.pressurePoints), (std::vector<double> { 1.0, 1.0 }));
    EXPECT_EQ (times (n.slidePoints), (std::vector<double> { 0.0, 0.8 }));

    seq.setNoteLength (id, 0.0);
    EXPECT_EQ (noteById (seq, id).lengthBeats, 1.0 / 64.0);
}

TEST (NoteEdits, RollLengthChangeLeavesAnAnchoredChopRange)
{
    NoteSequence seq;
    auto note = richNote();
    // Points 1 and 2 lie at 0.25 and 0.75, exactly where richNote puts the chop range, so range
    // and anchors agree before the edit.
    note.chop.ra0 = 1;
    note.chop.ra1 = 2;
    const auto id = seq.addNote (note);

    seq.setNoteLength (id, 4.0);
    const auto n = noteById (seq, id);
    // The anchors' points moved to 0.125 and 0.375; the refit makes the range follow them.
    EXPECT_DOUBLE_EQ (n.chop.rangeStart, n.pitchPoints[1].time);
    EXPECT_DOUBLE_EQ (n.chop.rangeEnd, n.pitchPoints[2].time);
}

TEST (NoteEdits, RollMoveAndFinePitchClamp)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 1.0, 1.0);

    seq.moveNote (id, 130, -2.0);
    EXPECT_EQ (noteById (seq, id).noteNumber, 127);
    EXPECT_EQ (noteById (seq, id).startBeat, 0.0);
    // A NaN compares false with each bound, so a clamp made of plain comparisons could let it
    // through into the start; the start has to come out as 0.0.
    seq.moveNote (id, -4, std::nan (""));
    EXPECT_EQ (noteById (seq, id).noteNumber, 0);
    EXPECT_EQ (noteById (seq, id).startBeat, 0.0);

    // Fine pitch is limited to half a semitone either way; anything larger is cut off and not
    // carried over into the note number.
    seq.setNoteMicroPitch (id, 0.7);
    EXPECT_EQ (noteById (seq, id).microPitch, 0.5);
    seq.setNoteMicroPitch (id, -3.0);
    EXPECT_EQ (noteById (seq, id).microPitch, -0.5);
    // The sum of note number 0 and fine pitch -0.5 is not clamped again, so the exact pitch may
    // lie below the lowest note number.
    EXPECT_DOUBLE_EQ (noteById (seq, id).exactPitch(), -0.5);
}

// The start value is rounded to whole semitones, which move from the curve into the note number:
// 60 with 2.4 becomes 62 with 0.4, and 60 with -1.6 becomes 58 with 0.4. A start of 0.4 rounds to
// 0 and changes nothing. If the new number would leave the range, the fold is refused as a whole
// and not cut off at 127.
TEST (NoteEdits, RebaseToCurveStartFoldsWholeSemitonesWithinTheRange)
{
    struct Case { int note; double start; int expectedNote; bool changed; };
    const Case cases[] = {
        { 60, 2.4, 62, true },
        { 60, 0.4, 60, false },
        { 60, -1.6, 58, true },
        { 126, 3.0, 126, false },   // 129 lies outside the range
    };

    for (const auto& c : cases)
    {
        NoteSequence seq;
        NoteData note;
        note.noteNumber = c.note;
        note.pitchPoints = { pt (0.0, c.start), pt (1.0, c.start + 1.0) };
        // Rendered points hold pitch values of their own, so they must shift with the curve;
        // otherwise the span would sound at another pitch after the rebase.
        note.lfoSpans = { span (0.2, 0.4, -1, -1, { pt (0.2, 5.0) }) };
        const auto id = seq.addNote (note);
        const auto version = seq.getNotesVersion();

        EXPECT_EQ (seq.rebaseNoteToCurveStart (id), c.changed) << c.start;
        const auto n = noteById (seq, id);
        // Note number plus curve value stays constant. For the case of -1.6 the shift is -2, so
        // the curve start becomes 0.4 and the rendered 5.0 becomes 7.0.
        const double shift = c.expectedNote - c.note;
        EXPECT_EQ (n.noteNumber, c.expectedNote);
        EXPECT_DOUBLE_EQ (n.pitchPoints[0].value, c.start - shift);
        EXPECT_DOUBLE_EQ (n.lfoSpans[0].renderedPoints[0].value, 5.0 - shift);
        EXPECT_EQ (seq.getNotesVersion(), version + (c.changed ? 1 : 0));
    }
}

// An exception to the rule that an unknown id publishes nothing, which is why removeNote does not
// appear in the mutator table above.
TEST (NoteEdits, RemoveNotePublishesEvenForAnUnknownId)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    seq.addNoteAt (62, 0.0, 1.0);
    const auto version = seq.getNotesVersion();

    seq.removeNote (id);
    // The note is already gone, so this call removes nothing and still raises the version.
    seq.removeNote (id);
    EXPECT_EQ (seq.getNotesVersion(), version + 2);
    EXPECT_EQ (seq.getNoteCount(), 1);
}

TEST (NoteEdits, StartPointIsAddedOnlyWhenTheCurveStartsLateAndAnchorsFollow)
{
    NoteSequence seq;
    NoteData note;
    note.pitchPoints = { pt (0.3, 1.0), pt (0.6, 2.0) };
    note.lfoSpans = { span (0.3, 0.6, 0, 1) };
    const auto late = seq.addNote (note);
    // Close enough to 0 to count as a start point, so this note must not get another one.
    note.pitchPoints[0].time = 0.005;
    const auto early = seq.addNote (note);

    seq.ensurePitchStartPoint (late);
    seq.ensurePitchStartPoint (early);

    const auto l = noteById (seq, late);
    // The new point goes in at index 0 and pushes the old ones up by one. The span's anchors
    // therefore go from 0 and 1 to 1 and 2 to keep naming the points at 0.3 and 0.6.
    EXPECT_EQ (times (l.pitchPoints), (std::vector<double> { 0.0, 0.3, 0.6 }));
    EXPECT_EQ (l.lfoSpans[0].ai0, 1);
    EXPECT_EQ (l.lfoSpans[0].ai1, 2);
    EXPECT_EQ (noteById (seq, early).pitchPoints.size(), 2u);
}

TEST (NoteEdits, SplitCutsCurvesSpansAndChopAtTheBeat)
{
    NoteSequence seq;
    NoteData note;
    note.noteNumber = 62;
    note.startBeat = 2.0;
    note.lengthBeats = 4.0;   // cut at beat 3 is note time 0.25
    note.pitchPoints = { pt (0.0, 0.0), pt (0.5, 2.0), pt (1.0, 2.0) };
    note.pressurePoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    note.lfoSpans = { span (0.0, 0.2), span (0.1, 0.4), span (0.5, 0.75) };
    note.hasChop = true;
    note.chop.rangeStart = 0.5;
    note.chop.rangeEnd = 1.0;
    note.stackGroup = 4;
    note.colourA = 0xff123456u;
    const auto id = seq.addNote (note);

    // The refused split uses up no ids, so the next one still returns id + 1 and id + 2. These are
    // two new notes: the original is removed, and its id is no longer valid after a split.
    EXPECT_EQ (seq.splitNoteAt (id, 2.005), std::make_pair (-1, -1)) << "too close to the start";
    const auto [l, r] = seq.splitNoteAt (id, 3.0);
    EXPECT_EQ (l, id + 1);
    EXPECT_EQ (r, id + 2);
    ASSERT_EQ (seq.getNoteCount(), 2);

    const auto left = noteById (seq, l);
    const auto right = noteById (seq, r);
    EXPECT_EQ (left.startBeat, 2.0);
    // The left part covers beats 2 to 3 and the right part 3 to 6. An old time t becomes t / 0.25
    // on the left and (t - 0.25) / 0.75 on the right.
    EXPECT_EQ (left.lengthBeats, 1.0);
    EXPECT_EQ (right.startBeat, 3.0);
    EXPECT_EQ (right.lengthBeats, 3.0);
    EXPECT_EQ (left.colourA, 0xff123456u);
    // The parts keep the colours but leave the stack group, so a later propagation within group 4
    // does not reach them.
    EXPECT_EQ (left.stackGroup, 0);

    EXPECT_EQ (times (left.pitchPoints), (std::vector<double> { 0.0, 1.0 }));
    // Between 0.0 at time 0 and 2.0 at time 0.5 the curve has reached 1.0 at the cut. That value
    // closes the left curve and opens the right one, so the pitch does not jump at the seam.
    EXPECT_EQ (values (left.pitchPoints), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (values (right.pitchPoints), (std::vector<double> { 1.0, 2.0, 2.0 }));
    // The point at 0.5 lands at (0.5 - 0.25) / 0.75 = 1/3 of the right part.
    EXPECT_DOUBLE_EQ (right.pitchPoints[1].time, 1.0 / 3.0);
    EXPECT_EQ (values (left.pressurePoints), (std::vector<double> { 0.0, 0.25 }));
    EXPECT_EQ (values (right.pressurePoints), (std::vector<double> { 0.25, 1.0 }));

    ASSERT_EQ (left.lfoSpans.size(), 1u);    // [0, 0.2] left; [0.1, 0.4] straddles; [0.5, 0.75] right
    // The end at 0.2 becomes 0.2 / 0.25 = 0.8. The straddling span is dropped from both parts,
    // which is why each side holds exactly one.
    EXPECT_DOUBLE_EQ (left.lfoSpans[0].t1, 0.8);
    ASSERT_EQ (right.lfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (right.lfoSpans[0].t0, 1.0 / 3.0);
    // The chop range from 0.5 to 1.0 lies wholly to the right of the cut, so the left part loses
    // its chop and the right one gets the range mapped like a span.
    EXPECT_FALSE (left.hasChop);
    ASSERT_TRUE (right.hasChop);
    EXPECT_DOUBLE_EQ (right.chop.rangeStart, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ (right.chop.rangeEnd, 1.0);
}

TEST (NoteEdits, SplitPartsKeepAnchorsOnTheSamePoints)
{
    NoteSequence seq;
    NoteData note;
    note.lengthBeats = 4.0;   // cut at beat 1 is note time 0.25
    // The cut at 0.25 falls between the points with index 2 and 3, so the left part keeps the old
    // indices 0 to 2 and the right part starts with a new point at the cut.
    note.pitchPoints = { pt (0.0, 0.0), pt (0.1, 1.0), pt (0.2, 0.0), pt (0.5, 2.0), pt (0.7, 1.0), pt (1.0, 2.0) };
    note.lfoSpans = { span (0.1, 0.2, 1, 2), span (0.5, 0.7, 3, 4) };
    note.hasChop = true;
    note.chop.rangeStart = 0.5;
    note.chop.rangeEnd = 0.7;
    note.chop.ra0 = 3;
    note.chop.ra1 = 4;
    const auto [l, r] = seq.splitNoteAt (seq.addNote (note), 1.0);

    const auto left = noteById (seq, l);
    const auto right = noteById (seq, r);
    ASSERT_EQ (right.pitchPoints.size(), 4u);
    // From 0.0 at time 0.2 to 2.0 at time 0.5, the cut is 0.05 / 0.3 = 1/6 of the way, which gives
    // 2/6.
    EXPECT_DOUBLE_EQ (right.pitchPoints[0].value, 2.0 / 6.0);   // the curve at the cut
    EXPECT_EQ (values (right.pitchPoints)[1], 2.0);

    // Each anchor names the point it named before the cut, now at its index in its part.
    EXPECT_EQ (left.lfoSpans[0].ai0, 1);
    EXPECT_EQ (left.lfoSpans[0].ai1, 2);
    // Old index 3 is the first point after the new one at the cut, so it becomes 1 and 4 becomes
    // 2. The left part's indices need no change.
    EXPECT_EQ (right.lfoSpans[0].ai0, 1);
    EXPECT_EQ (right.lfoSpans[0].ai1, 2);
    EXPECT_EQ (right.chop.ra0, 1);
    EXPECT_EQ (right.chop.ra1, 2);

    // A later refit therefore keeps the range where it was cut.
    seq.setNoteTiming (r, right.startBeat, right.lengthBeats * 2.0);
    const auto refitted = noteById (seq, r);
    EXPECT_DOUBLE_EQ (refitted.chop.rangeStart, refitted.pitchPoints[1].time);
    EXPECT_DOUBLE_EQ (refitted.chop.rangeEnd, refitted.pitchPoints[2].time);
}
