// The note layer's image redrawn by region: after one note changes (its data, the selection, a
// hovered point), the frame drawn from the image patched where that note was and is looks pixel for
// pixel like the frame of a roll drawn from scratch in the new state, at whole and fractional device
// scales, with chopped and overlapping notes.
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <gtest/gtest.h>

#include <functional>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// Expression colour modes of a note: its pitch among the sketch's, the value of a controller lane.
constexpr int kColourByPitch = 3, kColourByLane = 7;

/** The number of pixels of an area where two images of one size differ in any channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++differing;
    return differing;
}

/** Five notes in the default view: two chopped curves, a straight note overlapped by both a curve
    and a chopped note, and a note far from the others. */
struct OverlappingSketch : RollFixture<>
{
    OverlappingSketch()
    {
        const auto add = [this] (int number, double start, double length, std::vector<PitchPoint> curve, bool chopped)
        { ids.push_back (addSketchNote (number, start, length, std::move (curve), chopped)); };

        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        add (60, 2.0, 4.0, bend, true);     // chopped, bent over the row above
        add (61, 3.0, 2.0, {}, false);      // straight, under the chopped note's bend
        add (61, 4.0, 3.0, bend, false);    // curved, over the straight note's end
        add (55, 8.0, 3.0, bend, true);     // chopped, alone
        add (66, 12.0, 1.0, {}, false);     // straight, far away
    }

    /** Colours the far note by a new lane that holds 0.1. */
    void colourFarNoteByALane()
    {
        lane = sequence.addCCLane (74, "Slide");
        sequence.addCCLanePoints (lane, { PitchPoint (0.0, 0.1) });
        sequence.setNoteExpressionCCLane (ids[4], lane);
        sequence.setNoteExpressionColouring (ids[4], kColourByLane, 0);
    }

    std::vector<int> ids;
    int lane = -1;
};
} // namespace

TEST (RollNoteLayerRegion, AFramePatchedWhereOneNoteChangedLooksLikeTheFrameDrawnFromScratch)
{
    struct Case
    {
        const char* name;
        std::function<void (OverlappingSketch&)> change;
        std::function<void (OverlappingSketch&)> before = [] (OverlappingSketch&) {};
        bool redrawsWhole = false;   // the change reaches notes that did not change themselves
    };
    const Case cases[] {
        { "the straight note moved under the curves", [] (OverlappingSketch& t) { t.sequence.moveNote (t.ids[1], 62, 3.5); } },
        { "the lone chopped note moved onto the others", [] (OverlappingSketch& t) { t.sequence.moveNote (t.ids[3], 61, 4.5); } },
        { "the chopped note's curve bent further", [] (OverlappingSketch& t)
          { t.sequence.setPitchPoints (t.ids[0], { PitchPoint (0.0, 0.0), PitchPoint (0.5, 3.0), PitchPoint (1.0, -2.0) }); } },
        { "the far note removed", [] (OverlappingSketch& t) { t.sequence.removeNote (t.ids[4]); } },
        { "the straight note selected, drawn over the curves", [] (OverlappingSketch& t) { t.roll->noteSelection.selectedNoteIds.insert (t.ids[1]); } },
        { "the chopped note made primary, with its end badge", [] (OverlappingSketch& t) { t.roll->noteSelection.primaryNoteId = t.ids[0]; } },
        { "a point of the curved note hovered", [] (OverlappingSketch& t) { t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 }; } },
        // The far note takes its colour from where its pitch lies among all the notes' pitches.
        { "a note moved above all others, recolouring a note coloured by pitch", [] (OverlappingSketch& t) { t.sequence.moveNote (t.ids[3], 90, 8.0); },
          [] (OverlappingSketch& t) { t.sequence.setNoteExpressionColouring (t.ids[4], kColourByPitch, 0); }, true },
        { "a lane raised under a note coloured by it", [] (OverlappingSketch& t) { t.sequence.addCCLanePoints (t.lane, { PitchPoint (12.5, 0.9) }); },
          [] (OverlappingSketch& t) { t.colourFarNoteByALane(); }, true },
    };

    for (const float scale : { 1.0f, 1.5f })
        for (const auto& c : cases)
        {
            OverlappingSketch patched;
            c.before (patched);
            patched.roll->syncNotesFromModel();
            RollNoteEditSteps { *patched.roll }.refreshLocalCCLanes();
            patched.paintScaled (scale);
            patched.paintScaled (scale);   // the image is drawn
            c.change (patched);
            patched.roll->syncNotesFromModel();
            RollNoteEditSteps { *patched.roll }.refreshLocalCCLanes();
            auto afterChange = patched.paintScaled (scale);

            // A whole redraw draws the first frame directly and the image at the second.
            if (c.redrawsWhole)
                afterChange = patched.paintScaled (scale);

            OverlappingSketch fresh;
            c.before (fresh);
            c.change (fresh);
            fresh.roll->syncNotesFromModel();
            RollNoteEditSteps { *fresh.roll }.refreshLocalCCLanes();
            fresh.paintScaled (scale);
            const auto fromScratch = fresh.paintScaled (scale);   // laid from an image drawn whole in the new state

            // The note layer lies in the grid; the layers around it are not redrawn by region.
            const auto grid = (RollCoordinateSteps { *patched.roll }.getGridArea().toFloat() * scale).getSmallestIntegerContainer();
            EXPECT_EQ (differingPixels (afterChange, fromScratch, grid), 0) << c.name << ", scale " << scale;
        }
}

