// The note tools' costs: one groove preview per knob step on a large sketch (through the roll, so
// the write-back and the roll's sync are counted; notes on eighths, which swing leaves in place,
// and on sixteenths, half of which it moves), one quantize preview of a dense selection, and
// one join of 200 curved notes.
#include "RollBenchSupport.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/JoinNotes.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"

#include <benchmark/benchmark.h>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
class BenchRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::noteSelection;
};

std::unique_ptr<BenchRoll> makeRoll (NoteSequence& sequence)
{
    RollBenchSupport::initialiseJuceOnce();
    auto roll = std::make_unique<BenchRoll> (sequence);
    roll->setSize (RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight);
    roll->syncNotesFromModel();
    return roll;
}

/** One note per sixteenth over 60 pitches: swing moves every other one. */
void fillSixteenths (NoteSequence& sequence, int count)
{
    sequence.beginBatch();
    for (int i = 0; i < count; ++i)
        sequence.addNoteAt (36 + (i * 7) % 60, 0.25 * i, 0.25);
    sequence.endBatch();
}

void BM_GroovePreviewPerKnobStep (benchmark::State& state)
{
    NoteSequence sequence;
    if (state.range (1) == 0)
        RollBenchSupport::fillSequence (sequence, false, static_cast<int> (state.range (0)));
    else
        fillSixteenths (sequence, static_cast<int> (state.range (0)));
    auto roll = makeRoll (sequence);
    RollToolCommands { *roll }.showGrooveDialog();
    GrooveSettings groove = roll->getNoteToolState().grooveDialog->settings;
    float swing = 0.0f;

    for (auto _ : state)
    {
        swing = swing > 1.0f ? 0.0f : swing + 0.02f;
        groove.swing = swing;
        NoteTools::previewGroove (*roll, groove);
    }
    roll->getNoteToolState().grooveDialog->onCancel();
    state.SetLabel (state.range (1) == 0 ? "notes on eighths (swing moves none)" : "notes on sixteenths (swing moves half)");
}
BENCHMARK (BM_GroovePreviewPerKnobStep)->Args ({ 10000, 0 })->Args ({ 10000, 1 })->Unit (benchmark::kMillisecond);

void BM_QuantizePreviewDenseCurves (benchmark::State& state)
{
    NoteSequence sequence;
    RollBenchSupport::fillSequence (sequence, true, static_cast<int> (state.range (0)), 64);
    auto roll = makeRoll (sequence);
    roll->noteSelection.selectedNoteIds = RollBenchSupport::firstIds (sequence);
    RollToolCommands { *roll }.showQuantizeDialog();
    QuantizeSettings settings = roll->getNoteToolState().quantizeDialog->settings;
    float strength = 0.0f;

    for (auto _ : state)
    {
        strength = strength > 1.0f ? 0.0f : strength + 0.01f;
        settings.startStrength = strength;
        NoteTools::previewQuantize (*roll, settings);
    }
    roll->getNoteToolState().quantizeDialog->onCancel();
}
BENCHMARK (BM_QuantizePreviewDenseCurves)->Arg (2000)->Unit (benchmark::kMillisecond);

void BM_JoinOfCurvedNotes (benchmark::State& state)
{
    std::vector<NoteData> notes;
    for (int i = 0; i < state.range (0); ++i)
    {
        NoteData n;
        n.id = i + 1;
        n.noteNumber = 48 + (i * 5) % 24;
        n.startBeat = 0.5 * i;
        n.lengthBeats = 0.5;
        for (int p = 0; p < 50; ++p)
            n.pitchPoints.emplace_back (p / 49.0, 0.3 * std::sin (p * 0.4));
        notes.push_back (n);
    }

    for (auto _ : state)
    {
        NoteData joined;
        benchmark::DoNotOptimize (joinNotes (notes, JoinSettings {}, joined));
    }
}
BENCHMARK (BM_JoinOfCurvedNotes)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
