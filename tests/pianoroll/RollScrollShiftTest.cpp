// The kept layer images while the view scrolls: a scroll by whole pixels moves the background and
// note layer images and draws only the uncovered strips, and the frame is the frame of a roll drawn
// afresh at the new view (up to the renderer's rounding), also after a following note edit. The view's
// origin lies on a device pixel, so a scroll by a fraction of a pixel moves the pictures by whole
// device pixels too, and presses land where the notes are painted.
#include "RollGestureSupport.h"

#include "pianoroll/paint/RollLayerShift.h"
#include "pianoroll/paint/RollNoteLayerCache.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

using namespace RollTestSupport;

namespace
{
// A grid 1024 px wide showing 16 beats, and 512 px of rows at vertical zoom 4: one beat is 64 px
// and one row 16 px, so whole pixels are exact beat and row fractions.
constexpr int kGridWidth = 1024, kGridRowsHeight = 512;
constexpr float kVisibleBeats = 16.0f, kVerticalZoom = 4.0f;
constexpr float kBeatWidth = 64.0f, kRowPixels = 16.0f;

class ShiftRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::layerShifts;
    using PianoRollEditor::noteLayerCache;
    using PianoRollEditor::timerCallback;
    using PianoRollEditor::gesture;
    using PianoRollEditor::lfoOverlay;

    /** Where beat 0 and the top row lie in the view. */
    juce::Point<float> viewOrigin() const { return { beatToX (0.0), RollCoordinateSteps { *this }.fractionalPitchToY (127.0) }; }

    /** The ids of the notes drawn since the log was last cleared. */
    std::set<int> drawnNotes;

    void renderNote (juce::Graphics& g, const NoteData& note, bool highlighted) override
    {
        drawnNotes.insert (note.id);
        PianoRollEditor::renderNote (g, note, highlighted);
    }
};

// The renderer places a shape by floating-point geometry, so the same shape drawn a whole number
// of pixels further along can round a few edge pixels differently, by a few levels (a row it
// covers whole can also come out one level apart when a clip cuts it). A picture moved by whole
// pixels equals a fresh drawing up to that: no pixel further apart than this, and only a few apart
// at all.
constexpr int kRasterLevels = 12;
constexpr double kRasterShare = 0.001;

/** Where a frame differs from another beyond the renderer's rounding: empty when it does not. */
std::string differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0, far = 0;
    juce::Point<int> first;
    juce::Rectangle<int> spread;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const int apart = std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                          std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            if (apart == 0)
                continue;
            spread = count == 0 ? juce::Rectangle<int> (x, y, 1, 1) : spread.getUnion ({ x, y, 1, 1 });
            if (count++ == 0 || (apart > kRasterLevels && far == 0))
                first = { x, y };
            far += apart > kRasterLevels ? 1 : 0;
        }

    if (far == 0 && count <= kRasterShare * area.getWidth() * area.getHeight())
        return {};
    std::ostringstream out;
    out << count << " pixels differ, " << far << " by more than " << kRasterLevels << " levels, at " << first.x << "," << first.y << ", within " << spread.toString();
    return out.str();
}

/** The sketches' rolls' clock, held still so that no frame depends on how long the test took to get
    there. The docked overview above the grid draws a change of the notes at most every 250 ms and
    leaves the rest to its timer, which never fires without a message loop: on the real clock, a
    frame would show the change or not depending on the machine's load. */
struct ShiftClock
{
    inline static double nowMs = 10000.0;
    static double now() { return nowMs; }

    /** Lets more time pass than the overview holds a change of the notes back, as its timer would. */
    static void passTheOverviewsThrottle() { nowMs += 1000.0; }
};

/** Notes in a view from beat 4 and row 50 (pitches 77 down to 46): chopped and bent notes over a
    straight one, a note that a move right leaves behind, one that it brings in, a note above the
    view's top and one below it. None lies near the grid's left or right end in either view. */
struct ScrolledSketch : RollFixture<ShiftRoll>
{
    ScrolledSketch()
    {
        roll->setSize (roll->viewModel.keyColumnWidth + kGridWidth, roll->viewModel.headerHeight + kGridRowsHeight);
        roll->setSize (roll->viewModel.keyColumnWidth + kGridWidth, roll->viewModel.headerHeight + kGridRowsHeight);
        roll->rollClockMs = &ShiftClock::now;

        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        add (60, 10.0, 4.0, bend, true);    // chopped, bent over the row above
        add (61, 11.0, 2.0, {}, false);     // straight, under the chopped note's bend
        add (61, 12.0, 3.0, bend, false);   // curved, over the straight note's end
        add (66, 5.5, 1.5, bend, true);     // left behind by a move of 4 beats right
        add (57, 21.0, 2.0, {}, false);     // brought in by it
        add (75, 14.0, 1.0, {}, false);     // near the top: a move of the view 6 rows down leaves it above
        add (44, 12.0, 2.0, bend, false);   // below the view: the same move brings it in
        roll->syncNotesFromModel();

        paintFrame();   // sizes the timeline
        roll->viewModel.horizontalZoom = static_cast<float> (roll->viewModel.timelineBeats) / kVisibleBeats;
        roll->viewModel.verticalZoom = kVerticalZoom;
        roll->viewModel.scrollBeat = 4.0f;
        roll->viewModel.scrollKey = 50.0f;
    }

    void add (int number, double start, double length, std::vector<PitchPoint> curve, bool chopped)
    {
        ids.push_back (addSketchNote (number, start, length, std::move (curve), chopped));
    }

    /** Two frames of the current view: the layers' images are drawn. */
    void settle (float scale)
    {
        paintScaled (scale);
        paintScaled (scale);
    }

    /** The notes `addNotes` adds taken in, the expression strip under the grid sized by the tick's
        first pass, and two frames of the view. */
    void settleWith (const std::function<void (ScrolledSketch&)>& addNotes, float scale)
    {
        addNotes (*this);
        roll->syncNotesFromModel();
        roll->timerCallback();
        settle (scale);
    }

    /** A roll at this sketch's view, with the notes it was made with and an edit. */
    std::unique_ptr<ScrolledSketch> freshRoll (const std::function<void (ScrolledSketch&)>& edit = {}) const
    {
        auto fresh = std::make_unique<ScrolledSketch>();
        fresh->roll->viewModel.scrollBeat = roll->viewModel.scrollBeat;
        fresh->roll->viewModel.scrollKey = roll->viewModel.scrollKey;
        fresh->roll->viewModel.horizontalZoom = roll->viewModel.horizontalZoom;
        if (edit)
            edit (*fresh);
        fresh->roll->syncNotesFromModel();
        return fresh;
    }

    /** The frame of a roll drawn afresh at this sketch's view: laid from images drawn whole. */
    juce::Image freshFrame (float scale, const std::function<void (ScrolledSketch&)>& edit = {}) const
    {
        auto fresh = freshRoll (edit);
        ShiftClock::passTheOverviewsThrottle();   // the overview shows the edited notes too, as a frame drawn afresh would
        fresh->paintScaled (scale);
        return fresh->paintScaled (scale);
    }

    juce::Rectangle<int> frameArea (float scale) const
    {
        return { juce::roundToInt (roll->getWidth() * scale), juce::roundToInt (roll->getHeight() * scale) };
    }

    std::vector<int> ids;
};
} // namespace

TEST (RollScrollShift, AScrollByWholePixelsMovesBothImagesAndEqualsTheRollDrawnAfreshAlsoAfterAnEdit)
{
    struct Case
    {
        const char* name;
        float beats, rows;   // the scroll: beats right, rows down
    };
    const Case cases[] {
        { "4 beats right: a note leaves on the left, one enters on the right", 4.0f, 0.0f },
        { "3 beats and 5 px left", -(3.0f + 5.0f / kBeatWidth), 0.0f },
        { "4 rows up", 0.0f, -4.0f },
        { "6 rows and 3 px down: a note leaves at the top, one enters at the bottom", 0.0f, 6.0f + 3.0f / kRowPixels },
        { "both ways at once", 4.0f, 5.0f },
        { "one pixel right", 1.0f / kBeatWidth, 0.0f },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            ScrolledSketch t;
            t.settle (scale);
            const auto* backgroundPixels = juce::Image::BitmapData (t.roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data;

            t.roll->viewModel.scrollBeat += c.beats;
            t.roll->viewModel.scrollKey += c.rows;
            const auto scrolled = t.paintScaled (scale);

            // On the first frame of the new view, both images were moved in place and kept, exactly,
            // as the pictures of that view.
            const auto& shifts = *t.roll->layerShifts;
            EXPECT_FALSE (shifts.background.approximate) << name;
            EXPECT_FALSE (shifts.notes.approximate) << name;
            EXPECT_EQ (shifts.background.heldOrigin, t.roll->viewOrigin()) << name;
            EXPECT_EQ (shifts.notes.heldOrigin, t.roll->viewOrigin()) << name;
            EXPECT_EQ (t.roll->paintCaches->backgroundCacheImageKey, RollPaintSteps { *t.roll }.backgroundCacheKey()) << name;
            EXPECT_EQ (juce::Image::BitmapData (t.roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data, backgroundPixels) << name;

            EXPECT_EQ (differences (scrolled, t.freshFrame (scale), t.frameArea (scale)), "") << name;
            EXPECT_EQ (differences (t.paintScaled (scale), scrolled, t.frameArea (scale)), "") << name << ": the next frame";

            // An edit after the move: the note layer is drawn again and shows the new state.
            const auto edit = [] (ScrolledSketch& s) { s.sequence.moveNote (s.ids[1], 63, 11.5); };
            edit (t);
            t.roll->syncNotesFromModel();
            t.paintScaled (scale);
            const auto edited = t.paintScaled (scale);
            const auto grid = (RollCoordinateSteps { *t.roll }.getGridArea().toFloat() * scale).getSmallestIntegerContainer();
            EXPECT_EQ (differences (edited, t.freshFrame (scale, edit), grid), "") << name << ": after an edit";
        }
}

TEST (RollScrollShift, AScrollByAFractionOfAPixelMovesThePictureByWholeDevicePixelsAndEqualsAFreshFrameMovingAndAtRest)
{
    // The view's origin (beat 0, the top row's top) is drawn on the device pixel nearest its exact
    // place, so a fractional scroll moves the kept pictures by whole device pixels: the frame while
    // moving is already the roll drawn afresh, and so is the frame once the view rests.
    struct Case
    {
        float scale;
        float beats, rows;   // each step: beats right, rows down
        int steps;
    };
    const Case cases[] {
        { 1.0f, 0.37f, 0.0f, 1 },  { 1.0f, 0.0f, 0.37f, 1 }, { 2.0f, 0.37f, 0.0f, 1 },
        { 2.0f, 0.0f, 0.37f, 1 },  { 2.0f, 0.37f, 0.37f, 3 }, { 2.0f, -0.37f, -0.37f, 2 },
    };

    for (const auto& c : cases)
    {
        const auto name = "scale " + std::to_string (c.scale) + ", " + std::to_string (c.steps) + " steps of " + std::to_string (c.beats)
                          + " beat, " + std::to_string (c.rows) + " row";
        ScrolledSketch t;
        auto& log = RepaintLog::attach (*t.roll);
        t.roll->timerCallback();   // the tick's first pass sizes the expression strip under the grid
        t.settle (c.scale);
        const auto* backgroundPixels = juce::Image::BitmapData (t.roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data;

        float beat = t.roll->viewModel.scrollBeat, row = t.roll->viewModel.scrollKey;
        for (int i = 0; i < c.steps; ++i)
        {
            beat += c.beats;
            row += c.rows;
            t.roll->viewModel.scrollBeat = beat;
            t.roll->viewModel.scrollKey = row;
            const auto scrolled = t.paintScaled (c.scale);
            const auto step = name + ", step " + std::to_string (i + 1);

            // The scroll stays as set; only where it is drawn moves, by under one device pixel.
            EXPECT_EQ (t.roll->viewModel.scrollBeat, beat) << step;
            EXPECT_EQ (t.roll->viewModel.scrollKey, row) << step;
            const auto origin = t.roll->viewOrigin();
            const float exactX = static_cast<float> (t.roll->viewModel.keyColumnWidth) - kBeatWidth * beat;
            const float exactY = static_cast<float> (t.roll->viewModel.headerHeight) - kRowPixels * row;
            EXPECT_NEAR (origin.x, exactX, 0.5f / c.scale + 1.0e-4f) << step;
            EXPECT_NEAR (origin.y, exactY, 0.5f / c.scale + 1.0e-4f) << step;
            EXPECT_FLOAT_EQ (origin.x * c.scale, std::round (origin.x * c.scale)) << step;
            EXPECT_FLOAT_EQ (origin.y * c.scale, std::round (origin.y * c.scale)) << step;

            // The background image was moved in place, and the frame is the exact one.
            EXPECT_EQ (juce::Image::BitmapData (t.roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data, backgroundPixels) << step;
            EXPECT_FALSE (t.roll->layerShifts->background.approximate) << step;
            EXPECT_EQ (differences (scrolled, t.freshFrame (c.scale), t.frameArea (c.scale)), "") << step;
        }

        // Once the view rests (a tick that finds it as a tick ago), the frame is still the exact one.
        log.clear();
        t.roll->timerCallback();
        t.roll->timerCallback();
        const auto rested = t.paintScaled (c.scale);
        EXPECT_FALSE (t.roll->layerShifts->background.approximate) << name;
        EXPECT_FALSE (t.roll->layerShifts->notes.approximate) << name;
        EXPECT_EQ (differences (rested, t.freshFrame (c.scale), t.frameArea (c.scale)), "") << name;
    }
}

TEST (RollScrollShift, AfterAFractionalScrollAPressLandsOnTheNotePaintedUnderIt)
{
    // One straight note alone, from beat 9 to 11 on note 70's row: in a view from beat 4 and row 50
    // its left end lies 5 beats (320 px) into the grid and its row 7 rows (112 px) below the grid's
    // top, both whole device pixels from the view's origin. After a scroll by 0.37 beat and 0.37 row
    // the picture shows the note's left end as a crisp device pixel edge; a press on the first
    // device pixel inside lands on the note, the one just outside holds no note.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto name = "scale " + std::to_string (scale);
        RollFixture<ShiftRoll> t;
        t.roll->setSize (t.roll->viewModel.keyColumnWidth + kGridWidth, t.roll->viewModel.headerHeight + kGridRowsHeight);
        const int id = t.addSketchNote (70, 9.0, 2.0, {}, false);
        t.roll->syncNotesFromModel();
        t.paintFrame();
        t.roll->viewModel.horizontalZoom = static_cast<float> (t.roll->viewModel.timelineBeats) / kVisibleBeats;
        t.roll->viewModel.verticalZoom = kVerticalZoom;
        t.roll->viewModel.scrollBeat = 4.0f + 0.37f;
        t.roll->viewModel.scrollKey = 50.0f + 0.37f;
        t.paintScaled (scale);
        const auto frame = t.paintScaled (scale);

        // Where the geometry puts the note's left end and top, in device pixels: the view's origin
        // on the device pixel nearest its exact place, then whole beats and rows from it.
        const float keyColumn = static_cast<float> (t.roll->viewModel.keyColumnWidth), header = static_cast<float> (t.roll->viewModel.headerHeight);
        const int left = juce::roundToInt ((keyColumn - kBeatWidth * (4.0f + 0.37f)) * scale) + juce::roundToInt (9.0f * kBeatWidth * scale);
        const int top = juce::roundToInt ((header - kRowPixels * (50.0f + 0.37f)) * scale) + juce::roundToInt ((127 - 70) * kRowPixels * scale);
        const int middleY = top + juce::roundToInt (kRowPixels * scale / 2.0f);

        // The picture: along the row's middle, the note's fill begins at `left` with no blended
        // column before it (the one before looks like the shadowed background left of it).
        const auto apart = [] (juce::Colour p, juce::Colour q)
        {
            return std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        };
        EXPECT_LE (apart (frame.getPixelAt (left - 1, middleY), frame.getPixelAt (left - 2, middleY)), 2) << name;
        EXPECT_GT (apart (frame.getPixelAt (left, middleY), frame.getPixelAt (left - 1, middleY)), 24) << name;

        // What lies under the middles of those device pixels, in roll pixels, and a press on the
        // first one inside.
        const auto at = [scale] (int x, int y) { return juce::Point<float> ((static_cast<float> (x) + 0.5f) / scale, (static_cast<float> (y) + 0.5f) / scale); };
        const auto inside = at (left, middleY), before = at (left - 1, middleY);
        EXPECT_EQ (RollHitTestSteps { *t.roll }.hitTestNote (inside.x, inside.y, false, false), id) << name;
        EXPECT_EQ (RollHitTestSteps { *t.roll }.hitTestNote (before.x, before.y, false, false), -1) << name;
        t.roll->noteSelection.selectedNoteIds.clear();
        pressRollAt (*t.roll, inside);
        EXPECT_EQ (t.roll->noteSelection.selectedNoteIds.count (id), 1u) << name;
    }
}

TEST (RollScrollShift, ZoomAndTheSoftwareRendererStillDrawTheLayersWhole)
{
    ScrolledSketch t;
    t.settle (1.0f);
    const auto heldOrigin = t.roll->layerShifts->notes.heldOrigin;
    t.roll->viewModel.horizontalZoom = 2.5f;
    t.roll->viewModel.scrollBeat += 1.0f;
    const auto zoomed = t.paintScaled (1.0f);

    // Drawn directly: neither image is touched, and the frame is the roll drawn afresh.
    EXPECT_NE (t.roll->paintCaches->backgroundCacheImageKey, RollPaintSteps { *t.roll }.backgroundCacheKey());
    EXPECT_EQ (t.roll->layerShifts->notes.heldOrigin, heldOrigin);
    EXPECT_EQ (t.roll->layerShifts->background.heldOrigin, heldOrigin);
    EXPECT_EQ (differences (zoomed, t.freshRoll()->paintScaled (1.0f), t.frameArea (1.0f)), "");

    ScrolledSketch software;
    software.pinned.settings.useSoftwareRenderer = true;
    software.settle (1.0f);
    software.roll->viewModel.scrollBeat += 1.0f;
    software.paintScaled (1.0f);
    EXPECT_TRUE (software.roll->paintCaches->backgroundCache.isNull());
    EXPECT_EQ (software.roll->layerShifts->background.fixedKey, 0u);
}

TEST (RollScrollShift, AfterScrollsByWholePixelsTheRestingFrameRedrawsOnlyTheRowsWhereTheGridsLeftEndKeepsLabelsAndEqualsAFreshFrame)
{
    // The view shows beats 4 to 20. Notes cross its left and right ends and are drawn for the part
    // that shows (the straight note's label stays at the grid's left end); the sketch's other
    // notes lie far from both ends.
    const auto addCutNotes = [] (ScrolledSketch& s)
    {
        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        s.add (64, 2.0, 4.5, {}, false);      // from beat 2 to 6.5, straight: cut by the left end
        s.add (70, 1.0, 4.0, bend, false);    // from beat 1 to 5, bent: cut by the left end
        s.add (58, 19.0, 3.0, bend, false);   // from beat 19 to 22: cut by the right end
    };

    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> steps;   // the scroll steps before the view rests: px right, px down
    };
    const Case cases[] {
        { "4 px right", { { 4.0f, 0.0f } } },
        { "8 px left, then 4 px more", { { -8.0f, 0.0f }, { -4.0f, 0.0f } } },
        { "one beat right and 3 rows down, then 2 px left", { { kBeatWidth, 3.0f * kRowPixels }, { -2.0f, 0.0f } } },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            ScrolledSketch t;
            t.settleWith (addCutNotes, scale);

            juce::Image scrolled;
            for (const auto& [right, down] : c.steps)
            {
                t.roll->viewModel.scrollBeat += right / kBeatWidth;
                t.roll->viewModel.scrollKey += down / kRowPixels;
                scrolled = t.paintScaled (scale);
            }

            // The background moved exactly; the note layer is exact but for the label the grid's
            // left end keeps in view.
            const auto& shifts = *t.roll->layerShifts;
            EXPECT_FALSE (shifts.background.approximate) << name;
            EXPECT_TRUE (shifts.notes.approximate) << name;
            EXPECT_TRUE (t.roll->isTimerRunning()) << name;

            // The bent notes the ends cut are drawn along the same line wherever the view lies: moved,
            // they are already the fresh drawing everywhere but in the straight note's row.
            {
                const auto grid = (RollCoordinateSteps { *t.roll }.getGridArea().toFloat() * scale).getSmallestIntegerContainer();
                const float rowTop = RollCoordinateSteps { *t.roll }.pitchToY (64) * scale;
                const float rowBottom = rowTop + RollCoordinateSteps { *t.roll }.getKeyHeight() * scale;
                const auto fresh = t.freshFrame (scale, addCutNotes);
                const auto above = grid.withBottom (static_cast<int> (std::floor (rowTop)) - 1);
                const auto below = grid.withTop (static_cast<int> (std::ceil (rowBottom)) + 1);
                EXPECT_EQ (differences (scrolled, fresh, above), "") << name << ": above the straight note's row, before the view rests";
                EXPECT_EQ (differences (scrolled, fresh, below), "") << name << ": below the straight note's row, before the view rests";
            }

            t.roll->timerCallback();
            t.roll->timerCallback();   // the view rested for a tick
            t.roll->drawnNotes.clear();
            ShiftClock::passTheOverviewsThrottle();   // the overview has drawn the added notes, as in the fresh frame
            const auto rested = t.paintScaled (scale);

            EXPECT_FALSE (shifts.notes.approximate) << name;
            EXPECT_EQ (differences (rested, t.freshFrame (scale, addCutNotes), t.frameArea (scale)), "") << name;

            // Only the rows of the notes the left end cuts (where it keeps their labels) are drawn
            // again: not the bent note the right end cuts, nor the sketch's notes in the middle.
            const auto& drawn = t.roll->drawnNotes;
            const int labelKept = t.ids[t.ids.size() - 3], bentRight = t.ids.back();
            EXPECT_EQ (drawn.count (labelKept), 1u) << name;
            EXPECT_EQ (drawn.count (bentRight), 0u) << name;
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ (drawn.count (t.ids[i]), 0u) << name << ": note " << i << " lies in the middle";
        }
}

TEST (RollScrollShift, StripsDrawnAfterAScrollHoldTheShapesCrossingTheirRightSideExactlyAsTheRollDrawnAfresh)
{
    // The renderer pins the edges of a shape that crosses its clip's right end inside the clip's
    // last column. A strip the scroll uncovers is drawn alone: where a note crosses its right side,
    // its pixels must still be those of the roll drawn afresh, to the level, and so must the column
    // just right of it, which the move brought.
    const auto addCrossingNotes = [] (ScrolledSketch& s)
    {
        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        s.add (64, 2.0, 5.0, {}, false);      // from beat 2 to 7, straight: across a strip at the grid's left end
        s.add (70, 3.0, 3.0, bend, false);    // from beat 3 to 6, bent: across it too
        s.add (58, 18.5, 3.0, {}, false);     // from beat 18.5 to 21.5: across the grid's right end
        s.add (67, 19.0, 0.9, bend, false);   // from beat 19 to 19.9: across the old right end's column after 4 px right
    };

    struct Case
    {
        const char* name;
        float right;      // px the view scrolls right
        int stripLeft;    // roll px from the grid's left end where the freshly drawn part begins
        int stripRight;   // and where it ends (the device column after it is compared too)
    };
    const Case cases[] {
        { "8 px left: a strip at the grid's left end", -8.0f, 0, 8 },
        { "4 px right: the old last column and the strip at the right end", 4.0f, kGridWidth - 4, kGridWidth },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            ScrolledSketch t;
            t.settleWith (addCrossingNotes, scale);
            t.paintScaled (scale);
            const auto notesBefore = t.roll->noteLayerCache->image.createCopy();

            t.roll->viewModel.scrollBeat += c.right / kBeatWidth;
            const auto scrolled = t.paintScaled (scale);
            const auto fresh = t.freshFrame (scale, addCrossingNotes);

            const auto grid = (RollCoordinateSteps { *t.roll }.getGridArea().toFloat() * scale).getSmallestIntegerContainer();
            const auto drawn = grid.withLeft (grid.getX() + juce::roundToInt (static_cast<float> (c.stripLeft) * scale) - 1)
                                   .withRight (std::min (grid.getRight(), grid.getX() + juce::roundToInt (static_cast<float> (c.stripRight) * scale) + 1))
                                   .getIntersection (grid);
            EXPECT_EQ (RollTestSupport::largestDifference (scrolled.getClippedImage (drawn), fresh.getClippedImage (drawn)), 0)
                << name << ": " << RollTestSupport::firstDifference (scrolled.getClippedImage (drawn), fresh.getClippedImage (drawn));

            // In the note layer, the column after the drawn part (where the grid goes on) is as the
            // move left it.
            const int moved = juce::roundToInt (-c.right * scale);
            const auto after = drawn.withX (drawn.getRight()).withWidth (1).getIntersection (grid.withTrimmedLeft (std::max (0, moved)));
            if (! after.isEmpty())
            {
                EXPECT_EQ (RollTestSupport::largestDifference (t.roll->noteLayerCache->image.getClippedImage (after),
                                                               notesBefore.getClippedImage (after - juce::Point<int> (moved, 0))), 0)
                    << name << ": the column after it";
            }
        }
}

TEST (RollScrollShift, EveryStripAMoveUncoversHoldsTheFreshDrawingAndTheMovedPixelsAreKeptAsTheyWere)
{
    // Notes that cross the sides of the strips moves uncover: the grid's left end (strips on the
    // left after a move left), its right end in the top and bottom rows (bands that end where the
    // strip on the right begins after a move both ways), a chopped note and a selected bent note
    // with its markers across the left end.
    const auto addCrossingNotes = [] (ScrolledSketch& s)
    {
        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        s.add (64, 2.0, 5.0, {}, false);      // from beat 2 to 7, straight, across the left end
        s.add (70, 3.0, 3.0, bend, false);    // from beat 3 to 6, bent
        s.add (52, 3.5, 1.0, {}, true);       // from beat 3.5 to 4.5, chopped
        s.add (77, 18.5, 3.0, bend, false);   // the top row, across the right end
        s.add (76, 3.9, 2.0, {}, false);      // the row below it, across the left end
        s.add (47, 19.0, 2.0, bend, false);   // a bottom row, across the right end
        s.add (48, 19.97, 0.2, {}, false);    // a short note just inside the right end
    };

    struct Case
    {
        const char* name;
        float right, down;   // px the view scrolls
    };
    const Case cases[] {
        { "4 px right", 4.0f, 0.0f },
        { "8 px left", -8.0f, 0.0f },
        { "1 px right: a strip one column wide", 1.0f, 0.0f },
        { "1 px left", -1.0f, 0.0f },
        { "5 px down", 0.0f, 5.0f },
        { "7 px up", 0.0f, -7.0f },
        { "4 px right and 5 px down", 4.0f, 5.0f },
        { "6 px left and 3 px up", -6.0f, -3.0f },
        { "3 px right and 2 px up", 3.0f, -2.0f },
        { "2 px left and 9 px down", -2.0f, 9.0f },
        { "a fraction of a beat and of a row", 0.37f * kBeatWidth, 0.37f * kRowPixels },
        { "a fraction of a beat and of a row back", -0.37f * kBeatWidth, -0.37f * kRowPixels },
    };

    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            ScrolledSketch t;
            t.settleWith ([&] (ScrolledSketch& s)
                          {
                              addCrossingNotes (s);
                              s.roll->noteSelection.selectedNoteIds = { s.ids[s.ids.size() - 6] };
                          },
                          scale);
            t.paintScaled (scale);
            const auto before = t.roll->noteLayerCache->image.createCopy();
            const auto held = t.roll->layerShifts->notes;

            t.roll->viewModel.scrollBeat += c.right / kBeatWidth;
            t.roll->viewModel.scrollKey += c.down / kRowPixels;
            const auto scrolled = t.paintScaled (scale);

            // The move the layer made: the moving part is the grid's whole device pixels, the image's
            // grid part the pixels it touches, and one column (row) along each moved side is drawn
            // again, for the shapes the old picture's right end pinned.
            const auto& image = t.roll->noteLayerCache->image;
            const auto gridDevice = RollCoordinateSteps { *t.roll }.getGridArea().toFloat() * scale;
            const auto outer = gridDevice.getSmallestIntegerContainer().getIntersection (image.getBounds());
            const auto moving = juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (gridDevice.getX())), static_cast<int> (std::ceil (gridDevice.getY())),
                                                                        static_cast<int> (std::floor (gridDevice.getRight())), static_cast<int> (std::floor (gridDevice.getBottom())))
                                    .getIntersection (image.getBounds());
            RollLayerShift::Plan plan;
            ASSERT_TRUE (held.plan (t.roll->viewOrigin(), scale, outer, moving, 1, plan)) << name;
            ASSERT_EQ (t.roll->layerShifts->notes.heldOrigin, t.roll->viewOrigin()) << name << ": the layer followed the scroll";

            auto fresh = t.freshRoll ([&] (ScrolledSketch& s)
                                      {
                                          addCrossingNotes (s);
                                          s.roll->noteSelection.selectedNoteIds = { s.ids[s.ids.size() - 6] };
                                      });
            ShiftClock::passTheOverviewsThrottle();
            fresh->roll->timerCallback();
            fresh->paintScaled (scale);
            const auto freshFrame = fresh->paintScaled (scale);
            const auto& freshNotes = fresh->roll->noteLayerCache->image;

            // Each uncovered strip is the layer drawn afresh at this view, in the note layer and in
            // the frame laid from it, up to the renderer's rounding (a few edge pixels a level or
            // so apart). Where the grid goes on after a strip, its last column is the whole
            // drawing's to the level: there the renderer would pin the shapes crossing the clip's end.
            for (const auto& strip : plan.redrawn)
            {
                EXPECT_LE (largestDifference (image.getClippedImage (strip), freshNotes.getClippedImage (strip)), kRasterLevels) << name << ": strip " << strip.toString();
                EXPECT_LE (largestDifference (scrolled.getClippedImage (strip), freshFrame.getClippedImage (strip)), kRasterLevels) << name << ": the frame in strip " << strip.toString();
                if (strip.getRight() < outer.getRight())
                {
                    const auto last = strip.withLeft (strip.getRight() - 1);
                    EXPECT_EQ (largestDifference (image.getClippedImage (last), freshNotes.getClippedImage (last)), 0)
                        << name << ": the last column of strip " << strip.toString() << ", " << firstDifference (image.getClippedImage (last), freshNotes.getClippedImage (last));
                }
            }

            // The kept part holds the old picture's pixels, moved, untouched by the strips' drawing
            // (a strip's drawing reaches the column after it, which must be put back).
            EXPECT_EQ (largestDifference (image.getClippedImage (plan.kept), before.getClippedImage (plan.kept - plan.distance)), 0)
                << name << ": the kept part, " << firstDifference (image.getClippedImage (plan.kept), before.getClippedImage (plan.kept - plan.distance));

        }
}

TEST (RollScrollShift, OnceTheViewRestsOnlyTheInexactSidesAreDrawnAgainAsTheFreshDrawingAndTheRestIsLeftAsItWas)
{
    // Notes cut by the grid's left end (their labels kept in view) and by its right end; after
    // moves by whole pixels the resting frame draws the inexact parts again, one strip on each side.
    const auto addCutNotes = [] (ScrolledSketch& s)
    {
        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        s.add (64, 2.0, 4.5, {}, false);      // from beat 2 to 6.5, straight: its label held at the left end
        s.add (70, 1.0, 4.0, bend, false);    // from beat 1 to 5, bent
        s.add (66, 3.5, 2.0, {}, false);      // from beat 3.5 to 5.5, straight
        s.add (58, 19.0, 3.0, bend, false);   // from beat 19 to 22: cut by the right end
        s.add (52, 19.5, 2.0, {}, false);     // from beat 19.5 to 21.5, straight
    };

    const std::vector<std::pair<float, float>> cases[] {   // px right, px down, per step
        { { 4.0f, 0.0f } },
        { { -8.0f, 0.0f }, { -4.0f, 0.0f } },
        { { kBeatWidth, 3.0f * kRowPixels }, { -2.0f, 0.0f } },
        { { 1.0f, 0.0f }, { 1.0f, 0.0f } },
    };

    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const auto& steps : cases)
        {
            const auto name = std::to_string (steps.size()) + " steps from " + std::to_string (steps.front().first) + " px right, scale " + std::to_string (scale);
            ScrolledSketch t;
            t.settleWith (addCutNotes, scale);
            for (const auto& [right, down] : steps)
            {
                t.roll->viewModel.scrollBeat += right / kBeatWidth;
                t.roll->viewModel.scrollKey += down / kRowPixels;
                t.paintScaled (scale);
            }

            auto& cache = *t.roll->noteLayerCache;
            ASSERT_TRUE (cache.inexactKnown) << name;
            const auto before = cache.image.createCopy();
            const auto outer = (RollCoordinateSteps { *t.roll }.getGridArea().toFloat() * scale).getSmallestIntegerContainer().getIntersection (cache.image.getBounds());

            // The parts drawn again: the inexact parts' bounds on each side of the grid's middle.
            juce::Rectangle<int> leftSide, rightSide;
            for (const auto& r : cache.inexact)
            {
                auto& side = r.getCentreX() < outer.getCentreX() ? leftSide : rightSide;
                side = side.isEmpty() ? r : side.getUnion (r);
            }
            juce::RectangleList<int> sides;
            sides.add (leftSide);
            sides.add (rightSide);
            sides.clipTo (outer);
            ASSERT_FALSE (sides.isEmpty()) << name;

            t.roll->timerCallback();
            t.roll->timerCallback();   // the view rested for a tick
            t.paintScaled (scale);
            ASSERT_FALSE (t.roll->layerShifts->notes.approximate) << name;

            auto fresh = t.freshRoll (addCutNotes);
            fresh->roll->timerCallback();
            fresh->paintScaled (scale);
            fresh->paintScaled (scale);
            const auto& freshNotes = fresh->roll->noteLayerCache->image;

            // Each side is the fresh drawing, its last column to the level where the grid goes on.
            for (const auto& side : sides)
            {
                EXPECT_LE (largestDifference (cache.image.getClippedImage (side), freshNotes.getClippedImage (side)), kRasterLevels) << name << ": " << side.toString();
                if (side.getRight() < outer.getRight())
                {
                    const auto last = side.withLeft (side.getRight() - 1);
                    EXPECT_EQ (largestDifference (cache.image.getClippedImage (last), freshNotes.getClippedImage (last)), 0)
                        << name << ": the last column of " << side.toString() << ", " << firstDifference (cache.image.getClippedImage (last), freshNotes.getClippedImage (last));
                }
            }

            // Everything else of the image is as the moves left it.
            juce::RectangleList<int> rest (cache.image.getBounds());
            rest.subtract (sides);
            for (const auto& r : rest)
                EXPECT_EQ (largestDifference (cache.image.getClippedImage (r), before.getClippedImage (r)), 0) << name << ": " << r.toString() << " was left";
        }
}

TEST (RollScrollShift, AfterAScrollByARowTheLfoBadgesDepthLinesAndBoundHandlesOfKeptNotesMoveWithTheirBands)
{
    // Two curved notes with an LFO span each, 13 and 14 rows below the view's top, more than the 8
    // rows curves may wander from the strips a scroll by one row draws again: the first span open
    // for editing, the second note only selected.
    // The note layer keeps their pictures and moves them by the row's 16 px; the badge, the depth
    // line and the bound handles are placed from the badge's height, so they move by 16 px too,
    // and a press finds the badge where it is now drawn.
    struct Case { const char* name; float rows; };
    const Case cases[] { { "one row down: the picture moves up", 1.0f }, { "one row up: the picture moves down", -1.0f } };

    const auto lfoNote = [] (ScrolledSketch& s, int number, double start)
    {
        LfoSpan span;
        span.t0 = 0.2;
        span.t1 = 0.6;
        span.depth = 1.0;
        span.cycles = 3.0;
        span.renderedPoints = { PitchPoint (0.2, 0.0), PitchPoint (0.4, 1.0), PitchPoint (0.6, 0.0) };
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = 4.0;
        note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) };
        note.lfoSpans = { span };
        return s.sequence.addNote (note);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScrolledSketch t;
        int active = -1, selected = -1;
        t.settleWith ([&] (ScrolledSketch& s)
        {
            active = lfoNote (s, 64, 6.0);
            selected = lfoNote (s, 63, 16.0);
        }, 1.0f);
        t.roll->noteSelection.primaryNoteId = active;
        t.roll->noteSelection.selectedNoteIds = { active, selected };
        t.roll->gesture->activeLfoSpan = { active, 0 };
        t.settle (1.0f);

        struct Badge { float x = 0.0f, top = 0.0f, bottom = 0.0f; };
        const auto badgeOf = [&t] (int id)
        {
            Badge b;
            const auto* note = RollNoteQueries { *t.roll }.findLocalNote (id);
            EXPECT_NE (note, nullptr);
            if (note != nullptr)
            {
                EXPECT_TRUE (RollLfoGeometry { *t.roll }.getLfoBadgePosition (*note, 0, b.x, b.top, b.bottom));
            }
            return b;
        };
        const Badge activeBefore = badgeOf (active), selectedBefore = badgeOf (selected);
        const auto startBoundBefore = t.roll->lfoOverlay->lfoStartBoundBounds;
        const auto endBoundBefore = t.roll->lfoOverlay->lfoEndBoundBounds;
        ASSERT_FALSE (startBoundBefore.isEmpty());

        t.roll->drawnNotes.clear();
        t.roll->viewModel.scrollKey += c.rows;
        t.paintScaled (1.0f);
        ASSERT_EQ (t.roll->drawnNotes.count (active) + t.roll->drawnNotes.count (selected), 0u) << "both pictures were kept";

        const float dy = -c.rows * kRowPixels;
        for (const auto& [id, before] : { std::pair { active, activeBefore }, std::pair { selected, selectedBefore } })
        {
            SCOPED_TRACE (id == active ? "the open span" : "the selected note's span");
            const Badge after = badgeOf (id);
            EXPECT_NEAR (after.x, before.x, 1.0e-3f);
            EXPECT_NEAR (after.top, before.top + dy, 1.0e-3f);
            EXPECT_NEAR (after.bottom, before.bottom + dy, 1.0e-3f);
            EXPECT_EQ (RollMouseHandlers { *t.roll }.hitTestLfoBadge (after.x, after.bottom), std::make_pair (id, 0));
        }
        const auto startBound = t.roll->lfoOverlay->lfoStartBoundBounds, endBound = t.roll->lfoOverlay->lfoEndBoundBounds;
        EXPECT_NEAR (startBound.getY(), startBoundBefore.getY() + dy, 1.0e-3f);
        EXPECT_NEAR (startBound.getBottom(), startBoundBefore.getBottom() + dy, 1.0e-3f);
        EXPECT_NEAR (endBound.getY(), endBoundBefore.getY() + dy, 1.0e-3f);
        EXPECT_NEAR (endBound.getBottom(), endBoundBefore.getBottom() + dy, 1.0e-3f);
    }
}
