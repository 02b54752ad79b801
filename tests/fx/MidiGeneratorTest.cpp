// The MIDI generator with the test transposer the build makes (notes come out an octave up): loads,
// the pass over a block's MIDI, the saved generator, and its place in front of a hosted instrument.
#include "fx/MidiGenerator.h"
#include "hosting/HostingTestSupport.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>

using namespace HostingTestSupport;

namespace
{
    // Drives a MidiGenerator first on its own and then inside a whole processor, always with a
    // note 60 going in, so that a 72 coming out shows the transposer ran and a 60 shows it was
    // passed over. Plug-in loads report through the message loop, so the tests pump it with
    // runUntil until LoadResult has counted a call. In the processor tests the MIDI behind the
    // generator cannot be seen directly, so the notes are read back from the log in the hosted
    // instrument's saved state.
    constexpr int kGeneratorBlock = 64;
    constexpr int kNote = 60;
    constexpr int kOctave = 12;

    // Keeps buffer order and leaves out note-ons with velocity 0, which JUCE's isNoteOn() treats
    // as note-offs by default.
    std::vector<int> notesOn (const juce::MidiBuffer& midi)
    {
        std::vector<int> notes;
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                notes.push_back (event.getMessage().getNoteNumber());
        return notes;
    }

    struct Generator : public ::testing::Test
    {
        Generator() { formats.addFormat (new juce::VST3PluginFormat()); }

        void SetUp() override { generator.prepareToPlay (kSampleRate, kGeneratorBlock); }

        // True means only that the callback came, whether the load worked or failed, so callers
        // check result.success as well. Pass a fresh result: one that already counted a call ends
        // the wait at once. The callback writes into it by pointer, so it must outlive the load.
        bool load (TestVariantIndex variant, LoadResult& result)
        {
            generator.loadFromFile (juce::File (pluginPath (variant)), formats, result.callback());
            return runUntil ([&] { return result.calls > 0; });
        }

        // Gives { 72 } when the transposer rewrote the block and { 60 } when the buffer was left
        // as it was.
        std::vector<int> run (int numSamples)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (2, kNote, (juce::uint8) 100), 3);
            generator.processBlock (midi, nullptr, numSamples);
            return notesOn (midi);
        }

        juce::AudioPluginFormatManager formats;
        MidiGenerator generator;
    };
}

TEST_F (Generator, theLoadedGeneratorRewritesTheBlocksMidiUnlessBypassedOrTheBlockDoesNotFit)
{
    LoadResult result;
    ASSERT_TRUE (load (kTransposerVariant, result));
    ASSERT_TRUE (result.success) << result.message;
    EXPECT_EQ (generator.getName(), "Glimmerode Test Transposer");
    EXPECT_EQ (generator.getFile(), pluginPath (kTransposerVariant));

    const auto before = generator.getLastRunMs();
    EXPECT_EQ (run (kGeneratorBlock), std::vector<int> { kNote + kOctave });
    EXPECT_GE (generator.getLastRunMs(), before);

    // One reason to skip per row. The generator was prepared for 64 samples, so 65 is the smallest
    // block that no longer fits.
    const struct { const char* what; int samples; bool bypassed; } untouched[] = {
        { "bypassed", kGeneratorBlock, true },
        { "empty block", 0, false },
        { "block longer than prepared", kGeneratorBlock + 1, false },
    };
    for (const auto& c : untouched)
    {
        // Set for every row, so that the two block sizes are tried with bypass off and the size
        // alone explains the untouched note.
        generator.bypass = c.bypassed;
        EXPECT_EQ (run (c.samples), std::vector<int> { kNote }) << c.what;
    }
    generator.bypass = false;

    {
        // processBlock is called on the thread that holds the lock, so it has to give up and pass
        // the MIDI through; waiting for the release would hang the test.
        const SpinLock::ScopedAcquire busy (generator.getSlotLock());
        EXPECT_EQ (run (kGeneratorBlock), std::vector<int> { kNote }) << "slot lock busy";
    }
}

TEST_F (Generator, ofTwoLoadsInARowOnlyTheSecondInstallsAndANewGeneratorStartsUnbypassed)
{
    // Switched on beforehand so that the load has something to clear.
    generator.bypass = true;
    int unloads = 0;
    generator.onWillUnload = [&unloads] { ++unloads; };

    LoadResult first, second;
    generator.loadFromFile (juce::File (pluginPath (kTransposerVariant)), formats, first.callback());
    // The message loop does not run between the two calls, so the first load is still pending when
    // this one replaces it.
    generator.loadFromFile (juce::File (pluginPath (kGainEffectVariant)), formats, second.callback());
    ASSERT_TRUE (runUntil ([&] { return second.calls > 0; }));
    // The second load may report before the first one's messages have run; draining gives a late
    // first report the chance to show up in first.calls.
    drainMessages();

    EXPECT_EQ (first.calls, 0) << "a superseded load reports nothing";
    EXPECT_TRUE (second.success) << second.message;
    EXPECT_EQ (generator.getName(), "Glimmerode Test Gain");
    EXPECT_FALSE (generator.isBypassed());
    // Nothing was installed before, so there was nothing to announce. Replacing the gain plug-in
    // below makes it 1, and the explicit unload 2.
    EXPECT_EQ (unloads, 0);

    LoadResult third;
    ASSERT_TRUE (load (kTransposerVariant, third));
    EXPECT_EQ (unloads, 1) << "the window of the replaced generator is told first";

    generator.unload();
    EXPECT_EQ (unloads, 2);
    EXPECT_FALSE (generator.isLoaded());
    EXPECT_TRUE (generator.getName().isEmpty());

    LoadResult none;
    // No message loop runs before the checks, so the failure has to be reported from inside the
    // call.
    generator.loadFromFile (juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("CMakeLists.txt"), formats, none.callback());
    EXPECT_EQ (none.calls, 1) << "a file without a plug-in fails at once";
    EXPECT_EQ (none.message, "No plugin found in CMakeLists.txt");
}

TEST_F (Generator, theSavedGeneratorComesBackBypassedWithItsFileAndAMissingOneIsForgotten)
{
    LoadResult result;
    ASSERT_TRUE (load (kTransposerVariant, result));
    // Has to follow the load, which would switch it off again.
    generator.bypass = true;
    const auto saved = generator.createStateXml();
    EXPECT_EQ (saved->getStringAttribute ("bypass"), "1");
    EXPECT_EQ (saved->getStringAttribute ("file"), pluginPath (kTransposerVariant));
    EXPECT_EQ (saved->getStringAttribute ("name"), "Glimmerode Test Transposer");
    EXPECT_TRUE (saved->getStringAttribute ("state").isNotEmpty());

    MidiGenerator reopened;
    reopened.prepareToPlay (kSampleRate, kGeneratorBlock);
    int restored = 0;
    reopened.restoreFromStateXml (*saved, formats, [&restored] { ++restored; });
    ASSERT_TRUE (runUntil ([&] { return restored > 0; }));
    EXPECT_EQ (reopened.getName(), "Glimmerode Test Transposer");
    EXPECT_TRUE (reopened.isBypassed()) << "the load clears bypass; the restore sets it back";

    // Only the path differs from the good save; name and state are still there, so the missing
    // file alone decides the outcome. The reopened generator still holds the transposer, which
    // this restore has to remove.
    auto missing = std::make_unique<juce::XmlElement> (*saved);
    missing->setAttribute ("file", "/no/such/folder/Gone.vst3");
    reopened.restoreFromStateXml (*missing, formats, [&restored] { ++restored; });
    drainMessages();
    EXPECT_FALSE (reopened.isLoaded());
    const auto next = reopened.createStateXml();
    EXPECT_EQ (next->getNumAttributes(), 1) << "only the bypass switch is left to save";
}

TEST_F (Generator, aRestoreOverridesALoadStillInFlight)
{
    LoadResult pending;
    generator.loadFromFile (juce::File (pluginPath (kTransposerVariant)), formats, pending.callback());
    generator.restoreFromStateXml (juce::XmlElement ("MidiGenerator"), formats, {});
    drainMessages();
    // That a callback never comes can only be checked for a limited time: with the drain above, up
    // to six rounds of 20 x 2 ms, about 240 ms. A wrong report ends the wait early.
    for (int i = 0; i < 5 && pending.calls == 0; ++i)
        drainMessages();
    EXPECT_EQ (pending.calls, 0);
    EXPECT_FALSE (generator.isLoaded()) << "the project opened after the click has no generator";
}

//==================================================================================================
class GeneratorBeforeInstrument : public HostingTest
{
protected:
    // The base class goes first, so that the product folders already point at the temporary tree
    // when the processor is created.
    void SetUp() override
    {
        HostingTest::SetUp();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        processor->prepareToPlay (kSampleRate, kBlockSize);

        LoadResult instrument, generator;
        processor->getSynthHost().loadPluginFromFile (pluginPath (kMidiReportVariant), instrument.callback());
        processor->getMidiGenerator().loadFromFile (juce::File (pluginPath (kTransposerVariant)),
                                                    processor->getSynthHost().getFormatManager(), generator.callback());
        ASSERT_TRUE (runUntil ([&] { return instrument.calls > 0 && generator.calls > 0; }));
        ASSERT_TRUE (instrument.success) << instrument.message;
        ASSERT_TRUE (generator.success) << generator.message;

        // A newly loaded instrument hears nothing until its post-load mute has run out.
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer none;
        // At 8000 Hz the two-second mute is 16000 samples; 16000 / 256 gives 62 whole blocks, and
        // 2 more make 64 blocks or 16384 samples, safely past its end.
        const int muted = (int) (SynthHost::kPostLoadSilenceSeconds * kSampleRate) / kBlockSize + 2;
        for (int i = 0; i < muted; ++i)
            processor->processBlock (buffer, none);
    }

    // The processor goes before the base class drains the messages and puts the real folders back.
    void TearDown() override
    {
        processor->releaseResources();
        processor.reset();
        HostingTest::TearDown();
    }

    /** The notes the hosted instrument logged after one block with a host note-on. */
    std::vector<int> notesTheInstrumentHeard()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, kNote, (juce::uint8) 100), 10);
        processor->processBlock (buffer, midi);

        InstrumentState state;
        EXPECT_TRUE (readInstrumentState (processor->getSynthHost(), kMidiReportVariant, state));
        std::vector<int> notes;
        // The mask drops the channel, so 0x91 (channel 2) counts as a note-on; velocity 0 means
        // note-off and is left out.
        for (const auto& m : state.midi)
            if ((m.status & 0xF0) == 0x90 && m.data2 > 0)
                notes.push_back (m.data1);
        return notes;
    }

    std::unique_ptr<GlimmerodeAudioProcessor> processor;
};

TEST_F (GeneratorBeforeInstrument, theInstrumentHearsTheTransposedNoteButNotInTriggerMode)
{
    EXPECT_EQ (notesTheInstrumentHeard(), std::vector<int> { kNote + kOctave });

    processor->playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    const auto heard = notesTheInstrumentHeard();
    // The instrument's log still holds the 72 from the first block, so a count of 1 means the
    // TRIGGER block added none.
    EXPECT_EQ (std::count (heard.begin(), heard.end(), kNote + kOctave), 1) << "no second transposed note in TRIGGER";
}
