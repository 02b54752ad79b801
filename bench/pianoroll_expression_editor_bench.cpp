// Speed of the expression editor and its neighbours: painting the editor with 50 selected notes
// in a curve tab and with a 10,000-point lane in the lane tab; the colour gradients of 2,000 notes
// coloured by "Relative" pitch; the end of a controller take of 100,000 points.
#include "RollBenchSupport.h"

#include "midiio/ControllerTakeReduction.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/curves/TakeReduction.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/view/RollViewSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Re-exports the editor's inherited members under public access, so a benchmark can set the panel
// and selection state directly and time one paint pass instead of a whole roll paint.
class BenchRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::localNotes;
    using PianoRollEditor::paintExpressionEditor;
};

// Both editor benchmarks build the same sketch, lane and selection and differ only in the tab
// number, 1 for the curve tab and 4 for the lane tab.
void paintEditor (benchmark::State& state, int tab)
{
    RollBenchSupport::initialiseJuceOnce();
    // The settings object is shared by the whole process, so the scale is pinned here to keep the
    // layout the same between runs.
    UserSettings::instance().uiScale = 100;
    NoteSequence sequence;
    RollBenchSupport::fillSequence (sequence, true, 2000);
    const int lane = sequence.addCCLane (1, "Mod");
    std::vector<PitchPoint> points;
    // Points lie 0.05 apart, so the last is at 9,999 * 0.05 = 499.95; the sine keeps the values
    // between 0.1 and 0.9.
    for (int i = 0; i < 10000; ++i)
        points.emplace_back (i * 0.05, 0.5 + 0.4 * std::sin (i * 0.05));
    sequence.addCCLanePoints (lane, points);

    BenchRoll roll (sequence);
    roll.setSize (RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight);
    // The timed loop calls the editor's paint pass directly, so the roll's copies of the notes and
    // lanes are brought up to date by hand, after the sequence is filled.
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    roll.expressionPanel.expressionPanelOpen = true;
    roll.expressionPanel.expressionPanelSlide = 1.0f;
    roll.expressionPanel.expressionTab = tab;
    roll.expressionPanel.expressionLaneId = lane;
    roll.noteSelection.selectedNoteIds = RollBenchSupport::firstIds (sequence, 50);
    // Dereferencing begin() needs a non-empty selection, which the 2,000 notes above provide.
    roll.noteSelection.primaryNoteId = *roll.noteSelection.selectedNoteIds.begin();

    juce::Image image (juce::Image::ARGB, RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paintExpressionEditor (g);
    }
}

void BM_ExpressionEditorCurveTab50Selected (benchmark::State& state) { paintEditor (state, 1); }
void BM_ExpressionEditorLaneTab10000Points (benchmark::State& state) { paintEditor (state, 4); }

void BM_RelativePitchGradients2000Notes (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    NoteSequence sequence;
    RollBenchSupport::fillSequence (sequence, true, 2000);
    BenchRoll roll (sequence);
    roll.setSize (RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight);
    roll.syncNotesFromModel();
    roll.noteLook.exprPitchGlobal = false;
    for (auto _ : state)
    {
        // Each note is taken by value, so setting the colour mode leaves the roll's own notes
        // alone; the copying counts towards the time. One iteration covers all 2,000 notes.
        for (auto note : roll.localNotes)
        {
            note.expressionColourMode = 3;
            benchmark::DoNotOptimize (RollViewSteps { roll }.buildNoteExpressionGradient (note, { 0.0f, 0.0f, 300.0f, 20.0f }));
        }
    }
}

void BM_ControllerTake100000Points (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The sequence and the take are built anew with the clock stopped, so each iteration
        // reduces the full 100,000 raw points and not what an earlier one left. Their destructors
        // run at the end of the body, with the clock on.
        state.PauseTiming();
        NoteSequence sequence;
        const int lane = sequence.addCCLane (11, "Expression");
        ControllerTake take;
        auto& recorded = take.lanes[lane];
        for (int i = 0; i < 100000; ++i)
            recorded.raw.push_back (PitchPoint (i * 0.01, 0.5 + 0.4 * std::sin (i * 0.003)));
        take.ccTakeLaneIds.insert (lane);
        ControllerTakeReduction how;
        // The reduction works on the vector in place. Only the LFO flag and the scale come from
        // the caller; the other arguments are constants, so user settings don't enter through
        // them.
        how.reduce = [] (std::vector<PitchPoint>& points, bool lfo, double scale)
        {
            reduceCapturedCurve (points, RecordSimplifyMode::musical, 0.75, 0.0, 1.0, 0.25, lfo, false, scale, 0.75);
        };
        state.ResumeTiming();
        benchmark::DoNotOptimize (ccTake (take, sequence, how));
    }
}
} // namespace

BENCHMARK (BM_ExpressionEditorCurveTab50Selected)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ExpressionEditorLaneTab10000Points)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RelativePitchGradients2000Notes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ControllerTake100000Points)->Unit (benchmark::kMillisecond);
