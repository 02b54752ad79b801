// Speed of the roll's paint pass and of its note copy on a large sketch (5,000 notes of 32 pitch
// points), in the default view and with the whole sketch in view. The frame budget is 16 ms.
// paintFrame repaints with nothing changed (the background and note layer come from their images);
// paintFramePlayHeadMoved moves only the play head and repaints what follows it, as the editor asks;
// paintFrameNoteLayerRedrawn changes what one note shows at every frame, so the note layer's image is
// redrawn where that note lies.
// paintFrameWhileScrolling is one frame per scroll step, as a continuous scroll paints them: the
// layers' images move and only the strips they uncover are drawn.
// paintFirstFrameOfANewSketch is the first frame of a roll that has just opened the sketch, when
// every layer is drawn from nothing.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"

#include "RollBenchSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"

namespace
{
using namespace RollBenchSupport;

/** A roll whose view can be set from outside. */
class ViewedRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::viewModel;
    using PianoRollEditor::playheadBeat;
    using PianoRollEditor::isPlaying;
    using PianoRollEditor::hoverHints;
};

/** One roll of a large sketch, painted into an image at a UI scale, in the default view or with
    the whole sketch in view (zoom 1 both ways, scrolled to the top). */
struct PaintedRoll
{
    explicit PaintedRoll (int scalePercent, bool wholeSketch = false, bool painted = true)
    {
        initialiseJuceOnce();
        auto& settings = UserSettings::instance();
        savedScale = settings.uiScale;
        settings.uiScale = scalePercent;

        fillSequence (sequence);
        roll = std::make_unique<ViewedRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);
        image = juce::Image (juce::Image::ARGB, static_cast<int> (kRollWidth * scalePercent / 100),
                             static_cast<int> (kRollHeight * scalePercent / 100), true);

        // The first paint sizes the timeline; the whole sketch then fits at zoom 1.
        if (painted)
            paintOnce();
        if (wholeSketch)
        {
            roll->viewModel.horizontalZoom = 1.0f;
            roll->viewModel.verticalZoom = 1.0f;
            roll->viewModel.scrollKey = 0.0f;
        }
    }

    ~PaintedRoll() { UserSettings::instance().uiScale = savedScale; }

    /** One frame, of the whole roll or, as the framework paints a repaint of some parts only, of
        those parts (roll pixels) over the last frame. */
    void paintOnce (const juce::RectangleList<int>* parts = nullptr)
    {
        juce::Graphics g (image);
        const float scale = static_cast<float> (image.getWidth()) / static_cast<float> (kRollWidth);
        if (parts != nullptr)
        {
            juce::RectangleList<int> device;
            for (const auto& r : *parts)
                device.add ((r.toFloat() * scale).getSmallestIntegerContainer());
            g.reduceClipRegion (device);
        }
        g.addTransform (juce::AffineTransform::scale (scale));
        roll->paint (g);
    }

    int savedScale = 100;
    NoteSequence sequence;
    std::unique_ptr<ViewedRoll> roll;
    juce::Image image;
};

void paintFrame (benchmark::State& state)
{
    const bool wholeSketch = state.range (1) != 0;
    PaintedRoll painted (static_cast<int> (state.range (0)), wholeSketch);
    painted.paintOnce();

    for (auto _ : state)
        painted.paintOnce();

    state.SetLabel ("5000 notes x 32 points, UI scale " + std::to_string (state.range (0)) + " %"
                    + (wholeSketch ? ", whole sketch in view" : ", default view"));
}

/** Frames of a playing sketch where only the play head moved since the last: the editor repaints
    what the roll says follows the play head (its old and new strip, the key column, the overview's
    marks), and the framework paints only those parts over the last frame. */
void paintFramePlayHeadMoved (benchmark::State& state)
{
    const bool wholeSketch = state.range (1) != 0;
    PaintedRoll painted (static_cast<int> (state.range (0)), wholeSketch);
    painted.roll->isPlaying.store (true);
    double beat = 4.0;
    painted.roll->playheadBeat.store (beat);
    painted.paintOnce();

    for (auto _ : state)
    {
        const double from = beat;
        beat += 1.0 / 64.0;
        painted.roll->playheadBeat.store (beat);
        const auto parts = RollPaintCommands { *painted.roll }.getPlayheadMoveArea (from, beat);
        painted.paintOnce (&parts);
    }

    state.SetLabel ("play head moved, the parts that follow it repainted, 5000 notes x 32 points, UI scale " + std::to_string (state.range (0)) + " %"
                    + (wholeSketch ? ", whole sketch in view" : ", default view"));
}

/** Frames where the hover moves between two points of a note in view: the note layer shows
    something new at every frame, over the pixels of that one note. */
void paintFrameNoteLayerRedrawn (benchmark::State& state)
{
    const bool wholeSketch = state.range (1) != 0;
    PaintedRoll painted (static_cast<int> (state.range (0)), wholeSketch);
    const int hoveredNote = painted.sequence.getNotes().front().id;
    int index = 0;

    // Two frames of the view, as any idle moment gives: the note layer's image is drawn.
    painted.paintOnce();
    painted.paintOnce();

    for (auto _ : state)
    {
        index = 1 - index;
        painted.roll->hoverHints->hoveredPoint = { hoveredNote, index };
        painted.paintOnce();
    }

    state.SetLabel ("note layer redrawn, 5000 notes x 32 points, UI scale " + std::to_string (state.range (0)) + " %"
                    + (wholeSketch ? ", whole sketch in view" : ", default view"));
}

/** A scroll step of one beat (a fraction of a pixel over) and the frame after it: the first frame
    moves the layers' images by the rounded distance and draws the strips they uncover, the second,
    the view at rest, draws the exact picture into them. */
void paintFramesAfterAScroll (benchmark::State& state)
{
    const bool wholeSketch = state.range (1) != 0;
    PaintedRoll painted (static_cast<int> (state.range (0)), wholeSketch);
    const float start = painted.roll->viewModel.scrollBeat;
    int step = 0;

    // Two frames of the view, as any idle moment gives: both layers' images are drawn.
    painted.paintOnce();
    painted.paintOnce();

    for (auto _ : state)
    {
        step = 1 - step;
        painted.roll->viewModel.scrollBeat = start + static_cast<float> (step);
        painted.paintOnce();
        painted.paintOnce();
    }

    state.SetLabel ("a scroll step of one beat and the frame at rest, 5000 notes x 32 points, UI scale " + std::to_string (state.range (0)) + " %"
                    + (wholeSketch ? ", whole sketch in view" : ", default view"));
}

/** One scroll step and one frame, as during a continuous scroll: back and forth by 0.37 beat or by
    0.37 row (fractions of a pixel), or by 4 px (whole pixels, logical and device, at both scales). */
void paintFrameWhileScrolling (benchmark::State& state)
{
    const bool wholeSketch = state.range (1) != 0;
    const auto motion = state.range (2);   // 0: beats, 1: rows, 2: whole pixels along the beats
    PaintedRoll painted (static_cast<int> (state.range (0)), wholeSketch);

    // Two frames of the view, as any idle moment gives: both layers' images are drawn.
    painted.paintOnce();
    painted.paintOnce();

    auto& roll = *painted.roll;
    const float startBeat = roll.viewModel.scrollBeat, startKey = roll.viewModel.scrollKey;
    const float wholeStep = 4.0f / RollCoordinateSteps { roll }.getPixelsPerBeat();
    bool away = false;

    for (auto _ : state)
    {
        away = ! away;
        if (motion == 1)
            roll.viewModel.scrollKey = startKey + (away ? 0.37f : 0.0f);
        else
            roll.viewModel.scrollBeat = startBeat + (away ? (motion == 0 ? 0.37f : wholeStep) : 0.0f);
        painted.paintOnce();
    }

    static const char* const motions[] { "0.37 beat", "0.37 row", "4 px" };
    state.SetLabel (std::string ("scrolling by ") + motions[motion] + ", 5000 notes x 32 points, UI scale " + std::to_string (state.range (0))
                    + " %" + (wholeSketch ? ", whole sketch in view" : ", default view"));
}

/** The first frame after a sketch opens in a new roll: nothing is drawn yet, so every layer is.
    The "second_frame_ms" counter is the frame after it, untimed by the benchmark itself. */
void paintFirstFrameOfANewSketch (benchmark::State& state)
{
    const int scale = static_cast<int> (state.range (0));
    std::unique_ptr<PaintedRoll> painted;
    double secondFrameMs = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        painted.reset();
        painted = std::make_unique<PaintedRoll> (scale, false, false);
        state.ResumeTiming();

        painted->paintOnce();

        state.PauseTiming();
        const double started = juce::Time::getMillisecondCounterHiRes();
        painted->paintOnce();
        secondFrameMs += juce::Time::getMillisecondCounterHiRes() - started;
        state.ResumeTiming();
    }
    painted.reset();
    state.counters["second_frame_ms"] = secondFrameMs / static_cast<double> (std::max<benchmark::IterationCount> (1, state.iterations()));

    state.SetLabel ("the first frame of a newly opened sketch, 5000 notes x 32 points, UI scale " + std::to_string (scale) + " %");
}

void syncAfterOneEdit (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    PianoRollEditor roll (sequence);
    roll.syncNotesFromModel();
    int velocity = 1;

    for (auto _ : state)
    {
        state.PauseTiming();
        velocity = velocity % 127 + 1;
        sequence.setNoteVelocity (1, velocity);
        state.ResumeTiming();

        roll.syncNotesFromModel();
    }

    state.SetLabel ("5000 notes x 32 points");
}

void syncWithoutAnEdit (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    PianoRollEditor roll (sequence);
    roll.syncNotesFromModel();

    for (auto _ : state)
        roll.syncNotesFromModel();
}
} // namespace

BENCHMARK (paintFrame)->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (paintFramePlayHeadMoved)->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (paintFrameNoteLayerRedrawn)->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (paintFramesAfterAScroll)->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (paintFrameWhileScrolling)->ArgsProduct ({ { 100, 200 }, { 0, 1 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);
BENCHMARK (paintFirstFrameOfANewSketch)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (syncAfterOneEdit)->Unit (benchmark::kMillisecond);
BENCHMARK (syncWithoutAnEdit)->Unit (benchmark::kNanosecond);
