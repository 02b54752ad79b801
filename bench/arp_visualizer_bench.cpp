// The arpeggiator and the Visualizer on the message thread: one arpeggio of a held 16-note chord
// over 64 bars at 1/64 (4,096 steps), and one 33 ms tick of six Visualizers, each 1200 x 700 at a
// UI scale of 200 %, per view: the timer's work plus the paint it asks for.
#include "RollBenchSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "tuning/Arpeggiator.h"
#include "tuning/panels/Oscilloscope.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void arpeggioOfSixteenNotesOverSixtyFourBarsAtOneSixtyFourth (benchmark::State& state)
{
    std::vector<NoteData> chord;
    for (int i = 0; i < 16; ++i)
    {
        NoteData n;
        n.noteNumber = 40 + 3 * i;
        n.lengthBeats = 64 * 4.0;
        chord.push_back (n);
    }
    size_t made = 0;
    for (auto _ : state)
    {
        const auto run = arpeggiateNotes (chord, 0.0625, arpNoteStraight, 0.8, (int) state.range (0), 42);
        made = run.size();
        benchmark::DoNotOptimize (run.data());
    }
    state.counters["notes"] = (double) made;
}
BENCHMARK (arpeggioOfSixteenNotesOverSixtyFourBarsAtOneSixtyFourth)
    ->Arg (arpUp)->Arg (arpConverge)->Arg (arpRandom)->Unit (benchmark::kMillisecond);

void sixVisualizersPerTick (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    auto& settings = UserSettings::instance();
    const auto scale = settings.uiScale, scalePlugin = settings.uiScalePlugin;
    settings.uiScale = 200;
    settings.uiScalePlugin = -1;

    GlimmerodeAudioProcessor processor;
    for (int i = 0; i < VisualizerRing::kSize; ++i)
    {
        const auto t = (double) i / 44100.0;
        processor.visualizer.scopeRingLeft.pushVisualizerSample ((float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
        processor.visualizer.scopeRingRight.pushVisualizerSample ((float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)));
    }

    juce::Component roll;
    roll.setSize (1200, 700);
    std::vector<std::unique_ptr<Oscilloscope>> windows;
    double beat = 0.0;
    // A run of sixteenth notes: each tick gets the onsets its beat range passes.
    auto sixteenths = [] (double from, double to)
    {
        std::vector<Oscilloscope::GrooveHit> hits;
        for (auto step = std::floor (from * 4.0) + 1.0; step / 4.0 <= to; step += 1.0)
            hits.push_back ({ (float) (step / 4.0 - std::floor (step / 4.0)), std::fmod (step, 4.0) == 0.0 ? 0.9f : 0.5f });
        return hits;
    };
    for (int i = 0; i < Oscilloscope::kMaxOpen; ++i)
    {
        windows.push_back (std::make_unique<Oscilloscope> (processor));
        auto& scope = *windows.back();
        scope.viewMode = (int) state.range (0);
        scope.frequencySource = Oscilloscope::midi;
        scope.setLockedFrequency (220.0f);
        scope.setLockedNoteId (1);
        scope.getPlayheadBeat = [&beat] { return beat; };
        scope.getGrooveHits = sixteenths;
        roll.addAndMakeVisible (scope);
        scope.setBounds (0, 0, 1200, 700);
    }

    juce::Image frame (juce::Image::ARGB, 1200, 700, true);
    {
        // The first paint of a process loads fonts and fills the glyph caches: not a tick's work.
        juce::Graphics g (frame);
        for (auto& scope : windows)
        {
            scope->tick();
            scope->paintEntireComponent (g, true);
        }
    }
    for (auto _ : state)
    {
        beat += 0.066;   // 120 bpm
        juce::Graphics g (frame);
        for (auto& scope : windows)
        {
            scope->tick();
            scope->paintEntireComponent (g, true);
        }
    }

    windows.clear();
    settings.uiScale = scale;
    settings.uiScalePlugin = scalePlugin;
}
BENCHMARK (sixVisualizersPerTick)
    ->Arg (Oscilloscope::wave)->Arg (Oscilloscope::xy)->Arg (Oscilloscope::xyz)->Arg (Oscilloscope::groove)
    ->Unit (benchmark::kMillisecond);
} // namespace
