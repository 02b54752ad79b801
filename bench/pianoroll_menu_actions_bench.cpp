// Speed of the selection's commands on a large sketch: Delete and Cut of 1,000 of 5,000 curved notes
// (one undo step and one publication each) and Set Pitch on the same 1,000, whose 32 points each
// land on the typed pitch. Every run undoes its edit outside the timing.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/mouse/PitchTargets.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace RollBenchSupport;

constexpr int kSelected = 1000;

class MenuRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::sequence;
};

template <typename Edit>
void runOnAThousand (benchmark::State& state, Edit edit)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence);
    MenuRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();
    const auto ids = firstIds (sequence, kSelected);

    for (auto _ : state)
    {
        roll.noteSelection.selectedNoteIds = ids;
        edit (roll, ids);

        state.PauseTiming();
        sequence.undo();
        roll.syncNotesFromModel();
        state.ResumeTiming();
    }
}

void BM_DeleteAThousandOfFiveThousandNotes (benchmark::State& state)
{
    runOnAThousand (state, [] (MenuRoll& roll, const std::set<int>&) { RollCoreSteps { roll }.deleteKey(); });
}
BENCHMARK (BM_DeleteAThousandOfFiveThousandNotes)->Unit (benchmark::kMillisecond);

void BM_CutAThousandOfFiveThousandNotes (benchmark::State& state)
{
    runOnAThousand (state, [] (MenuRoll& roll, const std::set<int>&) { RollCoreSteps { roll }.cutKey(); });
}
BENCHMARK (BM_CutAThousandOfFiveThousandNotes)->Unit (benchmark::kMillisecond);

void BM_SetPitchOfAThousandOfFiveThousandNotes (benchmark::State& state)
{
    // What the Set Pitch panel's Apply does with the notes: one undo step, one publication.
    runOnAThousand (state, [] (MenuRoll& roll, const std::set<int>& ids)
    {
        roll.sequence->pushUndoSnapshot();
        roll.sequence->beginBatch();
        landNotesOnPitch (*roll.sequence, ids, 48.4);
        roll.sequence->endBatch();
        roll.syncNotesFromModel();
    });
}
BENCHMARK (BM_SetPitchOfAThousandOfFiveThousandNotes)->Unit (benchmark::kMillisecond);
} // namespace
