// The grid laid from one image of the background and the notes: the frame it gives is the frame
// drawn directly, also where the layers between the background and the notes (the loop's shading
// and markers, the playback start marker's line, an image overlay) draw into the grid, and after the note layer or the view changes.
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/view/RollImageOverlay.h"

#include <gtest/gtest.h>

#include <functional>
#include "pianoroll/paint/RollPaintCaches.h"

using namespace RollTestSupport;

namespace
{
/** Curved and straight notes across the default view, one of them selected. */
struct Sketch : RollFixture<>
{
    Sketch()
    {
        for (int i = 0; i < 6; ++i)
        {
            NoteData note;
            note.noteNumber = 58 + 2 * i;
            note.startBeat = 1.0 + 2.5 * i;
            note.lengthBeats = 3.0;
            if (i % 2 == 0)
                note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.2), PitchPoint (1.0, -0.4) };
            ids.push_back (sequence.addNote (note));
        }
        roll->noteSelection.selectedNoteIds = { ids[2] };
    }

    bool gridComposed() const { return roll->paintCaches->grid.builtLayout != 0; }
    bool layersDrewIntoTheGrid() const { return ! roll->paintCaches->grid.underNotes.isEmpty(); }

    std::vector<int> ids;
};

struct Case
{
    const char* name;
    std::function<void (Sketch&)> set;
    bool drawsIntoTheGrid;   // a layer between the background and the notes draws into the grid
};

const Case kCases[] {
    { "nothing between the layers in the grid (the playback start marker and the sketch's end out of view)",
      [] (Sketch& t)
      {
          t.roll->playbackState.playheadMarkerBeat = 1000.0;
          NoteData longNote;
          longNote.noteNumber = 55;
          longNote.startBeat = 2.0;
          longNote.lengthBeats = 400.0;
          t.sequence.addNote (longNote);
      },
      false },
    { "the playback start marker's line across the grid", [] (Sketch& t) { t.roll->playbackState.playheadMarkerBeat = 5.0; }, true },
    { "the loop ending in view: the grid after it shaded",
      [] (Sketch& t)
      {
          t.roll->playbackState.loopMarkerGhosted = false;
          t.roll->playbackState.loopEndManual = true;
          t.roll->playbackState.loopEndBeat = 9.0;
      },
      true },
    { "the loop starting in view: the grid before it shaded, its marker over the notes' rows",
      [] (Sketch& t)
      {
          t.roll->playbackState.loopMarkerGhosted = false;
          t.roll->playbackState.loopWrapStart = 4.0;
      },
      true },
    { "an image traced over the grid",
      [] (Sketch& t)
      {
          juce::Image picture (juce::Image::ARGB, 120, 60, true);
          juce::Graphics pg (picture);
          pg.setColour (juce::Colours::orange);
          pg.fillEllipse (0.0f, 0.0f, 120.0f, 60.0f);
          t.roll->imageOverlay->overlayImage = picture;
          t.roll->imageOverlay->overlayShown = true;
          t.roll->imageOverlay->overlayBeat = 3.0;
          t.roll->imageOverlay->overlayPitch = 66.0f;
      },
      true },
};
} // namespace

TEST (RollGridComposite, TheGridLaidFromOneImageOfBothLayersLooksLikeTheFrameDrawnDirectly)
{
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : kCases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            Sketch t;
            c.set (t);

            // The first frame of a state is drawn directly, the second renders the images and
            // composes the grid, the third lays it again as it is.
            const auto direct = t.paintScaled (scale);
            const auto composed = t.paintScaled (scale);
            EXPECT_TRUE (t.gridComposed()) << name;
            EXPECT_EQ (t.layersDrewIntoTheGrid(), c.drawsIntoTheGrid) << name;
            const auto again = t.paintScaled (scale);

            EXPECT_LE (largestDifference (direct, composed), kCompositingTolerance) << name;
            EXPECT_LE (largestDifference (direct, again), kCompositingTolerance) << name;
        }
}

TEST (RollGridComposite, AfterTheNotesOrTheViewChangeTheComposedGridShowsTheNewFrame)
{
    struct Change
    {
        const char* name;
        std::function<void (Sketch&)> change;
    };
    const Change changes[] {
        { "a point hovered: the note layer redrawn where that note lies", [] (Sketch& t) { t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 }; } },
        { "a note moved", [] (Sketch& t) { t.sequence.moveNote (t.ids[1], 70, 6.0); } },
        { "the view scrolled by a beat: both images moved", [] (Sketch& t) { t.roll->viewModel.scrollBeat += 1.0f; } },
        { "the view scrolled by a fraction of a row", [] (Sketch& t) { t.roll->viewModel.scrollKey += 0.37f; } },
        { "the key column widened", [] (Sketch& t) { t.roll->viewModel.keyColumnWidth += 10; } },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : kCases)
            for (const auto& change : changes)
            {
                const auto name = std::string (c.name) + ", then " + change.name + ", scale " + std::to_string (scale);
                Sketch t;
                c.set (t);
                t.paintScaled (scale);
                t.paintScaled (scale);
                ASSERT_TRUE (t.gridComposed()) << name;

                change.change (t);
                t.roll->syncNotesFromModel();
                const auto next = t.paintScaled (scale);
                const auto resting = t.paintScaled (scale);

                // The same view drawn directly, by a roll that never composed anything.
                Sketch fresh;
                c.set (fresh);
                fresh.roll->viewModel = t.roll->viewModel;
                fresh.roll->hoverHints->hoveredPoint = t.roll->hoverHints->hoveredPoint;
                if (change.name == changes[1].name)
                    fresh.sequence.moveNote (fresh.ids[1], 70, 6.0);
                fresh.roll->syncNotesFromModel();
                const auto direct = fresh.paintScaled (scale);

                EXPECT_LE (largestDifference (direct, resting), kCompositingTolerance) << name;
                if (t.gridComposed())
                    EXPECT_LE (largestDifference (direct, next), kCompositingTolerance) << name << ": the first frame";
            }
}
