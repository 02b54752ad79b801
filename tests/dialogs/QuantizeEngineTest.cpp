// The quantize pass: grid inference, straight and triplet lines, the window, chords, ends, anchors
// and the timing of scooping notes by their arrival.
#include "dialogs/QuantizeEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
NoteData noteAt (double start, double length = 0.25, int id = 0)
{
    NoteData n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.id = id;
    return n;
}

std::vector<NoteData> eighthsOverFourBeats()
{
    std::vector<NoteData> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back (noteAt (0.5 * i, 0.25, i));
    return notes;
}

QuantizeSettings fixedGrid (int division, float strength = 1.0f)
{
    QuantizeSettings q;
    q.autoStart = q.autoEnd = false;
    q.startDivision = q.endDivision = division;
    q.startStrength = strength;
    q.keepChordsTogether = false;
    return q;
}
} // namespace

TEST (QuantizeEngine, autoFindsTheCoarsestGridThatExplainsTheNotes)
{
    const QuantizeSettings q;
    EXPECT_EQ (inferQuantizeGrid ({}, q, false), 4);

    auto eighths = eighthsOverFourBeats();
    EXPECT_EQ (inferQuantizeGrid (eighths, q, false), 2);
    eighths[3].startBeat += 0.1;   // 7 of 8 still hit
    EXPECT_EQ (inferQuantizeGrid (eighths, q, false), 2);

    // Three quarters five beats apart: too few notes for a coarse grid.
    EXPECT_EQ (inferQuantizeGrid ({ noteAt (0), noteAt (5), noteAt (10) }, q, false), 4);
    EXPECT_EQ (inferQuantizeGrid ({ noteAt (0), noteAt (1), noteAt (2), noteAt (3) }, q, false), 1);

    const auto result = quantizeNotes ({}, q, 120.0);
    EXPECT_TRUE (result.notes.empty());
    EXPECT_EQ (result.startDivision, 4);
    EXPECT_EQ (result.endDivision, 4);
}

TEST (QuantizeEngine, gridCorrectionsByTupletModeAndWindow)
{
    struct Case { double x; int division, tupletMode; double window, corrected; };
    const Case cases[] = {
        { 0.3, 4, 0, 1.0, 0.25 },
        { 0.3, 4, 2, 1.0, 0.25 },        // the triplet line is nearer, but not by half
        { 1.0 / 3.0, 4, 2, 1.0, 1.0 / 3.0 },
        { 0.3, 4, 1, 1.0, 1.0 / 3.0 },
        { 2.4, 1, 0, 0.5, 2.4 },         // 0.4 from its line: outside half a half-cell
        { 2.4, 1, 0, 1.0, 2.0 },
        { 0.11, 8, 0, 1.0, 0.125 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.x + quantizeGridCorrection (c.x, c.division, c.tupletMode, c.window), c.corrected, 1e-12)
            << c.x << " division " << c.division << " mode " << c.tupletMode;
}

TEST (QuantizeEngine, startsEndsChordsAndShortNotes)
{
    {   // strength 0 for starts, 1 for ends: only the tails move
        auto q = fixedGrid (4, 0.0f);
        q.endStrength = 1.0f;
        const auto r = quantizeNotes ({ noteAt (0.27, 0.2) }, q, 120.0);
        EXPECT_NEAR (r.notes[0].startBeat, 0.27, 1e-12);
        EXPECT_NEAR (r.notes[0].startBeat + r.notes[0].lengthBeats, 0.5, 1e-12);
    }
    {   // a chord within 0.02 beat moves as one, by its smallest shift
        auto q = fixedGrid (4);
        q.keepChordsTogether = true;
        const auto r = quantizeNotes ({ noteAt (1.02, 0.5, 1), noteAt (1.0, 0.5, 2), noteAt (1.01, 0.5, 3) }, q, 120.0);
        ASSERT_EQ (r.notes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (r.startShifts[i], 0.0, 1e-12) << i;
    }
    {   // sorted by start, shifts reported per sorted note, lengths kept without end snapping
        const auto r = quantizeNotes ({ noteAt (0.55, 0.4, 1), noteAt (0.23, 0.3, 2) }, fixedGrid (4), 120.0);
        EXPECT_EQ (r.notes[0].id, 2);
        EXPECT_NEAR (r.startShifts[0], 0.02, 1e-12);
        EXPECT_NEAR (r.startShifts[1], -0.05, 1e-12);
        EXPECT_NEAR (r.notes[1].lengthBeats, 0.4, 1e-12);
    }
    {   // an end snapped back onto its start keeps a quarter of the finer step
        auto q = fixedGrid (1, 0.0f);
        q.endStrength = 1.0f;
        const auto r = quantizeNotes ({ noteAt (1.9, 0.3) }, q, 120.0);
        EXPECT_NEAR (r.notes[0].lengthBeats, 0.25, 1e-12);
    }
}

TEST (QuantizeEngine, anchorsKeepTheEndOrTheMiddle)
{
    auto q = fixedGrid (1);
    q.anchorEnd = true;
    auto r = quantizeNotes ({ noteAt (0.8, 2.2) }, q, 120.0);
    EXPECT_NEAR (r.notes[0].startBeat, 1.0, 1e-12);
    EXPECT_NEAR (r.notes[0].startBeat + r.notes[0].lengthBeats, 3.0, 1e-12);

    // Start moved a quarter of the note later: the old middle (beat 2) stays where it sounded.
    q.anchorEnd = false;
    q.anchorMiddle = true;
    auto n = noteAt (0.75, 2.5);
    n.pitchPoints = { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 2.0 } };
    r = quantizeNotes ({ n }, q, 120.0);
    const auto& moved = r.notes[0];
    EXPECT_NEAR (moved.startBeat, 1.0, 1e-12);
    EXPECT_NEAR (moved.startBeat + moved.lengthBeats, 3.25, 1e-12);
    EXPECT_NEAR (moved.startBeat + moved.pitchPoints[1].time * moved.lengthBeats, 2.0, 1e-9);
}

TEST (QuantizeEngine, aScoopingNoteIsTimedByItsArrival)
{
    NoteData n = noteAt (0.1, 1.0);
    n.pitchPoints = { { 0.0, -2.0 }, { 0.2, 0.0 }, { 1.0, 0.0 } };
    EXPECT_NEAR (detectPitchArrival (n, 0.32), 0.2, 1e-9);

    NoteData flat = noteAt (0.1, 1.0);
    flat.pitchPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    EXPECT_EQ (detectPitchArrival (flat, 0.32), 0.0);

    // It arrives at beat 0.3, so it moves by 0.25 - 0.3; the flat note goes by its start to 0.
    const auto r = quantizeNotes ({ n }, fixedGrid (4), 120.0);
    EXPECT_NEAR (r.notes[0].startBeat, 0.05, 1e-9);
    const auto plain = quantizeNotes ({ flat }, fixedGrid (4), 120.0);
    EXPECT_NEAR (plain.notes[0].startBeat, 0.0, 1e-9);
}

TEST (QuantizeEngine, pitchClassNamesWrapBothWays)
{
    EXPECT_EQ (pitchClassName (-1), "B");
    EXPECT_EQ (pitchClassName (61), "C#");
    EXPECT_EQ (pitchClassName (0), "C");
}
