// Note records: defaults, copies, handles, default curves, sorting, LFO span and chop anchors.
#include <gtest/gtest.h>

#include "model/NoteData.h"

#include <cmath>
#include <limits>

namespace
{
    // Sets no handle offsets, so hasHandles() is false for a point made here until a test writes
    // one.
    PitchPoint pt (double t, double v)
    {
        return PitchPoint (t, v);
    }

    // The anchors keep their default of -1 and startValue and endValue their default of 0, so a
    // test that refits the span has to set ai0 and ai1 itself. The rendered points are taken as
    // given, with no check that they lie between t0 and t1.
    LfoSpan spanWithRendered (double t0, double t1, std::vector<PitchPoint> rendered)
    {
        LfoSpan s;
        s.t0 = t0;
        s.t1 = t1;
        s.renderedPoints = std::move (rendered);
        return s;
    }
} // namespace

TEST (NoteRecords, DefaultNote)
{
    const NoteData n;
    EXPECT_EQ (n.noteNumber, 60);
    EXPECT_EQ (n.startBeat, 0.0);
    EXPECT_EQ (n.lengthBeats, 1.0);
    EXPECT_EQ (n.velocity, 100);
    EXPECT_EQ (n.releaseVelocity, 64);
    EXPECT_EQ (n.colourA, 0xff22c55eu);
    EXPECT_EQ (n.colourB, 0xff16a34au);
    EXPECT_EQ (n.pointColour, 0xfffbbf24u);
    EXPECT_EQ (n.opacity, 1.0f);
    EXPECT_EQ (n.lineWidth, -1.0f);
    EXPECT_EQ (n.exprCCLane, -1);
    EXPECT_EQ (n.playEndBeat, -1.0);
    EXPECT_EQ (n.curveOriginBeat, -1.0);
    // The store numbers its notes from 1, so an id of 0 marks a note that has not been added yet.
    EXPECT_EQ (n.id, 0);
    EXPECT_EQ (n.stackGroup, 0);
    EXPECT_EQ (n.expressionColourMode, 0);
    EXPECT_EQ (n.expressionGradient, 0);
    // A bare note carries no curves at all. The flat defaults come from the ensure...Curve()
    // methods, which the store applies when a note is added.
    EXPECT_TRUE (n.pitchPoints.empty());
    EXPECT_TRUE (n.pressurePoints.empty());
    EXPECT_TRUE (n.slidePoints.empty());
    EXPECT_TRUE (n.panPoints.empty());
    EXPECT_TRUE (n.lfoSpans.empty());
    EXPECT_TRUE (n.expressionLfoSpans.empty());
    EXPECT_TRUE (n.gradientStops.empty());
    EXPECT_FALSE (n.hasChop);
    // The chop settings hold usable values even while hasChop is false. Code that reads them has
    // to test hasChop first, as refitLfoSpans() and remapRelativeRange() do.
    EXPECT_EQ (n.chop.slices, 4);
    EXPECT_EQ (n.chop.gap, 0.1);
    EXPECT_EQ (n.chop.mode, 0);
    EXPECT_TRUE (n.chop.curve);
    EXPECT_EQ (n.chop.rhythmLength, 4.0);
    EXPECT_EQ (n.chop.rhythmRate, 1.0);
    EXPECT_EQ (n.chop.rangeStart, 0.0);
    EXPECT_EQ (n.chop.rangeEnd, 1.0);
    // -1 means the range end follows no pitch point. remapRelativeRange() moves the range when
    // both anchors are -1.
    EXPECT_EQ (n.chop.ra0, -1);
    EXPECT_EQ (n.chop.ra1, -1);
}

TEST (NoteRecords, DefaultSpansAndPoint)
{
    const LfoSpan s;
    EXPECT_EQ (s.t0, 0.0);
    EXPECT_EQ (s.t1, 1.0);
    EXPECT_EQ (s.ai0, -1);
    EXPECT_EQ (s.ai1, -1);
    EXPECT_EQ (s.cycles, 2.0);
    EXPECT_EQ (s.depth, 2.0);
    EXPECT_TRUE (s.tiedEndpoints);
    EXPECT_FALSE (s.perpMode);

    // refitLfoSpans() measures how far an anchor point has moved against these stored values. With
    // 0 as the start, the first refit shifts the rendered points by the anchor's full value.
    EXPECT_EQ (s.startValue, 0.0);
    EXPECT_EQ (s.endValue, 0.0);

    // An expression span starts at the middle of the expression range at both ends.
    const ExpressionLfoSpan e;
    EXPECT_EQ (e.type, 0);
    EXPECT_EQ (e.t0, 0.0);
    EXPECT_EQ (e.t1, 1.0);
    EXPECT_EQ (e.startValue, 0.5);
    EXPECT_EQ (e.endValue, 0.5);
    EXPECT_EQ (e.ai0, -1);
    EXPECT_EQ (e.ai1, -1);
    EXPECT_EQ (e.cycles, 2.0);
    EXPECT_EQ (e.depth, 2.0);
    EXPECT_TRUE (e.tiedEndpoints);
    EXPECT_FALSE (e.perpMode);

    const PitchPoint p;
    EXPECT_EQ (p.time, 0.0);
    EXPECT_EQ (p.value, 0.0);
    EXPECT_FALSE (p.handlesBroken);
    EXPECT_FALSE (p.origin);
    EXPECT_FALSE (p.hasHandles());

    // ExpressionLfoSpan::type is a plain integer that selects the curve its anchors index into, so
    // these numbers must stay as they are: a span of type 1 is refitted against slidePoints.
    EXPECT_EQ (static_cast<int> (ExpressionKind::pressure), 0);
    EXPECT_EQ (static_cast<int> (ExpressionKind::slide), 1);
    EXPECT_EQ (static_cast<int> (ExpressionKind::pan), 2);
}

TEST (NoteRecords, CopyIsDeepAndMoveEmptiesSource)
{
    NoteData a;
    a.pitchPoints = { pt (0.0, 1.0), pt (1.0, 2.0) };
    a.lfoSpans.push_back (spanWithRendered (0.0, 1.0, { pt (0.5, 3.0) }));

    NoteData b = a;
    b.pitchPoints[0].value = 9.0;
    // Reaches a vector inside a vector: the points rendered for a span must be copied too, or this
    // write would show up in the source note.
    b.lfoSpans[0].renderedPoints[0].value = 9.0;
    EXPECT_EQ (a.pitchPoints[0].value, 1.0);
    EXPECT_EQ (a.lfoSpans[0].renderedPoints[0].value, 3.0);

    // If NoteData lost its move constructor, for instance through a declared copy constructor,
    // this line would still compile but copy, and the two checks for empty vectors below would
    // fail.
    NoteData c = std::move (a);
    EXPECT_EQ (c.pitchPoints.size(), 2u);
    EXPECT_TRUE (a.pitchPoints.empty()); // NOLINT(bugprone-use-after-move): moves leave empty vectors
    EXPECT_TRUE (a.lfoSpans.empty());    // NOLINT(bugprone-use-after-move)
}

TEST (NoteRecords, EndBeat)
{
    NoteData n;
    n.startBeat = 2.0;
    // 1/64 and the sum 2.015625 have exact binary forms, so the result can be compared with
    // EXPECT_EQ.
    n.lengthBeats = 1.0 / 64.0;
    n.playEndBeat = 10.0; // ignored
    EXPECT_EQ (n.endBeat(), 2.015625);
}

TEST (NoteRecords, HasHandles)
{
    PitchPoint p (0.3, 1.0);
    EXPECT_FALSE (p.hasHandles());

    // One non-zero offset out of the four is enough. The time and value of the point play no part,
    // as the check before this shows.
    p.handleOutY = 0.25;
    EXPECT_TRUE (p.hasHandles());

    PitchPoint q;
    // NaN is unequal to 0, so it counts as a handle. A test written as "magnitude greater than 0"
    // would give false here.
    q.handleInX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (q.hasHandles());

    PitchPoint negZero;
    // -0.0 compares equal to 0.0, so it is no handle. Comparing the bits instead of the values
    // would break this.
    negZero.handleInY = -0.0;
    EXPECT_FALSE (negZero.hasHandles());
}

TEST (NoteRecords, EnsureExpressionCurves)
{
    NoteData n;
    n.ensurePressureCurve();
    n.ensureSlideCurve();
    n.ensurePanCurve();

    // The default curve is two points, at times 0 and 1, with the same value: 1.0 for pressure and
    // 0.5 for slide and pan. The size is asserted because the lines after it index into the
    // vector.
    ASSERT_EQ (n.pressurePoints.size(), 2u);
    EXPECT_EQ (n.pressurePoints[0].time, 0.0);
    EXPECT_EQ (n.pressurePoints[0].value, 1.0);
    EXPECT_EQ (n.pressurePoints[1].time, 1.0);
    EXPECT_EQ (n.pressurePoints[1].value, 1.0);
    ASSERT_EQ (n.slidePoints.size(), 2u);
    EXPECT_EQ (n.slidePoints[0].value, 0.5);
    EXPECT_EQ (n.slidePoints[1].value, 0.5);
    ASSERT_EQ (n.panPoints.size(), 2u);
    EXPECT_EQ (n.panPoints[0].value, 0.5);
    EXPECT_EQ (n.panPoints[1].time, 1.0);
    EXPECT_FALSE (n.panPoints[1].hasHandles());
    EXPECT_FALSE (n.panPoints[1].origin);

    // A curve with points is left alone.
    NoteData m;
    // One point is enough to count as a curve: the method looks for an empty list and does not
    // fill a short one up to two points.
    m.pressurePoints = { pt (0.2, 0.3) };
    m.ensurePressureCurve();
    ASSERT_EQ (m.pressurePoints.size(), 1u);
    EXPECT_EQ (m.pressurePoints[0].value, 0.3);
}

TEST (NoteRecords, SortPitchPoints)
{
    NoteData n;
    n.pitchPoints = { pt (0.9, 3.0), pt (0.1, 1.0), pt (0.5, 2.0), pt (0.0, 0.0) };
    n.sortPitchPoints();

    ASSERT_EQ (n.pitchPoints.size(), 4u);
    EXPECT_EQ (n.pitchPoints[0].time, 0.0);
    EXPECT_EQ (n.pitchPoints[1].time, 0.1);
    EXPECT_EQ (n.pitchPoints[2].time, 0.5);
    EXPECT_EQ (n.pitchPoints[3].time, 0.9);
    // The value has to travel with its time: the point (0.9, 3.0) goes in first and comes out
    // last.
    EXPECT_EQ (n.pitchPoints[3].value, 3.0);
}

// ---------------------------------------------------------------------------------------- re-anchoring

TEST (NoteRecords, ReanchorNearPointWithinRadius)
{
    // Both ends start unanchored, so the anchors come from distance alone: the start is 0.019 from
    // the point at 0.5, inside the radius of 0.02, and takes index 1.
    NoteData n;
    n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) };

    LfoSpan s;
    s.t0 = 0.519; // 0.019 from point 1
    s.t1 = 1.0;   // exactly on point 2
    s.ai0 = -1;
    s.ai1 = -1;
    n.lfoSpans.push_back (s);

    n.reanchorLfoSpans();
    EXPECT_EQ (n.lfoSpans[0].ai0, 1);
    EXPECT_EQ (n.lfoSpans[0].ai1, 2);
}

TEST (NoteRecords, ReanchorAtRadiusKeepsValidOldAnchorAndDropsStaleOne)
{
    NoteData n;
    n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 1.0) };

    LfoSpan s;
    s.t0 = 0.25;  // 0.25 from both points: not anchored by distance
    s.t1 = 0.75;
    s.ai0 = 1;    // still valid: kept
    s.ai1 = 4;    // beyond the last point now: -1
    n.lfoSpans.push_back (s);

    LfoSpan atRadius;
    atRadius.t0 = 0.52; // 0.02 (and a hair more in binary) from point 1: not close enough
    atRadius.t1 = 0.52;
    // An old anchor is checked against the number of points, not against distance. Index 0 is kept
    // although its point lies at 0.0, far from 0.52, while index 7 is out of range and becomes -1.
    atRadius.ai0 = 0;
    atRadius.ai1 = 7;
    n.lfoSpans.push_back (atRadius);

    n.reanchorLfoSpans();
    EXPECT_EQ (n.lfoSpans[0].ai0, 1);
    EXPECT_EQ (n.lfoSpans[0].ai1, -1);
    EXPECT_EQ (n.lfoSpans[1].ai0, 0);
    EXPECT_EQ (n.lfoSpans[1].ai1, -1);
}

TEST (NoteRecords, ReanchorPrefersNearestThenLowerIndex)
{
    NoteData n;
    // The points are 1/64 (0.015625) apart, less than the radius of 0.02, so several can compete
    // for one span end. Fractions of powers of two keep the distances exact, which makes the tie
    // below a real one.
    n.pitchPoints = { pt (0.5, 0.0), pt (33.0 / 64.0, 0.0), pt (34.0 / 64.0, 0.0) };

    LfoSpan s;
    s.t0 = 0.5 + 1.0 / 256.0; // nearest is point 0
    s.t1 = 67.0 / 128.0;      // exactly 1/128 from points 1 and 2: the lower index wins
    n.lfoSpans.push_back (s);

    n.reanchorLfoSpans();
    EXPECT_EQ (n.lfoSpans[0].ai0, 0);
    EXPECT_EQ (n.lfoSpans[0].ai1, 1);
}

TEST (NoteRecords, ReanchorChopRangeAndLeavesExpressionSpans)
{
    NoteData n;
    n.pitchPoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.8, 0.0) };
    n.hasChop = true;
    // Chop ends use a far smaller radius than LFO spans, 1e-6 instead of 0.02. At 5e-7 from point
    // 1 the start still counts as being on it.
    n.chop.rangeStart = 0.25 + 5e-7;
    n.chop.rangeEnd = 0.9;
    n.chop.ra0 = 0;  // re-anchored to point 1 (within 1e-6)
    n.chop.ra1 = 2;  // no point within 1e-6, but 2 < 3: kept

    ExpressionLfoSpan e;
    // These indices refer to an expression curve, not to pitchPoints. They must come through
    // untouched, even though this note has no expression points for them to refer to.
    e.ai0 = 5;
    e.ai1 = 6;
    n.expressionLfoSpans.push_back (e);

    n.reanchorLfoSpans();
    EXPECT_EQ (n.chop.ra0, 1);
    EXPECT_EQ (n.chop.ra1, 2);
    EXPECT_EQ (n.expressionLfoSpans[0].ai0, 5);
    EXPECT_EQ (n.expressionLfoSpans[0].ai1, 6);

    n.chop.ra1 = 3; // beyond the points now: -1
    // Chop ends differ from LFO spans here. rangeStart is still within 1e-6 of point 1, yet an end
    // at -1 is not picked up by distance, whereas a span end at -1 is.
    n.chop.ra0 = -1; // unanchored stays unanchored
    n.reanchorLfoSpans();
    EXPECT_EQ (n.chop.ra1, -1);
    EXPECT_EQ (n.chop.ra0, -1);
}

// ---------------------------------------------------------------------------------------- refitting

TEST (NoteRecords, RefitWithOnlyStartAnchorMovesStartAndRescalesTimes)
{
    NoteData n;
    // The value 7 differs clearly from startValue, so it would show in the rendered points if
    // values followed with a single valid anchor.
    n.pitchPoints = { pt (0.0, 7.0), pt (1.0, 0.0) };
    n.lfoSpans.push_back (spanWithRendered (0.2, 0.6, { pt (0.2, 1.0), pt (0.4, 2.0), pt (0.6, 3.0) }));
    n.lfoSpans[0].ai0 = 0;
    n.lfoSpans[0].ai1 = -1;
    n.lfoSpans[0].startValue = 0.0;

    n.refitLfoSpans();
    const auto& s = n.lfoSpans[0];
    EXPECT_DOUBLE_EQ (s.t0, 0.0);
    EXPECT_DOUBLE_EQ (s.t1, 0.6);
    ASSERT_EQ (s.renderedPoints.size(), 3u);
    EXPECT_DOUBLE_EQ (s.renderedPoints[0].time, 0.0);
    // The times are stretched linearly from the old span to the new one: (0.4 - 0.2) * 0.6 / 0.4 =
    // 0.3.
    EXPECT_DOUBLE_EQ (s.renderedPoints[1].time, 0.3);
    EXPECT_DOUBLE_EQ (s.renderedPoints[2].time, 0.6);
    // No values followed: only one anchor is valid.
    EXPECT_EQ (s.renderedPoints[0].value, 1.0);
    EXPECT_EQ (s.renderedPoints[1].value, 2.0);
    EXPECT_EQ (s.renderedPoints[2].value, 3.0);
    EXPECT_EQ (s.startValue, 0.0);
}

TEST (NoteRecords, RefitFollowsRaisedAnchorValues)
{
    NoteData n;
    n.pitchPoints = { pt (0.2, 1.0), pt (0.6, 1.0) }; // were at 0, raised by 1 semitone
    n.lfoSpans.push_back (spanWithRendered (0.2, 0.6, { pt (0.2, 0.0), pt (0.4, 0.5), pt (0.6, 0.0) }));
    n.lfoSpans[0].ai0 = 0;
    n.lfoSpans[0].ai1 = 1;

    // The shift at an end is the anchor's value minus the stored startValue or endValue, here 1 -
    // 0 at both, so the middle goes from 0.5 to 1.5. The stored values then become 1, so that a
    // later refit does not add the same shift again.
    n.refitLfoSpans();
    const auto& s = n.lfoSpans[0];
    EXPECT_DOUBLE_EQ (s.renderedPoints[0].value, 1.0);
    EXPECT_DOUBLE_EQ (s.renderedPoints[1].value, 1.5);
    EXPECT_DOUBLE_EQ (s.renderedPoints[2].value, 1.0);
    EXPECT_DOUBLE_EQ (s.startValue, 1.0);
    EXPECT_DOUBLE_EQ (s.endValue, 1.0);
    EXPECT_DOUBLE_EQ (s.t0, 0.2);
    EXPECT_DOUBLE_EQ (s.t1, 0.6);
}

TEST (NoteRecords, RefitRampsDifferentEndOffsets)
{
    NoteData n;
    n.pitchPoints = { pt (0.0, 2.0), pt (1.0, 4.0) };
    n.lfoSpans.push_back (spanWithRendered (0.0, 1.0, { pt (0.0, 0.0), pt (0.5, 0.0), pt (1.0, 0.0) }));
    n.lfoSpans[0].ai0 = 0;
    n.lfoSpans[0].ai1 = 1;

    n.refitLfoSpans();
    const auto& s = n.lfoSpans[0];
    EXPECT_DOUBLE_EQ (s.renderedPoints[0].value, 2.0);
    // The shifts are 2 at the start and 4 at the end and are blended by position in the span,
    // which gives 3 halfway.
    EXPECT_DOUBLE_EQ (s.renderedPoints[1].value, 3.0);
    EXPECT_DOUBLE_EQ (s.renderedPoints[2].value, 4.0);
    EXPECT_DOUBLE_EQ (s.startValue, 2.0);
    EXPECT_DOUBLE_EQ (s.endValue, 4.0);
}

TEST (NoteRecords, RefitZeroWidthSpanTakesNewEndsWithoutRescaling)
{
    NoteData n;
    n.pitchPoints = { pt (0.2, 0.0), pt (0.6, 0.0) };
    // The old width is 0, and rescaling would divide by it. The span ends still jump to their
    // anchors while the rendered times stay where they were.
    n.lfoSpans.push_back (spanWithRendered (0.3, 0.3, { pt (0.3, 0.0), pt (0.35, 0.0) }));
    n.lfoSpans[0].ai0 = 0;
    n.lfoSpans[0].ai1 = 1;

    n.refitLfoSpans();
    const auto& s = n.lfoSpans[0];
    EXPECT_EQ (s.t0, 0.2);
    EXPECT_EQ (s.t1, 0.6);
    EXPECT_EQ (s.renderedPoints[0].time, 0.3);
    EXPECT_EQ (s.renderedPoints[1].time, 0.35);
}

TEST (NoteRecords, RefitExpressionSpansMoveButNeverFollowValues)
{
    NoteData n;
    n.slidePoints = { pt (0.1, 0.9), pt (0.5, 0.9), pt (0.9, 0.9) };
    // Type 1 makes the anchors index slidePoints, so the end moves from 0.7 to the point at 0.9
    // and the rendered times stretch with it. The rendered values keep their 0.2 and 0.4.
    ExpressionLfoSpan e;
    e.type = 1;
    e.t0 = 0.5;
    e.t1 = 0.7;
    e.ai0 = 1;
    e.ai1 = 2;
    e.renderedPoints = { pt (0.5, 0.2), pt (0.7, 0.4) };
    n.expressionLfoSpans.push_back (e);

    ExpressionLfoSpan wrongCurve = e; // a pressure span: the pressure curve is empty, nothing valid
    wrongCurve.type = 0;
    n.expressionLfoSpans.push_back (wrongCurve);

    n.refitLfoSpans();
    const auto& s = n.expressionLfoSpans[0];
    EXPECT_DOUBLE_EQ (s.t0, 0.5);
    EXPECT_DOUBLE_EQ (s.t1, 0.9);
    EXPECT_DOUBLE_EQ (s.renderedPoints[0].time, 0.5);
    EXPECT_DOUBLE_EQ (s.renderedPoints[1].time, 0.9);
    EXPECT_EQ (s.renderedPoints[0].value, 0.2);
    EXPECT_EQ (s.renderedPoints[1].value, 0.4);
    EXPECT_EQ (s.startValue, 0.5) << "still the default, not the curve's 0.9";

    EXPECT_EQ (n.expressionLfoSpans[1].t0, 0.5);
    EXPECT_EQ (n.expressionLfoSpans[1].t1, 0.7);
}

TEST (NoteRecords, RefitChopRangeFollowsAnchors)
{
    NoteData n;
    n.pitchPoints = { pt (0.0, 0.0), pt (0.3, 0.0), pt (0.8, 1.0) };
    n.hasChop = true;
    n.chop.rangeStart = 0.1;
    n.chop.rangeEnd = 1.0;
    n.chop.ra0 = -1;
    // With only the end anchored, rangeEnd takes the time of point 2 and rangeStart keeps its own
    // value.
    n.chop.ra1 = 2;

    n.refitLfoSpans();
    EXPECT_EQ (n.chop.rangeEnd, 0.8);
    EXPECT_EQ (n.chop.rangeStart, 0.1);

    NoteData off = n;
    // The copy still has ra1 = 2, so the flag alone is what stops the refit from moving the range.
    off.hasChop = false;
    off.chop.rangeEnd = 1.0;
    off.refitLfoSpans();
    EXPECT_EQ (off.chop.rangeEnd, 1.0);
}

// ---------------------------------------------------------------------------------------- remapRelativeRange

TEST (NoteRecords, RemapRelativeRangeOnUnanchoredChop)
{
    NoteData n;
    n.hasChop = true;
    n.chop.rangeStart = 0.25;
    n.chop.rangeEnd = 0.75;

    // Each end becomes (value - offset) * scale, limited to 0..1: (0.25 - 0.25) * 2 = 0 and (0.75
    // - 0.25) * 2 = 1.
    n.remapRelativeRange (0.25, 2.0);
    EXPECT_DOUBLE_EQ (n.chop.rangeStart, 0.0);
    EXPECT_DOUBLE_EQ (n.chop.rangeEnd, 1.0);

    n.chop.rangeStart = 0.4;
    n.chop.rangeEnd = 0.9;
    n.remapRelativeRange (0.5, 2.0); // (0.4 - 0.5) * 2 clamps to 0; (0.9 - 0.5) * 2 = 0.8
    EXPECT_DOUBLE_EQ (n.chop.rangeStart, 0.0);
    EXPECT_DOUBLE_EQ (n.chop.rangeEnd, 0.8);

    n.chop.rangeStart = 0.5;
    n.chop.rangeEnd = 0.6;
    // Each end is clamped separately, so a range that falls wholly outside collapses to zero width
    // at the border.
    n.remapRelativeRange (-1.0, 1.0); // 1.5 and 1.6 clamp to 1
    EXPECT_DOUBLE_EQ (n.chop.rangeStart, 1.0);
    EXPECT_DOUBLE_EQ (n.chop.rangeEnd, 1.0);
}

TEST (NoteRecords, RemapRelativeRangeLeavesAnchoredOrUnchoppedNotes)
{
    NoteData noChop;
    noChop.chop.rangeStart = 0.25;
    noChop.remapRelativeRange (0.25, 2.0);
    EXPECT_EQ (noChop.chop.rangeStart, 0.25);

    NoteData anchored;
    anchored.hasChop = true;
    anchored.chop.rangeStart = 0.25;
    anchored.chop.rangeEnd = 0.75;
    // One anchored end holds back the whole range, the unanchored end included. The note has no
    // pitch points, so the index blocks the remap without being checked against them.
    anchored.chop.ra0 = 0;
    anchored.remapRelativeRange (0.25, 2.0);
    EXPECT_EQ (anchored.chop.rangeStart, 0.25);
    EXPECT_EQ (anchored.chop.rangeEnd, 0.75);

    anchored.chop.ra0 = -1;
    anchored.chop.ra1 = 3;
    anchored.remapRelativeRange (0.25, 2.0);
    EXPECT_EQ (anchored.chop.rangeStart, 0.25);
}
