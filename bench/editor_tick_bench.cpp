// Speed of the editor's tick: idle, and with a full batch of 48 recorded notes to clean up and add
// (2 s sung takes: 400 pitch points with a 5.5 Hz vibrato, 400 pressure points). The tick's period
// is 33 ms, 16 ms while the transport moves.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

/** Reaches the editor's tick. */
class GlimmerodeAudioProcessorEditorTestAccess
{
public:
    static void tick (GlimmerodeAudioProcessorEditor& e) { e.timerCallback(); }
};

namespace
{
using Access = GlimmerodeAudioProcessorEditorTestAccess;

constexpr int kNotesPerTick = GlimmerodeAudioProcessorEditor::kMaxNotesDrainedPerTick;
constexpr int kTakePoints = 400;
constexpr double kTakeBeats = 4.0;   // 2 s at 120 bpm
constexpr double kVibratoHz = 5.5, kVibratoDepth = 0.3;

NoteData sungTake (int index)
{
    NoteData note;
    note.noteNumber = 48 + index % 24;
    note.startBeat = index * kTakeBeats;
    note.lengthBeats = kTakeBeats;
    note.hasRecordedCurves = true;

    for (int p = 0; p < kTakePoints; ++p)
    {
        const double t = p / static_cast<double> (kTakePoints - 1);
        const double seconds = t * kTakeBeats / 2.0;
        note.pitchPoints.emplace_back (t, kVibratoDepth * std::sin (2.0 * juce::MathConstants<double>::pi * kVibratoHz * seconds));
        note.pressurePoints.emplace_back (t, 0.5 + 0.3 * std::sin (t * 7.0));
    }
    return note;
}

struct OpenEditor
{
    OpenEditor()
    {
        RollBenchSupport::initialiseJuceOnce();
        editor.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
        editor->setSize (1400, 850);
        Access::tick (*editor);   // the first tick only installs the hosted synth's editor
        Access::tick (*editor);
    }

    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor;
};

void idleTick (benchmark::State& state)
{
    OpenEditor open;
    for (auto _ : state)
        Access::tick (*open.editor);
}

void tickDrainingRecordedNotes (benchmark::State& state)
{
    OpenEditor open;
    std::vector<NoteData> takes;
    for (int i = 0; i < kNotesPerTick; ++i)
        takes.push_back (sungTake (i));

    for (auto _ : state)
    {
        state.PauseTiming();
        open.processor.getNoteSequence().clearNotes();
        for (const auto& take : takes)
            open.processor.pushRecordedNote (take);
        state.ResumeTiming();

        Access::tick (*open.editor);
    }
    state.SetLabel ("48 sung takes of 400 pitch and 400 pressure points");
}
} // namespace

BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (tickDrainingRecordedNotes)->Unit (benchmark::kMillisecond)->Iterations (20);
