// Chop baking: a chopped note becomes its before part, one note per slice and its after part, each
// carrying its stretch of the curves; clearing the chop keeps the curves.
#include "ModelTestSupport.h"
#include "model/ChopExpansion.h"

#include <cmath>

using namespace modeltest;

namespace
{
    // Builds a note with a chop. The range is given in fractions of the note, the slice times in
    // fractions of the range, and the gap is the share cut from the end of each slice: a slice of
    // one beat with a gap of 0.1 sounds for 0.9.
    NoteData chopped (double start, double length, double rangeStart, double rangeEnd,
                      std::vector<double> sliceTimes, double gap)
    {
        NoteData n;
        n.startBeat = start;
        n.lengthBeats = length;
        n.velocity = 100;
        n.hasChop = true;
        n.chop.rangeStart = rangeStart;
        n.chop.rangeEnd = rangeEnd;
        n.chop.sliceTimes = std::move (sliceTimes);
        n.chop.gap = gap;
        return n;
    }

    struct Baked
    {
        std::set<std::int32_t> ids;
        std::vector<NoteData> notes;   // the store's notes afterwards
    };

    // Each bake runs in a new sequence, so the source has id 1 and the new notes count from 2.
    Baked bake (const NoteData& source)
    {
        NoteSequence seq;
        const auto id = seq.addNote (source);
        Baked b;
        b.ids = seq.bakeChop (id);
        b.notes = seq.getNotes();
        return b;
    }

    // Rounds to nine decimals, so products such as 2 x 0.9 can be compared exactly with the
    // literals in the tests.
    std::vector<std::pair<double, double>> extents (const std::vector<NoteData>& notes)
    {
        std::vector<std::pair<double, double>> e;
        for (const auto& n : notes)
            e.emplace_back (std::round (n.startBeat * 1e9) / 1e9, std::round (n.lengthBeats * 1e9) / 1e9);
        return e;
    }

    /** A flat note of four beats chopped in two halves with a 0.1 gap, under a four-cycle vibrato. */
    NoteData halvedVibrato()
    {
        auto source = chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.1);
        source.pitchPoints = { pt (0.0, 0.0), pt (1.0, 0.0) };
        std::vector<PitchPoint> vibrato;
        // 65 points over the whole note. The sine's argument runs to 8 pi, which is four full
        // cycles and agrees with the cycles value set below.
        for (int i = 0; i <= 64; ++i)
            vibrato.push_back (pt (i / 64.0, std::sin (i / 64.0 * 8.0 * 3.14159265358979)));
        auto lfo = span (0.0, 1.0, 0, 1, vibrato);
        lfo.cycles = 4.0;
        source.lfoSpans = { lfo };
        return source;
    }
} // namespace

TEST (ChopBake, OneSliceBecomesOneShortenedNote)
{
    // The range covers the whole note, so there is no before or after part: one slice of 2 x (1 -
    // 0.1) = 1.8 beats is left.
    const auto b = bake (chopped (4.0, 2.0, 0.0, 1.0, { 0.0, 1.0 }, 0.1));
    ASSERT_EQ (b.notes.size(), 1u);
    EXPECT_EQ (extents (b.notes), (std::vector<std::pair<double, double>> { { 4.0, 1.8 } }));
    EXPECT_EQ (b.ids, (std::set<std::int32_t> { b.notes[0].id }));
    EXPECT_FALSE (b.notes[0].hasChop);
}

TEST (ChopBake, RangeInsideTheNoteGivesBeforeSlicesAndAfterWithConsecutiveIds)
{
    auto source = chopped (0.0, 4.0, 0.25, 0.75, { 0.0, 0.5, 1.0 }, 0.1);
    source.stackGroup = 5;
    source.colourA = 0xff0000ffu;
    source.ghosted = true;
    const auto b = bake (source);

    // The range 0.25 to 0.75 of four beats runs from beat 1 to beat 3. Its two slices lose a tenth
    // of a beat each, while the parts before and after keep their full beat.
    EXPECT_EQ (extents (b.notes), (std::vector<std::pair<double, double>> { { 0.0, 1.0 }, { 1.0, 0.9 }, { 2.0, 0.9 }, { 3.0, 1.0 } }));
    ASSERT_EQ (b.ids.size(), 4u);
    EXPECT_EQ (*b.ids.begin(), 2) << "the source had id 1";
    // The ids follow the order in time. Colour and ghosting are inherited, but the stack group 5
    // is not: it is reset to 0.
    for (std::size_t i = 0; i < b.notes.size(); ++i)
    {
        EXPECT_EQ (b.notes[i].id, static_cast<int> (2 + i));
        EXPECT_EQ (b.notes[i].colourA, 0xff0000ffu);
        EXPECT_TRUE (b.notes[i].ghosted);
        EXPECT_EQ (b.notes[i].stackGroup, 0);
    }
}

TEST (ChopBake, RhythmModeBakesByRangesAndIgnoresSliceTimes)
{
    // Read as slice times, these would give three slices of 0.1 x 4 = 0.4 beats. Mode 1 uses the
    // ranges instead, giving two halves of two beats.
    auto source = chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.1, 0.2, 0.3 }, 0.0);
    source.chop.mode = 1;
    source.chop.ranges = { { 0.0, 0.5 }, { 0.5, 1.0 } };
    EXPECT_EQ (extents (bake (source).notes), (std::vector<std::pair<double, double>> { { 0.0, 2.0 }, { 2.0, 2.0 } }));
}

TEST (ChopBake, TooFewSliceTimesLeaveTheStoreUnchanged)
{
    NoteSequence seq;
    // A slice needs a start and an end, so a single time describes none. The bake then refuses
    // without a publication and keeps the note.
    const auto id = seq.addNote (chopped (0.0, 4.0, 0.0, 1.0, { 0.5 }, 0.1));
    const auto version = seq.getNotesVersion();

    EXPECT_TRUE (seq.bakeChop (id).empty());
    EXPECT_EQ (seq.getNotesVersion(), version);
    ASSERT_EQ (seq.getNoteCount(), 1);
    EXPECT_EQ (seq.getNotes()[0].id, id);

    const auto plain = seq.addNoteAt (60, 0.0, 1.0);
    EXPECT_TRUE (seq.bakeChop (plain).empty()) << "a note without chop";
}

TEST (ChopBake, FullGapRemovesTheNoteAndStillPublishes)
{
    NoteSequence seq;
    // A gap of 1.0 leaves no length for either slice, and a range over the whole note leaves no
    // other parts.
    const auto id = seq.addNote (chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 1.0));
    const auto version = seq.getNotesVersion();

    // The returned set is empty here just as it is for a refused bake; the note count and the
    // version tell the two apart.
    EXPECT_TRUE (seq.bakeChop (id).empty());
    EXPECT_EQ (seq.getNoteCount(), 0);
    EXPECT_EQ (seq.getNotesVersion(), version + 1);
}

TEST (ChopBake, VelocityCurveScalesSlicesOnlyReadAtRangeMidpoints)
{
    struct Case
    {
        std::vector<PitchPoint> curve;
        int velocity;
        std::vector<int> expected;   // before part, two slices, after part
    };

    // The curve is read at the middle of each slice, in fractions of the range: the rising line
    // gives 0.25 and 0.75, so 25 and 75. Halving a velocity of 1 still gives 1, not 0. The parts
    // before and after keep the source's velocity.
    const Case cases[] = {
        { { pt (0.0, 0.5) }, 100, { 100, 50, 50, 100 } },
        { { pt (0.0, 0.5) }, 1, { 1, 1, 1, 1 } },
        { { pt (0.0, 0.0), pt (1.0, 1.0) }, 100, { 100, 25, 75, 100 } },
    };

    for (const auto& c : cases)
    {
        auto source = chopped (0.0, 4.0, 0.25, 0.75, { 0.0, 0.5, 1.0 }, 0.1);
        source.velocity = c.velocity;
        source.chop.velocityPoints = c.curve;
        std::vector<int> velocities;
        for (const auto& n : bake (source).notes)
            velocities.push_back (n.velocity);
        EXPECT_EQ (velocities, c.expected);
    }
}

TEST (ChopBake, StraightPitchIsSplitIntoTwoPointCurves)
{
    auto source = chopped (0.0, 2.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.0);
    source.pitchPoints = { pt (0.0, 0.0), pt (1.0, 12.0) };
    const auto b = bake (source);

    // The line is cut at half its length, where it has reached 6. Each new curve counts its time
    // from 0 to 1 over its own note, and the value at the cut appears in both.
    ASSERT_EQ (b.notes.size(), 2u);
    EXPECT_EQ (times (b.notes[0].pitchPoints), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (values (b.notes[0].pitchPoints), (std::vector<double> { 0.0, 6.0 }));
    EXPECT_EQ (values (b.notes[1].pitchPoints), (std::vector<double> { 6.0, 12.0 }));
}

TEST (ChopBake, SlicesOfAVibratoFollowItOrGoStraightWithoutTheCurveFlag)
{
    auto source = halvedVibrato();

    for (const bool curve : { true, false })
    {
        source.chop.curve = curve;
        const auto b = bake (source);
        ASSERT_EQ (b.notes.size(), 2u);

        for (const auto& n : b.notes)
        {
            EXPECT_TRUE (n.lfoSpans.empty()) << "rendered into the curve";
            // With the flag, the vibrato is sampled into many points. Without it, a slice keeps
            // just its two end points and runs straight between them.
            if (curve)
            {
                EXPECT_GT (n.pitchPoints.size(), 8u);
            }
            else
            {
                EXPECT_EQ (n.pitchPoints.size(), 2u);
            }
            EXPECT_LE (n.pitchPoints.size(), 1025u);
        }

        // The second slice starts at note time 0.5 and sounds to 0.95.
        const auto& second = b.notes[1].pitchPoints;
        // The end is 0.5 + 0.5 x 0.9 = 0.95, as the gap cuts the slice short. Both end values come
        // from the source's curve including its vibrato, whether the flag is set or not.
        EXPECT_NEAR (second.front().value, source.pitchAtNormalizedTime (0.5), 1e-12);
        EXPECT_NEAR (second.back().value, source.pitchAtNormalizedTime (0.95), 1e-12);
    }
}

TEST (ChopBake, ExpressionKeepsCornersWithoutHandlesAndIsSampledWithThem)
{
    auto source = chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.0);
    source.slidePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.5, 0.0), pt (1.0, 0.0) };
    source.slideEdited = true;

    auto b = bake (source);
    // The first slice covers 0 to 0.5 of the note, so the corner at 0.25 lands in its middle.
    EXPECT_EQ (times (b.notes[0].slidePoints), (std::vector<double> { 0.0, 0.5, 1.0 }));
    EXPECT_EQ (values (b.notes[0].slidePoints), (std::vector<double> { 0.0, 1.0, 0.0 }));
    EXPECT_TRUE (b.notes[0].slideEdited);

    // A handle bends the segment, so its corners alone no longer describe it and the slices are
    // sampled, in 12 to 160 intervals.
    source.slidePoints[1].handleOutX = 0.05;
    b = bake (source);
    for (const auto& n : b.notes)
    {
        EXPECT_GE (n.slidePoints.size(), 13u);
        EXPECT_LE (n.slidePoints.size(), 161u);
    }
}

TEST (ChopBake, ClearingTheChopKeepsTheCurves)
{
    NoteSequence seq;
    auto source = chopped (0.0, 4.0, 0.25, 0.5, { 0.0, 1.0 }, 0.1);
    source.pitchPoints = { pt (0.0, 1.0), pt (1.0, 2.0) };
    const auto id = seq.addNote (source);

    // The chop goes back to its defaults, so the range end returns from 0.5 to 1.0; the pitch
    // points are not part of it.
    seq.clearChop (id);
    const auto n = noteById (seq, id);
    EXPECT_FALSE (n.hasChop);
    EXPECT_EQ (n.chop.rangeEnd, 1.0);
    EXPECT_TRUE (n.chop.sliceTimes.empty());
    EXPECT_EQ (values (n.pitchPoints), (std::vector<double> { 1.0, 2.0 }));
}

TEST (ChopBake, ANoteWithMoreSlicesThanCanPlayBakesExactlyWhatPlays)
{
    // Slices past the playable count get no part id and do not sound; baking keeps the same ones.
    // Ranges may overlap (a file or a take can hold any), so each can be wide enough to sound.
    const int slices = ChopPartIds::kMaxChopSlices + 4;
    // A range of 0.1 to 0.9 leaves a part before and one after, which are the 2 added to the slice
    // limit below.
    auto n = chopped (0.0, 4.0, 0.1, 0.9, { 0.0, 1.0 }, 0.0);
    n.chop.mode = 1;
    for (int k = 0; k < slices; ++k)
        n.chop.ranges.push_back ({ (k % 4) * 0.25, (k % 4) * 0.25 + 0.25 });

    const auto played = expandChoppedNotes (std::vector<NoteData> { n });
    ASSERT_EQ (played.size(), (size_t) ChopPartIds::kMaxChopSlices + 2);

    // Baking and playback have to cut the same parts, or a chopped note would sound different
    // after being baked.
    const auto b = bake (n);
    EXPECT_EQ (extents (b.notes), extents (played));
    EXPECT_EQ (b.ids.size(), played.size());
}

TEST (ChopBake, SampleCountsFollowTheStretchWidthAndTheLfoRate)
{
    auto source = halvedVibrato();
    // The slice is 0.5 x 0.9 = 0.45 of the note wide and gets 57 intervals, so 58 points.
    EXPECT_EQ (bake (source).notes[0].pitchPoints.size(), 58u);
    source.lfoSpans[0].cycles = 100.0;
    // 100 x 0.45 = 45 cycles fall into the slice, and 720 intervals are 16 for each of them. At
    // four cycles, 16 each would give only about 29, fewer than the width asks for.
    EXPECT_EQ (bake (source).notes[0].pitchPoints.size(), 721u);

    auto s2 = chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.0);
    s2.slidePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.5, 0.0), pt (1.0, 0.0) };
    s2.slidePoints[1].handleOutX = 0.05;
    // There is no gap here, so the slice is 0.5 of the note wide; the expression curve gets 56
    // intervals for that.
    EXPECT_EQ (bake (s2).notes[0].slidePoints.size(), 57u);
    // Chop expansion: a part of width 0.45 with a bend gets min(256, max(8, 57)) = 57 intervals.
    auto s3 = chopped (0.0, 4.0, 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.1);
    s3.pitchPoints = { pt (0.0, 0.0), pt (0.2, 3.0), pt (1.0, 0.0) };
    const auto ex = expandChoppedNotes (std::vector<NoteData> { s3 });
    ASSERT_EQ (ex.size(), 2u);
    EXPECT_EQ (ex[0].pitchPoints.size(), 58u);
}
