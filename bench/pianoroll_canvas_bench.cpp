// Speed of the note canvas: the note layer pass over a sketch of 5,000 notes, and the hit tests a
// hover or press runs at a random point of the roll. The frame budget is 16 ms; a hover runs the
// hit tests several times per mouse move.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "settings/UserSettings.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <random>
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
using namespace RollBenchSupport;

/** A roll whose note layer can be painted on its own. */
class LayerRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::paintNoteBodies;
    using PianoRollEditor::viewModel;
    using PianoRollEditor::noteSelection;
};

/** 5,000 notes; range 0 selects straight or curved notes, range 1 the default view or the whole sketch. */
struct Canvas
{
    explicit Canvas (const benchmark::State& state)
    {
        initialiseJuceOnce();
        fillSequence (sequence, state.range (0) != 0);
        roll = std::make_unique<LayerRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);
        image = juce::Image (juce::Image::ARGB, kRollWidth, kRollHeight, true);

        // The first paint sizes the timeline; the whole sketch then fits at zoom 1 and vertical zoom 1.
        juce::Graphics g (image);
        roll->paint (g);
        if (state.range (1) != 0)
        {
            roll->viewModel.horizontalZoom = 1.0f;
            roll->viewModel.verticalZoom = 1.0f;
            roll->viewModel.scrollKey = 0.0f;
        }
        roll->noteSelection.primaryNoteId = 2;
        roll->paint (g);
    }

    std::string label (const benchmark::State& state) const
    {
        return std::string (state.range (0) != 0 ? "curved (32 points)" : "straight")
               + (state.range (1) != 0 ? ", whole sketch in view" : ", default view");
    }

    NoteSequence sequence;
    std::unique_ptr<LayerRoll> roll;
    juce::Image image;
};

void noteLayerPaint (benchmark::State& state)
{
    Canvas canvas (state);
    juce::Graphics g (canvas.image);

    for (auto _ : state)
        canvas.roll->paintNoteBodies (g);

    state.SetLabel (canvas.label (state));
}

template <typename HitTest>
void hitTestAtRandomPoints (benchmark::State& state, HitTest&& hitTest)
{
    Canvas canvas (state);
    std::mt19937 random (19);
    std::uniform_real_distribution<float> xs (46.0f, (float) kRollWidth), ys (100.0f, (float) kRollHeight);
    int found = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const float x = xs (random), y = ys (random);
        state.ResumeTiming();
        found += hitTest (*canvas.roll, x, y) ? 1 : 0;
    }

    benchmark::DoNotOptimize (found);
    state.SetLabel (canvas.label (state));
}

void hitTestNote (benchmark::State& state)
{
    hitTestAtRandomPoints (state, [] (LayerRoll& roll, float x, float y) { return RollHitTestSteps { roll }.hitTestNote (x, y, false, false) >= 0; });
}

void hitTestPitchPoint (benchmark::State& state)
{
    hitTestAtRandomPoints (state, [] (LayerRoll& roll, float x, float y) { return RollMouseHandlers { roll }.hitTestPitchPoint (x, y).first >= 0; });
}

void hitTestPitchSegment (benchmark::State& state)
{
    hitTestAtRandomPoints (state, [] (LayerRoll& roll, float x, float y) { return RollMouseHandlers { roll }.hitTestPitchSegment (x, y).first >= 0; });
}
} // namespace

BENCHMARK (noteLayerPaint)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (hitTestNote)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (hitTestPitchPoint)->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (hitTestPitchSegment)->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMicrosecond);
