// Whole rolls painted as a musician sees them: a sketch with chords, a bent note, a vibrato, a
// chopped note and a selection, playing, with the scale shown; and the same in a 19-tone grid with the
// overview floating. With GLIMMERODE_PANEL_PNG_DIR set the pictures are written there as PNG files.
#include "RollTestSupport.h"

#include "PaintRecorder.h"
#include "support/PicturesForPeople.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"

using namespace RollTestSupport;
using testpictures::keep;

namespace
{
NoteData note (int number, double start, double length)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

/** A sketch of two bars of chords, a melody with a bend, a vibrato and a chopped note. */
void fillSketch (NoteSequence& sequence)
{
    for (const auto& [root, start] : { std::pair { 48, 0.0 }, { 53, 4.0 }, { 55, 8.0 }, { 48, 12.0 } })
        for (const int interval : { 0, 4, 7 })
            sequence.addNote (note (root + interval, start, 3.5));

    sequence.addNote (note (72, 0.0, 1.0));
    sequence.addNote (note (74, 1.0, 1.0));

    auto bent = note (76, 2.0, 2.0);
    bent.pitchPoints = { { 0.0, 0.0 }, { 0.4, 0.0 }, { 1.0, -2.0 } };
    sequence.addNote (bent);

    auto vibrato = note (74, 4.5, 3.0);
    vibrato.pitchPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    LfoSpan span;
    span.t0 = 0.25;
    span.t1 = 1.0;
    span.cycles = 9.0;
    span.depth = 0.4;
    span.shape = makeSineShapePoints();
    span.renderedPoints = renderLfoToPoints (span, {});
    vibrato.lfoSpans.push_back (span);
    sequence.addNote (vibrato);

    auto chopped = note (79, 8.0, 4.0);
    chopped.hasChop = true;
    chopped.chop.sliceTimes = { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 };
    chopped.chop.gap = 0.3;
    chopped.chop.rangeStart = 0.0;
    chopped.chop.rangeEnd = 0.75;
    sequence.addNote (chopped);

    sequence.addNote (note (67, 12.0, 2.0));
}
} // namespace

struct RollPictures : ::testing::Test, RollFixture<>
{
    RollPictures()
    {
        pinned.settings.useSoftwareRenderer = true;   // the background is drawn straight into the recorder
        roll->setSize (1400, 800);
        fillSketch (sequence);
        roll->syncNotesFromModel();
        roll->setScaleHighlight (true, 0, 0);
        roll->noteSelection.primaryNoteId = roll->localNotes[13].id;   // the bent note
        roll->viewModel.verticalZoom = 3.5f;   // 36 rows: the chords and the melody
        roll->viewModel.scrollKey = 45.0f;
    }
};

TEST_F (RollPictures, APlayingSketchShowsItsNotesKeysRulerAndToolbars)
{
    roll->isPlaying = true;
    roll->playheadBeat = 5.0;
    paintFrame();
    const RecordedPaint painted (*roll);
    keep (painted.image, "roll_playing");

    const auto& rec = *painted.recorder;
    EXPECT_TRUE (rec.wrote ("C5", { 0.0f, 0.0f, (float) roll->viewModel.keyColumnWidth, 800.0f })) << "the key column names C";
    EXPECT_TRUE (rec.wrote ("2", { 0.0f, 0.0f, 1400.0f, (float) roll->viewModel.headerHeight })) << "the ruler numbers bar 2";
    EXPECT_TRUE (rec.wrote ("12-TET")) << "the snap toolbar shows the grid";

    // The playhead at beat 5 lights the keys of the notes under it: the F chord and the vibrato.
    const auto keyPixel = [&] (int pitch)
    {
        const auto y = juce::roundToInt (RollCoordinateSteps { *roll }.pitchToY (pitch) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f);
        return painted.image.getPixelAt (roll->viewModel.keyColumnWidth - 1, y);
    };
    roll->isPlaying = false;
    const RecordedPaint stopped (*roll);
    const auto stoppedKey = [&] (int pitch)
    {
        const auto y = juce::roundToInt (RollCoordinateSteps { *roll }.pitchToY (pitch) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f);
        return stopped.image.getPixelAt (roll->viewModel.keyColumnWidth - 1, y);
    };
    for (const int lit : { 53, 57, 60, 74 })
        EXPECT_NE (keyPixel (lit), stoppedKey (lit)) << lit;
    for (const int unlit : { 48, 52, 55 })
        EXPECT_EQ (keyPixel (unlit), stoppedKey (unlit)) << unlit;
}

TEST_F (RollPictures, ANineteenToneGridWithTheOverviewFloating)
{
    roll->gridState.edoDivision = 19;
    roll->viewModel.navigationFloating = true;
    RollLayoutUpdates { *roll }.updateHeaderLayout();
    roll->viewModel.verticalZoom = 8.0f;
    roll->viewModel.scrollKey = 55.0f;
    paintFrame();
    const RecordedPaint painted (*roll);
    keep (painted.image, "roll_19edo_floating");

    EXPECT_TRUE (painted.recorder->wrote ("0\\19  C5"));
    EXPECT_TRUE (painted.recorder->wrote ("Navigation"));
    EXPECT_TRUE (painted.recorder->wrote ("19-EDO"));
}
