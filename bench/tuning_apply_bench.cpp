// Speed of retuning a selection of 2,000 notes of 20 pitch points each: with one root for all,
// and with each point's root taken from the lowest note of the selection sounding at it.
#include "tuning/TuningApply.h"
#include "tuning/TuningPresets.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kRetunedNotes = 2000;
constexpr int kPointsPerRetunedNote = 20;

void retune (benchmark::State& state, bool fixedRoot)
{
    NoteSequence sequence;
    RollBenchSupport::fillSequence (sequence, true, kRetunedNotes, kPointsPerRetunedNote);
    const auto ids = RollBenchSupport::firstIds (sequence);
    const auto fiveLimit = builtInTuningPresets()[0];
    for (auto _ : state)
        applyTuningToNotes (sequence, ids, fiveLimit, fixedRoot, 0, 442.0);
    state.SetItemsProcessed (state.iterations() * kRetunedNotes * kPointsPerRetunedNote);
}

void BM_applyTuningFixedRoot (benchmark::State& state) { retune (state, true); }
void BM_applyTuningLowestNoteRoot (benchmark::State& state) { retune (state, false); }
} // namespace

BENCHMARK (BM_applyTuningFixedRoot)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_applyTuningLowestNoteRoot)->Unit (benchmark::kMillisecond);
