// Speed of one mouse move over the roll with 5,000 notes whose curves have 200 points each, all
// selected so that every hover stage has work: over empty grid, over a note's curve and over the
// tool buttons, and with the Point tool. A move runs at the mouse's event rate, well inside a 16 ms frame.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kLongCurvePoints = 200;

class HoverRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::localNotes;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::tool;
};

struct HoverSketch
{
    HoverSketch()
    {
        initialiseJuceOnce();
        fillSequence (sequence, true, kNumNotes, kLongCurvePoints);
        roll = std::make_unique<HoverRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);

        // The first paint takes the notes from the sequence; then all of them are selected.
        juce::Image image (juce::Image::ARGB, kRollWidth, kRollHeight, true);
        juce::Graphics g (image);
        roll->paint (g);
        for (const auto& note : roll->localNotes)
            roll->noteSelection.selectedNoteIds.insert (note.id);
        roll->noteSelection.primaryNoteId = roll->localNotes.front().id;
        roll->paint (g);

        const auto geo = RollNoteQueries { *roll }.getNoteGeometry (roll->localNotes[40]);
        overCurve = { geo.x + geo.width / 3.0f, geo.rowCentre };
    }

    juce::MouseEvent at (juce::Point<float> position) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, position, now, 1, false };
    }

    NoteSequence sequence;
    std::unique_ptr<HoverRoll> roll;
    juce::Point<float> overCurve;
};

HoverSketch& sketch()
{
    static HoverSketch instance;
    return instance;
}

void runMoves (benchmark::State& state, juce::Point<float> position)
{
    auto& s = sketch();
    const auto event = s.at (position);
    for (auto _ : state)
        s.roll->mouseMove (event);
}

void BM_MouseMoveOverEmptyGrid (benchmark::State& state) { runMoves (state, { 700.0f, 700.0f }); }
void BM_MouseMoveOverACurve (benchmark::State& state) { runMoves (state, sketch().overCurve); }
void BM_MouseMoveOverToolButtons (benchmark::State& state) { runMoves (state, { kRollWidth - 60.0f, 12.0f }); }

// The Point tool looks for a curve end near the mouse, then a handle, then a note.
void BM_MouseMoveWithThePointTool (benchmark::State& state)
{
    sketch().roll->tool = PianoRollTool::point;
    runMoves (state, sketch().overCurve);
    sketch().roll->tool = PianoRollTool::pencil;
}
} // namespace

BENCHMARK (BM_MouseMoveOverEmptyGrid)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MouseMoveOverACurve)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MouseMoveOverToolButtons)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MouseMoveWithThePointTool)->Unit (benchmark::kMicrosecond);
