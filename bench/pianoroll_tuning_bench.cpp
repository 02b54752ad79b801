// Speed of the roll's pitch grid and tuning snap on a 10,000-note sketch, each a batch of one
// publication: conforming every note to 19-EDO, and retuning every note onto a 12-degree
// root-dependent table whose roots come from the notes sounding with each one (flat notes and
// notes with 8 pitch points). Also one idle tick of the roll's own timer.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "RollBenchSupport.h"
#include "../tests/pianoroll/TestTunings.h"
#include "pianoroll/core/RollCoreSteps.h"

#include <benchmark/benchmark.h>

#include <memory>
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kTuningNotes = 10000;

class TuningRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::gridState;
    using PianoRollEditor::tuningState;
};

/** Chords of four notes every beat; every other chord's notes carry an 8-point curve. */
std::vector<NoteData> makeSketch()
{
    std::vector<NoteData> notes;
    notes.reserve (kTuningNotes);
    for (int i = 0; i < kTuningNotes; ++i)
    {
        NoteData n;
        n.noteNumber = 48 + (i % 4) * 4 + (i / 4) % 12;
        n.startBeat = (double) (i / 4);
        n.lengthBeats = 1.0;
        n.microPitch = 0.01 * (i % 7);
        if ((i / 4) % 2 == 1)
            for (int p = 0; p < 8; ++p)
                n.pitchPoints.emplace_back (p / 7.0, 0.3 * ((p % 3) - 1));
        notes.push_back (n);
    }
    return notes;
}

void BM_ConformTenThousandNotesTo19Edo (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    TuningRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    const auto sketch = makeSketch();

    for (auto _ : state)
    {
        state.PauseTiming();
        sequence.replaceAllNotes (sketch);
        sequence.clearUndoHistory();
        roll.gridState.edoDivision = 19;
        state.ResumeTiming();

        RollCoreSteps { roll }.conformNotesToGrid();
    }
    state.SetItemsProcessed (state.iterations() * kTuningNotes);
}
BENCHMARK (BM_ConformTenThousandNotesTo19Edo)->Unit (benchmark::kMillisecond);

void BM_RetuneTenThousandNotesFromTheirHarmony (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    TuningRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.tuningState.tuneSnapOn = true;
    roll.tuningState.currentTuning = TestTunings::fiveLimit();
    roll.tuningState.tuningLoaded = true;
    const auto sketch = makeSketch();

    for (auto _ : state)
    {
        state.PauseTiming();
        sequence.replaceAllNotes (sketch);
        const auto ids = firstIds (sequence);
        state.ResumeTiming();

        RollNoteEditSteps { roll }.retuneNotes (ids);
    }
    state.SetItemsProcessed (state.iterations() * kTuningNotes);
}
BENCHMARK (BM_RetuneTenThousandNotesFromTheirHarmony)->Unit (benchmark::kMillisecond);

void BM_IdleTick (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    TuningRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();

    for (auto _ : state)
        roll.timerCallback();
}
BENCHMARK (BM_IdleTick)->Unit (benchmark::kMicrosecond);
} // namespace
