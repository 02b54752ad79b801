// Speed of repeating the last tuning (the tune key without Ctrl) on a 200-note selection while the
// tunings folder holds 200 user tunings: every repeat reads the folder again, so the files count.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "tuning/TuningPresets.h"

#include "RollBenchSupport.h"
#include "UserTuningFolder.h"

#include <benchmark/benchmark.h>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kUserTunings = 200;
constexpr int kSelectedNotes = 200;
constexpr int kPointsPerNote = 8;

class RepeatRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::tuningState;
    using PianoRollEditor::noteSelection;
};

void BM_repeatLastTuningWith200TuningFiles (benchmark::State& state)
{
    initialiseJuceOnce();
    const UserTuningFolder folder (kUserTunings);

    NoteSequence sequence;
    fillSequence (sequence, true, kSelectedNotes, kPointsPerNote);
    RepeatRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();
    roll.noteSelection.selectedNoteIds = firstIds (sequence);
    roll.tuningState.tuningApplied = true;
    // The last user tuning: the built-in rows come first in the list the repeat reads.
    roll.tuningState.lastTuningIndex = static_cast<int> (builtInTuningPresets().size()) + kUserTunings - 1;

    for (auto _ : state)
        RollToolCommands { roll }.repeatLastTuning();

    state.SetItemsProcessed (state.iterations());
}
} // namespace

BENCHMARK (BM_repeatLastTuningWith200TuningFiles)->Unit (benchmark::kMillisecond);
