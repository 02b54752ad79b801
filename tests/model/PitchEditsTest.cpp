// Pitch-curve point edits: anchors of LFO spans and the chop range keep naming their points, the
// automatic end point stays last, and removing an end point trims the note without moving anything.
#include "ModelTestSupport.h"

using namespace modeltest;

namespace
{
    // Holds one store with a single note in it and remembers that note's id, so a test names the
    // note by id in each edit and compares a fresh copy afterwards.
    struct PitchFixture
    {
        NoteSequence seq;
        int id = 0;

        // The default length of 1 beat makes a point's time, which is a fraction of the note,
        // equal to its beat; tests about trimming pass their own start and length to tell the two
        // apart.
        explicit PitchFixture (std::vector<PitchPoint> points, std::vector<LfoSpan> spans = {},
                               double start = 0.0, double length = 1.0)
        {
            NoteData n;
            n.startBeat = start;
            n.lengthBeats = length;
            n.pitchPoints = std::move (points);
            n.lfoSpans = std::move (spans);
            id = seq.addNote (n);
        }

        // Returns a copy by value: changing it does not touch the store until it is written back
        // with replaceNote, and a copy taken before an edit goes stale.
        NoteData note() const { return noteById (seq, id); }
    };

    PitchPoint originPoint (double t, double v)
    {
        auto p = pt (t, v);
        p.origin = true;
        return p;
    }
} // namespace

TEST (PitchEdits, InsertAtAnExistingTimeGoesBeforeItAndAnchorsKeepTheirPoints)
{
    // Two points end up at time 0.5, so only the values tell the old one (1.0) from the new one
    // (7.0). The new point takes index 1, and an anchor moves up by one only if its index was 1 or
    // higher: the span goes from 0..1 to 0..2 and the chop range from 1..2 to 2..3.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) }, { span (0.0, 0.5, 0, 1) });
    auto note = f.note();
    note.hasChop = true;
    note.chop.ra0 = 1;
    note.chop.ra1 = 2;
    f.seq.replaceNote (f.id, note);

    EXPECT_EQ (f.seq.insertPitchPoint (f.id, 0.5, 7.0), 1);
    const auto n = f.note();
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 0.0, 7.0, 1.0, 0.0 }));
    EXPECT_EQ (n.lfoSpans[0].ai0, 0) << "before the new point: unchanged";
    EXPECT_EQ (n.lfoSpans[0].ai1, 2) << "the old point at 0.5 is now index 2";
    EXPECT_EQ (n.chop.ra0, 2);
    EXPECT_EQ (n.chop.ra1, 3);
}

TEST (PitchEdits, CurveEndsAreAddedOnlyWhereMissing)
{
    // A curve before the call and the times and values expected after it; publishes says whether
    // the call may advance the notes version.
    struct Case
    {
        std::vector<PitchPoint> before;
        std::vector<double> times, values;
        bool publishes;
    };

    // A missing start gets value 0.0, while a missing end repeats the last value: the lone point
    // (0.3, 1.0) becomes 0.0, 1.0, 1.0. In the last row the origin point sits only 0.00005 after
    // the real point at 0.5, so it goes and the new end at 1.0 takes the value 2.0.
    const Case cases[] = {
        { {}, { 0.0, 1.0 }, { 0.0, 0.0 }, true },
        { { pt (0.0, 0.0), pt (1.0, 2.0) }, { 0.0, 1.0 }, { 0.0, 2.0 }, false },
        { { pt (0.3, 1.0) }, { 0.0, 0.3, 1.0 }, { 0.0, 1.0, 1.0 }, true },
        // A redundant origin point right after the last real one is dropped and a new one appended.
        { { pt (0.0, 0.0), pt (0.5, 2.0), originPoint (0.50005, 2.0) }, { 0.0, 0.5, 1.0 }, { 0.0, 2.0, 2.0 }, true },
    };

    for (const auto& c : cases)
    {
        PitchFixture f (c.before);
        // Read after the fixture has added its note, so the difference counts only the call under
        // test.
        const auto version = f.seq.getNotesVersion();

        f.seq.ensurePitchCurveEnds (f.id);
        const auto n = f.note();
        EXPECT_EQ (times (n.pitchPoints), c.times);
        EXPECT_EQ (values (n.pitchPoints), c.values);
        EXPECT_EQ (f.seq.getNotesVersion(), version + (c.publishes ? 1 : 0));

        // A curve that already had both ends is left as it was, so its last point need not be an
        // origin point; only an end that the call appended has to carry the flag.
        if (c.publishes)
        {
            EXPECT_TRUE (n.pitchPoints.back().origin);
        }
    }
}

TEST (PitchEdits, DraggingPastANeighbourReordersAndTheSpanFollows)
{
    // The span runs from point 0 to point 1; point 1 is dragged past point 2.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.3, 1.0), pt (0.5, 2.0), pt (0.9, 3.0) },
                    { span (0.0, 0.3, 0, 1, { pt (0.0, 0.0), pt (0.3, 1.0) }) });

    // The return value is the point's index after sorting. At 0.6 it has passed the point at 0.5
    // but not the one at 0.9, so it moves from 1 to 2; a caller still dragging has to go on with
    // the returned index.
    EXPECT_EQ (f.seq.movePitchPoint (f.id, 1, 0.6, 1.5), 2);
    const auto n = f.note();
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.0, 0.5, 0.6, 0.9 }));
    EXPECT_EQ (n.lfoSpans[0].ai1, 2);
    EXPECT_DOUBLE_EQ (n.lfoSpans[0].t1, 0.6);
    EXPECT_DOUBLE_EQ (n.lfoSpans[0].endValue, 1.5) << "the span follows its anchor's value";

    // A time past the end of the note is held at 1.0, so the last point keeps index 3.
    EXPECT_EQ (f.seq.movePitchPoint (f.id, 3, 1.5, 3.0), 3);
    EXPECT_EQ (f.note().pitchPoints[3].time, 1.0);
}

TEST (PitchEdits, MoveBetweenNeighboursStaysInsideThem)
{
    // The point sits between neighbours at 0.4 and 0.5 and must keep 0.001 away from each: a
    // request for 0.9 stops at 0.499, one for 0.1 stops at 0.401, and 0.45 is taken as it is. The
    // value has no such bound, so 5.0 arrives unchanged, and the index stays 2.
    struct Case { double requested, expected; };
    for (const auto& c : { Case { 0.9, 0.499 }, Case { 0.1, 0.401 }, Case { 0.45, 0.45 } })
    {
        PitchFixture f ({ pt (0.0, 0.0), pt (0.4, 1.0), pt (0.45, 2.0), pt (0.5, 1.0), pt (1.0, 0.0) });
        f.seq.movePitchPointBetweenNeighbours (f.id, 2, c.requested, 5.0);
        EXPECT_DOUBLE_EQ (f.note().pitchPoints[2].time, c.expected) << c.requested;
        EXPECT_EQ (f.note().pitchPoints[2].value, 5.0);
    }
}

TEST (PitchEdits, MovingSeveralPointsIsBoundedByThePointsThatStay)
{
    // Each move lists value, time and index, in that order. The move for index 17 names no point
    // and is skipped without disturbing the others. Both moved points land on 0.599, so they are
    // told apart by value: 1.5 must stay ahead of 2.5, or the span's start anchor 1 would name the
    // wrong point.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.2, 1.0), pt (0.3, 2.0), pt (0.6, 3.0), pt (1.0, 0.0) },
                    { span (0.2, 0.6, 1, 3) });

    // Points 1 and 2 move together far right: both stop 0.001 before point 3, in their old order.
    f.seq.movePitchPoints (f.id, { { 1.5, 0.9, 1 }, { 2.5, 0.95, 2 }, { 9.0, 0.5, 17 } });
    const auto n = f.note();
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.0, 0.599, 0.599, 0.6, 1.0 }));
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 0.0, 1.5, 2.5, 3.0, 0.0 }));
    EXPECT_EQ (n.lfoSpans[0].ai0, 1);
    EXPECT_EQ (n.lfoSpans[0].ai1, 3);
}

TEST (PitchEdits, RemovingTheFirstPointTrimsTheStartWithoutMovingAnything)
{
    // The note covers beats 4 to 8, so the point at 0.25 lies on beat 5. It becomes the new start:
    // the length drops to 3, the end stays on beat 8, and the remaining times are rescaled, 0.25
    // to 0.0 and 1.0 to 1.0.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.25, 1.0), pt (1.0, 0.0) }, {}, 4.0, 4.0);
    f.seq.removePitchPoint (f.id, 0);

    const auto n = f.note();
    EXPECT_EQ (n.startBeat, 5.0);
    EXPECT_EQ (n.lengthBeats, 3.0);
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 1.0, 0.0 }));
}

TEST (PitchEdits, RemovingTheLastPointTrimsTheEnd)
{
    // The new last point lies at 0.5 of 2 beats, so the note now ends at beat 1 and that point's
    // time is stretched from 0.5 to 1.0; it still sounds at the same beat.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 1.0) }, {}, 0.0, 2.0);
    f.seq.removePitchPoint (f.id, 2);

    const auto n = f.note();
    EXPECT_EQ (n.lengthBeats, 1.0);
    EXPECT_EQ (times (n.pitchPoints), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 0.0, 1.0 }));
}

TEST (PitchEdits, RemovingAnAnchorDeletesItsSpanAndRemovingBelowLowersAnchors)
{
    // Point 2 is the end anchor of the first span, so that span goes with it. The second span
    // keeps its points, whose indices drop from 3 and 4 to 2 and 3, while its times stay the same
    // because nothing was trimmed.
    PitchFixture f ({ pt (0.0, 0.0), pt (0.2, 1.0), pt (0.4, 2.0), pt (0.6, 3.0), pt (0.8, 2.0), pt (1.0, 0.0) },
                    { span (0.2, 0.4, 1, 2), span (0.6, 0.8, 3, 4) });

    f.seq.removePitchPoint (f.id, 2);
    auto n = f.note();
    ASSERT_EQ (n.lfoSpans.size(), 1u);
    EXPECT_EQ (n.lfoSpans[0].ai0, 2);
    EXPECT_EQ (n.lfoSpans[0].ai1, 3);
    EXPECT_DOUBLE_EQ (n.lfoSpans[0].t0, 0.6) << "still on the same point";
    EXPECT_EQ (n.lengthBeats, 1.0) << "a removal in the middle never trims";
}

TEST (PitchEdits, RemovalKeepsTheChopRangeOnItsPointsOrSwitchesItOff)
{
    // Which point is removed from a curve whose chop range runs from point 2 to point 3, and what
    // should be left of the range. The anchors are compared only while the chop is still on, so
    // ra0 and ra1 in the collapsing row are not checked.
    struct Case { int removed; int ra0, ra1; bool hasChop; };
    const Case cases[] = {
        { 1, 1, 2, true },    // below the range: both anchors move down
        { 3, 2, 2, false },   // the end anchor falls back onto the start: the range collapses
        { 4, 2, 3, true },    // above the range: unchanged
    };

    for (const auto& c : cases)
    {
        PitchFixture f ({ pt (0.0, 0.0), pt (0.2, 1.0), pt (0.4, 2.0), pt (0.6, 3.0), pt (0.8, 2.0), pt (1.0, 0.0) });
        // The chop is set on a copy and written back, since the fixture's constructor takes only
        // points and spans.
        auto note = f.note();
        note.hasChop = true;
        note.chop.ra0 = 2;
        note.chop.ra1 = 3;
        f.seq.replaceNote (f.id, note);

        f.seq.removePitchPoint (f.id, c.removed);
        const auto n = f.note();
        EXPECT_EQ (n.hasChop, c.hasChop) << c.removed;
        if (c.hasChop)
        {
            EXPECT_EQ (n.chop.ra0, c.ra0) << c.removed;
            EXPECT_EQ (n.chop.ra1, c.ra1) << c.removed;
        }
    }
}

TEST (PitchEdits, OriginEndPointFollowsTheLastRealPoint)
{
    PitchFixture f ({ pt (0.0, 0.0), pt (0.5, 2.0), originPoint (1.0, 2.0) });
    // The time stays at 0.5, so only the value changes, from 2.0 to 4.0. The origin end point
    // copies the new value but stays at 1.0; without that the tail of the curve would slope back
    // to the old value.
    f.seq.movePitchPointBetweenNeighbours (f.id, 1, 0.5, 4.0);
    EXPECT_EQ (f.note().pitchPoints[2].value, 4.0);
    EXPECT_EQ (f.note().pitchPoints[2].time, 1.0);

    f.seq.setPitchPointValue (f.id, 2, 1.0);
    EXPECT_FALSE (f.note().pitchPoints[2].origin) << "a value set by hand makes it an ordinary point";
}

TEST (PitchEdits, RebaseToNearestSemitoneMovesTheNoteAndLowersTheCurve)
{
    // The first point's value is rounded to whole semitones, with -2.5 going to -3, and the note
    // number stops at 127. The curve is lowered by the distance the note really moved, not by the
    // rounded value: 126 with 3.0 moves by 1 to 127 and keeps 2.0, so the sum stays 129.
    struct Case { int note; double first; int expectedNote; };
    for (const auto& c : { Case { 60, 2.6, 63 }, Case { 126, 3.0, 127 }, Case { 60, 0.4, 60 }, Case { 60, -2.5, 57 } })
    {
        // The span's anchors are -1, so it hangs on no point and its rendered points have to be
        // shifted in their own right.
        PitchFixture f ({ pt (0.0, c.first), pt (1.0, 1.0) }, { span (0.2, 0.4, -1, -1, { pt (0.3, 2.0) }) });
        auto n = f.note();
        n.noteNumber = c.note;
        f.seq.replaceNote (f.id, n);

        f.seq.rebaseNoteToNearestSemitone (f.id);
        n = f.note();
        const double diff = c.expectedNote - c.note;
        EXPECT_EQ (n.noteNumber, c.expectedNote);
        EXPECT_DOUBLE_EQ (n.pitchPoints[0].value, c.first - diff);
        EXPECT_DOUBLE_EQ (n.pitchPoints[1].value, 1.0 - diff);
        EXPECT_DOUBLE_EQ (n.lfoSpans[0].renderedPoints[0].value, 2.0 - diff);
    }
}

TEST (PitchEdits, HandleEditsAndTheirPublications)
{
    PitchFixture f ({ pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) });
    auto version = f.seq.getNotesVersion();

    // The flag is stored although the version stands still, so the version cannot be used to
    // detect this change.
    f.seq.setPitchPointHandlesBroken (f.id, 1, true);
    EXPECT_EQ (f.seq.getNotesVersion(), version) << "the broken flag alone never publishes";
    EXPECT_TRUE (f.note().pitchPoints[1].handlesBroken);

    // The boolean picks the handle: false writes the outgoing one, true the incoming one. Each
    // call publishes once, and the second leaves the outgoing 0.2 alone.
    f.seq.setPitchPointHandle (f.id, 1, false, 0.1, 0.2);
    f.seq.setPitchPointHandle (f.id, 1, true, -0.1, -0.3);
    auto p = f.note().pitchPoints[1];
    EXPECT_EQ (p.handleOutY, 0.2);
    EXPECT_EQ (p.handleInY, -0.3);
    EXPECT_EQ (f.seq.getNotesVersion(), version + 2);

    version = f.seq.getNotesVersion();
    // Both handles and the broken flag go in one publication, not one for each.
    f.seq.clearPitchPointHandles (f.id, 1);
    p = f.note().pitchPoints[1];
    EXPECT_FALSE (p.hasHandles());
    EXPECT_FALSE (p.handlesBroken);
    EXPECT_EQ (f.seq.getNotesVersion(), version + 1);

    version = f.seq.getNotesVersion();
    f.seq.clearPitchPointOrigin (f.id, 1);
    EXPECT_EQ (f.seq.getNotesVersion(), version) << "nothing to clear";
}

TEST (PitchEdits, OffsetMovesEveryPointButNoSpan)
{
    // Unlike the rebase, which shifts a span's rendered points along with the curve, the offset
    // leaves them at 3.0.
    PitchFixture f ({ pt (0.0, 0.0), pt (1.0, 1.0) }, { span (0.0, 1.0, -1, -1, { pt (0.5, 3.0) }) });
    f.seq.offsetPitchCurve (f.id, 2.0);
    EXPECT_EQ (values (f.note().pitchPoints), (std::vector<double> { 2.0, 3.0 }));
    EXPECT_EQ (f.note().lfoSpans[0].renderedPoints[0].value, 3.0);

    // With no points there is nothing to move, yet the call still publishes once.
    PitchFixture empty ({});
    const auto version = empty.seq.getNotesVersion();
    empty.seq.offsetPitchCurve (empty.id, 1.0);
    EXPECT_EQ (empty.seq.getNotesVersion(), version + 1);
}
