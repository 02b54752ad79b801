// Speed of the curve tools on recorded material: the clean-up of one drained take note (vibrato
// capture, reduction, polish) against the editor's 33 ms tick, the landmark reduction of 4,000
// samples on its hardest shapes, and one simplify preview of a 10,000-point lane.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/curves/BudgetReduction.h"
#include "pianoroll/curves/LandmarkReduction.h"
#include "pianoroll/curves/RecordedTakeCleanup.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>
#include <random>
#include "pianoroll/curves/RollCurveCommands.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;

/** A sung phrase of `count` points per curve: a scoop, a held note with vibrato, a glide up a
    fifth, another vibrato, with tracker noise on every curve. */
NoteData sungTake (int count)
{
    std::mt19937 rng (7);
    std::normal_distribution<double> noise (0.0, 0.01);
    NoteData note;
    note.lengthBeats = 8.0;
    note.hasRecordedCurves = true;

    for (int i = 0; i < count; ++i)
    {
        const double t = (double) i / (count - 1);
        double pitch;

        if (t < 0.05)
            pitch = -1.0 + t / 0.05;
        else if (t < 0.45)
            pitch = 0.4 * std::sin (kTwoPi * 22.0 * (t - 0.05));
        else if (t < 0.55)
            pitch = 7.0 * (t - 0.45) / 0.1;
        else
            pitch = 7.0 + 0.4 * std::sin (kTwoPi * 22.0 * (t - 0.55));

        note.pitchPoints.emplace_back (t, pitch + noise (rng));
        note.pressurePoints.emplace_back (t, std::clamp (0.6 + 0.3 * std::sin (kTwoPi * t) + noise (rng), 0.0, 1.0));
        note.slidePoints.emplace_back (t, std::clamp (0.5 + 0.2 * std::sin (kTwoPi * 3.0 * t) + noise (rng), 0.0, 1.0));
        note.panPoints.emplace_back (t, std::clamp (0.5 + noise (rng), 0.0, 1.0));
    }

    return note;
}

void BM_TakeDrainPerNote (benchmark::State& state)
{
    const auto take = sungTake ((int) state.range (0));
    const TakeCleanupOptions options;   // capture, Musical at full strength: every stage runs
    std::size_t points = 0;
    int captured = 0;

    for (auto _ : state)
    {
        // The drain pops its own copy; only the clean-up is timed.
        state.PauseTiming();
        auto note = take;
        state.ResumeTiming();
        captured = cleanUpDrainedTakeNote (note, options);
        points = note.pitchPoints.size();
    }

    state.counters["pitchPointsLeft"] = (double) points;
    state.counters["lfosCaptured"] = captured;
}
BENCHMARK (BM_TakeDrainPerNote)->Arg (2000)->Arg (4000)->Arg (20000)->Unit (benchmark::kMillisecond);

/** Shapes for the landmark reduction: 0 the greedy scan's worst case, a steep straight glide (four
    octaves over a 100-beat note) with a fine ripple just above the detail tolerance: every ripple
    is kept, too far apart to thin and too steep to hold, and one Bezier fits ever longer spans, so
    each kept point costs a fit over everything before it; 1 tracker noise; 2 fast vibrato. */
std::vector<PitchPoint> landmarkInput (int shape, int count)
{
    std::mt19937 rng (11);
    std::normal_distribution<double> noise (0.0, 0.2);
    std::vector<PitchPoint> points;

    for (int i = 0; i < count; ++i)
    {
        const double t = (double) i / (count - 1);
        const double v = shape == 0 ? 48.0 * t + 0.012 * std::sin (kTwoPi * 500.0 * t)
                       : shape == 1 ? noise (rng)
                                    : 0.5 * std::sin (kTwoPi * 40.0 * t);
        points.emplace_back (t, v);
    }

    return points;
}

void BM_LandmarkReduction4000 (benchmark::State& state)
{
    const int shape = (int) state.range (0);
    const auto input = landmarkInput (shape, 4000);

    // The pitch settings at strength 0 (ripple case, over a 100-beat note) or 1 (over 16 beats).
    MusicalReductionSettings s;
    const double strength = shape == 0 ? 0.0 : 1.0;
    s.holdRange = 0.06 * strength + 0.04;
    s.minHoldBeats = 0.1;
    s.landmarkDepth = 0.3 * strength + 0.06;
    s.tolerance = 0.008 * std::pow (10.0, strength);
    s.gridBeats = 0.25;
    s.minGapBeats = 0.05 * strength + 0.015;
    s.gridSnapBeats = 0.045;
    s.lengthBeats = shape == 0 ? 100.0 : 16.0;
    s.straightRange = 0.3;

    std::size_t kept = 0;

    for (auto _ : state)
    {
        const auto out = reduceCurveByLandmarks (input, s);
        kept = out.size();
        benchmark::DoNotOptimize (out.data());
    }

    state.SetLabel (shape == 0 ? "steep rippled glide (worst)" : shape == 1 ? "noise" : "fast vibrato");
    state.counters["kept"] = (double) kept;
}
BENCHMARK (BM_LandmarkReduction4000)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);

std::vector<PitchPoint> laneOf (int count)
{
    std::vector<PitchPoint> points;

    for (int i = 0; i < count; ++i)
        points.emplace_back (i * 0.05, 0.5 + 0.3 * std::sin (i * 0.013) + 0.1 * std::sin (i * 0.31));

    return points;
}

void BM_BudgetReductionOfALane10000 (benchmark::State& state)
{
    const auto lane = laneOf (10000);

    for (auto _ : state)
        benchmark::DoNotOptimize (reduceCurveToBudget (lane, 48).size());
}
BENCHMARK (BM_BudgetReductionOfALane10000)->Unit (benchmark::kMillisecond);

/** The roll with the expression editor on a lane, as the Simp button finds it. */
class LaneRoll : public PianoRollEditor
{
public:
    LaneRoll (NoteSequence& s, int laneId) : PianoRollEditor (s)
    {
        expressionPanel.expressionPanelOpen = true;
        expressionPanel.expressionTab = 4;
        expressionPanel.expressionLaneId = laneId;
    }
};

void BM_SimplifyPreviewOnALane10000 (benchmark::State& state)
{
    // Never shut down: at exit the framework's shutdown list is already gone, and deleting it crashes.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
    NoteSequence sequence;
    const int laneId = sequence.addCCLane (74, "Slide");
    sequence.addCCLanePoints (laneId, laneOf (10000));

    LaneRoll roll (sequence, laneId);
    roll.setSize (1400, 800);
    RollCurveCommands { roll }.openCCLaneSimplify();
    auto* dialog = RollCoreSteps { roll }.getSimplifyDialog();
    int budget = 48;

    for (auto _ : state)
    {
        dialog->onPointsChanged (budget);
        budget = budget == 48 ? 47 : 48;
    }

    dialog->onCancel();
}
BENCHMARK (BM_SimplifyPreviewOnALane10000)->Unit (benchmark::kMillisecond);
} // namespace
