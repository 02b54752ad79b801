// The labels over dragged pitch points and the curve runner: label texts, merging and the points
// that get none; the embedded strip's format, its 36 frames and the tint that keeps faint pixels.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/paint/RollCurveRunner.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/paint/RollPaintSteps.h"

using namespace RollTestSupport;

namespace
{
// Opens the runner and gesture state to the tests, which set drag flags directly instead of
// simulating mouse movements.
class LabelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::curveRunner;
    using PianoRollEditor::gesture;
};

// Fixture for a roll working on a plain NoteSequence. Tests add notes to the store, set the
// gesture state by hand and ask RollPaintSteps for the result, so labels are checked as data and
// not as pixels.
class LabelsAndRunner : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the pinned settings, then the roll that is built under
        // both. TearDown goes in the reverse order, so the roll is gone before the settings are
        // released.
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<LabelRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Syncs the roll from the store before searching, so a note added just now is found. An
    // unknown id gives a default NoteData instead of a failure.
    NoteData local (int id)
    {
        roll->syncNotesFromModel();
        for (const auto& n : roll->getLocalNotes())
            if (n.id == id)
                return n;
        return {};
    }

    // Flattens each label to its text and merge count, for example "D#5  +2.5st x2", so that a
    // whole result can be compared as a list of strings.
    std::vector<juce::String> keysOf (int id)
    {
        std::vector<juce::String> keys;
        for (const auto& label : RollPaintSteps { *roll }.pitchPointLabelsOf (local (id)))
            keys.push_back (label.key + " x" + juce::String (label.count));
        return keys;
    }

    // Declared before the roll, so the sequence the roll was built on outlives it.
    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<LabelRoll> roll;
};
} // namespace

TEST_F (LabelsAndRunner, aDraggedPointNamesItsPitchAndOffsetAndIdenticalLabelsMerge)
{
    // Points hold a position as a fraction of the note and an offset in semitones. With a start at
    // beat 2 and a length of 4, the point at 0.25 lies on beat 3. Points 1 and 3 share the offset
    // +2.5, which the merging case needs.
    const int id = store.addNote (makeNote (60, 2.0, 4.0, { { 0.0, 0.0 }, { 0.25, 2.5 }, { 0.5, -1.0 }, { 0.75, 2.5 }, { 1.0, 0.0 } }));
    roll->noteSelection.primaryNoteId = id;
    roll->gesture->pointDragActive = true;

    struct Case
    {
        int dragged;
        std::set<std::pair<int, int>> selected;
        std::vector<juce::String> keys;
    };

    // The name is the nearest pitch and the offset is counted from the note: 60 + 2.5 = 62.5 is
    // named D#5 (63), and 60 - 1 is B4. In the last case the two selected points have the same
    // text and become one label with a count of 2.
    const Case cases[] = {
        { 1, {}, { "D#5  +2.5st x1" } },
        { 2, {}, { "B4  -1.0st x1" } },
        { 0, {}, { "C5  +0.0st x1" } },
        { 1, { { id, 1 }, { id, 3 } }, { "D#5  +2.5st x2" } },
    };

    for (const auto& c : cases)
    {
        roll->gesture->pointDragIndex = c.dragged;
        roll->noteSelection.selectedPoints = c.selected;
        EXPECT_EQ (keysOf (id), c.keys) << c.dragged;
    }

    // Still uses the state of the last case, with points 1 and 3 selected.
    const auto merged = RollPaintSteps { *roll }.pitchPointLabelsOf (local (id));
    ASSERT_EQ (merged.size(), 1u);
    EXPECT_FLOAT_EQ (merged[0].x, xOfBeat (4.0)) << "the mean of beats 3 and 5";
}

TEST_F (LabelsAndRunner, ghostsPointsUnderAnLfoAndIdleNotesGetNoLabel)
{
    auto ghost = makeNote (60, 2.0, 4.0, { { 0.0, 0.0 }, { 0.5, 1.0 } });
    ghost.ghosted = true;
    const int ghostId = store.addNote (ghost);

    auto wobbly = makeNote (64, 8.0, 4.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    LfoSpan span;
    // The span from 0.4 to 0.6 covers point 1 at 0.5 but not the points at 0 and 1.
    span.t0 = 0.4;
    span.t1 = 0.6;
    span.renderedPoints = { PitchPoint (0.4, 1.0), PitchPoint (0.6, 1.0) };
    wobbly.lfoSpans.push_back (span);
    const int wobblyId = store.addNote (wobbly);

    for (const int id : { ghostId, wobblyId })
    {
        // The drag is fully set up for both notes, so the missing labels come from the ghost flag
        // and the LFO, not from an idle gesture.
        roll->noteSelection.primaryNoteId = id;
        roll->gesture->pointDragActive = true;
        roll->gesture->pointDragIndex = 1;
        EXPECT_TRUE (keysOf (id).empty()) << id;
    }

    roll->gesture->pointDragActive = false;
    // Point 2 lies outside the LFO span and could be labelled, which leaves the inactive drag as
    // the reason for the empty result.
    roll->gesture->pointDragIndex = 2;
    EXPECT_TRUE (keysOf (wobblyId).empty()) << "no drag, no label";

    // A segment move produces labels without a point drag. Of its two ends, point 1 is under the
    // LFO and is left out; point 2, at offset 0 on pitch 64, gives E5.
    roll->gesture->segmentMoveActive = true;
    roll->gesture->segmentMoveNote = wobblyId;
    roll->gesture->segmentMoveFirst = 1;
    roll->gesture->segmentMoveSecond = 2;
    EXPECT_EQ (keysOf (wobblyId), (std::vector<juce::String> { "E5  +0.0st x1" })) << "the moved segment's end outside the LFO";
}

TEST_F (LabelsAndRunner, theEmbeddedStripIsA2304By64RgbaPngCutInto36Frames)
{
    const juce::File strip (juce::String (GLIMMERODE_SOURCE_DIR) + "/resources/embedded/CurveRunnerStrip.png");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (strip.loadFileAsData (bytes));
    // The signature takes 8 bytes and the IHDR chunk 25, so past this check the header bytes read
    // below exist.
    ASSERT_GT (bytes.getSize(), 33u);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());

    // Signature, then the IHDR chunk: width and height big-endian, bit depth, colour type.
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (b + 1), 3), "PNG");
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (b + 12), 4), "IHDR");
    const auto be32 = [b] (int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    // For example, the bytes 0, 0, 9, 0 give 9 x 256 = 2304, which is 36 frames of 64 pixels.
    EXPECT_EQ (be32 (16), 2304);
    EXPECT_EQ (be32 (20), 64);
    EXPECT_EQ (b[24], 8) << "bits per channel";
    EXPECT_EQ (b[25], 6) << "RGBA";

    RollPaintSteps { *roll }.loadRunnerFrames();
    // The second call must not append the frames again: the count stays at 36.
    RollPaintSteps { *roll }.loadRunnerFrames();
    ASSERT_EQ (roll->curveRunner->runnerFrames.size(), 36u);
    for (const auto& frame : roll->curveRunner->runnerFrames)
    {
        EXPECT_EQ (frame.getWidth(), 64);
        EXPECT_EQ (frame.getHeight(), 64);
    }

    int opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            opaque += roll->curveRunner->runnerFrames[0].getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
    EXPECT_GT (opaque, 100) << "the first frame holds a figure";
}

TEST_F (LabelsAndRunner, tintingColoursByBrightnessKeepsFaintPixelsAndRunsOncePerColour)
{
    juce::Image frame (juce::Image::ARGB, 64, 64, true);
    // One pixel for each rule: white, black, and white at alpha 4 and 5, on either side of the
    // limit below which pixels keep their value.
    frame.setPixelAt (0, 0, juce::Colour (0xFFFFFFFFu));
    frame.setPixelAt (1, 0, juce::Colour (0xFF000000u));
    frame.setPixelAt (2, 0, juce::Colour::fromRGBA (255, 255, 255, 4));
    frame.setPixelAt (3, 0, juce::Colour::fromRGBA (255, 255, 255, 5));
    roll->curveRunner->runnerFrames = { frame };

    RollPaintSteps { *roll }.tintRunnerFrames (0xFF22C55Eu);
    ASSERT_EQ (roll->curveRunner->tintedRunnerFrames.size(), 1u);
    const auto& tinted = roll->curveRunner->tintedRunnerFrames[0];
    // Brightness scales the tint: white takes the full colour and black stays black.
    EXPECT_EQ (tinted.getPixelAt (0, 0).getARGB(), 0xFF22C55Eu);
    EXPECT_EQ (tinted.getPixelAt (1, 0).getARGB(), 0xFF000000u);
    EXPECT_EQ (tinted.getPixelAt (2, 0), frame.getPixelAt (2, 0)) << "alpha 4 keeps its value";
    EXPECT_NE (tinted.getPixelAt (3, 0), frame.getPixelAt (3, 0)) << "alpha 5 is tinted";
    // Copies of a juce::Image share their pixels, so tinting in place would show up in this local
    // frame too.
    EXPECT_EQ (frame.getPixelAt (0, 0).getARGB(), 0xFFFFFFFFu) << "the untinted frame is untouched";

    // The address of the pixel data serves as identity: if the same colour built the frames again,
    // the pointer would be expected to change.
    const auto* pixels = roll->curveRunner->tintedRunnerFrames[0].getPixelData();
    RollPaintSteps { *roll }.tintRunnerFrames (0xFF22C55Eu);
    EXPECT_EQ (roll->curveRunner->tintedRunnerFrames[0].getPixelData(), pixels) << "the same colour tints nothing again";
    RollPaintSteps { *roll }.tintRunnerFrames (0xFF3B82F6u);
    EXPECT_NE (roll->curveRunner->tintedRunnerFrames[0].getPixelAt (0, 0).getARGB(), 0xFF22C55Eu);
}

TEST_F (LabelsAndRunner, theRunnerRunsFasterWithTheTempoWithinItsLimits)
{
    struct Case
    {
        double bpm, beat;
        int frame;
    };

    // Frame = fraction of the cycle x 36, rounded down, where the speed is in cycles per beat. At
    // 120 bpm, 0.5 x 0.6875 = 0.34375 gives 12.375, so 12; after 4 beats 2.75 cycles leave 0.75,
    // so 27. The limits give 0.4 x 36 = 14.4 and 0.6 x 36 = 21.6.
    const Case cases[] = {
        { 120.0, 0.0, 0 },
        { 120.0, 0.5, 12 },                 // speed 0.6875: 0.34 of a cycle
        { 120.0, 4.0, 27 },                 // 2.75 cycles
        { 60.0, 1.0, 14 },                  // clamped to 0.4
        { 250.0, 0.5, 21 },                 // clamped to 1.2: 0.6 of a cycle
    };

    for (const auto& c : cases)
        EXPECT_EQ (RollPaintSteps::runnerFrameAt (c.bpm, c.beat), c.frame) << c.bpm << " bpm at " << c.beat;

    // Ctrl+Shift+R switches the runner.
    const juce::KeyPress key ('R', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    // The runner is off at first, so the first press turns it on and the second turns it off; both
    // are consumed.
    EXPECT_TRUE (roll->keyPressed (key));
    EXPECT_TRUE (roll->curveRunner->curveRunnerEnabled);
    EXPECT_TRUE (roll->keyPressed (key));
    EXPECT_FALSE (roll->curveRunner->curveRunnerEnabled);
}
