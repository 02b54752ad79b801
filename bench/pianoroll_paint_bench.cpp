// Speed of the roll's paint pass and of its note copy on a large sketch (5,000 notes of 32 pitch
// points). The frame budget is 16 ms.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
using namespace RollBenchSupport;

/** One roll of a large sketch, painted into an image at a UI scale. */
struct PaintedRoll
{
    explicit PaintedRoll (int scalePercent)
    {
        initialiseJuceOnce();
        auto& settings = UserSettings::instance();
        savedScale = settings.uiScale;
        settings.uiScale = scalePercent;

        fillSequence (sequence);
        roll = std::make_unique<PianoRollEditor> (sequence);
        roll->setSize (kRollWidth, kRollHeight);
        image = juce::Image (juce::Image::ARGB, static_cast<int> (kRollWidth * scalePercent / 100),
                             static_cast<int> (kRollHeight * scalePercent / 100), true);
    }

    ~PaintedRoll() { UserSettings::instance().uiScale = savedScale; }

    void paintOnce()
    {
        juce::Graphics g (image);
        const float scale = static_cast<float> (image.getWidth()) / static_cast<float> (kRollWidth);
        g.addTransform (juce::AffineTransform::scale (scale));
        roll->paint (g);
    }

    int savedScale = 100;
    NoteSequence sequence;
    std::unique_ptr<PianoRollEditor> roll;
    juce::Image image;
};

void paintFrame (benchmark::State& state)
{
    PaintedRoll painted (static_cast<int> (state.range (0)));
    painted.paintOnce();

    for (auto _ : state)
        painted.paintOnce();

    state.SetLabel ("5000 notes x 32 points, UI scale " + std::to_string (state.range (0)) + " %");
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

BENCHMARK (paintFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (syncAfterOneEdit)->Unit (benchmark::kMillisecond);
BENCHMARK (syncWithoutAnEdit)->Unit (benchmark::kNanosecond);
