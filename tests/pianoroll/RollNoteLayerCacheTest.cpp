// The note layer's image: a frame drawn from it looks like the frame drawn directly, any change of
// what the notes show is seen at the next frame, and a frame where only the play head moved reuses it.
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <gtest/gtest.h>

#include <functional>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
/** Three notes of the default view: two curved (one selected) and a straight one. */
struct Sketch : RollFixture<>
{
    Sketch()
    {
        // A curved note over two rows, a straight one and a selected curved one, in the default view.
        for (int i = 0; i < 3; ++i)
        {
            NoteData note;
            note.noteNumber = 60 + 2 * i;
            note.startBeat = 2.0 + 3.0 * i;
            note.lengthBeats = 2.5;
            if (i != 1)
                note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.2), PitchPoint (1.0, -0.4) };
            ids.push_back (sequence.addNote (note));
        }
        roll->noteSelection.selectedNoteIds = { ids[2] };
    }

    std::vector<int> ids;
};
} // namespace

TEST (RollNoteLayerCache, FramesDrawnFromTheLayersImageLookLikeTheFrameDrawnDirectly)
{
    Sketch t;
    for (const float scale : { 1.0f, 2.0f })
    {
        // The first frame of a state is drawn directly, the second renders the image, the third reuses it.
        const auto direct = t.paintScaled (scale);
        const auto rendered = t.paintScaled (scale);
        const auto reused = t.paintScaled (scale);

        EXPECT_LE (largestDifference (direct, rendered), kCompositingTolerance) << "scale " << scale;
        EXPECT_LE (largestDifference (direct, reused), kCompositingTolerance) << "scale " << scale;
    }
}

TEST (RollNoteLayerCache, AChangeToWhatTheNotesShowIsSeenAtTheNextFrame)
{
    struct Case { const char* name; std::function<void (Sketch&)> change; };
    const Case cases[] {
        { "a note moved in the store", [] (Sketch& t) { t.sequence.moveNote (t.ids[1], 67, 4.0); } },
        { "a note selected", [] (Sketch& t) { t.roll->noteSelection.selectedNoteIds.insert (t.ids[0]); } },
        { "the selection emptied", [] (Sketch& t) { t.roll->noteSelection.selectedNoteIds.clear(); } },
        { "a point hovered", [] (Sketch& t) { t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 }; } },
        { "markers hidden", [] (Sketch& t) { t.roll->displaySettings.pitchPointsHidden = true; } },
        { "labels hidden", [] (Sketch& t) { t.roll->displaySettings.cleanView = true; } },
        // Whole pixels: a scroll by a fraction of one is drawn near, and exactly once the view rests.
        { "scrolled by 32 px", [] (Sketch& t) { t.roll->viewModel.scrollBeat += 32.0f / RollCoordinateSteps { *t.roll }.getPixelsPerBeat(); } },
        { "bigger markers", [] (Sketch& t) { t.roll->displaySettings.pitchPointSize *= 2.0f; } },
        { "wider ribbons", [] (Sketch& t) { t.roll->displaySettings.noteWidthFactor *= 2.0f; } },
    };

    for (const auto& c : cases)
    {
        Sketch fixture;
        fixture.paintFrame();
        const auto before = fixture.paintFrame();   // the image is drawn
        ASSERT_LE (largestDifference (before, fixture.paintFrame()), kCompositingTolerance) << c.name;

        c.change (fixture);
        const auto after = fixture.paintFrame();
        EXPECT_GT (largestDifference (before, after), kCompositingTolerance) << c.name << ": the frame still shows the old image";

        // The new state's own image, once drawn, shows what the direct drawing showed.
        fixture.paintFrame();
        EXPECT_LE (largestDifference (after, fixture.paintFrame()), kCompositingTolerance) << c.name;
    }
}

TEST (RollNoteLayerCache, InRevealModeTheImageIsLaidOnlyOverThePartAlreadyPlayed)
{
    const auto reveal = [] (Sketch& t, double playhead)
    {
        t.roll->noteSelection.selectedNoteIds.clear();
        t.roll->playbackState.revealOn = true;
        t.roll->isPlaying.store (true);
        t.roll->playheadBeat.store (playhead);
    };

    Sketch playing;
    for (const double playhead : { 3.0, 6.0, 9.5 })
    {
        reveal (playing, playhead);
        playing.paintFrame();
        playing.paintFrame();
        const auto reused = playing.paintFrame();

        // The same play head on a roll whose image was drawn there. Its direct first frame is no
        // reference: hollow point markers blitted under some reveal clips come out darker than the
        // same markers drawn under the grid's clip alone.
        Sketch fresh;
        reveal (fresh, playhead);
        fresh.paintFrame();
        fresh.paintFrame();
        EXPECT_LE (largestDifference (fresh.paintFrame(), reused), kCompositingTolerance) << "play head at beat " << playhead;
    }
}
