// Speed of the roll's selection and clipboard on large sketches: a marquee over 5,000 notes of 32
// points and the bounds of 1,000 selected ones (one call each, as every mouse event of a box drag
// makes), and Ctrl+V and Ctrl+B of 1,000 notes into a sketch of 10,000 (one publication each).
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "RollBenchSupport.h"
#include "pianoroll/core/RollCoreSteps.h"

#include <benchmark/benchmark.h>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kSelected = 1000;
constexpr int kLargeSketch = 10000;

class ClipboardRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::playbackState;
};

void BM_SelectInRectOverFiveThousandCurvedNotes (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    ClipboardRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();

    for (auto _ : state)
        RollNoteEditSteps { roll }.selectInRect (0.0f, 0.0f, (float) kRollWidth, (float) kRollHeight, false);
}
BENCHMARK (BM_SelectInRectOverFiveThousandCurvedNotes)->Unit (benchmark::kMicrosecond);

void BM_SelectedNotesBoundsOfAThousand (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    ClipboardRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();
    roll.noteSelection.selectedNoteIds = firstIds (sequence, kSelected);

    for (auto _ : state)
        benchmark::DoNotOptimize (RollNoteQueries { roll }.getSelectedNotesBounds());
}
BENCHMARK (BM_SelectedNotesBoundsOfAThousand)->Unit (benchmark::kMicrosecond);

/** Ctrl+V (or Ctrl+B) of 1,000 copied notes into 10,000 notes of 32 points. */
void pasteIntoLargeSketch (benchmark::State& state, bool duplicate)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence, true, kLargeSketch);
    const auto sketch = sequence.getNotes();
    ClipboardRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);

    for (auto _ : state)
    {
        state.PauseTiming();
        sequence.replaceAllNotes (sketch);
        sequence.clearUndoHistory();
        roll.syncNotesFromModel();
        roll.noteSelection.selectedNoteIds = firstIds (sequence, kSelected);
        RollCoreSteps { roll }.copyKey();
        roll.playbackState.playheadMarkerBeat = 2000.0;
        state.ResumeTiming();

        if (duplicate)
            RollCoreSteps { roll }.duplicateAfterSelection();
        else
            RollCoreSteps { roll }.pasteKey (false);
    }
    state.SetItemsProcessed (state.iterations() * kSelected);
}

void BM_PasteAThousandIntoTenThousand (benchmark::State& state) { pasteIntoLargeSketch (state, false); }
BENCHMARK (BM_PasteAThousandIntoTenThousand)->Unit (benchmark::kMillisecond);

void BM_DuplicateAThousandAfterThemselvesInTenThousand (benchmark::State& state) { pasteIntoLargeSketch (state, true); }
BENCHMARK (BM_DuplicateAThousandAfterThemselvesInTenThousand)->Unit (benchmark::kMillisecond);
} // namespace
