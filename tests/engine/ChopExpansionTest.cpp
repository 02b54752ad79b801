// The notes as played: chopped notes become their parts (before, slices, after) with stable ids
// that never collide, lengths cut by the gap and velocities scaled by the velocity curve.
#include "model/ChopExpansion.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
    // Builds chopped notes, expands them with expandChoppedNotes and compares the parts with
    // positions worked out by hand. Parts are described in normalised note time, where 0 is the
    // note's start and 1 its end, and expectParts turns them into beats. With a start of 1 and a
    // length of 2, the normalised time 0.25 is beat 1.5; values other than 0 and 1 keep a mix-up
    // of the two units from passing.
    constexpr double kStart = 1.0;
    constexpr double kLength = 2.0;

    // The slice times are boundaries relative to the range, not to the note, so the five defaults
    // make four slices. Tests change single fields of the returned note before they expand it.
    NoteData chopped (int id, double rangeStart = 0.0, double rangeEnd = 1.0, std::vector<double> sliceTimes = { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        NoteData note;
        note.id = id;
        note.noteNumber = 62;
        note.startBeat = kStart;
        note.lengthBeats = kLength;
        note.velocity = 100;
        note.hasChop = true;
        note.chop.rangeStart = rangeStart;
        note.chop.rangeEnd = rangeEnd;
        note.chop.sliceTimes = std::move (sliceTimes);
        note.chop.gap = 0.1;
        return note;
    }

    struct Part
    {
        int id;
        double start;    // normalised note time
        double length;
        int velocity;
    };

    void expectParts (const std::vector<NoteData>& played, const std::vector<Part>& expected)
    {
        // The sizes must match before the loop indexes both vectors. The assertion leaves only
        // this helper, not the calling test.
        ASSERT_EQ (played.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE ("part " + std::to_string (i));
            EXPECT_EQ (played[i].id, expected[i].id);
            EXPECT_NEAR (played[i].startBeat, kStart + expected[i].start * kLength, 1e-12);
            EXPECT_NEAR (played[i].lengthBeats, expected[i].length * kLength, 1e-12);
            EXPECT_EQ (played[i].velocity, expected[i].velocity);
            // A part must not carry the chop any more, or it could be expanded a second time.
            EXPECT_FALSE (played[i].hasChop);
            EXPECT_EQ (played[i].noteNumber, 62);
        }
    }

    using ChopPartIds::afterPartId;
    using ChopPartIds::beforePartId;
    using ChopPartIds::slicePartId;
}

TEST (ChopExpansion, NotesWithoutChopPassUnchangedInOrder)
{
    std::vector<NoteData> notes (3);
    for (int i = 0; i < 3; ++i)
    {
        // Ids and start beats both descend (10, 9, 8 and 4, 3, 2), so sorting by either would show
        // up as a changed order.
        notes[(size_t) i].id = 10 - i;
        notes[(size_t) i].startBeat = 4.0 - i;
        notes[(size_t) i].pitchPoints = { PitchPoint (0.0, (double) i) };
    }

    const auto played = expandChoppedNotes (notes);
    ASSERT_EQ (played.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (played[i].id, notes[i].id);
        EXPECT_EQ (played[i].startBeat, notes[i].startBeat);
        EXPECT_EQ (played[i].pitchPoints.size(), 1u);
    }
}

TEST (ChopExpansion, FourEqualSlicesWithAGapGiveFourShorterNotes)
{
    // Each slice is 0.25 wide and loses a tenth to the gap: 0.25 x 0.9 = 0.225, or 0.45 beats.
    expectParts (expandChoppedNotes ({ chopped (1) }),
                 { { slicePartId (1, 0), 0.0, 0.225, 100 }, { slicePartId (1, 1), 0.25, 0.225, 100 },
                   { slicePartId (1, 2), 0.5, 0.225, 100 }, { slicePartId (1, 3), 0.75, 0.225, 100 } });
}

TEST (ChopExpansion, ARangeInsideTheNoteAddsBeforeAndAfterParts)
{
    // The width of the range, by which the slice times are scaled. The second slice starts at 0.2
    // + 0.25 x 0.6 = 0.35 and lasts 0.15 x 0.9 = 0.135. The outer parts are not shortened by the
    // gap.
    const double w = 0.6;
    expectParts (expandChoppedNotes ({ chopped (1, 0.2, 0.8) }),
                 { { beforePartId (1), 0.0, 0.2, 100 },
                   { slicePartId (1, 0), 0.2, 0.25 * w * 0.9, 100 }, { slicePartId (1, 1), 0.2 + 0.25 * w, 0.25 * w * 0.9, 100 },
                   { slicePartId (1, 2), 0.2 + 0.5 * w, 0.25 * w * 0.9, 100 }, { slicePartId (1, 3), 0.2 + 0.75 * w, 0.25 * w * 0.9, 100 },
                   { afterPartId (1), 0.8, 0.2, 100 } });
}

TEST (ChopExpansion, RangeEdgesWithinAThousandthMakeNoOuterParts)
{
    const auto played = expandChoppedNotes ({ chopped (1, 0.001, 0.999) });
    ASSERT_EQ (played.size(), 4u);
    EXPECT_EQ (played.front().id, slicePartId (1, 0));
    EXPECT_EQ (played.back().id, slicePartId (1, 3));
}

TEST (ChopExpansion, AFullGapSilencesEverySlice)
{
    auto note = chopped (1, 0.2, 0.8);
    // The slices would have no length left, so they are dropped instead of being returned as empty
    // notes. The parts outside the range still play.
    note.chop.gap = 1.0;
    expectParts (expandChoppedNotes ({ note }), { { beforePartId (1), 0.0, 0.2, 100 }, { afterPartId (1), 0.8, 0.2, 100 } });
}

TEST (ChopExpansion, TheVelocityCurveScalesEachSliceAndNeverSilencesIt)
{
    auto half = chopped (1);
    // 100 x 0.5 = 50 for each slice.
    half.chop.velocityPoints = { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) };
    for (const auto& part : expandChoppedNotes ({ half }))
        EXPECT_EQ (part.velocity, 50);

    auto none = chopped (2);
    // 100 x 0 would be velocity 0, which MIDI reads as a note-off, so the result is held at 1 or
    // more.
    none.chop.velocityPoints = { PitchPoint (0.0, 0.0) };
    for (const auto& part : expandChoppedNotes ({ none }))
        EXPECT_EQ (part.velocity, 1);
}

TEST (ChopExpansion, TheGapCurveIsReadAtEachSlicesCentre)
{
    // Gap 0.1 scaled from 0 at the range's start to 1 at its end: centres 0.125 .. 0.875.
    auto note = chopped (1);
    // For the first slice the gap is 0.1 x 0.125 = 0.0125, which leaves 0.246875 of the note. For
    // the last it is 0.0875, which leaves 0.228125.
    note.chop.gapPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) };
    const auto played = expandChoppedNotes ({ note });
    ASSERT_EQ (played.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR (played[k].lengthBeats, 0.25 * (1.0 - 0.1 * (0.125 + 0.25 * (double) k)) * kLength, 1e-12);
}

TEST (ChopExpansion, AStraightSliceGetsThePitchAtItsStartAndAtTheEndOfItsSoundingWidth)
{
    // Two boundaries make one slice from 0.5 to 0.75, of which 0.5 to 0.725 sounds.
    auto note = chopped (1, 0.0, 1.0, { 0.5, 0.75 });
    note.chop.curve = false;
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 12.0) };
    const auto played = expandChoppedNotes ({ note });

    ASSERT_EQ (played.size(), 1u);   // the range starts at 0: no before-part, only the one slice
    const auto& slice = played[0];
    EXPECT_NEAR (slice.startBeat, kStart + 0.5 * kLength, 1e-12);
    EXPECT_NEAR (slice.lengthBeats, 0.225 * kLength, 1e-12);
    ASSERT_EQ (slice.pitchPoints.size(), 2u);
    EXPECT_NEAR (slice.pitchPoints[0].value, 6.0, 1e-9);
    // The pitch rises by 12 over the note, so it is 6 at 0.5 and 12 x 0.725 = 8.7 where the sound
    // stops. Reading it at 0.75 would give 9.
    EXPECT_NEAR (slice.pitchPoints[1].value, 8.7, 1e-9);
    EXPECT_EQ (slice.pitchPoints[1].time, 1.0);
}

TEST (ChopExpansion, ABentSliceThatIsNotStraightIsSampled)
{
    auto note = chopped (1, 0.0, 1.0, { 0.0, 1.0 });
    note.chop.gap = 0.0;
    // Up and back down: the two ends alone would give a flat line and lose the peak, so this slice
    // needs points in between.
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 12.0), PitchPoint (1.0, 0.0) };
    const auto played = expandChoppedNotes ({ note });
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].pitchPoints.size(), 129u);   // min(256, max(8, 128 x 1)) + 1 points
    // Point 64 of the 128 steps lies at 0.5, exactly on the peak.
    EXPECT_NEAR (played[0].pitchPoints[64].value, 12.0, 1e-9);
}

TEST (ChopExpansion, OneSliceTimeWithoutRangesPlaysTheWholeNote)
{
    // A single boundary encloses no slice, so the note comes back whole, with its own positive id
    // and its chop still set, and the range of 0.3 to 0.9 makes no outer parts.
    const auto note = chopped (7, 0.3, 0.9, { 0.5 });
    const auto played = expandChoppedNotes ({ note });
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].id, 7);
    EXPECT_TRUE (played[0].hasChop);
}

TEST (ChopExpansion, ReversedSlicePairsAreSkippedButStillCounted)
{
    // The pairs are 0 to 0.5, 0.5 to 0.25 and 0.25 to 1. The middle one runs backwards and gives
    // no part, but the last keeps index 2, so its id does not depend on skipped pairs.
    const auto played = expandChoppedNotes ({ chopped (1, 0.0, 1.0, { 0.0, 0.5, 0.25, 1.0 }) });
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0].id, slicePartId (1, 0));
    EXPECT_EQ (played[1].id, slicePartId (1, 2));
}

TEST (ChopExpansion, RhythmRangesReplaceTheSliceTimes)
{
    auto note = chopped (1);
    // In this mode the ranges define the slices. The five slice times are still set and would give
    // four parts if they were used.
    note.chop.mode = 1;
    note.chop.ranges = { { 0.0, 0.5 }, { 0.5, 1.0 } };
    note.chop.gap = 0.0;
    expectParts (expandChoppedNotes ({ note }), { { slicePartId (1, 0), 0.0, 0.5, 100 }, { slicePartId (1, 1), 0.5, 0.5, 100 } });
}

TEST (ChopExpansion, ExpressionCurvesAreCutToEachPart)
{
    auto note = chopped (1, 0.0, 1.0, { 0.25, 0.75 });
    note.chop.gap = 0.0;
    note.pressurePoints = { PitchPoint (0.0, 0.2), PitchPoint (0.5, 0.8), PitchPoint (1.0, 0.2) };
    const auto played = expandChoppedNotes ({ note });
    ASSERT_EQ (played.size(), 1u);
    const auto& slice = played[0];
    ASSERT_EQ (slice.pressurePoints.size(), 3u);
    // At 0.25 the curve is halfway from 0.2 to 0.8, so a point of 0.5 is made at the cut. The peak
    // at 0.5 of the note falls in the middle of the part and keeps its value.
    EXPECT_NEAR (slice.pressurePoints[0].value, 0.5, 1e-12);
    EXPECT_NEAR (slice.pressurePoints[1].time, 0.5, 1e-12);
    EXPECT_NEAR (slice.pressurePoints[1].value, 0.8, 1e-12);
    EXPECT_NEAR (slice.pressurePoints[2].value, 0.5, 1e-12);
    // An empty curve stays empty and does not gain end points from the cut.
    EXPECT_TRUE (slice.slidePoints.empty());
}

TEST (ChopExpansion, PartIdsAreNegativeAndNeverCollideAcrossNotes)
{
    // Note 1's after-part and note 19's first slice once shared an id; voices are matched by id.
    EXPECT_NE (afterPartId (1), slicePartId (19, 0));

    std::vector<NoteData> notes;
    for (int id = 1; id <= 300; ++id)
        notes.push_back (chopped (id, 0.2, 0.8, { 0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 }));
    const auto played = expandChoppedNotes (notes);

    std::set<int> ids;
    for (const auto& part : played)
    {
        EXPECT_LT (part.id, 0);
        ids.insert (part.id);
    }
    // The set drops duplicates, so equal sizes mean that no two parts share an id.
    EXPECT_EQ (ids.size(), played.size());
    // Each note gives a before-part, ten slices and an after-part.
    EXPECT_EQ (played.size(), 300u * 12u);
}

TEST (ChopExpansion, PartIdsStayTheSameWhenOtherNotesChange)
{
    const auto first = expandChoppedNotes ({ chopped (5) });
    const auto later = expandChoppedNotes ({ chopped (2), chopped (5) });
    // Note 2 fills the first four places, so index 6 is the third slice of note 5, the same part
    // as index 2 in the first result.
    EXPECT_EQ (first[2].id, later[6].id);
}

TEST (ChopExpansion, TheExtremeIdsStayInRange)
{
    // The largest note id with the last slice lands exactly on the lowest 32-bit value. 2^20 note
    // ids share 2^31 negative numbers, which is 2048 for each note, so raising either limit alone
    // would overflow.
    EXPECT_EQ (slicePartId ((1 << 20) - 1, ChopPartIds::kMaxChopSlices - 1), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ (beforePartId (0), -1);
}

TEST (ChopExpansion, AKeptOutputVectorIsReusedAndCutToTheResult)
{
    std::vector<NoteData> out;
    expandChoppedNotes ({ chopped (1), chopped (2) }, out);
    ASSERT_EQ (out.size(), 8u);
    const auto* storage = out.data();

    expandChoppedNotes ({ chopped (3) }, out);
    EXPECT_EQ (out.size(), 4u);
    // The smaller result fits the existing capacity, so the same address shows that nothing was
    // reallocated, while the size shows that the old parts are gone.
    EXPECT_EQ (out.data(), storage);
    EXPECT_EQ (out[0].id, slicePartId (3, 0));
}

TEST (CurveExtractRange, APieceIsRescaledWithItsInnerPoints)
{
    const auto piece = curveExtractRange ({ PitchPoint (0.0, 0.2), PitchPoint (0.5, 0.8), PitchPoint (1.0, 0.2) }, 0.25, 0.75);
    ASSERT_EQ (piece.size(), 3u);
    EXPECT_DOUBLE_EQ (piece[0].time, 0.0);
    EXPECT_DOUBLE_EQ (piece[0].value, 0.5);
    // The inner point moves from 0.5 to (0.5 - 0.25) / 0.5 = 0.5 of the piece; the end values are
    // interpolated at the cuts.
    EXPECT_DOUBLE_EQ (piece[1].time, 0.5);
    EXPECT_DOUBLE_EQ (piece[1].value, 0.8);
    EXPECT_DOUBLE_EQ (piece[2].time, 1.0);
    EXPECT_DOUBLE_EQ (piece[2].value, 0.5);
}

TEST (CurveExtractRange, EmptyCurvesAndTinyPiecesGiveNothing)
{
    EXPECT_TRUE (curveExtractRange ({}, 0.0, 1.0).empty());
    // The piece is only 0.00005 wide. Rescaling divides by the width, so such a sliver gives an
    // empty curve.
    EXPECT_TRUE (curveExtractRange ({ PitchPoint (0.0, 1.0) }, 0.5, 0.50005).empty());
}
