// Speed of the Recording panel's hover over a roll of 10,000 notes: one mouse move inside the open
// panel plus the paint of the area it marks dirty, clipped as a window clips it. It must stay well
// inside a 16 ms frame.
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
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::recordingPanels;
};

/** Collects what the roll marks dirty, as a window's peer would (the roll has no peer here). */
struct DirtyArea : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        area = whole;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area.add (r.getIntersection (whole));
        return false;
    }
    void releaseResources() override {}

    juce::Rectangle<int> whole { kRollWidth, kRollHeight };
    juce::RectangleList<int> area;
};

struct RecordingSketch
{
    RecordingSketch()
    {
        initialiseJuceOnce();
        fillSequence (sequence, true, kRecordingNotes);
        roll = std::make_unique<RecordingRoll> (sequence);
        roll->setSize (kRollWidth, kRollHeight);
        roll->setVisible (true);
        dirty = new DirtyArea();
        roll->setCachedComponentImage (dirty);   // owned by the roll
        roll->panelFlags.recordingPanelOpen = true;
        paintDirtyArea();   // takes the notes and measures the panel
        dirty->area = dirty->whole;
        paintDirtyArea();
    }

    void paintDirtyArea()
    {
        juce::Graphics g (image);
        if (g.reduceClipRegion (dirty->area))
            roll->paint (g);
        dirty->area.clear();
    }

    NoteSequence sequence;
    std::unique_ptr<RecordingRoll> roll;
    DirtyArea* dirty = nullptr;
    juce::Image image { juce::Image::ARGB, kRollWidth, kRollHeight, true };
};

void BM_RecordingHoverRepaint10000Notes (benchmark::State& state)
{
    static RecordingSketch s;
    const auto inside = s.roll->recordingPanels->recordingPanelBounds.getCentre();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent move (juce::Desktop::getInstance().getMainMouseSource(), inside, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 s.roll.get(), s.roll.get(), now, inside, now, 1, false);
    s.roll->mouseMove (move);   // the move that enters the panel
    s.paintDirtyArea();

    for (auto _ : state)
    {
        s.roll->mouseMove (move);
        s.paintDirtyArea();
    }
}
} // namespace

BENCHMARK (BM_RecordingHoverRepaint10000Notes)->Unit (benchmark::kMillisecond);
