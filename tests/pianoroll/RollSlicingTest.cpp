// The Cut tool's stroke: notes cut where the stroke crosses their body or their drawn curve, one
// undo step per stroke; and the typed note names the pitch fields read.
#include "RollGestureSupport.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Divides notes at three levels and checks what each part carries away: the slicer given a line in
// pixels, the sequence's own split at a beat, and a full mouse gesture with the cut tool. The
// direct tests put a note into the sequence, sync the roll, cut, and read the sequence back. The
// gesture test goes through the roll's tool and also counts undo steps. A final table fixes the
// pitch that each typed note name yields.
class SliceRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
};

/** Strokes given in exact pixels, straight to the slicer. */
class DirectSlicing : public ProcessorRollTest<SliceRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<SliceRoll>::SetUp();
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    int add (NoteData note)
    {
        const int id = sequence().addNote (std::move (note));
        roll->syncNotesFromModel();
        return id;
    }

    std::vector<NoteData> notes() { return sequence().getNotes(); }
};

class RollSlicing : public Gestures
{
protected:
    std::vector<NoteData> notes() { return store().getNotes(); }

    void stroke (juce::Point<float> from, juce::Point<float> to)
    {
        roll->tool = PianoRollTool::cut;
        pressAt (from, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        drag (to, from, juce::ModifierKeys::altModifier);
        release (to, from, juce::ModifierKeys::altModifier);
    }
};
} // namespace

TEST_F (DirectSlicing, AFlatNoteSplitsInTwoWithTheNextIds)
{
    const int id = add (makeNote (60, 0.0, 4.0));
    // One x for both ends makes the stroke vertical. Running from pitch 62 to 58 it crosses row 60
    // at beat 1, so the parts span 0 to 1 and 1 to 4.
    const float x = roll->beatToX (1.0);
    RollToolCommands { *roll }.sliceNotesAlongLine (x, yOfPitch (62), x, yOfPitch (58));

    const auto parts = notes();
    ASSERT_EQ (parts.size(), 2u);
    // Neither part keeps the source's id, so an id held from before a cut names neither half.
    EXPECT_EQ (parts[0].id, id + 1);
    EXPECT_EQ (parts[1].id, id + 2);
    EXPECT_NEAR (parts[0].startBeat, 0.0, 1e-9);
    EXPECT_NEAR (parts[0].lengthBeats, 1.0, 1e-6);
    EXPECT_NEAR (parts[1].startBeat, 1.0, 1e-6);
    EXPECT_NEAR (parts[1].endBeat(), 4.0, 1e-6);
    EXPECT_EQ (parts[1].noteNumber, 60);
}

TEST_F (DirectSlicing, ACurvedNoteIsCutOnItsDrawnCurveAndTheRightPartRebased)
{
    auto curved = makeNote (60, 0.0, 4.0);
    // Times are fractions of the note and values are semitones above its number: beat 2 of 4 is
    // time 0.5, where the curve stands at 60 + 2 = 62.
    curved.pitchPoints = { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 2.0 } };
    add (curved);

    // A short vertical stroke over row 62 at beat 2: it misses the note's own row, not its curve.
    const float x = roll->beatToX (2.0);
    RollToolCommands { *roll }.sliceNotesAlongLine (x, yOfPitch (62.5), x, yOfPitch (61.5));

    const auto parts = notes();
    ASSERT_EQ (parts.size(), 2u);
    // Each part's times are rescaled to its own length, so the point at 0.5 ends the left part at
    // 1.0. The right part takes 62 as its number and 2 comes off its values, which keeps the drawn
    // pitch unchanged.
    ASSERT_EQ (parts[0].pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (parts[0].pitchPoints[1].time, 1.0);
    EXPECT_DOUBLE_EQ (parts[0].pitchPoints[1].value, 2.0);
    EXPECT_EQ (parts[1].noteNumber, 62);
    ASSERT_EQ (parts[1].pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (parts[1].pitchPoints[0].value, 0.0);
    EXPECT_DOUBLE_EQ (parts[1].pitchPoints[1].value, 0.0);
}

TEST_F (DirectSlicing, EachPartKeepsTheSpansChopRangeAndCurveValuesOfItsSide)
{
    auto source = makeNote (60, 0.0, 4.0);
    source.pressurePoints = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    LfoSpan straddling, leftOnly;
    // The cut at beat 2 of 4 is fraction 0.5. This span, 0.2 to 0.6, lies across it; the other
    // ends before it, and its 0.1 to 0.4 becomes 0.2 to 0.8 of the half-length left part.
    straddling.t0 = 0.2;
    straddling.t1 = 0.6;
    leftOnly.t0 = 0.1;
    leftOnly.t1 = 0.4;
    source.lfoSpans = { straddling, leftOnly };
    source.hasChop = true;
    source.chop.rangeStart = 0.3;
    source.chop.rangeEnd = 0.8;
    const int id = add (source);

    // A refused split leaves the note in place under its id, which is why the same id can still be
    // cut at beat 2 below.
    EXPECT_EQ (sequence().splitNoteAt (id, 0.005), std::make_pair (-1, -1)) << "no cut within 0.01 beat of an end";
    EXPECT_EQ (sequence().splitNoteAt (id, 3.995), std::make_pair (-1, -1));

    const auto [left, right] = sequence().splitNoteAt (id, 2.0);
    ASSERT_GE (left, 0);
    const auto parts = notes();
    ASSERT_EQ (parts.size(), 2u);
    const auto& l = parts[0].id == left ? parts[0] : parts[1];
    const auto& r = parts[0].id == right ? parts[0] : parts[1];

    ASSERT_EQ (l.lfoSpans.size(), 1u) << "the span across the cut is lost";
    EXPECT_NEAR (l.lfoSpans[0].t0, 0.2, 1e-9);
    EXPECT_NEAR (l.lfoSpans[0].t1, 0.8, 1e-9);
    EXPECT_TRUE (r.lfoSpans.empty());

    ASSERT_TRUE (l.hasChop);
    // The start 0.3 / 0.5 gives 0.6; the end, 0.8, lies past the cut and is held to the left
    // part's end, 1.0.
    EXPECT_NEAR (l.chop.rangeStart, 0.6, 1e-9);
    EXPECT_NEAR (l.chop.rangeEnd, 1.0, 1e-9);
    EXPECT_FALSE (r.hasChop) << "a cut inside the range leaves the chop on the left part only";

    ASSERT_EQ (l.pressurePoints.size(), 2u);
    EXPECT_NEAR (l.pressurePoints.back().time, 1.0, 1e-9);
    EXPECT_NEAR (l.pressurePoints.back().value, 0.5, 1e-9) << "the value at the cut ends the left half";
    ASSERT_EQ (r.pressurePoints.size(), 2u);
    EXPECT_NEAR (r.pressurePoints.front().value, 0.5, 1e-9) << "and starts the right half";
}

TEST_F (RollSlicing, AStrokeAcrossTwoNotesIsOneUndoStepAndAFourPixelStrokeCutsNothing)
{
    paintOnce();
    add (makeNote (60, 0.0, 4.0));
    add (makeNote (62, 0.0, 4.0));
    const float x = xOfBeat (2.0);

    stroke ({ x, yOfPitch (60) + 2.0f }, { x + 4.0f, yOfPitch (60) + 2.0f });
    EXPECT_EQ (notes().size(), 2u) << "a 4 px stroke is a slip";
    EXPECT_FALSE (roll->gesture->cutStrokeActive);

    stroke ({ x, yOfPitch (64) }, { x, yOfPitch (58) });
    EXPECT_EQ (notes().size(), 4u);
    // Counting the steps also undoes them, so the next check finds the two uncut notes again.
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (notes().size(), 2u);
}

TEST (NoteNames, TheParserTable)
{
    // Octaves count from C5 = 60, and a name without one takes octave 5, so "C" is 60. Cents are
    // hundredths of a semitone: A4 is 57, and +50 makes 57.5. Text that names no note, such as
    // "H5", a lone digit or blanks, gives -1. The bytes \xc2\xa2 are the cent sign in UTF-8, hence
    // the fromUTF8 call below.
    const std::pair<const char*, double> table[] = {
        { "C5", 60 }, { "c5", 60 }, { "A4", 57 }, { "A5", 69 }, { "C", 60 }, { "C-1", -12 }, { "C#4", 49 },
        { "Db4", 49 }, { "Cb5", 59 }, { "B#5", 72 }, { "A4 +50", 57.5 }, { "A4+12.5\xc2\xa2", 57.125 },
        { "E5 -25\xc2\xa2", 63.75 }, { "Bb4", 71 }, { "EBX", 64 }, { "H5", -1 }, { "5", -1 }, { "", -1 },
        { "   ", -1 }, { "C12", 12 }, { "G10", 127 }, { "C10", 120 }, { "  d#3 ", 39 },
    };

    for (const auto& [text, pitch] : table)
        EXPECT_DOUBLE_EQ (parseNoteName (juce::String::fromUTF8 (text)), pitch) << text;
}
