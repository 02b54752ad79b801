// Speed of the note-area presses that walk the whole selection, on a sketch of 10,000 notes with
// 50-point curves, all selected: a right press in the selection box (which builds the selection's
// menu) and a Pencil press that starts moving the selection inside its transform box (which takes
// the undo snapshot and records every selected note). The frame budget is 16 ms.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "RollBenchSupport.h"
#include "pianoroll/mouse/RollGesture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kPressNotes = 10000;
constexpr int kPressPoints = 50;

class PressRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::localNotes;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::tool;
    using PianoRollEditor::gesture;
    using PianoRollEditor::rollMenuShown;
};

struct SelectedSketch
{
    SelectedSketch()
    {
        initialiseJuceOnce();
        fillSequence (sequence, true, kPressNotes, kPressPoints);
        roll = std::make_unique<PressRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);

        juce::Image image (juce::Image::ARGB, kRollWidth, kRollHeight, true);
        juce::Graphics g (image);
        roll->paint (g);

        for (const auto& note : roll->localNotes)
            roll->noteSelection.selectedNoteIds.insert (note.id);

        // The press lands 40 % into the first note drawn inside the grid, on its row.
        const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();

        for (const auto& note : roll->localNotes)
        {
            const auto geo = RollNoteQueries { *roll }.getNoteGeometry (note);
            const juce::Point<float> at (geo.x + 0.4f * geo.width, geo.rowCentre);

            if (grid.reduced (20.0f).contains (at))
            {
                pressAt = at;
                roll->noteSelection.primaryNoteId = note.id;
                break;
            }
        }

        menusShown = 0;
        roll->rollMenuShown = [this] (const juce::PopupMenu&) { ++menusShown; };
    }

    void press (juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), pressAt, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, pressAt, now, 1, false });
    }

    NoteSequence sequence;
    std::unique_ptr<PressRoll> roll;
    juce::Point<float> pressAt;
    int menusShown = 0;
};

void rightPressInSelectionBox (benchmark::State& state)
{
    SelectedSketch sketch;

    for (auto _ : state)
        sketch.press (juce::ModifierKeys::rightButtonModifier);

    if (sketch.menusShown != static_cast<int> (state.iterations()))
        state.SkipWithError ("the press did not open the selection menu");
}

void pencilBoxMovePress (benchmark::State& state)
{
    SelectedSketch sketch;
    sketch.roll->tool = PianoRollTool::pencil;
    int started = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        sketch.roll->gesture->transformBoxVisible = true;
        sketch.roll->gesture->boxMoveActive = false;
        sketch.sequence.clearUndoHistory();
        state.ResumeTiming();

        sketch.press (juce::ModifierKeys::leftButtonModifier);
        started += sketch.roll->gesture->boxMoveActive ? 1 : 0;
    }

    if (started != static_cast<int> (state.iterations()))
        state.SkipWithError ("the press did not start the box move");
}
} // namespace

BENCHMARK (rightPressInSelectionBox)->Unit (benchmark::kMillisecond);
BENCHMARK (pencilBoxMovePress)->Unit (benchmark::kMillisecond);
