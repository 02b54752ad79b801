// The arpeggio generator: step grid from the earliest start, the pattern orders, the counter that
// runs on over chord changes, the gate and span limits, and the seeded random order.
#include "tuning/Arpeggiator.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
NoteData note (int number, double start, double length, int velocity = 100)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    n.velocity = velocity;
    return n;
}

// Keeps the numbers in the order given, so a test can pass an unsorted chord and show that the
// generator sorts by pitch itself.
std::vector<NoteData> chord (std::initializer_list<int> numbers, double start, double length)
{
    std::vector<NoteData> notes;
    for (const auto number : numbers)
        notes.push_back (note (number, start, length));
    return notes;
}

std::vector<int> pitches (const std::vector<NoteData>& notes)
{
    std::vector<int> result;
    for (const auto& n : notes)
        result.push_back (n.noteNumber);
    return result;
}
} // namespace

TEST (Arpeggiator, aTriadAtAnEighthWithEightyPercentGateWalksUpAndStartsAgain)
{
    // The chord is handed over as 67, 60, 64 but must be walked by pitch. Two beats at 0.5 give
    // four steps, so the fourth wraps round to 60.
    const auto run = arpeggiateNotes (chord ({ 67, 60, 64 }, 0.0, 2.0), 0.5, arpNoteStraight, 0.8, arpUp, 42);
    ASSERT_EQ (run.size(), 4u);
    EXPECT_EQ (pitches (run), (std::vector<int> { 60, 64, 67, 60 }));
    for (size_t i = 0; i < run.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (run[i].startBeat, 0.5 * (double) i);
        EXPECT_DOUBLE_EQ (run[i].lengthBeats, 0.4);
    }
}

TEST (Arpeggiator, eachPatternOrdersFourSoundingNotes)
{
    // The indices point into the chord sorted upwards, one for each of eight steps. Up-down does
    // not repeat its end notes, so four notes make a cycle of six and step 6 is back at index 0.
    // Converge works from the outside in: lowest, highest, second lowest, second highest. The
    // number 9 matches no pattern and yields the lowest note on every step.
    struct Case { int pattern; std::vector<int> indices; };
    const Case cases[] {
        { arpUp,       { 0, 1, 2, 3, 0, 1, 2, 3 } },
        { arpDown,     { 3, 2, 1, 0, 3, 2, 1, 0 } },
        { arpUpDown,   { 0, 1, 2, 3, 2, 1, 0, 1 } },
        { arpDownUp,   { 3, 2, 1, 0, 1, 2, 3, 2 } },
        { arpConverge, { 0, 3, 1, 2, 0, 3, 1, 2 } },
        { 9,           { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    // Must hold the same pitches as the chord passed below, but in ascending order, since the
    // expected indices are looked up here.
    const std::vector<int> notes { 48, 52, 55, 59 };
    for (const auto& c : cases)
    {
        const auto run = arpeggiateNotes (chord ({ 59, 48, 55, 52 }, 0.0, 2.0), 0.25, arpNoteStraight, 1.0, c.pattern, 42);
        std::vector<int> expected;
        for (const auto i : c.indices)
            expected.push_back (notes[(size_t) i]);
        EXPECT_EQ (pitches (run), expected) << "pattern " << c.pattern;
    }
}

TEST (Arpeggiator, theRandomOrderIsTheMersenneTwisterOfTheSeedAndSkipsSingleNotes)
{
    // One lone note first (no number drawn), then a triad for eight steps.
    auto source = chord ({ 60, 64, 67 }, 1.0, 4.0);
    // The lone note covers beats 0 to 1, which is two steps of 0.5, and the triad covers beats 1
    // to 5 with eight more: ten in total.
    source.push_back (note (72, 0.0, 1.0));
    const auto run = arpeggiateNotes (source, 0.5, arpNoteStraight, 1.0, arpRandom, 1234);
    ASSERT_EQ (run.size(), 10u);
    EXPECT_EQ (run[0].noteNumber, 72);
    EXPECT_EQ (run[1].noteNumber, 72);

    // The C++ standard fixes the raw output of this generator, so the expected order is the same
    // on every platform; the standard distributions give no such promise. The first number drawn
    // belongs to step 2, because a generator that also drew for the two lone steps would be
    // shifted by two.
    std::mt19937 generator (1234u);
    const int triad[] { 60, 64, 67 };
    for (size_t i = 2; i < run.size(); ++i)
        EXPECT_EQ (run[i].noteNumber, triad[generator() % 3u]) << "step " << i;

    // A second run with the same seed must repeat the order, so no generator state may survive
    // between calls.
    EXPECT_EQ (pitches (run), pitches (arpeggiateNotes (source, 0.5, arpNoteStraight, 1.0, arpRandom, 1234)));
}

TEST (Arpeggiator, theCounterRunsOnIntoTheNextChord)
{
    auto source = chord ({ 60, 64, 67 }, 0.0, 1.0);
    const auto second = chord ({ 62, 65, 69, 72 }, 1.0, 1.0);
    source.insert (source.end(), second.begin(), second.end());
    const auto run = arpeggiateNotes (source, 0.5, arpNoteStraight, 0.8, arpUp, 42);
    // Steps 0 and 1 take 60 and 64 from the first chord. The counter then stands at 2, so the
    // second chord starts at its third note, 69, and goes on to 72. A counter that restarted with
    // the chord would give 62 and 65.
    EXPECT_EQ (pitches (run), (std::vector<int> { 60, 64, 69, 72 }));
}

TEST (Arpeggiator, stepsFollowTheTypeAndNotesEndAtTheSpan)
{
    // Starts and lengths are in beats. The step is the rate times 1.5 for dotted and times 2/3 for
    // triplets, and the gate scales the step into the note length: 0.5 dotted at full gate gives
    // 0.75.
    struct Case { std::vector<NoteData> source; double rate; int type; double gate; std::vector<std::pair<double, double>> startsAndLengths; };
    const Case cases[] {
        // Dotted eighths over one beat at full gate: the second note is cut at the span's end.
        { chord ({ 60 }, 0.0, 1.0), 0.5, arpNoteDotted, 1.0, { { 0.0, 0.75 }, { 0.75, 0.25 } } },
        // Triplet quarters: steps of two thirds of a beat.
        { chord ({ 60 }, 0.0, 2.0), 1.0, arpNoteTriplet, 0.5, { { 0.0, 1.0 / 3.0 }, { 2.0 / 3.0, 1.0 / 3.0 }, { 4.0 / 3.0, 1.0 / 3.0 } } },
        // A tiny gate still gives 0.01 beat.
        { chord ({ 60 }, 0.0, 0.5), 0.25, arpNoteStraight, 0.0001, { { 0.0, 0.01 }, { 0.25, 0.01 } } },
        // The last step would be 0.005 beat long: it emits nothing.
        { chord ({ 60 }, 0.0, 0.505), 0.25, arpNoteStraight, 1.0, { { 0.0, 0.25 }, { 0.25, 0.25 } } },
        // A gap between notes: the silent step emits nothing.
        { { note (60, 0.0, 0.5), note (64, 1.0, 0.5) }, 0.5, arpNoteStraight, 1.0, { { 0.0, 0.5 }, { 1.0, 0.5 } } },
    };
    for (const auto& c : cases)
    {
        const auto run = arpeggiateNotes (c.source, c.rate, c.type, c.gate, arpUp, 42);
        // Has to stop the test on a mismatch, because the loop below indexes the expected pairs by
        // the run's positions.
        ASSERT_EQ (run.size(), c.startsAndLengths.size());
        for (size_t i = 0; i < run.size(); ++i)
        {
            // Thirds of a beat have no exact binary form, so these are compared with a tolerance.
            EXPECT_NEAR (run[i].startBeat, c.startsAndLengths[i].first, 1e-9);
            EXPECT_NEAR (run[i].lengthBeats, c.startsAndLengths[i].second, 1e-9);
        }
    }
}

TEST (Arpeggiator, generatedNotesTakeOnlyPitchAndVelocityFromTheirSource)
{
    auto source = note (61, 0.0, 1.0, 77);
    source.microPitch = 0.3;
    source.pitchPoints.push_back ({});
    source.ghosted = true;
    const auto run = arpeggiateNotes ({ source }, 1.0, arpNoteStraight, 1.0, arpUp, 42);
    ASSERT_EQ (run.size(), 1u);
    // Comparing with a default note instead of literals keeps the test right if a default in
    // NoteData changes; only pitch and velocity may come from the source.
    const NoteData fresh;
    EXPECT_EQ (run[0].noteNumber, 61);
    EXPECT_EQ (run[0].velocity, 77);
    EXPECT_EQ (run[0].microPitch, fresh.microPitch);
    EXPECT_TRUE (run[0].pitchPoints.empty());
    EXPECT_EQ (run[0].ghosted, fresh.ghosted);
}
