// The LFO overlay over the notes and the drags that edit a span in place. The note sits at beat 2
// for 4 beats (x 108.5 to 233.5) on note 60's row (centre y 350, 20 px per semitone); its span
// covers 0.2..0.6 of it.
#include "RollGestureSupport.h"
#include "SystemPointer.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/mouse/RollHoverHints.h"

using namespace RollTestSupport;

namespace
{
// Opens up the painting of the curves, the overlay and the gesture state, so a test can put a drag
// in progress without a press and read what a paint recorded.
class OverlayRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::paintPitchCurves;
    using PianoRollEditor::lfoOverlay;
    using PianoRollEditor::gesture;
    using PianoRollEditor::displaySettings;
};

// The tests follow one path: addSpan stores a note and selects it, paintOverlay draws it and
// records the bounds of the controls, and drag edits the stored span. Bounds are meaningful only
// after a paint.
class LfoOverlay : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<OverlayRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    /** A selected note with one rendered span over 0.2..0.6, open for editing. */
    int addSpan (std::vector<PitchPoint> depthEnv = {}, double depth = 2.0, double cycles = 3.0,
                 double t0 = 0.2, double t1 = 0.6, double length = 4.0)
    {
        LfoSpan span;
        // The span's ends are fractions of the note, so the default 0.2 to 0.6 of 4 beats runs
        // from beat 2.8 to beat 4.4.
        span.t0 = t0;
        span.t1 = t1;
        span.depth = depth;
        span.cycles = cycles;
        span.depthEnv = std::move (depthEnv);
        span.speedEnv = { PitchPoint (0.0, 1.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) };
        // A hand-made wave with its crest in the middle: by default it rises from 0 to 2 semitones
        // at 0.4 of the note and falls back at 0.6.
        span.renderedPoints = { PitchPoint (t0, 0.0), PitchPoint ((t0 + t1) / 2.0, depth), PitchPoint (t1, 0.0) };

        auto note = makeNote (60, 2.0, length, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
        note.lfoSpans = { span };
        const int id = store.addNote (note);
        // The roll paints and edits its own copy of the notes, so the stored note has to be synced
        // before it is selected or painted.
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        // The pair is the note's id and the index of the span within that note; { -1, -1 }
        // elsewhere means that no span is open.
        roll->gesture->activeLfoSpan = { id, 0 };
        return id;
    }

    // Reads the first note of the store, as a copy. A test that adds notes in a loop must clear
    // the store before each one to see the new span here.
    LfoSpan storedSpan() { return store.getNotes().front().lfoSpans.front(); }

    // The image starts fully transparent, so a pixel with alpha was drawn by this paint. The call
    // also refreshes the bounds that furniture returns.
    juce::Image paintOverlay()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paintPitchCurves (g);
        return image;
    }

    // Copies of the bounds the last paint recorded; an empty rectangle means that the control was
    // not drawn.
    std::array<juce::Rectangle<float>, 5> furniture() const
    {
        return { roll->lfoOverlay->lfoSpeedBarBounds, roll->lfoOverlay->lfoShapeButtonBounds, roll->lfoOverlay->lfoPhaseButtonBounds,
                 roll->lfoOverlay->lfoStartBoundBounds, roll->lfoOverlay->lfoEndBoundBounds };
    }

    // Sends a lone mouse drag without a press, so the caller first sets the gesture fields that a
    // press would have left. The left button is added to whatever modifiers are given.
    void drag (juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), at, mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, from, now, 1, true });
    }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<OverlayRoll> roll;
};

bool anythingDrawn (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST_F (LfoOverlay, anActiveSpanDrawsItsBandCurveBoundsBadgeAndButtons)
{
    const int id = addSpan ({ PitchPoint (0.0, 0.5), PitchPoint (1.0, 1.0) });
    // The speed bar shows for the span named here; without it, the bar's bounds would stay empty
    // and the loop below would fail.
    roll->lfoOverlay->lfoSpeedBarSpan = { id, 0 };
    const auto image = paintOverlay();

    for (const auto& r : furniture())
        EXPECT_FALSE (r.isEmpty());

    // The band lies under the crest of the wave, between the span's ends.
    const int bandX = juce::roundToInt (xOfBeat (2.0 + 4.0 * 0.4));
    EXPECT_NE (image.getPixelAt (bandX, 345).getAlpha(), 0);
    // Beat 5.5 is 0.875 of the note, beyond the span's end at 0.6, so the same row must be
    // untouched there.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (xOfBeat (5.5)), 345).getAlpha(), 0);
    EXPECT_LT (roll->lfoOverlay->lfoStartBoundBounds.getCentreX(), roll->lfoOverlay->lfoEndBoundBounds.getCentreX());
}

TEST_F (LfoOverlay, belowEightPixelsPerBeatNothingIsDrawnAndTheFurnitureIsCleared)
{
    addSpan();
    // The first paint fills the bounds, so that finding them empty later proves they were cleared
    // and not just never set.
    paintOverlay();
    ASSERT_FALSE (roll->lfoOverlay->lfoShapeButtonBounds.isEmpty());

    auto note = store.getNotes().front();
    note.stackGroup = 1;
    store.replaceNote (note.id, note);
    roll->syncNotesFromModel();
    // Inverts the zoom's scale for a grid 1000 px wide: pixels per beat are the zoom times 1000
    // over the timeline's beats, which lands at 7.99, just under the limit of 8.
    roll->viewModel.horizontalZoom = 7.99f * static_cast<float> (roll->viewModel.timelineBeats) / 1000.0f;

    EXPECT_FALSE (anythingDrawn (paintOverlay()));
    for (const auto& r : furniture())
        EXPECT_TRUE (r.isEmpty());
}

TEST_F (LfoOverlay, theShapeButtonIsAtMostFiftySixPixelsWideCentredOnTheBadgeWithThePhaseButtonRightOfIt)
{
    // A span of 30 px (0.24 of a 125 px note) and one of 200 px (0.8 of a 250 px note).
    struct Case { double t0, t1, length; float spanWidth, buttonWidth; };
    for (const auto& c : { Case { 0.2, 0.44, 4.0, 30.0f, 30.0f }, Case { 0.1, 0.9, 8.0, 200.0f, 56.0f } })
    {
        const int id = addSpan ({}, 2.0, 3.0, c.t0, c.t1, c.length);
        paintOverlay();

        const auto& notes = roll->getLocalNotes();
        // The notes of earlier cases stay in the store, so the one just added is looked up by id
        // and not taken from the front.
        const auto note = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
        ASSERT_NE (note, notes.end());
        float bx = 0.0f, top = 0.0f, bottom = 0.0f;
        ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (*note, 0, bx, top, bottom));
        const auto shape = roll->lfoOverlay->lfoShapeButtonBounds;
        // The width is that of the span up to a limit of 56 px: 30 px stays 30, 200 px becomes 56.
        EXPECT_NEAR (shape.getWidth(), c.buttonWidth, 1.0e-3f) << c.spanWidth;
        EXPECT_NEAR (shape.getHeight(), 20.0f, 1.0e-3f) << c.spanWidth;
        EXPECT_NEAR (shape.getX(), bx - c.buttonWidth / 2.0f, 1.0e-3f) << c.spanWidth;
        // The 26 px are the button's height of 20 and a gap of 6 above the badge's top.
        EXPECT_NEAR (shape.getY(), top - 26.0f, 1.0e-3f) << c.spanWidth;

        const auto phase = roll->lfoOverlay->lfoPhaseButtonBounds;
        EXPECT_NEAR (phase.getX(), shape.getRight() + 4.0f, 1.0e-3f) << c.spanWidth;
        EXPECT_NEAR (phase.getY(), shape.getY(), 1.0e-3f) << c.spanWidth;
        EXPECT_NEAR (phase.getWidth(), 20.0f, 1.0e-3f) << c.spanWidth;
        EXPECT_NEAR (phase.getHeight(), 20.0f, 1.0e-3f) << c.spanWidth;
    }
}

TEST_F (LfoOverlay, theButtonsStayOnTheGridAndThePhaseButtonGivesWayAtTheRightEdge)
{
    // The key column ends at x 46 and the roll at x 1046; the header at y 100.
    addSpan();
    const auto& note = roll->getLocalNotes().front();
    struct Case { float centreX, baseY, spanWidth, x, y; bool phase; };
    // Unclamped, the x is the centre less half the width and the y is the base less 26. The first
    // case gives x 28, moved to 50, 4 px clear of the key column; the second gives 1008, moved to
    // 986 so that the button ends 4 px before the edge; the third gives y 84, moved to 102.
    for (const auto& c : { Case { 56.0f, 300.0f, 56.0f, 50.0f, 274.0f, true },       // 10 px right of the key column
                           Case { 1036.0f, 300.0f, 56.0f, 986.0f, 274.0f, false },   // at the right edge
                           Case { 500.0f, 110.0f, 200.0f, 472.0f, 102.0f, true },    // under the header
                           Case { 1000.0f, 300.0f, 40.0f, 980.0f, 274.0f, false },   // the phase button would end at width - 2
                           Case { 999.5f, 300.0f, 40.0f, 979.5f, 274.0f, true } })
    {
        // Both bounds are emptied first, or a phase button left from the previous case would count
        // as painted in this one.
        roll->lfoOverlay->lfoShapeButtonBounds = roll->lfoOverlay->lfoPhaseButtonBounds = {};
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        const auto shape = roll->lfoOverlay->paintLfoShapeButton (g, note, 0, c.centreX, c.baseY, c.spanWidth);
        // The returned rectangle must match the recorded one, since the phase button is placed
        // from the former while presses are tested against the latter.
        EXPECT_EQ (shape, roll->lfoOverlay->lfoShapeButtonBounds) << c.centreX;
        EXPECT_NEAR (shape.getX(), c.x, 1.0e-3f) << c.centreX;
        EXPECT_NEAR (shape.getY(), c.y, 1.0e-3f) << c.centreX;
        EXPECT_NEAR (shape.getWidth(), std::min (56.0f, c.spanWidth), 1.0e-3f) << c.centreX;

        roll->lfoOverlay->paintLfoPhaseButton (g, shape, juce::Colours::white);
        EXPECT_EQ (! roll->lfoOverlay->lfoPhaseButtonBounds.isEmpty(), c.phase) << c.centreX;
    }
}

TEST_F (LfoOverlay, theBadgeReadsTheCyclesOnlyWhileTheyAreDragged)
{
    const int id = addSpan ({}, 2.0, 2.5);
    paintOverlay();   // the badge settles on the band's top, which the paint records
    float bx = 0.0f, top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (roll->getLocalNotes().front(), 0, bx, top, bottom));
    // Inside the label's pill, left of its text and clear of the badge's line and cross bar.
    const auto pillAlpha = [&] { return paintOverlay().getPixelAt (juce::roundToInt (bx + 6.0f), juce::roundToInt (top + 6.0f)).getAlpha(); };

    roll->gesture->draggedLfoSpan = { id, 0 };
    // In phase 1 the span is being dragged but not its cycles, so the pixel stays mostly
    // transparent. Phase 2 is the cycles drag, the one a sideways badge drag enters, and there the
    // pill is nearly opaque.
    roll->gesture->lfoRegionDragPhase = 1;
    EXPECT_LT (pillAlpha(), 0x40);

    roll->gesture->lfoRegionDragPhase = 2;
    EXPECT_GE (pillAlpha(), 0xD8);
}

TEST_F (LfoOverlay, theSpeedBarTicksTheEndOfEachCycle)
{
    struct Case { double cycles; int ticks; float first, last; };
    // Four cycles end at 0.25, 0.5, 0.75 and 1 of the bar. Half a cycle has no end to mark, and
    // 1000 cycles stop at 512 ticks, so the fixed array is not overrun. The zeros in the last two
    // cases are not compared.
    for (const auto& c : { Case { 4.0, 4, 0.25f, 1.0f }, Case { 0.5, 0, 0.0f, 0.0f }, Case { 1000.0, 512, 0.0f, 0.0f } })
    {
        LfoSpan span;
        span.cycles = c.cycles;
        std::array<float, RollLfoOverlay::kMaxLfoSpeedTicks> ticks {};
        const int count = RollLfoOverlay::lfoSpeedTickFractions (span, ticks);
        EXPECT_EQ (count, c.ticks) << c.cycles;
        if (c.ticks == 4)
        {
            EXPECT_FLOAT_EQ (ticks[0], c.first);
            EXPECT_FLOAT_EQ (ticks[1], 0.5f);
            EXPECT_FLOAT_EQ (ticks[2], 0.75f);
            EXPECT_FLOAT_EQ (ticks[3], c.last);
        }
    }
}

TEST_F (LfoOverlay, theDepthLabelReadsThePeakOfTheEnvelope)
{
    LfoSpan span;
    span.depth = 0.5;
    span.depthEnv = { PitchPoint (0.0, 0.3), PitchPoint (1.0, 0.8) };
    // The label shows depth times the highest envelope value: 0.5 x 0.8 = 0.40. Without an
    // envelope, the depth counts in full, as the second check shows.
    EXPECT_EQ (RollLfoOverlay::lfoDepthLabel (span), juce::String::fromUTF8 ("\xc2\xb1") + "0.40 st");

    span.depthEnv.clear();
    EXPECT_EQ (RollLfoOverlay::lfoDepthLabel (span), juce::String::fromUTF8 ("\xc2\xb1") + "0.50 st");
}

TEST_F (LfoOverlay, aBracketOnATallRowSitsTwentyOnePixelsAboveTheCurve)
{
    // The note has neither pitch points nor a span, which gives a single bracket over its whole
    // length.
    const int id = store.addNote (makeNote (60, 2.0, 4.0));
    roll->syncNotesFromModel();
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->displaySettings.noteWidthFactor = 0.35f;
    // Rows are the zoom times 500 px over 128 keys high, so a zoom of 10.24 makes them 40 px.
    roll->viewModel.verticalZoom = 40.0f * 128.0f / 500.0f;   // 40 px rows
    // Scrolling counts rows down from key 127. Note 60 is 67 rows down, and scrolling by 62 leaves
    // it 5 rows, or 200 px, below the header.
    roll->viewModel.scrollKey = 127.0f - 60.0f - 5.0f;        // note 60 five rows below the header

    paintOverlay();

    ASSERT_EQ (roll->lfoOverlay->segmentBrackets.size(), 1u);
    const float rowCentre = RollNoteQueries { *roll }.getNoteGeometry (roll->getLocalNotes().front()).rowCentre;
    EXPECT_NEAR (roll->lfoOverlay->segmentBrackets.front().bounds.getCentreY(), rowCentre - 21.0f, 1.0e-3f);
}

//==================================================================================================
TEST_F (LfoOverlay, aNewSpansDepthLandsOnWholeSemitonesWhenClose)
{
    const int id = addSpan();
    // The span that addSpan opened is closed again, so the drag is taken as setting a new span's
    // depth and not as an edit of an open one.
    roll->gesture->activeLfoSpan = { -1, -1 };

    // At 20 px per semitone the drags go 42 and 44 px up. The first comes within 0.1 of a whole
    // semitone and snaps to 2.0; the second, 0.2 away, keeps its 2.2.
    for (const auto& [semitones, expected] : { std::pair { 2.1, 2.0 }, std::pair { 2.2, 2.2 } })
    {
        roll->gesture->newLfoDepthDrag = { id, 0 };
        roll->gesture->lfoPressPos = { 150.0f, 350.0f };
        drag ({ 150.0f, 350.0f - 20.0f * static_cast<float> (semitones) }, roll->gesture->lfoPressPos);
        EXPECT_NEAR (storedSpan().depth, expected, 1.0e-4) << semitones;
    }
}

TEST_F (LfoOverlay, aBadgeDragSetsCyclesAtTwentyFourPixelsEachRoundedUnlessAlt)
{
    const int id = addSpan ({}, 2.0, 3.0);

    for (const auto& [alt, expected] : { std::pair { true, 4.5 }, std::pair { false, 5.0 } })
    {
        // The previous round has stored its own result, so the cycles go back to 3 before the
        // snapshot of the span at the press is taken.
        store.setNoteLfoCycles (id, 0, 3.0);
        roll->syncNotesFromModel();
        roll->gesture->draggedLfoSpan = { id, 0 };
        roll->gesture->lfoBadgeMoved = true;
        roll->gesture->lfoRegionDragPhase = 0;
        roll->gesture->lfoPressPos = { 160.0f, 300.0f };
        roll->gesture->lfoRegionSpanAtPress = storedSpan();

        // 36 px to the right at 24 px a cycle adds 1.5 to the 3 cycles at the press: 4.5 with Alt,
        // rounded to 5 without. The purely sideways movement is also what takes the drag phase
        // from 0 to 2.
        drag ({ 196.0f, 300.0f }, roll->gesture->lfoPressPos, alt ? juce::ModifierKeys::altModifier : 0);
        EXPECT_EQ (roll->gesture->lfoRegionDragPhase, 2);
        EXPECT_DOUBLE_EQ (storedSpan().cycles, expected) << alt;
    }
}

TEST_F (LfoOverlay, anOutHandleDraggedPastTheSpanStopsAtItsEnd)
{
    PitchPoint middle (0.5, 0.5);
    middle.handleOutX = 0.1;
    addSpan ({ PitchPoint (0.0, 1.0), middle, PitchPoint (1.0, 1.0) });
    roll->gesture->lfoDepthPointDragged = 1;
    // Side 1 is the out-handle, -1 the in-handle, and 0 the point itself.
    roll->gesture->lfoDepthHandleSide = 1;

    float px = 0.0f, py = 0.0f;
    ASSERT_TRUE (RollLfoGeometry { *roll }.getSegmentPointScreenPos (roll->getLocalNotes().front(), 0, 1, px, py));
    // The span is 50 px wide: 100 px right is twice the room the handle has, 20 px up one semitone.
    drag ({ px + 50.0f, py - 20.0f }, { px, py });

    const auto point = storedSpan().depthEnv[1];
    // Handle offsets are fractions of the span, so 50 px asks for 1.0, but from the middle only
    // 0.5 remains. The handle is scaled by one half in both directions to keep its slope: 20 px up
    // is 1 semitone, 0.5 of the depth, and becomes 0.25. The in-handle mirrors the shortened
    // length.
    EXPECT_NEAR (point.handleOutX, 0.5, 1.0e-9);
    EXPECT_NEAR (point.handleOutY, 0.25, 1.0e-6);   // one semitone over depth 2, halved with the length
    EXPECT_NEAR (point.handleInX, -0.5, 1.0e-9);
}

TEST_F (LfoOverlay, depthPointsKeepTheEndsAndNeverCrossTheirNeighbours)
{
    addSpan ({ PitchPoint (0.0, 0.5), PitchPoint (0.5, 0.5), PitchPoint (0.505, 0.5), PitchPoint (0.51, 0.5), PitchPoint (1.0, 0.5) });
    // With snapping on, the grid could move a point's time and hide the limits tested here.
    roll->gridState.timeSnap = false;

    struct Case { int index; float x; double time; };
    // Points 0 and 4 hold the envelope's ends, so their times stay 0 and 1 wherever the mouse
    // goes. Point 2 sits between neighbours 0.01 apart, half a pixel of this span, and stays in
    // their middle at 0.505 whichever way it is pulled.
    for (const auto& c : { Case { 0, 170.0f, 0.0 }, Case { 4, 120.0f, 1.0 }, Case { 2, 300.0f, 0.505 }, Case { 2, 50.0f, 0.505 } })
    {
        roll->gesture->lfoDepthPointDragged = c.index;
        roll->gesture->lfoDepthHandleSide = 0;
        drag ({ c.x, 330.0f }, { c.x, 340.0f });
        const auto points = storedSpan().depthEnv;
        EXPECT_NEAR (points[(size_t) c.index].time, c.time, 1.0e-9) << c.index << " at " << c.x;
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_LE (points[i - 1].time, points[i].time);
    }
}

TEST_F (LfoOverlay, aDepthPointDraggedAboveTheSpansTopRaisesItsDepth)
{
    struct Case { float semitonesUp; double value, depth; };
    // Values are fractions of the depth. One semitone up at depth 2 is 0.5; three semitones exceed
    // the depth, so the depth grows to 3 and the point sits at 1.0.
    for (const auto& c : { Case { 1.0f, 0.5, 2.0 }, Case { 3.0f, 1.0, 3.0 } })
    {
        // storedSpan reads the first note, so the one from the previous case has to go.
        store.clearNotes();
        addSpan ({ PitchPoint (0.0, 1.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) });
        roll->gesture->lfoDepthPointDragged = 1;
        roll->gesture->lfoDepthHandleSide = 0;
        float px = 0.0f, py = 0.0f;
        ASSERT_TRUE (RollLfoGeometry { *roll }.getSegmentPointScreenPos (roll->getLocalNotes().front(), 0, 1, px, py));

        // The target is measured from the row's centre at y 350, not from where the point was
        // picked up.
        drag ({ px, 350.0f - 20.0f * c.semitonesUp }, { px, py }, juce::ModifierKeys::altModifier);
        EXPECT_NEAR (storedSpan().depthEnv[1].value, c.value, 1.0e-6) << c.semitonesUp;
        EXPECT_NEAR (storedSpan().depth, c.depth, 1.0e-6) << c.semitonesUp << " semitones above the curve";
    }
}

TEST_F (LfoOverlay, theButtonsLightUnderThePointerWhereverTheLastMouseMoveWas)
{
    addSpan();
    paintOverlay();
    // The bounds are copied once and used for both later paints, so the same pixels are compared.
    const auto phase = roll->lfoOverlay->lfoPhaseButtonBounds;
    ASSERT_FALSE (phase.isEmpty());

    // The light of the icon and the frame, summed over the button.
    const auto lightOf = [&phase] (const juce::Image& image)
    {
        long sum = 0;
        // The smallest container takes in edge pixels that the button covers in part.
        const auto area = phase.getSmallestIntegerContainer();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Weighting the colour by alpha makes a button that turns brighter or more opaque
                // score higher. A 20 px button sums to less than 100 million, which fits even a
                // 32-bit long.
                sum += (long) c.getAlpha() * ((long) c.getRed() + c.getGreen() + c.getBlue());
            }
        return sum;
    };

    // During a drag the last mouse move stays behind: the pointer over the button lights it, the
    // last move on it without the pointer does not.
    const juce::Point<int> away (600, 20);
    roll->hoverHints->lastMousePosition = away.toFloat();
    placeUnderPointer (*roll, phase.getCentre().roundToInt());
    const auto pointerOver = lightOf (paintOverlay());

    roll->hoverHints->lastMousePosition = phase.getCentre();
    placeUnderPointer (*roll, away);
    const auto lastMoveOver = lightOf (paintOverlay());

    // Comparing the two sums avoids fixing a colour, so the test survives a change of theme.
    EXPECT_GT (pointerOver, lastMoveOver);
}

TEST_F (LfoOverlay, bracketsMarkTheRunsAnLfoCanBeAddedTo)
{
    // The note is 125 px wide. Segment 0 takes 12.5 px, segments 0 and 1 together 25 px, and
    // segment 3, from 0.6 to 1.0, takes 50 px.
    const std::vector<PitchPoint> five { { 0.0, 0.0 }, { 0.1, 0.0 }, { 0.2, 0.0 }, { 0.6, 0.0 }, { 1.0, 0.0 } };
    struct Case
    {
        const char* what;
        std::vector<PitchPoint> points;
        // A segment is named by the index of the point it starts at.
        std::set<int> segments;
        bool secondNoteSelected = false;
        bool spanOverTheEnd = false;
        std::vector<std::pair<int, int>> expected;   // (first point, end point) of each bracket in order
    };
    // An end point of -1 stands for a note without points. Two points form a single segment, which
    // needs no selection, while three points need one. Segments 0 and 1 join into one run from
    // point 0 to point 2; segment 0 alone falls below the 14 px minimum.
    const Case cases[] {
        { "a straight note: over its whole length", {}, {}, false, false, { { 0, -1 } } },
        { "one point: nothing to span", { { 0.5, 0.0 } }, {}, false, false, {} },
        { "two points", { { 0.0, 0.0 }, { 1.0, 1.0 } }, {}, false, false, { { 0, 1 } } },
        { "three points and no segment selected", { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }, {}, false, false, {} },
        { "two notes selected", {}, {}, true, false, {} },
        { "two runs of selected segments, in run order", five, { 0, 1, 3 }, false, false, { { 0, 2 }, { 3, 4 } } },
        { "a run narrower than 14 px", five, { 0 }, false, false, {} },
        { "a run an LFO span overlaps", five, { 3 }, false, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.clearNotes();
        auto note = makeNote (60, 2.0, 4.0, c.points);
        if (c.spanOverTheEnd)
        {
            LfoSpan span;
            // Segment 3 covers 0.6 to 1.0, so a span from 0.7 to 0.9 lies inside it and rules out
            // its bracket.
            span.t0 = 0.7;
            span.t1 = 0.9;
            note.lfoSpans = { span };
        }
        const int id = store.addNote (note);
        // The second note is present in each case and selected in one, so the missing bracket
        // there comes from the selection and not from the note's presence.
        const int other = store.addNote (makeNote (64, 8.0, 2.0));
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = c.secondNoteSelected ? std::set<int> { id, other } : std::set<int> { id };
        roll->noteSelection.selectedSegments.clear();
        for (const int s : c.segments)
            roll->noteSelection.selectedSegments.insert ({ id, s });
        // addSpan is not used here, but an open span is ruled out anyway, so the paint deals with
        // the selected note's brackets.
        roll->gesture->activeLfoSpan = { -1, -1 };

        paintOverlay();

        std::vector<std::pair<int, int>> brackets;
        for (const auto& b : roll->lfoOverlay->segmentBrackets)
        {
            EXPECT_EQ (b.noteId, id);
            EXPECT_GE (b.bounds.getWidth(), 14.0f);
            EXPECT_EQ (b.bounds.getHeight(), 8.0f);
            brackets.emplace_back (b.firstPoint, b.endPoint);
        }
        // Compares the order as well as the contents, so two runs must come out from left to
        // right.
        EXPECT_EQ (brackets, c.expected);
    }
}
