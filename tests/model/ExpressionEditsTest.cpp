// Expression-curve point edits and LFO span edits: clamps, neighbour bounds, anchors of the spans of
// the edited curve only, spans that never overlap, and baking a span into the pitch curve.
#include "ModelTestSupport.h"

using namespace modeltest;

TEST (ExpressionEdits, InsertClampsTheValueButNotTheTime)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);   // default pressure (0, 1), (1, 1)

    seq.insertPressurePoint (id, 0.5, 1.7);
    seq.insertPressurePoint (id, 1.3, -0.2);
    const auto n = noteById (seq, id);
    // The point at 1.3 stays beyond the note's end and sorts last, so the two clamped values are
    // at indexes 1 and 3: 1.7 becomes 1 and -0.2 becomes 0.
    EXPECT_EQ (times (n.pressurePoints), (std::vector<double> { 0.0, 0.5, 1.0, 1.3 }));
    EXPECT_EQ (n.pressurePoints[1].value, 1.0);
    EXPECT_EQ (n.pressurePoints[3].value, 0.0);
    EXPECT_TRUE (n.pressureEdited);
    EXPECT_FALSE (n.slideEdited);
}

TEST (ExpressionEdits, MoveKeepsThePointBetweenItsNeighbours)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    seq.setSlidePoints (id, { pt (0.5, 0.5) });
    // A lone point has no neighbours, so the note's end limits the move and 2.0 becomes 1.0.
    seq.moveSlidePoint (id, 0, 2.0, 0.7);
    EXPECT_EQ (noteById (seq, id).slidePoints[0].time, 1.0);

    seq.setPanPoints (id, { pt (0.2, 0.5), pt (0.25, 0.5), pt (0.3, 0.5) });
    seq.movePanPoint (id, 1, 0.1, 3.0);
    const auto n = noteById (seq, id);
    // The requested time 0.1 lies before the left neighbour at 0.2. The point stops 0.001 after
    // it, so the order of points and their indexes do not change.
    EXPECT_DOUBLE_EQ (n.panPoints[1].time, 0.201);
    EXPECT_EQ (n.panPoints[1].value, 1.0);
    EXPECT_TRUE (n.panEdited);
}

TEST (ExpressionEdits, ReplacedCurvesAreSortedAndUnclamped)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    // Replacing a whole curve sorts by time but keeps values outside 0..1, unlike inserting or
    // moving a single point.
    seq.setPressurePoints (id, { pt (0.8, 1.5), pt (0.1, -0.5) });
    EXPECT_EQ (values (noteById (seq, id).pressurePoints), (std::vector<double> { -0.5, 1.5 }));
}

TEST (ExpressionEdits, RemovingAPointFixesOnlyTheSpansOfItsCurve)
{
    NoteSequence seq;
    NoteData note;
    // The last two numbers of a span below are indexes into its curve's points, so removing a
    // point shifts what they refer to.
    note.slidePoints = { pt (0.0, 0.5), pt (0.2, 0.5), pt (0.4, 0.5), pt (0.6, 0.5), pt (0.8, 0.5), pt (1.0, 0.5) };
    note.expressionLfoSpans = {
        exprSpan (1, 0.4, 0.6, 2, 3),   // anchored at the removed point: deleted
        exprSpan (1, 0.6, 1.0, 3, 5),   // above it: lowered to 2 and 4
        exprSpan (0, 0.0, 1.0, 2, 5),   // a pressure span: untouched
    };
    const auto id = seq.addNote (note);

    seq.removeSlidePoint (id, 2);
    const auto n = noteById (seq, id);
    ASSERT_EQ (n.expressionLfoSpans.size(), 2u);
    EXPECT_EQ (n.expressionLfoSpans[0].type, 1);
    EXPECT_EQ (n.expressionLfoSpans[0].ai0, 2);
    EXPECT_EQ (n.expressionLfoSpans[0].ai1, 4);
    EXPECT_EQ (n.expressionLfoSpans[1].type, 0);
    // Same anchor numbers as in the slide curve, but they count pressure points, so a slide
    // removal must not lower them.
    EXPECT_EQ (n.expressionLfoSpans[1].ai0, 2);
    EXPECT_EQ (n.expressionLfoSpans[1].ai1, 5);
    EXPECT_EQ (n.slidePoints.size(), 5u);
    EXPECT_TRUE (n.slideEdited);
}

TEST (ExpressionEdits, AnAddedSpanReplacesOnlyTheSpansItOverlaps)
{
    NoteSequence seq;
    NoteData note;
    note.lfoSpans = { span (0.0, 0.2), span (0.4, 0.6), span (0.5, 0.9) };
    const auto id = seq.addNote (note);

    // The new span meets its neighbours at 0.2 and 0.5, and touching ends do not count as overlap.
    // Just the span from 0.4 to 0.6 goes. The stored spans overlap one another at first, which
    // addNote leaves as it is.
    seq.addNoteLfoSpan (id, span (0.2, 0.5, 3, 4));
    const auto n = noteById (seq, id);
    ASSERT_EQ (n.lfoSpans.size(), 3u);
    EXPECT_EQ (n.lfoSpans[0].t0, 0.0);
    EXPECT_EQ (n.lfoSpans[1].t0, 0.5);
    EXPECT_EQ (n.lfoSpans[2].t0, 0.2) << "the new span goes last with its anchors";
    EXPECT_EQ (n.lfoSpans[2].ai1, 4);
}

TEST (ExpressionEdits, AnExpressionSpanReplacesOnlySpansOfItsOwnCurve)
{
    NoteSequence seq;
    NoteData note;
    note.expressionLfoSpans = { exprSpan (1, 0.0, 1.0), exprSpan (2, 0.0, 1.0), exprSpan (0, 0.4, 0.6) };
    const auto id = seq.addNote (note);

    // The slide and pan spans cover the same time and survive, because overlap is judged within
    // one type. The pressure span from 0.4 to 0.6 is replaced, and the new one goes to the end.
    seq.addExpressionLfoSpan (id, exprSpan (0, 0.3, 0.5));
    const auto n = noteById (seq, id);
    ASSERT_EQ (n.expressionLfoSpans.size(), 3u);
    EXPECT_EQ (n.expressionLfoSpans[0].type, 1);
    EXPECT_EQ (n.expressionLfoSpans[1].type, 2);
    EXPECT_EQ (n.expressionLfoSpans[2].t0, 0.3);

    // The index counts through the shared list of all types, so 0 removes the slide span and the
    // pan span moves up.
    seq.removeExpressionLfoSpan (id, 0);
    EXPECT_EQ (noteById (seq, id).expressionLfoSpans[0].type, 2);
}

TEST (ExpressionEdits, BakingASpanWritesItsRenderedCurveIntoThePitchCurve)
{
    NoteSequence seq;
    NoteData note;
    note.pitchPoints = { pt (0.0, 0.0), pt (0.3, 1.0), pt (0.45, 2.0), pt (1.0, 0.0) };
    const std::vector<PitchPoint> rendered { pt (0.3, 1.0), pt (0.4, 3.0), pt (0.5, -1.0), pt (0.6, 1.0) };
    note.lfoSpans = { span (0.3, 0.6, 1, 3, rendered), span (0.7, 0.9) };
    const auto id = seq.addNote (note);

    // Pitch points at 0.3 and 0.45 fall within the span and give way to the rendered ones, so 0.3
    // occurs once in the result. The points at 0.0 and 1.0 lie outside and stay.
    seq.bakeNoteLfoSpan (id, 0);
    auto n = noteById (seq, id);
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.0, 0.3, 0.4, 0.5, 0.6, 1.0 }));
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 0.0, 1.0, 3.0, -1.0, 1.0, 0.0 }));
    ASSERT_EQ (n.lfoSpans.size(), 1u);
    EXPECT_EQ (n.lfoSpans[0].t0, 0.7);

    // Baking removed the first span, so index 0 now means the one from 0.7 to 0.9.
    seq.bakeNoteLfoSpan (id, 0);   // no rendered points: only deleted
    n = noteById (seq, id);
    EXPECT_TRUE (n.lfoSpans.empty());
    EXPECT_EQ (n.pitchPoints.size(), 6u);
}

TEST (ExpressionEdits, SpanSettersChangeOnlyTheirField)
{
    NoteSequence seq;
    NoteData note;
    note.lfoSpans = { span (0.0, 0.5), span (0.5, 1.0) };
    const auto id = seq.addNote (note);

    seq.setNoteLfoCycles (id, 1, 7.0);
    // The negative depth is stored as given, without a clamp.
    seq.setNoteLfoDepth (id, 1, -3.0);
    seq.setNoteLfoShapePoints (id, 1, { pt (0.0, 1.0) });
    seq.setNoteLfoDepthPoints (id, 1, { pt (0.0, 2.0) });
    seq.setNoteLfoSpeedPoints (id, 1, { pt (0.0, 3.0) });
    seq.setNoteLfoRenderedPoints (id, 1, { pt (0.6, 4.0) });

    const auto n = noteById (seq, id);
    EXPECT_EQ (n.lfoSpans[1].cycles, 7.0);
    EXPECT_EQ (n.lfoSpans[1].depth, -3.0);
    EXPECT_EQ (values (n.lfoSpans[1].shape), (std::vector<double> { 1.0 }));
    EXPECT_EQ (values (n.lfoSpans[1].depthEnv), (std::vector<double> { 2.0 }));
    EXPECT_EQ (values (n.lfoSpans[1].speedEnv), (std::vector<double> { 3.0 }));
    EXPECT_EQ (values (n.lfoSpans[1].renderedPoints), (std::vector<double> { 4.0 }));
    EXPECT_TRUE (sameSpan (n.lfoSpans[0], span (0.0, 0.5)));

    // Indexes are positions, not lasting ids: the edited span moves from 1 to 0 and keeps its
    // values.
    seq.removeNoteLfoSpan (id, 0);
    EXPECT_EQ (noteById (seq, id).lfoSpans[0].cycles, 7.0);
}
