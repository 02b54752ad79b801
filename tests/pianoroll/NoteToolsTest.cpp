// The note tools as functions on small fixtures: reverse, invert, stretch, strum and ramp curves.
#include "pianoroll/tools/HashUnit.h"
#include "pianoroll/tools/JoinNotes.h"
#include "pianoroll/tools/NoteTransforms.h"
#include "pianoroll/tools/RampCurves.h"
#include "pianoroll/tools/StrumChords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// Checks the note tools as plain functions on hand-built notes, with no roll or processor
// involved. Some tools change a vector of notes in place, others return new timings or a curve,
// and joining fills an output note. The helpers build a note from its id, pitch, start and length,
// find it again by id after a tool has run, and compare curves as time and value pairs. Curve
// times are fractions of the note's length, and pitch values are semitones relative to its note
// number.
NoteData note (int id, int pitch, double start, double length)
{
    NoteData n;
    n.id = id;
    n.noteNumber = pitch;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

// The id must be present, since the search result is dereferenced unchecked. The reference points
// into the given vector, so it follows later in-place changes to that element.
const NoteData& byId (const std::vector<NoteData>& notes, int id)
{
    return *std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
}

std::vector<std::pair<double, double>> curveOf (const std::vector<PitchPoint>& points)
{
    std::vector<std::pair<double, double>> pairs;
    for (const auto& p : points)
        pairs.emplace_back (p.time, p.value);
    return pairs;
}

// The size check comes first because the loop indexes both lists by the expected size. A failed
// ASSERT leaves only this helper, so the calling test carries on. Handles and other point fields
// are not compared.
void expectCurve (const std::vector<PitchPoint>& points, std::vector<std::pair<double, double>> expected)
{
    ASSERT_EQ (points.size(), expected.size()) << ::testing::PrintToString (curveOf (points));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (points[i].time, expected[i].first, 1e-9) << i;
        EXPECT_NEAR (points[i].value, expected[i].second, 1e-9) << i;
    }
}
} // namespace

// The notes span beats 0 to 4, and each new start is 4 minus the old end: 4 - 1 = 3 for note 1 and
// 4 - 4 = 0 for note 2. Curve times become 1 - t while the values stay with their points.
TEST (NoteTransforms, reverseMirrorsStartsCurvesSpansAndTwiceRestores)
{
    auto a = note (1, 60, 0.0, 1.0);
    a.pitchPoints = { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.5, 2.0 }, { 1.0, 3.0 } };
    a.pitchPoints[1].handleOutX = 0.05;
    LfoSpan span;
    span.t0 = 0.2;
    span.t1 = 0.5;
    span.startValue = 1.0;
    span.endValue = 2.0;
    span.ai0 = 1;
    span.ai1 = 2;
    a.lfoSpans = { span };
    std::vector<NoteData> notes { a, note (2, 64, 2.0, 2.0) };
    const auto before = notes;

    reverseNotes (notes);
    EXPECT_DOUBLE_EQ (byId (notes, 1).startBeat, 3.0);
    EXPECT_DOUBLE_EQ (byId (notes, 2).startBeat, 0.0);
    const auto& r = byId (notes, 1);
    expectCurve (r.pitchPoints, { { 0.0, 3.0 }, { 0.5, 2.0 }, { 0.8, 1.0 }, { 1.0, 0.0 } });
    // The point at 0.2 is now at 0.8, index 2. Its outgoing handle has become the incoming one,
    // with the sign turned.
    EXPECT_DOUBLE_EQ (r.pitchPoints[2].handleInX, -0.05);
    EXPECT_NEAR (r.lfoSpans[0].t0, 0.5, 1e-12);
    EXPECT_NEAR (r.lfoSpans[0].t1, 0.8, 1e-12);
    // The span now runs the other way, so its old end value of 2 becomes its start value.
    EXPECT_EQ (r.lfoSpans[0].startValue, 2.0);
    EXPECT_EQ (r.lfoSpans[0].ai0, 1);   // old point 2 (0.5) is now index 1
    EXPECT_EQ (r.lfoSpans[0].ai1, 2);

    reverseNotes (notes);
    EXPECT_DOUBLE_EQ (byId (notes, 1).startBeat, 0.0);
    expectCurve (byId (notes, 1).pitchPoints, curveOf (before[0].pitchPoints));
}

// Each pitch becomes lowest plus highest minus itself: 60 + 64 - 60 = 64. Curves count towards the
// range, so the bent note spans 60 to 62, moves to 122 - 60 = 62 and bends down by 2 to end on 60.
TEST (NoteTransforms, invertTurnsPitchesAroundTheMiddleOfTheRange)
{
    std::vector<NoteData> pair { note (1, 60, 0, 1), note (2, 64, 1, 1) };
    invertNotes (pair);
    EXPECT_EQ (pair[0].noteNumber, 64);
    EXPECT_EQ (pair[1].noteNumber, 60);

    auto bent = note (1, 60, 0, 1);
    bent.pitchPoints = { { 0.0, 0.0 }, { 1.0, 2.0 } };
    std::vector<NoteData> one { bent };
    invertNotes (one);
    EXPECT_EQ (one[0].noteNumber, 62);
    expectCurve (one[0].pitchPoints, { { 0.0, 0.0 }, { 1.0, -2.0 } });

    // The range runs 0..130: the low note would land on 130, so it stops at 127 and its curve
    // carries the other 3 semitones.
    std::vector<NoteData> wide { note (1, 0, 0, 1), note (2, 127, 0, 1) };
    wide[0].pitchPoints = { { 0.0, 0.0 } };
    wide[1].pitchPoints = { { 0.0, 3.0 } };
    invertNotes (wide);
    EXPECT_EQ (wide[0].noteNumber, 127);
    EXPECT_NEAR (wide[0].noteNumber + wide[0].pitchPoints[0].value, 130.0, 1e-12);
    // The high note moves to 130 - 127 = 3, and its bend of 3 turns into -3, so it sounds at 0.
    EXPECT_EQ (wide[1].noteNumber, 3);
    EXPECT_NEAR (wide[1].noteNumber + wide[1].pitchPoints[0].value, 0.0, 1e-12);
}

// Note 2 starts 1 beat after the earliest start, so it moves to 2 + 1 * 2 = 4. Its length would be
// only 0.008 and is raised to 0.01.
TEST (NoteTransforms, stretchScalesDistancesFromTheEarliestStart)
{
    std::vector<NoteData> notes { note (1, 60, 2.0, 1.0), note (2, 62, 3.0, 0.004) };
    EXPECT_DOUBLE_EQ (stretchNotes (notes, 2.0), 2.0);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 0.01);
}

TEST (StrumChords, chordsSpreadUpDownOrRandomlyAndSinglesStay)
{
    const std::vector<NoteData> chord { note (1, 64, 0, 1), note (2, 60, 0, 1), note (3, 67, 0, 1) };
    const std::set<int> all { 1, 2, 3 };
    struct Case { int direction; bool keep; int id; double start, length; };
    const Case cases[] = { { strumUp, true, 2, 0.0, 1.0 },     { strumUp, true, 1, 0.125, 0.875 }, { strumUp, true, 3, 0.25, 0.75 },
                           { strumDown, true, 3, 0.0, 1.0 },   { strumDown, true, 2, 0.25, 0.75 }, { strumUp, false, 3, 0.25, 1.0 } };

    for (const auto& c : cases)
    {
        StrumSettings s;
        s.amount = 0.25;
        s.direction = c.direction;
        s.keepEnds = c.keep;
        const auto timings = computeStrumTimings (chord, all, s);
        const auto t = std::find_if (timings.begin(), timings.end(), [&c] (const StrumNoteTiming& x) { return x.noteId == c.id; });
        ASSERT_NE (t, timings.end());
        EXPECT_NEAR (t->startBeat, c.start, 1e-12) << c.direction << " " << c.id;
        EXPECT_NEAR (t->lengthBeats, c.length, 1e-12) << c.direction << " " << c.id;
    }

    StrumSettings random;
    random.direction = strumRandom;
    random.seed = 7;
    EXPECT_EQ (computeStrumTimings (chord, all, random).size(), 3u);
    // The same seed must give bit-identical starts, hence the exact comparison.
    const auto first = computeStrumTimings (chord, all, random);
    const auto again = computeStrumTimings (chord, all, random);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ (first[i].startBeat, again[i].startBeat);

    // Notes already 0.01 apart set a threshold of 0.035: a note 0.05 later is a chord of its own.
    const std::vector<NoteData> spread { note (1, 60, 0.0, 1), note (2, 64, 0.01, 1), note (3, 67, 0.02, 1), note (4, 72, 0.07, 1) };
    const auto t = computeStrumTimings (spread, { 1, 2, 3, 4 }, StrumSettings {});
    // Note 4 is left as a chord of one, and a single note gets no timing, so three entries come
    // back for four notes.
    EXPECT_EQ (t.size(), 3u);
}

// The second argument supplies the upper 32 bits and the first, shifted down by 11, the lower 21.
// So 0x800 counts as one step of 2^-53, and all ones give the largest result, still below 1.
TEST (StrumChords, theRandomDrawTakesFiftyThreeBitsOfTwoOutputs)
{
    EXPECT_EQ (strumUniform (0u, 1u), 0x1.0p-32);
    EXPECT_EQ (strumUniform (0x800u, 0u), 0x1.0p-53);
    EXPECT_EQ (strumUniform (0x7FFu, 0u), 0.0);   // the low eleven bits of the first draw never count
    EXPECT_EQ (strumUniform (0xFFFFFFFFu, 0xFFFFFFFFu), 1.0 - 0x1.0p-53);
}

TEST (RampCurves, theFourCasesOnAOneBeatNote)
{
    RampSettings s;
    s.shape = defaultRampShape (false);
    const std::vector<PitchPoint> none;

    auto inside = rampNote (none, 1.0, 1.0, 3.5, s);
    EXPECT_FALSE (inside.retimed);
    expectCurve (inside.pitchPoints, { { 0.0, -3.5 }, { 0.25, 0.0 }, { 1.0, 0.0 } });

    // Extending puts the quarter-beat ramp before the note: the start moves from 1 to 0.75, the
    // length grows to 1.25, and the ramp ends at 0.25 / 1.25 = 0.2.
    s.extend = true;
    auto extended = rampNote (none, 1.0, 1.0, 3.5, s);
    EXPECT_DOUBLE_EQ (extended.startBeat, 0.75);
    EXPECT_DOUBLE_EQ (extended.lengthBeats, 1.25);
    expectCurve (extended.pitchPoints, { { 0.0, -3.5 }, { 0.2, 0.0 } });

    // At the end the start stays and the extra quarter beat follows the note, so the ramp begins
    // at 1 / 1.25 = 0.8. Two points share that time: the end of the held pitch and the start of
    // the ramp.
    s.atEnd = true;
    s.shape = defaultRampShape (true);
    auto fall = rampNote (none, 1.0, 1.0, 3.5, s);
    EXPECT_DOUBLE_EQ (fall.startBeat, 1.0);
    expectCurve (fall.pitchPoints, { { 0.0, 0.0 }, { 0.8, 0.0 }, { 0.8, 0.0 }, { 1.0, -3.5 } });

    s.extend = false;
    s.timeBeats = 4.0;   // longer than the note: the ramp covers all of it
    // The ramp starts from the curve's value at time 0 and ends at 1 - 3.5 = -2.5. The old point
    // at 0.5 lies under the ramp and disappears.
    auto whole = rampNote ({ { 0.0, 1.0 }, { 0.5, 2.0 } }, 0.0, 1.0, 3.5, s);
    expectCurve (whole.pitchPoints, { { 0.0, 1.0 }, { 0.0, 1.0 }, { 1.0, -2.5 } });
}

// Shape values are multiplied by the ramp's distance, so -1 becomes -3.5 in the case above.
// Starting at 0 is what joins the line to the held pitch.
TEST (RampCurves, theDefaultLineAtTheEndFallsAwayFromThePitchWithoutAJump)
{
    const auto line = defaultRampShape (true);
    ASSERT_EQ (line.size(), 2u);
    EXPECT_EQ (line[0].time, 0.0);
    EXPECT_EQ (line[0].value, 0.0);
    EXPECT_EQ (line[1].time, 1.0);
    EXPECT_EQ (line[1].value, -1.0);
}

TEST (HashUnit, isStableAndInsideTheUnit)
{
    for (int i = 0; i < 50; ++i)
    {
        const double v = hashUnit (i, 42);
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
        EXPECT_EQ (v, hashUnit (i, 42));
    }
    // A constant function would pass the loop above; this comparison rules it out.
    EXPECT_NE (hashUnit (1, 42), hashUnit (2, 42));
}

// The slide ends on the seam. Two one-beat notes join to 2 beats with the seam at 0.5, so a
// transition of 0.5 beats starts at (1 - 0.5) / 2 = 0.25, and one of 0.01 at 0.495.
TEST (JoinNotes, seamsSlideOverTheTransitionAndFallBackUnderALongNote)
{
    struct Case { std::vector<NoteData> notes; double length; std::vector<std::pair<double, double>> curve; };
    // In the third case the first note lasts 4 beats and outlives the second, which ends at beat
    // 2. The pitch slides up to 4 by 1 / 4 = 0.25 and back to 0 by 2 / 4 = 0.5. Equal pitches, as
    // in the last case, add no seam points.
    const Case cases[] = {
        { { note (1, 60, 0, 1), note (2, 64, 1, 1) }, 0.5, { { 0, 0 }, { 0.25, 0 }, { 0.5, 4 }, { 1, 4 } } },
        { { note (1, 60, 0, 1), note (2, 64, 1, 1) }, 0.01, { { 0, 0 }, { 0.495, 0 }, { 0.5, 4 }, { 1, 4 } } },
        { { note (1, 60, 0, 4), note (2, 64, 1, 1) }, 0.5, { { 0, 0 }, { 0.125, 0 }, { 0.25, 4 }, { 0.375, 4 }, { 0.5, 0 }, { 1, 0 } } },
        { { note (1, 60, 0, 1), note (2, 60, 1, 1) }, 0.5, { { 0, 0 }, { 1, 0 } } },
    };

    for (const auto& c : cases)
    {
        NoteData joined;
        JoinSettings t;
        t.transitionLength = c.length;
        ASSERT_TRUE (joinNotes (c.notes, t, joined));
        EXPECT_EQ (joined.noteNumber, 60);
        EXPECT_DOUBLE_EQ (joined.startBeat, 0.0);
        expectCurve (joined.pitchPoints, c.curve);
    }

    NoteData unused;
    // A single note has nothing to join, and the call reports that by returning false.
    EXPECT_FALSE (joinNotes ({ note (1, 60, 0, 1) }, JoinSettings {}, unused));
}

TEST (JoinNotes, randomLengthsRepeatForOneSeedAndExpressionCarriesOver)
{
    JoinSettings t;
    t.randomize = true;
    t.seed = 9;
    EXPECT_EQ (t.joinTransitionLengthAt (3), t.joinTransitionLengthAt (3));
    EXPECT_GE (t.joinTransitionLengthAt (3), t.randomMin);
    EXPECT_LE (t.joinTransitionLengthAt (3), t.randomMax);

    auto second = note (2, 64, 1, 1);
    second.pressurePoints = { { 0.0, 0.2 }, { 1.0, 0.8 } };
    second.pressureEdited = true;
    NoteData joined;
    ASSERT_TRUE (joinNotes ({ note (1, 60, 0, 1), second }, JoinSettings {}, joined));
    EXPECT_TRUE (joined.pressureEdited);
    // The second note fills the later half, so its points at 0 and 1 land on 0.5 and 1. The first
    // note has no pressure curve, and the value 0.2 is held back to the start.
    expectCurve (joined.pressurePoints, { { 0.0, 0.2 }, { 0.5, 0.2 }, { 1.0, 0.8 } });
    EXPECT_FALSE (joined.slideEdited);
}
