// A spectrogram trace released: the detected notes merged into one note, its curve thinned and its
// ends pulled towards the grid, and the conversion of detected notes into ordinary notes.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/TraceMerge.h"
#include "voice/AudioToNotes.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"

using namespace RollTestSupport;

namespace
{
// The loudness default is high, so a doubtful note comes only from a caller that passes a low one:
// further down 0.05 gets a note custom colours, while 0.5 does not.
DetectedNote detected (int pitch, double start, double length, std::vector<PitchPoint> points = {}, double loudness = 0.9)
{
    DetectedNote d;
    d.noteNumber = pitch;
    d.startBeat = start;
    d.lengthBeats = length;
    d.loudness = loudness;
    d.pitchPoints = std::move (points);
    return d;
}

using TraceRelease = Gestures;
} // namespace

// Point values count in semitones from the merged note's pitch, and times run from 0 to 1 over the
// merged span. The later note is passed first, so the order of the input cannot be what sorts the
// points.
TEST (TraceMerge, notesMergeFromTheEarliestStartToTheLatestEndWithTheirPointsOnTheSpan)
{
    const auto merged = mergeTracedNotes ({ detected (62, 5.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.5 } }),
                                            detected (60, 4.0, 0.5, { { 0.0, 0.0 }, { 1.0, 1.0 } }) });

    EXPECT_EQ (merged.noteNumber, 60);
    EXPECT_DOUBLE_EQ (merged.startBeat, 4.0);
    EXPECT_DOUBLE_EQ (merged.lengthBeats, 2.0);

    // The span is beats 4 to 6. The note at 60 ends at 4.5, which is 0.5 / 2 = 0.25. The note at
    // 62 starts at beat 5, which is 0.5, and its points rise by 2, so its last value 0.5 becomes
    // 2.5.
    const std::vector<std::pair<double, double>> expected { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 2.5 } };
    ASSERT_EQ (merged.pitchPoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (merged.pitchPoints[i].time, expected[i].first) << i;
        EXPECT_DOUBLE_EQ (merged.pitchPoints[i].value, expected[i].second) << i;
    }
}

TEST (TraceMerge, thinningKeepsTheEndsAndThePointsThatLeaveTheLine)
{
    // At a tolerance of 0.18 the point at 0.25 stays: the line from the start to the peak passes
    // there at 0.5, while the point's value is 0.05.
    const std::vector<PitchPoint> curve { { 0.0, 0.0 }, { 0.25, 0.05 }, { 0.5, 1.0 }, { 0.75, 0.5 }, { 1.0, 0.0 } };
    const auto thinned = thinTracedCurve (curve, 0.18);

    std::vector<double> times;
    for (const auto& p : thinned)
        times.push_back (p.time);
    EXPECT_EQ (times, (std::vector<double> { 0.0, 0.25, 0.5, 1.0 })) << "0.75 lies on the line from 0.5 to 1";
    EXPECT_EQ (thinTracedCurve ({ { 0.0, 0.0 }, { 1.0, 5.0 } }, 0.0).size(), 2u);
}

TEST (TraceMerge, quantizePullsTheEndsPartWayToTheGrid)
{
    // Beat 1.1 gives 4.4 quarters, which rounds to 4 and so to beat 1.0; beat 1.9 goes to 2.0.
    const auto quarter = [] (double beat) { return std::round (beat * 4.0) / 4.0; };

    struct Case
    {
        double start, length, amount, newStart, newLength;
    };

    // Start and end move separately and the length follows from them. In the first row the note
    // ends at 1.9; half way to the grid the ends become 1.05 and 1.95, which leaves a length of
    // 0.9.
    const Case cases[] = {
        { 1.1, 0.8, 0.5, 1.05, 0.9 },
        { 1.1, 0.8, 1.0, 1.0, 1.0 },
        { 1.1, 0.05, 1.0, 1.0, 0.25 },     // both ends on one grid line: a snapped quarter long
    };

    for (const auto& c : cases)
    {
        NoteData note;
        note.startBeat = c.start;
        note.lengthBeats = c.length;
        pullTracedNoteToGrid (note, c.amount, quarter);
        EXPECT_NEAR (note.startBeat, c.newStart, 1.0e-9) << c.amount;
        EXPECT_NEAR (note.lengthBeats, c.newLength, 1.0e-9) << c.amount;
    }
}

TEST (TraceMerge, detectedNotesBecomeNotesAndDoubtfulOnesAreMarked)
{
    auto sure = detected (64, 2.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.5 } }, 0.5);
    // A handle with a value of its own shows whether whole points are carried over, not just their
    // time and value.
    sure.pitchPoints[1].handleInX = -0.1;
    const auto notes = audioNotesToNotes ({ sure, detected (50, 0.0, 0.5, {}, 0.05) }, true);

    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
    EXPECT_TRUE (notes[0].ghosted);
    EXPECT_FALSE (notes[0].hasCustomColours);
    ASSERT_EQ (notes[0].pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[1].handleInX, -0.1);
    EXPECT_FALSE (notes[0].pressurePoints.empty());
    EXPECT_TRUE (notes[1].hasCustomColours);
    EXPECT_EQ (notes[1].colourA, 0x80F59E0Bu);
}

TEST_F (TraceRelease, theTracedNotesArriveAsOneSelectedNoteInOneUndoStep)
{
    roll->tool = PianoRollTool::brush;
    roll->spectrogramTrace->spectrogramTraceActive = true;
    // The stroke's result is planted straight in the trace. The notes leave a gap from beat 4.5 to
    // 5, which the merged note covers: 4 to 6 is one note of 2 beats.
    roll->spectrogramTrace->spectrogramTraceNotes = { detected (60, 4.0, 0.5, { { 0.0, 0.0 }, { 1.0, 0.0 } }),
                                    detected (60, 5.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    const juce::Point<float> at (300.0f, 300.0f);

    release (at, at);

    const auto notes = store().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 2.0);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { notes[0].id });
    EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceActive);
    EXPECT_TRUE (roll->spectrogramTrace->spectrogramTraceNotes.empty());
    EXPECT_EQ (store().getUndoCount(), 1u);

    // A stroke that found nothing still ends.
    roll->spectrogramTrace->spectrogramTraceActive = true;
    release (at, at);
    EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceActive);
    EXPECT_EQ (store().getNotes().size(), 1u);
}
