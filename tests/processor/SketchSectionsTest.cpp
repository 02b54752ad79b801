// Opening a sketch into a running instance: everything, only its notes side, or only its synth side.
#include "StateTestSupport.h"
#include "processor/SavedViewSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

using namespace StateTestSupport;

namespace
{
    /** A sketch that differs from the instance in every section. */
    juce::MemoryBlock makeSketch (const juce::File& sampleFile)
    {
        GlimmerodeAudioProcessor sketch;
        // The instance in the tests below holds two notes, so the five notes here show whose notes
        // side was taken.
        fillWithSketch (sketch, 5);
        sketch.getBuiltInSynth().setWaveform (3);
        sketch.midiOutputMode.store (1);
        sketch.loopStartBar.store (9.0);
        sketch.triggerEnabled.store (true);
        auto& routes = sketch.getTriggerModRoutes();
        while (routes.size() < 5)
            routes.push_back (route (2, 2, 4));
        // The routes were edited directly, so the snapshots are brought up to date before the
        // state is written.
        sketch.refreshTriggerSnapshots();

        auto doc = documentOf (sketch);
        doc->setAttribute ("instanceName", "Sketch Name");
        // The path goes straight into the document instead of being loaded into the sampler, so a
        // test can also name a file that does not exist.
        doc->setAttribute ("bisSmpFile", sampleFile.getFullPathName());
        doc->setAttribute ("viewScrollX", 99.0);
        return binaryOf (*doc);
    }

    /** The running instance: two notes, two routes (curves unlike the sketch's), its own cue and
        key settings, a view. */
    void makeInstance (GlimmerodeAudioProcessor& p)
    {
        p.getNoteSequence().addNoteAt (72, 0.0, 2.0);
        p.getNoteSequence().addNoteAt (74, 2.0, 2.0);
        std::vector<CCLane> lanes { richLane (2, 7) };
        p.getNoteSequence().setCCLanes (lanes);
        p.getBuiltInSynth().setWaveform (1);
        p.midiOutputMode.store (0);
        p.loopStartBar.store (2.0);
        // Two routes against the sketch's five lets the tests tell a merge by index from a full
        // replacement.
        p.getTriggerModRoutes() = { route (1, 1, 5), route (3, 3, 6) };
        TriggerCue cue;
        cue.note = 40;
        cue.name = "Mine";
        p.getTriggerCues() = { cue };
        p.refreshTriggerSnapshots();
        // Key 36 is absent from the sketch, which sets keys 60 and 62, so the keys left after a
        // merge show where the settings came from.
        p.savedView->customNoteSettings[36] = { "Bass", true, 0xFF010203u };
        p.savedView->viewScrollX = 7.0f;
        p.savedView->editorW = 1111;
    }

    juce::File writeSampleFile (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("sketch.wav");
        juce::WavAudioFormat wav;
        // On success the writer takes over the raw stream and deletes it later, so the stream is
        // not freed here.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 4410);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin (i * 0.05f));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        // The writer is destroyed on return, which completes the WAV file before the caller can
        // load it.
        return file;
    }
}

TEST_F (StateTest, NotesOnlyTakesTheSketchsNotesAndKeepsTheCurrentSynth)
{
    const auto sample = writeSampleFile (root);
    const auto sketch = makeSketch (sample);
    GlimmerodeAudioProcessor processor;
    makeInstance (processor);
    const auto nameBefore = processor.getInstanceName();

    // The first flag selects the notes side and the second the synth side.
    processor.applySketchSections (sketch.getData(), sketch.getSize(), true, false);

    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 5);
    EXPECT_EQ (processor.getNoteSequence().getCCLanes().size(), 3u);
    EXPECT_EQ (processor.getTriggerCues().size(), 3u);
    EXPECT_EQ (processor.getTriggerModRoutes().size(), 5u);
    // The loop start moves with the notes side: 9 is the sketch's bar, while the instance had 2.
    EXPECT_EQ (processor.loopStartBar.load(), 9.0);
    EXPECT_TRUE (processor.grooveOn.load());
    EXPECT_FLOAT_EQ (processor.grooveSwing.load(), 0.4f);

    EXPECT_EQ (processor.getBuiltInSynth().getWaveform(), 1);
    EXPECT_EQ (processor.midiOutputMode.load(), 0);
    // The sketch names a file that does exist, so an empty path shows that the sampler settings
    // were left out and not that loading failed.
    EXPECT_TRUE (processor.getBuiltInSampler().getSampleFile().isEmpty());
    // An unnamed instance writes no name, so the sketch's name stays in the merged document.
    ASSERT_TRUE (nameBefore.isEmpty());
    EXPECT_EQ (processor.getInstanceName(), "Sketch Name");
    // A partial merge keeps the instance's view: the sketch's document says 99.
    EXPECT_EQ (processor.savedView->viewScrollX, 7.0f);
    EXPECT_EQ (processor.savedView->editorW, 1111);
}

TEST_F (StateTest, SynthOnlyTakesTheSketchsSoundKeySettingsAndRouteCurvesAndKeepsTheCurrentNotesCuesAndRoutes)
{
    const auto sample = writeSampleFile (root);
    const auto sketch = makeSketch (sample);
    GlimmerodeAudioProcessor processor;
    makeInstance (processor);
    // This is a copy and not a reference, because applying the sketch changes the processor's own
    // list.
    const auto routesBefore = processor.getTriggerModRoutes();

    processor.applySketchSections (sketch.getData(), sketch.getSize(), false, true);

    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 2);
    EXPECT_EQ (processor.getNoteSequence().getCCLanes().size(), 1u);
    ASSERT_EQ (processor.getTriggerCues().size(), 1u);
    // The cue's name is checked too, since a count of one does not show whose cue it is.
    EXPECT_EQ (processor.getTriggerCues()[0].name, "Mine");
    EXPECT_EQ (processor.loopStartBar.load(), 2.0);

    // The per-key note settings lie outside both sections: they come from the sketch.
    ASSERT_EQ (processor.savedView->customNoteSettings.size(), 2u);
    EXPECT_EQ (processor.savedView->customNoteSettings[60].customName, "Kick");
    EXPECT_EQ (processor.savedView->customNoteSettings[62].customName, "Snare");
    EXPECT_EQ (processor.savedView->customNoteSettings.count (36), 0u);

    // The routes are the instance's, each with the sketch's curve of the same index.
    const std::vector<std::vector<std::pair<double, double>>> sketchCurves {
        { { 0.0, 0.0 }, { 0.5, 0.75 }, { 1.0, 0.0 } },
        { { 0.0, 0.0 }, { 1.0, 0.75 } },
    };
    const auto& routes = processor.getTriggerModRoutes();
    ASSERT_EQ (routes.size(), 2u);
    for (size_t i = 0; i < routes.size(); ++i)
    {
        // Source and target must be those from before the merge, while the curve at the same index
        // comes from the sketch. That pairs the instance's first route with the sketch's first
        // curve, whatever either route controls.
        EXPECT_EQ (routes[i].source, routesBefore[i].source) << i;
        EXPECT_EQ (routes[i].target, routesBefore[i].target) << i;
        ASSERT_EQ (routes[i].curve.size(), sketchCurves[i].size()) << i;
        for (size_t k = 0; k < sketchCurves[i].size(); ++k)
        {
            EXPECT_DOUBLE_EQ (routes[i].curve[k].time, sketchCurves[i][k].first) << i << " " << k;
            EXPECT_DOUBLE_EQ (routes[i].curve[k].value, sketchCurves[i][k].second) << i << " " << k;
        }
    }

    EXPECT_EQ (processor.getBuiltInSynth().getWaveform(), 3);
    EXPECT_EQ (processor.midiOutputMode.load(), 1);
    // The file was written before the sketch was applied, so this shows that the sampler took over
    // the sketch's sample.
    EXPECT_EQ (processor.getBuiltInSampler().getSampleFile(), sample.getFullPathName());
    EXPECT_EQ (processor.savedView->viewScrollX, 7.0f);
    // The instance had no name, so the sketch's name is not overwritten by the current state.
    EXPECT_EQ (processor.getInstanceName(), "Sketch Name");
}

TEST_F (StateTest, SynthOnlyGivesARouteWhoseCurveTheSketchLacksTheDefaultCurve)
{
    const auto sketch = makeSketch (root.getChildFile ("none.wav"));
    GlimmerodeAudioProcessor processor;
    makeInstance (processor);
    // The sketch's third route has a single curve point, which is not written as an element.
    processor.getTriggerModRoutes().push_back (route (4, 4, 7));
    // The added route gives the instance a route at index 2, where the sketch has a route but no
    // saved curve.
    processor.refreshTriggerSnapshots();

    processor.applySketchSections (sketch.getData(), sketch.getSize(), false, true);

    const auto& routes = processor.getTriggerModRoutes();
    ASSERT_EQ (routes.size(), 3u);
    EXPECT_EQ (routes[2].source, 4);
    // The default is a straight line from (0, 0) to (1, 1). The route keeps neither its own
    // earlier curve nor one borrowed from another index.
    ASSERT_EQ (routes[2].curve.size(), 2u);
    EXPECT_DOUBLE_EQ (routes[2].curve[0].time, 0.0);
    EXPECT_DOUBLE_EQ (routes[2].curve[0].value, 0.0);
    EXPECT_DOUBLE_EQ (routes[2].curve[1].time, 1.0);
    EXPECT_DOUBLE_EQ (routes[2].curve[1].value, 1.0);
}

TEST_F (StateTest, SynthOnlyKeepsTheCurrentRouteCountAndDropsTheSketchsExtraRoutes)
{
    const auto sketch = makeSketch (root.getChildFile ("none.wav"));
    GlimmerodeAudioProcessor processor;
    makeInstance (processor);

    // What the merge hands to the restore is what the instance then saves.
    processor.applySketchSections (sketch.getData(), sketch.getSize(), false, true);
    const auto doc = documentOf (processor);
    // Attribute names count from zero, so with two routes the last one written is number 1.
    // Leftovers of the sketch's routes 2 to 4 would otherwise stay in the saved state beside a
    // count of 2.
    EXPECT_EQ (doc->getIntAttribute ("triggerModRouteCount"), 2);
    EXPECT_TRUE (doc->hasAttribute ("triggerModRoute1Src"));
    EXPECT_FALSE (doc->hasAttribute ("triggerModRoute2Src"));
    EXPECT_FALSE (doc->hasAttribute ("triggerModRoute4BndCue"));
}

TEST_F (StateTest, EverythingIsTheSameAsRestoringTheSketch)
{
    const auto sketch = makeSketch (root.getChildFile ("none.wav"));
    GlimmerodeAudioProcessor viaSections, viaRestore;
    // Both instances start with the same content, so a difference at the end can only come from
    // the way the sketch was applied.
    makeInstance (viaSections);
    makeInstance (viaRestore);

    viaSections.applySketchSections (sketch.getData(), sketch.getSize(), true, true);
    restore (viaRestore, sketch);

    const auto a = documentOf (viaSections), b = documentOf (viaRestore);
    a->removeAttribute ("instanceName");   // both took the sketch's name; the registry names differ
    b->removeAttribute ("instanceName");
    // Comparing the whole saved text also covers settings that the other tests do not check one by
    // one.
    EXPECT_EQ (textOf (*a), textOf (*b));
    // With both sides selected the view comes from the sketch too, unlike the partial merges,
    // which keep 7.
    EXPECT_EQ (viaSections.savedView->viewScrollX, 99.0f);
}

TEST_F (StateTest, ASketchThatDoesNotParseLeavesTheInstanceUnchangedInEveryMode)
{
    // The bytes contain zeros, so the length passed below is the size of the array and not a
    // string length, which would stop at the first zero.
    const char garbage[] = "VC2!\xff\xff\x00\x00 not a sketch";
    for (const auto& [notes, sound] : { std::pair { true, true }, { true, false }, { false, true } })
    {
        GlimmerodeAudioProcessor processor;
        makeInstance (processor);
        // The text is taken before the call, and a new instance is made for each mode, so one mode
        // cannot hide a change made by another.
        const auto before = textOf (*documentOf (processor));
        processor.applySketchSections (garbage, sizeof (garbage), notes, sound);
        EXPECT_EQ (textOf (*documentOf (processor)), before) << notes << sound;
        // A sketch that fails to parse must not mark the instance as restored either.
        EXPECT_FALSE (processor.stateRestored.load());
    }
}
