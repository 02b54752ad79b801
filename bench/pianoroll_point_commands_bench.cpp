// Speed of the commands on selected pitch points in a big sketch: 1,000 points (ten inner points in
// each of 100 notes) of a sketch of 10,000 notes with 32 points each, deleted through the points'
// menu or the Delete key, or given the copied pitch through the menu's "Paste Pitch". Each is one
// undo step; every run undoes its edit outside the timing. The target for Delete is 50 ms.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollClipboards.h"

#include "RollBenchSupport.h"
#include "pianoroll/core/RollCoreSteps.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
using namespace RollBenchSupport;

constexpr int kSketchNotes = 10000;
constexpr int kNotesWithPoints = 100, kPointsPerSelectedNote = 10;
enum { menuDelete = 1, menuPastePitch = 4 };   // the menu's item ids
enum Command { deleteByMenu, pasteByMenu, deleteByKey };

class PointRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::tool;

    // The menu answers at once with the item asked for.
    void showRollMenu (juce::PopupMenu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        onResult (answer);
    }

    int answer = 0;
};

void pointCommand (benchmark::State& state)
{
    initialiseJuceOnce();
    NoteSequence sequence;
    fillSequence (sequence, true, kSketchNotes);
    PointRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.syncNotesFromModel();
    roll.tool = PianoRollTool::point;
    roll.clipboards->copiedPitch = 61.5;

    std::set<std::pair<int, int>> points;
    for (const int id : firstIds (sequence, kNotesWithPoints))
        for (int index = 1; index <= kPointsPerSelectedNote; ++index)
            points.insert ({ id, index });

    const auto command = static_cast<Command> (state.range (0));
    roll.answer = command == pasteByMenu ? menuPastePitch : menuDelete;

    const auto runAndUndo = [&] (const std::function<void()>& between)
    {
        roll.noteSelection.selectedPoints = points;
        if (command == deleteByKey)
            RollCoreSteps { roll }.deleteKey();
        else
            roll.showPitchPointMenu (points.begin()->first, points.begin()->second, 100.0f, 100.0f);

        between();
        sequence.undo();
        roll.syncNotesFromModel();
    };

    // The first rounds grow the heap to the size the undo copies need; a user's session has long
    // done that, so they are not timed.
    for (int i = 0; i < 20; ++i)
        runAndUndo ([] {});

    for (auto _ : state)
    {
        runAndUndo ([&] { state.PauseTiming(); });
        state.ResumeTiming();
    }

    state.SetLabel (command == deleteByMenu ? "menu Delete" : command == pasteByMenu ? "menu Paste Pitch" : "Delete key");
}
} // namespace

BENCHMARK (pointCommand)->Arg (deleteByMenu)->Arg (pasteByMenu)->Arg (deleteByKey)->Unit (benchmark::kMillisecond);
