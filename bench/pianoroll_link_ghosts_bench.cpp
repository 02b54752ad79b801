// Speed of the roll's ghost layer and of the Link panel that lists the instances: three other open
// instances of 5,000 notes each (straight, or with 32 pitch points each), all shown, painted into a
// 1400 x 800 image; the ghosts also with this instance's own 5,000 notes set aside as "Original"
// while it edits a linked instance's part; the Link panel also right after another instance's notes
// change (one note's velocity), when that row's mini roll is drawn anew. The frame budget is 16 ms.
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{
using namespace RollBenchSupport;

class GhostRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::paintForeignNotes;
    using PianoRollEditor::paintLinkPanel;
};

struct LinkedInstances
{
    explicit LinkedInstances (bool curved, bool linked = false)
    {
        initialiseJuceOnce();
        own = std::make_unique<GlimmerodeAudioProcessor>();
        for (auto& other : others)
        {
            other = std::make_unique<GlimmerodeAudioProcessor>();
            fillSequence (other->getNoteSequence(), curved);
        }

        if (linked)
        {
            fillSequence (own->getNoteSequence(), curved);
            own->linkToInstance (others.front().get());
        }

        roll = std::make_unique<GhostRoll> (own->getNoteSequence());
        roll->setSize (kRollWidth, kRollHeight);
        roll->setProcessor (own.get());
        auto& registry = InstanceLinkRegistry::instance();
        registry.refreshViewerState (own.get());
        registry.setHiddenInstances (own.get(), {});

        // The registry copies each instance's notes once per change; that first copy is not a frame's.
        juce::Graphics g (image);
        roll->paintForeignNotes (g);
    }

    ~LinkedInstances()
    {
        roll.reset();
        for (auto& other : others)
            other.reset();
        own.reset();
    }

    juce::Image image { juce::Image::ARGB, kRollWidth, kRollHeight, true };
    std::unique_ptr<GlimmerodeAudioProcessor> own;
    std::array<std::unique_ptr<GlimmerodeAudioProcessor>, 3> others;
    std::unique_ptr<GhostRoll> roll;
};

/** Paints one layer of the roll into the image once per iteration. */
void paintEachIteration (benchmark::State& state, LinkedInstances& linked, void (GhostRoll::*paint) (juce::Graphics&))
{
    for (auto _ : state)
    {
        juce::Graphics g (linked.image);
        ((*linked.roll).*paint) (g);
        benchmark::ClobberMemory();
    }
}

void ghostLayer (benchmark::State& state)
{
    LinkedInstances linked (state.range (0) != 0);
    paintEachIteration (state, linked, &GhostRoll::paintForeignNotes);
    state.SetLabel (state.range (0) != 0 ? "3 x 5,000 curved notes" : "3 x 5,000 straight notes");
}

void ghostLayerWithOriginal (benchmark::State& state)
{
    LinkedInstances linked (true, true);
    paintEachIteration (state, linked, &GhostRoll::paintForeignNotes);
    state.SetLabel ("3 x 5,000 curved notes and 5,000 Original");
}

void linkPanel (benchmark::State& state)
{
    LinkedInstances linked (state.range (0) != 0);
    paintEachIteration (state, linked, &GhostRoll::paintLinkPanel);
    state.SetLabel (state.range (0) != 0 ? "3 rows of 5,000 curved notes" : "3 rows of 5,000 straight notes");
}
void linkPanelAfterAChange (benchmark::State& state)
{
    LinkedInstances linked (state.range (0) != 0);
    auto& changed = linked.others.front()->getNoteSequence();
    const int id = changed.getNotes().front().id;
    int velocity = 1;

    for (auto _ : state)
    {
        changed.setNoteVelocity (id, 1 + velocity++ % 126);
        juce::Graphics g (linked.image);
        linked.roll->paintLinkPanel (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel (state.range (0) != 0 ? "3 rows of 5,000 curved notes" : "3 rows of 5,000 straight notes");
}
} // namespace

BENCHMARK (ghostLayer)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (ghostLayerWithOriginal)->Unit (benchmark::kMillisecond);
BENCHMARK (linkPanel)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (linkPanelAfterAChange)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
