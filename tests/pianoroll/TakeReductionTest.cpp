// Take reduction, pitch polish and the drained-note clean-up that runs them after vibrato capture.
#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoShapes.h"
#include "pianoroll/curves/RecordedTakeCleanup.h"
#include "pianoroll/curves/TakePolish.h"
#include "pianoroll/curves/TakeReduction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

NoteData recordedNote (std::vector<PitchPoint> pitch, double lengthBeats = 2.0)
{
    // The flag is set because reduction skips a note without it, as the first test below checks by
    // clearing it again.
    NoteData note;
    note.lengthBeats = lengthBeats;
    note.pitchPoints = std::move (pitch);
    note.hasRecordedCurves = true;
    return note;
}

/** Three points whose middle one stands `offset` semitones off the straight line. */
std::vector<PitchPoint> bump (double offset)
{
    // The end points are equal, so the straight line between them is flat at 1.0 and the middle
    // point's error is exactly `offset`, which lets a test aim just under or over a tolerance.
    return { PitchPoint (0.0, 1.0), PitchPoint (0.5, 1.0 + offset), PitchPoint (1.0, 1.0) };
}

// A slow sine sweep with a small ripple, between 0.19 and 0.81. `salt` only changes the ripple's
// frequency, so the same arguments give the same curve. `count` must be at least 2, because the
// time step divides by count - 1.
std::vector<PitchPoint> noisyExpression (int count, unsigned salt)
{
    std::vector<PitchPoint> curve;

    for (int i = 0; i < count; ++i)
    {
        const double t = (double) i / (count - 1);
        PitchPoint p (t, 0.5 + 0.3 * std::sin (kTwoPi * t) + 0.01 * std::sin (t * (97.0 + salt)));
        // Marks the points as captured ones; a later test looks at whether the flag survives each
        // mode.
        p.origin = true;
        curve.push_back (p);
    }

    return curve;
}
} // namespace

TEST (TakeReduction, OnlyANoteWithRecordedCurvesIsReducedAndOffOnlyClearsTheFlag)
{
    auto fresh = recordedNote (bump (0.5));
    fresh.hasRecordedCurves = false;
    // The pressure curve is the telling part here: a 0.5 bump would keep its three points even if
    // it were reduced at full strength.
    fresh.pressurePoints = noisyExpression (50, 1);
    simplifyTakeCurve (fresh, false, RecordSimplifyMode::geometric, 0.25, 1.0, 1.0, false);
    EXPECT_EQ (fresh.pitchPoints.size(), 3u);
    EXPECT_EQ (fresh.pressurePoints.size(), 50u);

    // With a zero bump the middle point is redundant, so any reduction would drop it; three points
    // left show that off mode only clears the flag.
    auto off = recordedNote (bump (0.0));
    off.pressurePoints = noisyExpression (50, 2);
    simplifyTakeCurve (off, false, RecordSimplifyMode::off, 0.25, 1.0, 1.0, false);
    EXPECT_FALSE (off.hasRecordedCurves);
    EXPECT_EQ (off.pitchPoints.size(), 3u);
    EXPECT_EQ (off.pressurePoints.size(), 50u);
}

TEST (TakeReduction, PitchToleranceRunsFromEightThousandthsToEightHundredths)
{
    struct Case { double strength; bool highSample; double tolerance; };
    const Case cases[] = { { 0.0, false, 0.008 }, { 1.0, false, 0.08 }, { 0.5, true, 0.002 } };

    for (const auto& c : cases)
    {
        // Musical mode reduces a 3-point curve geometrically, like Geometric mode.
        for (const auto mode : { RecordSimplifyMode::geometric, RecordSimplifyMode::musical })
        {
            // Two percent either side of the limit pins it down: at 0.08, a bump of 0.0784 must
            // collapse to the two end points and one of 0.0816 must keep its peak.
            auto below = recordedNote (bump (c.tolerance * 0.98));
            auto above = recordedNote (bump (c.tolerance * 1.02));
            simplifyTakeCurve (below, c.highSample, mode, 0.25, c.strength, 1.0, false);
            simplifyTakeCurve (above, c.highSample, mode, 0.25, c.strength, 1.0, false);
            EXPECT_EQ (below.pitchPoints.size(), 2u) << c.strength << " " << c.highSample;
            EXPECT_EQ (above.pitchPoints.size(), 3u) << c.strength << " " << c.highSample;
        }
    }

    // Two equal points are the smallest curve, and neither end may be dropped even though the line
    // is flat.
    auto two = recordedNote ({ PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
    simplifyTakeCurve (two, false, RecordSimplifyMode::musical, 0.25, 1.0, 1.0, false);
    EXPECT_EQ (two.pitchPoints.size(), 2u);
}

TEST (TakeReduction, CapturedVibratoIsProtectedAndItsSpanReanchored)
{
    // A scoop, then a span over 0.4..0.8 whose points must survive, then a tail.
    std::vector<PitchPoint> pitch;
    for (int i = 0; i <= 200; ++i)
    {
        // The points are 0.005 apart, so index 80 falls on 0.4 and index 160 on 0.8. The scoop
        // ends at 2.0 and the sine makes four whole cycles from there, so the curve has no jump at
        // either edge of the span.
        const double t = i / 200.0;
        pitch.emplace_back (t, t < 0.4 ? 2.0 * t / 0.4 : (t <= 0.8 ? 2.0 + 0.3 * std::sin (kTwoPi * 10.0 * t) : 2.0));
    }

    auto note = recordedNote (pitch);
    LfoSpan span;
    span.t0 = 0.4;
    span.t1 = 0.8;
    // ai0 and ai1 are indices into pitchPoints and must name the points at t0 and t1, so they have
    // to be renewed when points before them are removed.
    span.ai0 = 80;
    span.ai1 = 160;
    note.lfoSpans.push_back (span);
    note.pressurePoints = noisyExpression (80, 3);

    // Geometric mode leaves a captured pitch curve alone but still reduces the expression.
    auto geometric = note;
    simplifyTakeCurve (geometric, false, RecordSimplifyMode::geometric, 0.25, 1.0, 1.0, true);
    EXPECT_EQ (geometric.pitchPoints.size(), 201u);
    EXPECT_LT (geometric.pressurePoints.size(), 80u);
    // With no pitch point removed, the old index is still right.
    EXPECT_EQ (geometric.lfoSpans[0].ai0, 80);

    simplifyTakeCurve (note, false, RecordSimplifyMode::musical, 0.25, 1.0, 1.0, true);
    int inside = 0;
    for (const auto& p : note.pitchPoints)
        inside += (p.time >= 0.4 - 1.0e-9 && p.time <= 0.8 + 1.0e-9) ? 1 : 0;

    // Both edges count: 160 - 80 + 1 = 81. The 1.0e-9 margin in the loop keeps rounding from
    // losing an edge point.
    EXPECT_EQ (inside, 81);
    // With 81 points protected, fewer than 120 in total leaves at most 38 of the 120 that lay in
    // the scoop and tail.
    EXPECT_LT (note.pitchPoints.size(), 120u);
    const auto& s = note.lfoSpans[0];
    // Must hold before the cast below, where a negative index would turn into a huge unsigned one.
    ASSERT_GE (s.ai0, 0);
    EXPECT_NEAR (note.pitchPoints[(std::size_t) s.ai0].time, 0.4, 1.0e-9);
    EXPECT_NEAR (note.pitchPoints[(std::size_t) s.ai1].time, 0.8, 1.0e-9);
}

TEST (TakeReduction, MusicalExpressionComesBackWithoutOriginFlagsGeometricKeepsThem)
{
    auto musical = noisyExpression (200, 4);
    reduceCapturedCurve (musical, RecordSimplifyMode::musical, 0.75, 0.0, 2.0, 0.25, false, false, 1.0, 0.0);
    // Without a real reduction the flag checks would say nothing about the points that a reduction
    // writes.
    ASSERT_LT (musical.size(), 200u);
    for (const auto& p : musical)
        EXPECT_FALSE (p.origin);

    // The same salt gives the same input, so the mode is the only difference between the two
    // halves.
    auto geometric = noisyExpression (200, 4);
    reduceCapturedCurve (geometric, RecordSimplifyMode::geometric, 0.75, 0.0, 2.0, 0.25, false, false, 1.0, 0.0);
    ASSERT_LT (geometric.size(), 200u);
    for (const auto& p : geometric)
        EXPECT_TRUE (p.origin);
}

TEST (TakeReduction, ARecordedLaneIsReducedAsTheControllerTakeAsks)
{
    // One controller message every 0.01 beat over 10 beats: a sweep, a held value, a sweep back.
    std::vector<PitchPoint> recorded;
    for (int i = 0; i <= 1000; ++i)
    {
        const double beat = i * 0.01;
        // The pieces meet: 0.2 + 0.15 * 4 = 0.8 at beat 4, and the fall from beat 7 ends at 0.2 on
        // beat 10. Times here are beats, not fractions of a note.
        recorded.emplace_back (beat, beat < 4.0 ? 0.2 + 0.15 * beat : (beat < 7.0 ? 0.8 : 0.8 - 0.2 * (beat - 7.0)));
    }

    const double strength = 0.75;
    auto lane = recorded;
    // At strength 0.75 the next-to-last argument comes to 0.15 + 0.45 * 0.75 = 0.4875.
    reduceCapturedCurve (lane, RecordSimplifyMode::musical, strength, 0.0, 1.0, 0.25, false, false,
                         0.15 + 0.45 * strength, 0.75);

    ASSERT_GE (lane.size(), 2u);
    EXPECT_LT (lane.size(), 60u);

    // The reduced lane is evaluated at each recorded time, not just at its own points, so a corner
    // cut between two kept points shows up as error.
    double worst = 0.0;
    for (const auto& p : recorded)
        worst = std::max (worst, std::abs (expressionCurveValueAt (lane, p.time) - p.value));
    EXPECT_LT (worst, 0.05);
}

TEST (TakePolish, ValuesNearAPitchLevelSnapOntoIt)
{
    struct Case { double offset; double fraction; double step; bool snaps; };
    // The snap distance is a fraction of the step, not of a semitone: with 19 steps to the octave
    // a step is about 0.632, so 0.35 of it is about 0.221 and an offset of 0.2 still snaps.
    const Case cases[] = {
        { 0.3, 0.35, 1.0, true },    // within 0.35 of a semitone
        { 0.4, 0.35, 1.0, false },
        { 0.3, 0.0, 1.0, false },    // the voice-take variant snaps nothing
        { 0.019, 0.02, 1.0, true },  // fine tuning preserved: only within 2 cents
        { 0.03, 0.02, 1.0, false },
        { 0.2, 0.35, 12.0 / 19.0, true },   // 19 steps to the octave
    };

    for (const auto& c : cases)
    {
        // A peak two steps above a held level: a landmark, so it stays a point.
        const double level = c.step * 3.0;
        const double peakLevel = c.step * 5.0;
        NoteData note;
        note.pitchPoints = { PitchPoint (0.0, level), PitchPoint (0.2, level), PitchPoint (0.5, peakLevel + c.offset),
                             PitchPoint (0.8, level), PitchPoint (1.0, level) };
        TakePolishSettings s;
        s.levelSnapFraction = c.fraction;
        s.levelStep = c.step;

        // The return value must agree with the snap, so the cases that do not snap also expect no
        // change to be reported.
        EXPECT_EQ (polishNotePitchCurve (note, 0.0, s), c.snaps) << c.offset << " " << c.fraction;
        ASSERT_EQ (note.pitchPoints.size(), 5u);
        // The comparison is exact on purpose: a snapped point takes the level itself, not a value
        // close to it.
        EXPECT_EQ (note.pitchPoints[2].value == peakLevel, c.snaps) << c.offset << " " << c.fraction;
    }
}

TEST (TakePolish, FlatCurvesGoAndLfoSpansAreNeverTouched)
{
    NoteData flat;
    flat.pitchPoints = { PitchPoint (0.0, 0.01), PitchPoint (0.5, -0.02), PitchPoint (1.0, 0.0) };
    // The copies are taken before `flat` is polished, since that call empties its curve.
    auto withHandle = flat;
    withHandle.pitchPoints[1].handleOutX = 0.1;
    auto withSpan = flat;
    withSpan.lfoSpans.emplace_back();

    EXPECT_TRUE (polishNotePitchCurve (flat, 0.25, {}));
    EXPECT_TRUE (flat.pitchPoints.empty());
    EXPECT_FALSE (clearFlatPitchCurve (withHandle));
    EXPECT_FALSE (clearFlatPitchCurve (withSpan));

    // A point 0.05 beat after a beat line moves onto it, except inside a span.
    NoteData note;
    note.startBeat = 0.0;
    note.lengthBeats = 4.0;
    // Times are fractions of the 4-beat note, so 1.05 / 4 is beat 1.05. Points 1, 2 and 3 each lie
    // 0.05 beat late, but 2 and 3 belong to the span, point 2 being its very start.
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.05 / 4.0, 5.0), PitchPoint (2.05 / 4.0, 0.0),
                         PitchPoint (3.05 / 4.0, 5.0), PitchPoint (1.0, 0.0) };
    LfoSpan span;
    span.t0 = 2.05 / 4.0;
    span.t1 = 1.0;
    span.ai0 = 2;
    span.ai1 = 4;
    note.lfoSpans.push_back (span);

    ASSERT_TRUE (polishNotePitchCurve (note, 0.25, {}));
    ASSERT_EQ (note.pitchPoints.size(), 5u);
    // The moved point lands on beat 1, which is 1 / 4 = 0.25 of the note; the span's points are
    // held to their original times.
    EXPECT_NEAR (note.pitchPoints[1].time, 0.25, 1.0e-12);
    EXPECT_DOUBLE_EQ (note.pitchPoints[2].time, 2.05 / 4.0);
    EXPECT_DOUBLE_EQ (note.pitchPoints[3].time, 3.05 / 4.0);
    EXPECT_EQ (note.lfoSpans[0].ai0, 2);
    EXPECT_EQ (note.lfoSpans[0].ai1, 4);
}

TEST (RecordedTakeCleanup, ASungVibratoTakeEndsAsOneSineSpanThatRendersWithinTheFit)
{
    // One second at 120 bpm (2 beats): 5.5 Hz vibrato of +-0.5 st on note 62, one point every 5 ms.
    NoteData take;
    take.noteNumber = 62;
    // Two beats at 120 bpm last one second, so a time in seconds is also the normalized time the
    // points need.
    take.lengthBeats = 2.0;
    take.hasRecordedCurves = true;
    std::vector<PitchPoint> sung;

    for (int i = 0; i <= 200; ++i)
    {
        const double seconds = i * 0.005;
        PitchPoint p (seconds, 0.5 * std::sin (kTwoPi * 5.5 * seconds));
        p.origin = true;
        sung.push_back (p);
    }

    // `sung` stays untouched as the reference that the final render is measured against.
    take.pitchPoints = sung;
    take.pressurePoints = noisyExpression (200, 5);

    TakeCleanupOptions options;   // capture on, Musical at full strength: every stage runs
    std::vector<juce::String> crumbs;
    options.breadcrumb = [&] (const juce::String& line) { crumbs.push_back (line); };

    EXPECT_EQ (cleanUpDrainedTakeNote (take, options), 1);
    EXPECT_FALSE (take.hasRecordedCurves);
    // The size is asserted before indexing. The two lines checked fix the order: detection reports
    // second, and polish reports last.
    ASSERT_EQ (crumbs.size(), 6u);
    EXPECT_EQ (crumbs[1], "  <- LFODetect ok, captured=1");
    EXPECT_EQ (crumbs[5], "  <- TakePolish ok");

    // The drain then stores the note; the stored note plays the span.
    NoteSequence sequence;
    const int id = sequence.addNote (take);
    const auto& stored = *sequence.findNote (id);
    ASSERT_EQ (stored.lfoSpans.size(), 1u);
    const auto& span = stored.lfoSpans.front();
    const auto sine = makeSineShapePoints();
    ASSERT_EQ (span.shape.size(), sine.size());
    EXPECT_EQ (span.shape[1].value, sine[1].value);
    EXPECT_EQ (span.shape[0].handleOutY, sine[0].handleOutY);

    // The permitted error grows with the vibrato: a depth of 0.5 allows 0.275 semitones, while
    // below a depth of about 0.145 the floor of 0.08 applies.
    const double allowed = std::max (0.55 * span.depth, 0.08);
    double sum = 0.0;
    int count = 0;

    for (const auto& p : sung)
    {
        if (p.time < span.t0 || p.time > span.t1)
            continue;

        // The error is the root mean square over the span, comparing what the stored note plays
        // with what was sung.
        const double d = stored.pitchAtNormalizedTime (p.time) - p.value;
        sum += d * d;
        ++count;
    }

    // More than 100 of the 201 points must fall inside, so the span covers about half the note or
    // more and the division below is never by zero.
    ASSERT_GT (count, 100);
    EXPECT_LE (std::sqrt (sum / count), allowed);
    // The 201 sung points can shrink this far because the span now carries the oscillation.
    EXPECT_LT (stored.pitchPoints.size(), 12u);
    EXPECT_LT (stored.pressurePoints.size(), 200u);
}

TEST (TakePolish, ANearFlatCurveGoesOnlyWithoutHandlesAndSpans)
{
    struct Case
    {
        const char* what;
        // Index of the point that gets an outgoing handle. The first point is tried as well as the
        // middle one, as a handle on either must keep the curve.
        int handlePoint;   // -1 none
        bool span;
        bool emptied;
    };
    const Case cases[] = {
        { "plain", -1, false, true },
        { "a handle on the middle point", 1, false, false },
        { "a handle on the first point", 0, false, false },
        { "an LFO span", -1, true, false },
    };

    for (const auto& c : cases)
    {
        NoteData note;
        note.lengthBeats = 4.0;
        note.pitchPoints = { PitchPoint (0.0, 0.01), PitchPoint (0.5, -0.02), PitchPoint (1.0, 0.0) };
        if (c.handlePoint >= 0)
            note.pitchPoints[(size_t) c.handlePoint].handleOutX = 0.1;
        if (c.span)
            note.lfoSpans.emplace_back();

        // Goes through the whole polish, where the earlier test asked clearFlatPitchCurve
        // directly; only emptiness is compared, as other stages may still adjust the points that
        // stay.
        polishNotePitchCurve (note, 0.25, {});
        EXPECT_EQ (note.pitchPoints.empty(), c.emptied) << c.what;
    }
}
