// The roll's note edits: the store operations it calls with their edge cases, and the roll's own
// pitch-point insertion.
#include "RollTestSupport.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
struct RollNoteEdits : ::testing::Test, RollFixture<>
{
    const NoteData& note (int id)
    {
        const auto* n = sequence.findNote (id);
        EXPECT_NE (n, nullptr);
        return *n;
    }
};
} // namespace

TEST_F (RollNoteEdits, ShorteningANoteKeepsItsPointsAtTheirBeats)
{
    const int id = sequence.addNoteAt (60, 0.0, 2.0);
    PitchPoint a (0.25, 1.0), b (0.75, 2.0);
    a.handleOutX = 0.1;
    sequence.setPitchPoints (id, { a, b });

    // Point times are fractions of the length, so halving the length doubles them: 0.25 * 2 / 1 =
    // 0.5, and the handle offset 0.1 becomes 0.2. The second point lay at beat 1.5, past the new
    // end, so it is expected at 1.0.
    sequence.setNoteLength (id, 1.0);

    const auto& n = note (id);
    ASSERT_EQ (n.pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (n.pitchPoints[0].time, 0.5);
    EXPECT_DOUBLE_EQ (n.pitchPoints[1].time, 1.0);
    EXPECT_DOUBLE_EQ (n.pitchPoints[0].handleOutX, 0.2);
    EXPECT_DOUBLE_EQ (n.lengthBeats, 1.0);
}

TEST_F (RollNoteEdits, ANeverEditedPressureCurveIsResetToItsFlatDefault)
{
    const int id = sequence.addNoteAt (60, 0.0, 2.0);
    // Written through the pointer instead of a setter, so the curve stays unmarked. The resize
    // must replace it, not rescale its time to 0.3 * 2 / 3 = 0.2.
    sequence.findNote (id)->pressurePoints = { PitchPoint (0.3, 0.2) };   // not marked as edited

    sequence.setNoteLength (id, 3.0);

    const auto& p = note (id).pressurePoints;
    ASSERT_EQ (p.size(), 2u);
    EXPECT_DOUBLE_EQ (p[0].time, 0.0);
    EXPECT_DOUBLE_EQ (p[0].value, 1.0);
    EXPECT_DOUBLE_EQ (p[1].time, 1.0);
    EXPECT_DOUBLE_EQ (p[1].value, 1.0);
}

TEST_F (RollNoteEdits, OutOfRangeValuesAreClampedNotRejected)
{
    const int id = sequence.addNoteAt (60, 4.0, 1.0);

    for (const double length : { 0.0, -2.0 })
    {
        sequence.setNoteLength (id, length);
        EXPECT_DOUBLE_EQ (note (id).lengthBeats, 1.0 / 64.0) << length;
    }

    sequence.moveNote (id, 130, -2.0);
    EXPECT_EQ (note (id).noteNumber, 127);
    EXPECT_DOUBLE_EQ (note (id).startBeat, 0.0);

    sequence.setNoteMicroPitch (id, 0.7);
    EXPECT_DOUBLE_EQ (note (id).microPitch, 0.5);
}

TEST_F (RollNoteEdits, RebasingFoldsTheRoundedCurveStartIntoTheNoteNumber)
{
    struct Case { int noteNumber; double start; bool changed; int expectedNote; double expectedStart; };
    // 2.4 rounds to 2, which moves into the note number and leaves 0.4, so the pitch is still
    // 62.4. 0.4 rounds to 0, so nothing changes. 126 + 3 would be 129, above the MIDI limit of
    // 127, so that note is left as it was.
    const Case cases[] = { { 60, 2.4, true, 62, 0.4 }, { 60, 0.4, false, 60, 0.4 }, { 126, 3.0, false, 126, 3.0 } };

    for (const auto& c : cases)
    {
        const int id = sequence.addNoteAt (c.noteNumber, 0.0, 1.0);
        sequence.setPitchPoints (id, { PitchPoint (0.0, c.start), PitchPoint (1.0, c.start + 1.0) });

        EXPECT_EQ (sequence.rebaseNoteToCurveStart (id), c.changed) << c.noteNumber << " " << c.start;
        EXPECT_EQ (note (id).noteNumber, c.expectedNote);
        // 2.4 - 2 isn't exactly 0.4 in binary floating point, hence the tolerance.
        EXPECT_NEAR (note (id).pitchPoints[0].value, c.expectedStart, 1e-12);
    }
}

TEST_F (RollNoteEdits, StackGroupsAreNumberedOnceAndKept)
{
    const int first = sequence.addNoteAt (60, 0.0, 1.0);
    const int second = sequence.addNoteAt (64, 0.0, 1.0);

    const int a = sequence.ensureStackGroup (first);
    const int b = sequence.ensureStackGroup (second);
    EXPECT_EQ (b, a + 1);
    // Asking again gives the number the note already holds, not a new one; an id without a note
    // gives 0.
    EXPECT_EQ (sequence.ensureStackGroup (first), a);
    EXPECT_EQ (sequence.ensureStackGroup (9999), 0);
}

struct InsertCase
{
    double time;
    std::vector<std::pair<double, double>> expected;   // (time, value)
    int originIndex;                                   // -1 none
};

class RollPitchPointInsert : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P (RollPitchPointInsert, AFirstPointGetsTheStartAndEndPointsItNeeds)
{
    const auto c = GetParam();
    RollFixture<> f;
    const int id = f.sequence.addNoteAt (60, 0.0, 1.0);

    f.roll->insertPitchPoint (id, c.time, 3.0);

    const auto& points = f.sequence.findNote (id)->pitchPoints;
    ASSERT_EQ (points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (points[i].time, c.expected[i].first) << i;
        EXPECT_DOUBLE_EQ (points[i].value, c.expected[i].second) << i;
        // Compares the flag of each point, so an origin flag on a wrong point fails as well as a
        // missing one.
        EXPECT_EQ (points[i].origin, static_cast<int> (i) == c.originIndex) << i;
    }
}

// The inserted value is 3. Away from both ends, the curve gains a start at 0 and an end that holds
// 3; at 0.005 from an end, the inserted point serves as the start or end point on that side. The
// origin flag falls on the added end point, so the last case has none.
INSTANTIATE_TEST_SUITE_P (EmptyCurves, RollPitchPointInsert, ::testing::Values (
    InsertCase { 0.5, { { 0.0, 0.0 }, { 0.5, 3.0 }, { 1.0, 3.0 } }, 2 },
    InsertCase { 0.005, { { 0.005, 3.0 }, { 1.0, 3.0 } }, 1 },
    InsertCase { 0.995, { { 0.0, 0.0 }, { 0.995, 3.0 } }, -1 }));

TEST_F (RollNoteEdits, InsertingBeforeAnLfoSpanMovesBothItsAnchors)
{
    const int id = sequence.addNoteAt (60, 0.0, 1.0);
    sequence.setPitchPoints (id, { PitchPoint (0.0, 0.0), PitchPoint (0.2, 1.0), PitchPoint (0.6, 1.0), PitchPoint (1.0, 0.0) });
    {
        auto& n = *sequence.findNote (id);
        LfoSpan before, after;
        before.ai0 = 0; before.ai1 = 1;
        after.ai0 = 2; after.ai1 = 3;
        n.lfoSpans = { before, after };
    }

    // The new point lands at index 2, between 0.2 and 0.6. ai0 and ai1 are indices into the pitch
    // points, so the span on 2 and 3 must move to 3 and 4 to keep its points, while the one on 0
    // and 1 stays.
    roll->insertPitchPoint (id, 0.4, 2.0);

    const auto& n = note (id);
    ASSERT_EQ (n.pitchPoints.size(), 5u);
    EXPECT_DOUBLE_EQ (n.pitchPoints[2].time, 0.4);
    EXPECT_EQ (n.lfoSpans[0].ai0, 0);
    EXPECT_EQ (n.lfoSpans[0].ai1, 1);
    EXPECT_EQ (n.lfoSpans[1].ai0, 3);
    EXPECT_EQ (n.lfoSpans[1].ai1, 4);
}

TEST_F (RollNoteEdits, InsertingIntoAMissingNoteChangesNothing)
{
    // An unchanged version shows that the call published no edit, which comparing the notes alone
    // would not.
    const auto version = sequence.getNotesVersion();
    roll->insertPitchPoint (42, 0.5, 1.0);
    EXPECT_EQ (sequence.getNotesVersion(), version);
}
