/*
 * Checks how a tuning is written into the pitch curves of notes, and how the root is found when
 * none is fixed. The tests build a NoteSequence from noteAt, pass the ids to retune to
 * applyTuningToNotes and read the curves back with pointsOf. Curve values are semitones relative
 * to the note number, so an offset in cents appears divided by 100. The last test covers the
 * search for the lowest sounding pitch class, which works on a plain list of notes and a beat.
 */
#include "tuning/LowestPitchClass.h"
#include "tuning/TuningApply.h"
#include "tuning/TuningPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The numbers expected below (3.9, 13.7 and 2.0 cents) belong to the first preset, so a new order
// of the presets would break them.
const Tuning fiveLimit = builtInTuningPresets()[0];

NoteData noteAt (int noteNumber, double start, std::vector<PitchPoint> points = {})
{
    NoteData n;
    n.noteNumber = noteNumber;
    n.startBeat = start;
    n.lengthBeats = 1.0;
    n.pitchPoints = std::move (points);
    return n;
}

// An unknown id gives the same empty list as a note without points.
std::vector<std::pair<double, double>> pointsOf (const NoteSequence& sequence, int id)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& n : sequence.getNotes())
        if (n.id == id)
            for (const auto& p : n.pitchPoints)
                points.emplace_back (p.time, p.value);
    return points;
}
} // namespace

TEST (TuningApply, aFixedRootGivesFlatNotesACurveAtTheirOffsetAndLeavesTheRootAlone)
{
    NoteSequence sequence;
    const auto c = sequence.addNote (noteAt (60, 0.0));
    const auto d = sequence.addNote (noteAt (62, 0.0));
    const auto untouched = sequence.addNote (noteAt (64, 0.0));
    applyTuningToNotes (sequence, { c, d }, fiveLimit, true, 0, 440.0);

    // A note whose offset is zero gets no points at all, not a flat curve at zero.
    EXPECT_TRUE (pointsOf (sequence, c).empty());
    const auto dPoints = pointsOf (sequence, d);
    ASSERT_EQ (dPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (dPoints[0].first, 0.0);
    EXPECT_DOUBLE_EQ (dPoints[1].first, 1.0);
    // A just 9/8 is 203.9 cents, 3.9 above the tempered tone, hence 0.039 semitones at both ends
    // of the note.
    EXPECT_NEAR (dPoints[0].second, 0.039, 1e-12);
    EXPECT_NEAR (dPoints[1].second, 0.039, 1e-12);
    EXPECT_TRUE (pointsOf (sequence, untouched).empty());
}

TEST (TuningApply, pointsSnapToTheirNearestSemitonePlusItsOffset)
{
    NoteSequence sequence;
    const auto id = sequence.addNote (noteAt (60, 0.0, { { 0.0, 0.3 }, { 1.0, 1.8 } }));
    // Twelve equal steps have no offsets, so only the snapping shows: 0.3 goes to 0 and 1.8 to 2.
    applyTuningToNotes (sequence, { id }, makeEdoTuning (12), true, 0, 440.0);
    const auto points = pointsOf (sequence, id);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_DOUBLE_EQ (points[0].second, 0.0);
    EXPECT_DOUBLE_EQ (points[1].second, 2.0);

    // 60.3 on a table that raises 60 by 13.7 cents (5-limit from E: C is the minor sixth).
    EXPECT_NEAR (retunedPointValue (60, 0.3, fiveLimit, 4, 440.0), 0.137, 1e-12);
    // A reference other than 440 Hz shifts the result by its own interval, here 7.85 cents for
    // 442.
    EXPECT_NEAR (retunedPointValue (60, 0.3, fiveLimit, 4, 442.0), 0.137 + 12.0 * std::log2 (442.0 / 440.0), 1e-12);
    EXPECT_NEAR (retunedPointValue (60, 0.3, fiveLimit, 4, 442.0) - 0.137, 0.0785, 0.0001);
}

TEST (TuningApply, anAutomaticRootIsTheLowestNoteOfTheSetSoundingAtEachNote)
{
    NoteSequence sequence;
    const auto c = sequence.addNote (noteAt (60, 0.0));
    const auto e = sequence.addNote (noteAt (64, 0.0));
    const auto lowD = sequence.addNote (noteAt (50, 2.0));
    const auto a = sequence.addNote (noteAt (57, 2.0));
    const auto outsideSet = sequence.addNote (noteAt (40, 0.0, {}));
    // Root 7 is passed but must not be used while the root is automatic. Note 40 sounds under the
    // first chord without being in the set; if it counted, the root would be E and the C would be
    // raised by 13.7 cents.
    applyTuningToNotes (sequence, { c, e, lowD, a }, fiveLimit, false, 7, 440.0);

    EXPECT_TRUE (pointsOf (sequence, c).empty());                       // the root of its chord
    EXPECT_NEAR (pointsOf (sequence, e).at (0).second, -0.137, 1e-12);  // a major third over C
    EXPECT_TRUE (pointsOf (sequence, lowD).empty());
    EXPECT_NEAR (pointsOf (sequence, a).at (0).second, 0.02, 1e-12);    // a fifth over D
    EXPECT_TRUE (pointsOf (sequence, outsideSet).empty());

    // A table that ignores roots takes the given one whatever sounds.
    const auto slendro = builtInTuningPresets()[16];
    NoteSequence other;
    const auto n = other.addNote (noteAt (62, 0.0));
    applyTuningToNotes (other, { n }, slendro, false, 5, 440.0);
    EXPECT_NEAR (pointsOf (other, n).at (0).second, slendro.centsForNote (62, 5, 440.0) / 100.0, 1e-12);
}

TEST (LowestPitchClass, theBassRootIsTheLowestNoteNumberAndCurveSoundingAtTheBeat)
{
    auto lowC = noteAt (48, 0.0);
    lowC.id = 1;
    lowC.microPitch = 0.6;   // a fine offset does not move the root: still C, not C#
    auto e = noteAt (64, 0.0);
    e.id = 2;
    auto bentD = noteAt (62, 1.0, { { 0.0, -1.0 }, { 1.0, -1.0 } });   // sounds as C#
    bentD.id = 3;
    const std::vector<NoteData> notes { lowC, e, bentD };

    struct Case { double beat; int id; int expected; };
    // A note counts from its start up to, but not including, its end, except for the note whose id
    // is passed. The id -1 matches none of these notes. At beat 1.0 the low C therefore counts for
    // id 1 and not for -1.
    const Case cases[] = {
        { 0.5, -1, 0 },    // C and E: C
        { 1.0, 1, 0 },     // the end of the passed note: it still counts
        { 1.0, -1, 1 },    // the end of another note: only the bent D sounds, as C#
        { 1.5, 3, 1 },
        { 3.0, -1, 0 },    // nothing sounds: 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (lowestPitchClassAt (notes, c.beat, c.id), c.expected) << c.beat;

    const std::vector<NoteData> onlyE { e };
    EXPECT_EQ (lowestPitchClassAt (onlyE, 0.5, -1), 4);
    EXPECT_EQ (lowestPitchClassAt (onlyE, 1.0, -1), 0) << "nothing sounds at the end of a note not passed";
}
