// Speed of one paint of the roll with the Tuning Snap panel open while the tunings folder holds 200
// user tunings: every paint builds the list afresh and reads the whole folder, so the files count.
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/NoteToolState.h"
#include "tuning/TuningPresets.h"

#include "RollBenchSupport.h"
#include "UserTuningFolder.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace RollBenchSupport;

constexpr int kUserTunings = 200;

class SnapPanelRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::panelFlags;
};

void BM_tuningSnapPanelPaintWith200UserTunings (benchmark::State& state)
{
    initialiseJuceOnce();
    const UserTuningFolder folder (kUserTunings);

    NoteSequence sequence;
    SnapPanelRoll roll (sequence);
    roll.setSize (kRollWidth, kRollHeight);
    roll.panelFlags.tuningSnapPanelOpen = true;
    roll.getNoteToolState().tuningSnapScroll = 3000.0f;   // the middle of the user rows
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paint (g);
    }

    state.SetItemsProcessed (state.iterations());
}
} // namespace

BENCHMARK (BM_tuningSnapPanelPaintWith200UserTunings)->Unit (benchmark::kMillisecond);
