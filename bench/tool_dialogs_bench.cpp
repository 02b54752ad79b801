// Speed of the tool dialogs on the message thread: one LFO preview rebuild at 1000 cycles of a
// 16-point shape (the slider debounces above 150 cycles, so one rebuild is what a rest costs), and
// building a chop dialog whose rhythms folder holds 200 MIDI files (read on every construction).
#include "dialogs/ChopDialog.h"
#include "modulation/LfoPresetShapes.h"
#include "modulation/panels/LFODialog.h"
#include "platform/PlatformFolders.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
void lfoPreviewAtThousandCycles (benchmark::State& state)
{
    // Never shut down: at exit the framework's shutdown list is already gone, and deleting it crashes.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    const auto documents = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lfo-bench", "", false);
    PlatformFolders::setOverride (PlatformFolders::Kind::documents, documents);
    LFODialog dialog;
    dialog.setSize (480, 430);
    dialog.getShapeCanvas().setPoints (makeRandomStepShapePoints (3));   // 16 points
    dialog.getCyclesSlider().setValue (1000.0, juce::dontSendNotification);
    dialog.setSpanEnds (0.0, 0.0, 1.0, 0.0);
    size_t points = 0;
    dialog.onPreview = [&points] (std::vector<PitchPoint> rendered) { points = rendered.size(); };
    for (auto _ : state)
        dialog.rebuildPreview();
    state.counters["renderedPoints"] = static_cast<double> (points);
    PlatformFolders::setOverride (PlatformFolders::Kind::documents, {});
    documents.deleteRecursively();
}
BENCHMARK (lfoPreviewAtThousandCycles)->Unit (benchmark::kMillisecond);

void chopDialogWithTwoHundredRhythmFiles (benchmark::State& state)
{
    // Never shut down: at exit the framework's shutdown list is already gone, and deleting it crashes.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("chop-bench", "", false);
    PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root);
    const auto folder = root.getChildFile ("Glimmerode").getChildFile ("Rhythms");
    folder.createDirectory();
    for (int f = 0; f < 200; ++f)
    {
        // A bar of sixteenths with a few rests, one file per pattern.
        juce::MidiMessageSequence track;
        for (int step = 0; step < 16; ++step)
            if ((step * 7 + f) % 5 != 0)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), step * 120.0);
                track.addEvent (juce::MidiMessage::noteOff (1, 60), step * 120.0 + 90.0);
            }
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);
        juce::FileOutputStream out (folder.getChildFile ("pattern " + juce::String (f) + ".mid"));
        file.writeTo (out);
    }
    size_t rhythms = 0;
    for (auto _ : state)
    {
        ChopDialog dialog;
        rhythms = dialog.rhythms.size();
    }
    state.counters["rhythms"] = static_cast<double> (rhythms);
    PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
    root.deleteRecursively();
}
BENCHMARK (chopDialogWithTwoHundredRhythmFiles)->Unit (benchmark::kMillisecond);
} // namespace
