// The navigation overview: its edit throttle on a clock the test moves (and the repaint that shows a
// held-back edit), its pitch range, the visible-window box, the floating panel's place, and the
// scroll helpers that share its timeline.
#include "PaintRecorder.h"
#include "RollTestSupport.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/paint/RollPaintSteps.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/paint/RollPaintCommands.h"

using namespace RollTestSupport;

namespace
{
// Static members let the roll call now() without an object. Time moves only when a test or paintAt
// sets it.
struct TestClock
{
    inline static double nowMs = 0.0;
    static double now() { return nowMs; }
};

/** Counts how often the overview's notes are drawn into the docked strip's image. */
class CountingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    // The call is counted and then passed on, so the image still receives its notes and
    // overviewShows can look for them.
    void paintOverviewNotes (juce::Graphics& g, juce::Rectangle<float> area, double start, double end, int low, int high) override
    {
        ++renders;
        ProbeRoll::paintOverviewNotes (g, area, start, end, low, high);
    }

    int renders = 0;
};

NoteData note (int number, double start, double length = 1.0)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

struct RollNavigation : ::testing::Test, RollFixture<CountingRoll>
{
    // The clock is set and installed before any paint, so the first render is already timed by it.
    RollNavigation()
    {
        TestClock::nowMs = 10000.0;
        roll->rollClockMs = &TestClock::now;
    }

    void paintAt (double ms)
    {
        // The time is set first because the paint decides by it whether the overview may be
        // redrawn.
        TestClock::nowMs = ms;
        paintFrame();
    }

    /** Whether the cached overview shows a note at this beat and pitch. */
    bool overviewShows (double beat, int pitch)
    {
        const auto& cache = roll->navigation->navigationOverviewCache;
        // Both end pitches have a row, hence the + 1: a range of 57 to 75 gives 19 rows.
        const float rowH = static_cast<float> (cache.height) / static_cast<float> (cache.pitchHigh - cache.pitchLow + 1);
        // Half a beat is added to look at the middle of a note one beat long, away from its edges.
        const int x = juce::roundToInt ((beat + 0.5) / cache.totalBeats * cache.width);
        // Rows count up from the bottom while y grows downwards. With the range 57 to 75, pitch 66
        // is 9.5 rows up, exactly half the height.
        const int y = juce::roundToInt (static_cast<float> (cache.height) - (static_cast<float> (pitch - cache.pitchLow) + 0.5f) * rowH);
        // The check relies on the image being transparent wherever no note is drawn.
        return cache.image.getPixelAt (x, y).getAlpha() > 0;
    }
};
} // namespace

TEST_F (RollNavigation, EditsWithin250MsRedrawTheDockedOverviewOnceAndTheLastShowsAfter)
{
    // These two notes fix the pitch range at 57 to 75 with its margin of 3, so the later notes at
    // 66 do not change it.
    sequence.addNote (note (60, 0.0));
    sequence.addNote (note (72, 8.0));
    paintAt (10000.0);
    ASSERT_EQ (roll->renders, 1);

    // Three edits inside the notes' pitch range, 50, 100 and 200 ms after the render.
    for (const auto& [ms, beat] : { std::pair { 10050.0, 2.0 }, { 10100.0, 4.0 }, { 10200.0, 6.0 } })
    {
        sequence.addNote (note (66, beat));
        paintAt (ms);
        EXPECT_EQ (roll->renders, 1) << ms;
        EXPECT_TRUE (roll->navigation->overviewRefresh.isTimerRunning()) << "a repaint is due once the time has passed";
    }
    EXPECT_FALSE (overviewShows (6.0, 66));

    // The callback is called by hand in place of the timer firing, and it must stop the timer.
    roll->navigation->overviewRefresh.timerCallback();
    EXPECT_FALSE (roll->navigation->overviewRefresh.isTimerRunning());
    // This is exactly 250 ms after the render at 10000 but only 50 ms after the last edit. The
    // wait therefore runs from the last render, and edits do not prolong it.
    paintAt (10250.0);
    EXPECT_EQ (roll->renders, 2);
    EXPECT_TRUE (overviewShows (2.0, 66));
    EXPECT_TRUE (overviewShows (6.0, 66)) << "the last edit shows";

    // A change of size draws at once.
    roll->setSize (roll->getWidth() + 100, roll->getHeight());
    // Only 10 ms have passed since the last render, so the wait does not hold back a new size.
    paintAt (10260.0);
    EXPECT_EQ (roll->renders, 3);
}

TEST_F (RollNavigation, ThePitchRangeCoversTheSoundingNotesAndTheirBendsWithAMargin)
{
    auto bent = note (60, 0.0);
    bent.pitchPoints = { { 0.0, 0.0 }, { 1.0, 5.0 } };
    sequence.addNote (bent);
    sequence.addNote (note (50, 2.0));
    paintFrame();
    // The top is the bent note's pitch 60, plus its highest bend of 5 semitones, plus a margin of
    // 3, which makes 68. The bottom is 50 - 3 = 47.
    EXPECT_EQ (roll->navigation->navigationPitchHigh, 60 + 5 + 3);
    EXPECT_EQ (roll->navigation->navigationPitchLow, 50 - 3);

    // Ghost notes do not count towards the range. With nothing else in the store it falls back to
    // all pitches, 0 to 127.
    sequence.clearNotes();
    auto ghost = note (64, 0.0);
    ghost.ghosted = true;
    sequence.addNote (ghost);
    paintFrame();
    EXPECT_EQ (roll->navigation->navigationPitchLow, 0);
    EXPECT_EQ (roll->navigation->navigationPitchHigh, 127) << "only ghost notes";
}

TEST_F (RollNavigation, TheViewBoxSpansTheStripAndVanishesWhenScrolledOut)
{
    sequence.addNote (note (60, 0.0));
    paintFrame();
    const auto strip = roll->navigation->navigationStripBounds;
    EXPECT_FLOAT_EQ (roll->navigation->navigationViewBoxBounds.getHeight(), strip.getHeight() - 2.0f);
    // The overview leaves 18 px free at each end of the strip, 36 in all. The box takes the share
    // of the remaining width that the visible beats have of the timeline.
    EXPECT_NEAR (roll->navigation->navigationViewBoxBounds.getWidth(),
                 (strip.getWidth() - 36.0f) * RollCoordinateSteps { *roll }.getVisibleBeats() / static_cast<float> (roll->viewModel.timelineBeats), 0.01f);

    pinned.settings.viewBeforeBarOne = true;
    // A quarter of the view now lies before beat 0, so the box would begin left of the overview if
    // it were not cut off there.
    roll->viewModel.scrollBeat = -RollCoordinateSteps { *roll }.getVisibleBeats() * 0.25f;
    paintFrame();
    EXPECT_FLOAT_EQ (roll->navigation->navigationViewBoxBounds.getX(), strip.getX() + 18.0f) << "clipped to the overview";
}

TEST_F (RollNavigation, TheFloatingPanelStaysInsideTheRollAndShortOfItsRightEdge)
{
    roll->viewModel.navigationFloating = true;
    RollLayoutUpdates { *roll }.updateHeaderLayout();
    // The panel is put far outside the roll on purpose; the paint below has to bring it back and
    // store the corrected bounds.
    roll->navigation->navigationPanelBounds = { 5000.0f, 5000.0f, 360.0f, 240.0f };
    const RecordedPaint painted (*roll);

    EXPECT_FLOAT_EQ (roll->navigation->navigationPanelBounds.getRight(), static_cast<float> (roll->getWidth()) - 52.0f);
    EXPECT_FLOAT_EQ (roll->navigation->navigationPanelBounds.getBottom(), static_cast<float> (roll->getHeight()));
    EXPECT_TRUE (painted.recorder->wrote ("Navigation"));
    EXPECT_TRUE (painted.recorder->wrote ("DOCK"));
    EXPECT_TRUE (roll->getOverviewMarkerBounds (1.0).isEmpty()) << "no docked strip to mark";
}

TEST_F (RollNavigation, ThePlayheadsPlaceOnTheDockedStripIsAFivePixelColumn)
{
    paintFrame();
    const auto total = static_cast<double> (roll->viewModel.timelineBeats);
    // The beats of the timeline spread over the roll's width less the key column and the two 18 px
    // margins.
    const double span = roll->getWidth() - roll->viewModel.keyColumnWidth - 36.0;

    // Beat 0 falls 18 px into the strip, and the column starts 2 px before it so that its 5 px are
    // centred on the beat.
    EXPECT_EQ (roll->getOverviewMarkerBounds (0.0),
               juce::Rectangle<int> (roll->viewModel.keyColumnWidth + 18 - 2, roll->viewModel.toolbarHeight, 5, 22));
    // The position is cut to a whole pixel before the 2 px are taken off, so the order of the cast
    // and the subtraction matters.
    EXPECT_EQ (roll->getOverviewMarkerBounds (total / 2.0).getX(), static_cast<int> (span / 2.0 + roll->viewModel.keyColumnWidth + 18) - 2);
    // Beats past the timeline's end or before its start give an empty rectangle, not one held at
    // the edge.
    EXPECT_TRUE (roll->getOverviewMarkerBounds (total + 1.0).isEmpty());
    EXPECT_TRUE (roll->getOverviewMarkerBounds (-1.0).isEmpty());
}

TEST_F (RollNavigation, ScrollingByBeatsStopsAtTheScrollLimit)
{
    sequence.addNote (note (60, 96.0, 4.0));   // ends at beat 100
    paintFrame();

    // Content plus 8 bars rounded up to a bar: 100 + 32 = 132.
    EXPECT_FLOAT_EQ (RollPaintSteps { *roll }.computeScrollLimits(), 132.0f);
    RollPaintCommands { *roll }.scrollByBeats (1000.0f);
    // scrollBeat is the view's left edge, so it stops one view's width short of the limit and the
    // right edge lands on beat 132.
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 132.0f - RollCoordinateSteps { *roll }.getVisibleBeats());
    RollPaintCommands { *roll }.scrollByBeats (-1000.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);

    // Both settings are needed for the view to follow. The scroll by 4 beats is then ignored and
    // the view stays at 0, where the previous scroll left it.
    roll->playbackState.followMode = followPlayhead;
    roll->isPlaying = true;
    RollPaintCommands { *roll }.scrollByBeats (4.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f) << "the view follows playback";
}
