// Frames that repaint part of the roll or follow a move of its images: a play-head move repaints
// only what follows the play head, and that frame, laid over the last one, is the frame a roll
// painted afresh shows; the frame after a scroll comes to rest is the fresh frame too.
#include "RollTestSupport.h"

#include "pianoroll/paint/RollCurveRunner.h"
#include "pianoroll/paint/RollPaintCommands.h"

#include <gtest/gtest.h>

#include <sstream>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
class FrameRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::curveRunner;
    using PianoRollEditor::timerCallback;
};

/** Where two frames differ by more than the compositing tolerance: empty when nowhere. */
std::string differences (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Point<int> first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int apart = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            if (apart > kCompositingTolerance && count++ == 0)
                first = { x, y };
        }

    if (count == 0)
        return {};
    std::ostringstream out;
    out << count << " pixels differ, the first at " << first.x << "," << first.y;
    return out.str();
}

/** A playing sketch in the default view (31.25 px per beat): a curved note that the curve runner
    follows from beat 2 to 4.5, a straight note from 5, and a curved one under both. */
struct PlayingSketch : RollFixture<FrameRoll>
{
    explicit PlayingSketch (double playhead)
    {
        const std::vector<PitchPoint> bend { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) };
        ids.push_back (addSketchNote (60, 2.0, 2.5, bend, false));
        ids.push_back (addSketchNote (62, 5.0, 2.5, {}, false));
        ids.push_back (addSketchNote (55, 1.0, 8.0, bend, false));
        roll->syncNotesFromModel();
        roll->noteSelection.selectedNoteIds = { ids[0] };
        roll->noteSelection.primaryNoteId = ids[0];
        roll->curveRunner->curveRunnerEnabled = true;
        roll->isPlaying.store (true);
        roll->playheadBeat.store (playhead);
    }

    /** Paints into `frame` as the framework paints a repaint of `parts` (roll pixels) over it. */
    void paintParts (juce::Image& frame, float scale, const juce::RectangleList<int>& parts) { paintRollParts (*roll, frame, scale, parts); }

    /** The frame of the current state once its images are drawn (the second paint of it). */
    juce::Image settledFrame (float scale)
    {
        paintScaled (scale);
        return paintScaled (scale);
    }

    std::vector<int> ids;
};
} // namespace

TEST (RollFrameRepaint, APlayHeadMoveRepaintsOnlyWhatFollowsItAndTheFrameEqualsAFreshOne)
{
    struct Case { const char* name; double from, to; };
    const Case cases[] {
        { "within the bent note, the runner on its curve", 2.6, 3.3 },
        { "from the bent note onto the straight one: the runner leaves and the lit keys change", 4.3, 5.2 },
        { "a small step", 3.0, 3.0 + 1.0 / 64.0 },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            PlayingSketch t (c.from);
            auto frame = t.settledFrame (scale);

            t.roll->playheadBeat.store (c.to);
            const auto parts = RollPaintCommands { *t.roll }.getPlayheadMoveArea (c.from, c.to);

            // Far less than the roll: the strips, the key column and the overview's marks.
            double covered = 0.0;
            for (const auto& r : parts)
                covered += static_cast<double> (r.getWidth()) * r.getHeight();
            EXPECT_LT (covered, 0.35 * t.roll->getWidth() * t.roll->getHeight()) << name;

            t.paintParts (frame, scale, parts);

            PlayingSketch fresh (c.to);
            EXPECT_EQ (differences (frame, fresh.settledFrame (scale)), "") << name;
        }
}

TEST (RollFrameRepaint, WhileFollowingOrRevealingAPlayHeadMoveRepaintsTheWholeRoll)
{
    for (const bool follow : { true, false })
    {
        PlayingSketch t (3.0);
        if (follow)
            t.roll->playbackState.followMode = 1;
        else
            t.roll->playbackState.revealOn = true;

        const auto parts = RollPaintCommands { *t.roll }.getPlayheadMoveArea (3.0, 3.1);
        EXPECT_TRUE (parts.containsRectangle (t.roll->getLocalBounds())) << (follow ? "following" : "revealing");
    }
}

TEST (RollFrameRepaint, TheFrameAfterAScrollComesToRestEqualsAFreshFrame)
{
    // Scrolls by a fraction of a pixel and by whole pixels, with notes cut by the grid's ends.
    struct Case { const char* name; float beats, rows; };
    const Case cases[] {
        { "0.37 beat right", 0.37f, 0.0f },
        { "one beat left (31.25 px)", -1.0f, 0.0f },
        { "0.37 row down", 0.0f, 0.37f },
        { "two rows up", 0.0f, -2.0f },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            PlayingSketch t (3.0);
            t.roll->isPlaying.store (false);
            t.roll->viewModel.scrollBeat = 4.0f;   // the long note starts left of the grid
            t.roll->timerCallback();               // the tick's first pass sizes the strip under the grid
            t.settledFrame (scale);

            t.roll->viewModel.scrollBeat += c.beats;
            t.roll->viewModel.scrollKey += c.rows;
            t.paintScaled (scale);                 // the scroll step
            t.roll->timerCallback();
            t.roll->timerCallback();               // the view rested for a tick
            const auto rested = t.paintScaled (scale);

            PlayingSketch fresh (3.0);
            fresh.roll->isPlaying.store (false);
            fresh.roll->viewModel.scrollBeat = t.roll->viewModel.scrollBeat;
            fresh.roll->viewModel.scrollKey = t.roll->viewModel.scrollKey;
            fresh.roll->timerCallback();
            EXPECT_EQ (differences (rested, fresh.settledFrame (scale)), "") << name;
        }
}
