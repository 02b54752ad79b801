// Speed of the Recording panel's hover: with the panel open, every mouse move inside it repaints the
// whole roll, here over 10,000 notes. One move plus the repaint it asks for must stay well inside a
// 16 ms frame.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "RollBenchSupport.h"
#include "pianoroll/panels/RollRecordingPanels.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace RollBenchSupport;

constexpr int kRecordingNotes = 10000;

class RecordingRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::recordingPanelOpen;
    using PianoRollEditor::recordingPanels;
};

struct RecordingSketch
{
    RecordingSketch()
    {
        initialiseJuceOnce();
        fillSequence (sequence, true, kRecordingNotes);
        roll = std::make_unique<RecordingRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);
        roll->recordingPanelOpen = true;
        paint();   // takes the notes and measures the panel
        paint();
    }

    void paint()
    {
        juce::Graphics g (image);
        roll->paint (g);
    }

    NoteSequence sequence;
    std::unique_ptr<RecordingRoll> roll;
    juce::Image image { juce::Image::ARGB, kRollWidth, kRollHeight, true };
};

void BM_RecordingHoverRepaint10000Notes (benchmark::State& state)
{
    static RecordingSketch s;
    const auto inside = s.roll->recordingPanels->recordingPanelBounds.getCentre();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent move (juce::Desktop::getInstance().getMainMouseSource(), inside, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 s.roll.get(), s.roll.get(), now, inside, now, 1, false);
    for (auto _ : state)
    {
        s.roll->mouseMove (move);
        s.paint();
    }
}
} // namespace

BENCHMARK (BM_RecordingHoverRepaint10000Notes)->Unit (benchmark::kMillisecond);
