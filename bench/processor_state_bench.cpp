// Saving and restoring the plug-in state with many notes: time per call and the size of the blob
// (reported as the "bytes" counter).
#include "processor/GlimmerodeAudioProcessor.h"
#include "platform/PlatformFolders.h"

#include <benchmark/benchmark.h>

namespace
{
    // Measures saving the processor's state to a memory block and restoring it from one, for 1,000
    // and 10,000 notes. Each run first points the settings folder at a temporary place, then
    // builds its processors and fills one with generated notes. Saving repeats on that processor,
    // while restoring takes one saved block and loads it into a second processor over and over.
    // The notes carry pitch, pressure, slide and pan curves, so the block holds more than bare
    // note data.
    NoteData benchNote (int i)
    {
        NoteData n;
        n.noteNumber = 36 + i % 48;
        n.startBeat = i * 0.25;
        n.lengthBeats = 0.5;
        n.velocity = 64 + i % 60;
        n.pitchPoints = { { 0.0, 0.0 }, { 0.5, 1.5 }, { 1.0, 1.5 } };
        n.pitchPoints[2].origin = true;
        n.ensurePressureCurve();
        n.ensureSlideCurve();
        n.ensurePanCurve();
        // One note in ten gets a span, so 1,000 notes hold 100 of them.
        if (i % 10 == 0)
        {
            LfoSpan span;
            span.renderedPoints = { { 0.0, 0.0 }, { 0.25, 0.5 }, { 0.5, 0.0 }, { 0.75, -0.5 }, { 1.0, 0.0 } };
            n.lfoSpans.push_back (span);
        }
        return n;
    }

    struct RedirectedSettings
    {
        RedirectedSettings()
        {
            // This only picks an unused name and creates nothing on disk.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("glimmerode_state_bench", {}, false);
            PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, folder);
        }
        ~RedirectedSettings()
        {
            // The override is lifted before the folder goes, so the setting never points at a
            // deleted place.
            PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
            folder.deleteRecursively();
        }
        juce::File folder;
    };

    void fill (GlimmerodeAudioProcessor& p, int count)
    {
        std::vector<NoteData> notes;
        notes.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
            notes.push_back (benchNote (i));
        p.getNoteSequence().replaceAllNotes (notes);
    }

    void getState (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        // Must stand between the JUCE initialiser and the processor: the processor is then built
        // with the redirected folder and destroyed before that folder is deleted.
        RedirectedSettings redirected;
        GlimmerodeAudioProcessor processor;
        fill (processor, (int) state.range (0));

        juce::MemoryBlock block;
        for (auto _ : state)
        {
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }
        state.counters["bytes"] = (double) block.getSize();
        state.SetLabel ("save: the host's state bytes of a sketch of this many curved notes");
    }

    void setState (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        RedirectedSettings redirected;
        GlimmerodeAudioProcessor source, target;
        fill (source, (int) state.range (0));
        juce::MemoryBlock block;
        source.getStateInformation (block);

        for (auto _ : state)
            target.setStateInformation (block.getData(), (int) block.getSize());

        state.counters["bytes"] = (double) block.getSize();
        // Read from the target, so the counter shows how many notes the restore really brought
        // back.
        state.counters["notes"] = (double) target.getNoteSequence().getNoteCount();
        state.SetLabel ("open: restore those bytes into an instance holding as many notes (parse, read, replace, free the old)");
    }
}

BENCHMARK (getState)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (setState)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
